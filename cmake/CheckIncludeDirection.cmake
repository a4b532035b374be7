# Checks the include direction (cmake -P; SOURCE_DIR, FOLDERS, STAMP).
# FOLDERS is the top-level CMakeLists.txt's KESVO_FOLDERS, entries
# folder:rank:library, and the check scans exactly those folders:
# - a folder with a number for its rank (device 0 ... the front ends) may
#   include headers of its own folder and of folders of a lower rank; a header
#   of a higher folder, of a sibling on the same rank (stimulus and dsp, the
#   two front ends) or of any folder without a number is refused;
# - a folder of rank "apart" (module/) includes, besides its own headers, only
#   device/KesvoDevice.h, the declaration of the device functions it exports;
# - a folder of rank "helper" (testing/, bench/, fuzz/) may include any folder
#   but tests/.
# A file belongs to the longest folder of the list its path starts with
# (app/qt/x.h to app/qt). On success the stamp file is touched; on a refused
# include the check fails with every offending line.
if(NOT DEFINED SOURCE_DIR OR NOT DEFINED STAMP OR NOT FOLDERS)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=... -DFOLDERS=... -DSTAMP=... -P CheckIncludeDirection.cmake")
endif()
set(folders "")
set(ranks "")
foreach(entry IN LISTS FOLDERS)
  if(NOT entry MATCHES "^([^:]+):([0-9]+|apart|helper):")
    message(FATAL_ERROR "FOLDERS: \"${entry}\" is not folder:rank:library")
  endif()
  list(APPEND folders "${CMAKE_MATCH_1}")
  list(APPEND ranks "${CMAKE_MATCH_2}")
endforeach()

# The folder a path inside the project belongs to: the longest listed folder
# it starts with, else its first component ("tests" for tests/x.h), else "".
function(kesvo_folder_of path out)
  set(found "")
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}" length)
    string(LENGTH "${found}" found_length)
    if(path MATCHES "^${folder}/" AND length GREATER found_length)
      set(found "${folder}")
    endif()
  endforeach()
  if(found STREQUAL "" AND path MATCHES "^([^/]+)/")
    set(found "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(kesvo_rank_of folder out)
  list(FIND folders "${folder}" at)
  if(at EQUAL -1)
    set(${out} "" PARENT_SCOPE)
  else()
    list(GET ranks ${at} rank)
    set(${out} "${rank}" PARENT_SCOPE)
  endif()
endfunction()

# Whether a file of folder `from` may include the project header `header`.
function(kesvo_include_allowed from header out)
  kesvo_folder_of("${header}" to)
  kesvo_rank_of("${from}" from_rank)
  kesvo_rank_of("${to}" to_rank)
  set(allowed FALSE)
  if(to STREQUAL "" OR to STREQUAL from)
    set(allowed TRUE)
  elseif(from_rank STREQUAL "apart")
    if(header STREQUAL "device/KesvoDevice.h")
      set(allowed TRUE)
    endif()
  elseif(from_rank STREQUAL "helper")
    if(NOT to STREQUAL "tests")
      set(allowed TRUE)
    endif()
  elseif(to_rank MATCHES "^[0-9]+$" AND to_rank LESS from_rank)
    set(allowed TRUE)
  endif()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

set(globs "")
foreach(folder IN LISTS folders)
  list(APPEND globs "${SOURCE_DIR}/${folder}/*")
endforeach()
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" LIST_DIRECTORIES false ${globs})
list(REMOVE_DUPLICATES sources)
list(FILTER sources INCLUDE REGEX "\\.(h|hpp|cpp|inl)$")
list(SORT sources)
set(refused "")
foreach(source IN LISTS sources)
  kesvo_folder_of("${source}" from)
  file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    kesvo_include_allowed("${from}" "${header}" allowed)
    if(NOT allowed)
      string(APPEND refused "  ${source}: #include \"${header}\"\n")
    endif()
  endforeach()
endforeach()
if(NOT refused STREQUAL "")
  string(REPLACE ";" ", " order "${FOLDERS}")
  message(FATAL_ERROR "Includes against the dependency direction (folder:rank:library, "
    "a folder includes its own and lower ranks; apart: device/KesvoDevice.h only; "
    "helper: any but tests/): ${order}\n${refused}")
endif()
file(TOUCH "${STAMP}")

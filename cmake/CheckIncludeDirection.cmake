# Checks the include direction (cmake -P; SOURCE_DIR, STAMP). The folders in
# their dependency order, lowest first:
#   device, core, stimulus | dsp, views, plan, app, app/qt | app/win32
# A file may include headers of its own folder and of lower ones; a header of
# a higher folder or of a sibling on the same rank (stimulus and dsp, the two
# front ends) is refused. module/ stands alone: besides its own headers it
# includes only device/KesvoDevice.h, the declaration of the device functions
# it exports, and nothing includes module/ but the tests, benchmarks and fuzz
# targets. testing/ (helpers of the tests and the benchmarks), bench/ and
# fuzz/ may include any folder but tests/. On success the stamp file is
# touched; on a refused include the check fails with every offending line.
set(kesvo_ranks device 0 core 1 stimulus 2 dsp 2 views 3 plan 4 report 4 app 5 app/qt 6 app/win32 6)

# The folder a path inside the project belongs to ("app/qt" for app/qt/x.h).
function(kesvo_folder_of path out)
  if(path MATCHES "^app/(qt|win32)/")
    set(${out} "app/${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

function(kesvo_rank_of folder out)
  list(FIND kesvo_ranks "${folder}" at)
  if(at EQUAL -1)
    set(${out} "" PARENT_SCOPE)
  else()
    math(EXPR at "${at} + 1")
    list(GET kesvo_ranks ${at} rank)
    set(${out} "${rank}" PARENT_SCOPE)
  endif()
endfunction()

# Whether a file of folder `from` may include the project header `header`.
function(kesvo_include_allowed from header out)
  kesvo_folder_of("${header}" to)
  set(allowed FALSE)
  if(to STREQUAL "" OR to STREQUAL from)
    set(allowed TRUE)
  elseif(from STREQUAL "module")
    if(header STREQUAL "device/KesvoDevice.h")
      set(allowed TRUE)
    endif()
  elseif(from MATCHES "^(testing|bench|fuzz)$")
    if(NOT to STREQUAL "tests")
      set(allowed TRUE)
    endif()
  else()
    kesvo_rank_of("${from}" from_rank)
    kesvo_rank_of("${to}" to_rank)
    if(NOT to_rank STREQUAL "" AND to_rank LESS from_rank)
      set(allowed TRUE)
    endif()
  endif()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" LIST_DIRECTORIES false
  "${SOURCE_DIR}/device/*" "${SOURCE_DIR}/core/*" "${SOURCE_DIR}/stimulus/*"
  "${SOURCE_DIR}/dsp/*" "${SOURCE_DIR}/views/*" "${SOURCE_DIR}/plan/*" "${SOURCE_DIR}/report/*" "${SOURCE_DIR}/app/*" "${SOURCE_DIR}/module/*"
  "${SOURCE_DIR}/testing/*" "${SOURCE_DIR}/bench/*" "${SOURCE_DIR}/fuzz/*")
list(FILTER sources INCLUDE REGEX "\\.(h|hpp|cpp|inl)$")
set(refused "")
foreach(source IN LISTS sources)
  get_filename_component(directory "${source}" DIRECTORY)
  kesvo_folder_of("${directory}/" from)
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
  message(FATAL_ERROR "Includes against the dependency direction (device, core, stimulus | dsp, "
    "views, app, app/qt | app/win32; module/ apart; testing/, bench/ and fuzz/ not tests/):\n"
    "${refused}")
endif()
file(TOUCH "${STAMP}")

# The build refuses an include against the dependency direction: every build
# runs cmake/CheckIncludeDirection.cmake over the sources of every folder of
# KESVO_FOLDERS (again whenever one of them changes), and a file that includes
# a header of a folder above its own, or of a sibling, fails the build. Every
# library depends on the check, so building any target runs it first.
set(kesvo_checked_globs "")
foreach(entry IN LISTS KESVO_FOLDERS)
  string(REGEX REPLACE ":.*$" "" folder "${entry}")
  foreach(extension h hpp cpp inl)
    list(APPEND kesvo_checked_globs ${PROJECT_SOURCE_DIR}/${folder}/*.${extension})
  endforeach()
endforeach()
file(GLOB_RECURSE kesvo_checked_sources CONFIGURE_DEPENDS LIST_DIRECTORIES false
  ${kesvo_checked_globs})
list(REMOVE_DUPLICATES kesvo_checked_sources)
set(kesvo_include_direction_stamp ${CMAKE_BINARY_DIR}/include_direction.stamp)
add_custom_command(OUTPUT ${kesvo_include_direction_stamp}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          "-DFOLDERS=${KESVO_FOLDERS}"
          -DSTAMP=${kesvo_include_direction_stamp}
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludeDirection.cmake
  DEPENDS ${kesvo_checked_sources} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludeDirection.cmake
  COMMENT "Checking that no file includes a header of a folder above its own"
  VERBATIM)
add_custom_target(include_direction ALL DEPENDS ${kesvo_include_direction_stamp})

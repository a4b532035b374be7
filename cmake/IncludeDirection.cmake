# The build refuses an include against the dependency direction: every build
# runs cmake/CheckIncludeDirection.cmake over the sources (again whenever one
# of them changes), and a file that includes a header of a folder above its
# own, or of a sibling, fails the build. Every library depends on the check,
# so building any target runs it first.
file(GLOB_RECURSE kesvo_checked_sources CONFIGURE_DEPENDS
  LIST_DIRECTORIES false
  ${PROJECT_SOURCE_DIR}/device/*.h ${PROJECT_SOURCE_DIR}/device/*.cpp
  ${PROJECT_SOURCE_DIR}/core/*.h ${PROJECT_SOURCE_DIR}/core/*.cpp
  ${PROJECT_SOURCE_DIR}/stimulus/*.h ${PROJECT_SOURCE_DIR}/stimulus/*.cpp
  ${PROJECT_SOURCE_DIR}/dsp/*.h ${PROJECT_SOURCE_DIR}/dsp/*.cpp ${PROJECT_SOURCE_DIR}/dsp/*.inl
  ${PROJECT_SOURCE_DIR}/views/*.h ${PROJECT_SOURCE_DIR}/views/*.cpp
  ${PROJECT_SOURCE_DIR}/plan/*.h ${PROJECT_SOURCE_DIR}/plan/*.cpp
  ${PROJECT_SOURCE_DIR}/report/*.h ${PROJECT_SOURCE_DIR}/report/*.cpp
  ${PROJECT_SOURCE_DIR}/app/*.h ${PROJECT_SOURCE_DIR}/app/*.cpp
  ${PROJECT_SOURCE_DIR}/module/*.h ${PROJECT_SOURCE_DIR}/module/*.cpp
  ${PROJECT_SOURCE_DIR}/testing/*.h ${PROJECT_SOURCE_DIR}/testing/*.cpp
  ${PROJECT_SOURCE_DIR}/bench/*.h ${PROJECT_SOURCE_DIR}/bench/*.cpp
  ${PROJECT_SOURCE_DIR}/fuzz/*.h ${PROJECT_SOURCE_DIR}/fuzz/*.cpp)
set(kesvo_include_direction_stamp ${CMAKE_BINARY_DIR}/include_direction.stamp)
add_custom_command(OUTPUT ${kesvo_include_direction_stamp}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DSTAMP=${kesvo_include_direction_stamp}
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludeDirection.cmake
  DEPENDS ${kesvo_checked_sources} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludeDirection.cmake
  COMMENT "Checking that no file includes a header of a folder above its own"
  VERBATIM)
add_custom_target(include_direction ALL DEPENDS ${kesvo_include_direction_stamp})

# Every header (*.h) of every library of KESVO_FOLDERS compiled on its own:
# one generated source per header that includes just that header, compiled
# with the library's include directories, definitions and options, never in a
# unity batch, so that a header that needs an include it does not make fails
# the build, the error naming the header (header_alone/<folder>/<name>.h.cpp
# includes it). One object library per folder, kesvo_header_alone_<folder>;
# the target header_alone builds them all. The front ends' headers are
# compiled where their library is built: app/win32's on Windows only, where
# they find windows.h.
set(kesvo_header_alone_targets "")
foreach(entry IN LISTS KESVO_FOLDERS)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 folder)
  list(GET parts 2 library)
  if(NOT TARGET "${library}")
    continue()
  endif()
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  if(NOT headers)
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${folder}" name)
  set(target kesvo_header_alone_${name})
  set(sources "")
  foreach(header IN LISTS headers)
    set(source ${CMAKE_BINARY_DIR}/header_alone/${header}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(${target} OBJECT EXCLUDE_FROM_ALL ${sources})
  get_target_property(type ${library} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} PRIVATE ${library})
  else()
    target_include_directories(${target} PRIVATE
      $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
      $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_OPTIONS>)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF)
  list(APPEND kesvo_header_alone_targets ${target})
endforeach()
add_custom_target(header_alone ALL)
add_dependencies(header_alone ${kesvo_header_alone_targets})

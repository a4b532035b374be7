# The build's include-direction check (cmake/CheckIncludeDirection.cmake) on
# small trees, with the folders and ranks the build itself passes it
# (KESVO_FOLDERS). include_direction_allowed: includes along the direction
# pass. include_direction_refused_<file>: one tree per refused include, which
# the check must name, at least one for every folder of KESVO_FOLDERS (the
# configuration stops when a folder has none, so a new library gets its case).
set(kesvo_direction_trees ${CMAKE_CURRENT_BINARY_DIR}/include_direction)
file(REMOVE_RECURSE ${kesvo_direction_trees})

# kesvo_direction_test(name regex files...): a test that runs the check on a
# tree of the given files ("path|text") and must print `regex`.
function(kesvo_direction_test name regex)
  set(tree ${kesvo_direction_trees}/${name})
  foreach(file IN LISTS ARGN)
    string(REPLACE "|" ";" parts "${file}")
    list(GET parts 0 path)
    list(GET parts 1 text)
    file(WRITE ${tree}/${path} "${text}\n")
  endforeach()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} "-DFOLDERS=${KESVO_FOLDERS}"
            -DSTAMP=${tree}.stamp -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludeDirection.cmake)
  set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${regex}")
endfunction()

# Every folder including its own headers and lower folders' passes.
kesvo_direction_test(include_direction_allowed "^$"
  "device/DeviceLibrary.h|#include \"device/KesvoDevice.h\""
  "core/Numbers.cpp|#include \"device/DeviceLibrary.h\""
  "stimulus/Sweep.cpp|#include \"core/Numbers.h\"\n#include \"Sweep.h\""
  "dsp/Analysis.cpp|#include \"core/Numbers.h\""
  "views/Plots.cpp|#include \"dsp/Analysis.h\"\n#  include \"Plots.h\""
  "plan/TestPlan.cpp|#include \"views/Plots.h\"\n#include \"stimulus/Sweep.h\""
  "report/UnitReport.cpp|#include \"plan/TestPlan.h\"\n#include \"core/Numbers.h\""
  "app/KesvoTest1.cpp|#include \"plan/TestPlan.h\"\n#include \"report/UnitReport.h\""
  "app/qt/QtPlatform.cpp|#include \"app/KesvoTest1.h\"\n#include \"views/Canvas.h\""
  "app/win32/Win32Platform.cpp|#include \"app/FrontEnd.h\""
  "module/SignalModel.cpp|#include \"device/KesvoDevice.h\"\n#include \"module/SignalModel.h\""
  "testing/RecordingPlatform.h|#include \"core/Platform.h\""
  "bench/spectrum_bench.cpp|#include \"app/WindowPlots.h\"\n#include \"testing/FileText.h\""
  "fuzz/fuzz_test_plan.cpp|#include \"plan/TestPlan.h\"\n#include \"module/SignalModel.h\"")

# One refused include per row (file|header): a higher folder, a sibling on
# the same rank, a folder without a rank, module/ past device/KesvoDevice.h,
# a helper reaching tests/.
set(kesvo_refused_includes
  "device/DeviceLibrary.cpp|core/Numbers.h"
  "core/Numbers.cpp|app/Controls.h"
  "core/Platform.cpp|testing/RecordingPlatform.h"
  "stimulus/Sweep.cpp|dsp/Analysis.h"
  "dsp/Analysis.cpp|stimulus/Sweep.h"
  "views/Plots.cpp|app/Controls.h"
  "views/Canvas.cpp|module/SignalModel.h"
  "plan/TestPlan.cpp|app/Controls.h"
  "plan/PlanResults.cpp|report/UnitReport.h"
  "report/UnitReport.cpp|app/Controls.h"
  "app/KesvoTest1.cpp|app/qt/QtPlatform.h"
  "app/qt/QtPlatform.cpp|app/win32/Win32Platform.h"
  "app/win32/Win32Platform.cpp|app/qt/QtPlatform.h"
  "module/SignalModel.cpp|core/Numbers.h"
  "testing/RecordingPlatform.h|tests/FakeDevice.h"
  "bench/spectrum_bench.cpp|tests/FakeDevice.h"
  "fuzz/fuzz_test_plan.cpp|tests/FakeDevice.h")
set(kesvo_folders_refused "")
foreach(row IN LISTS kesvo_refused_includes)
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 path)
  list(GET parts 1 header)
  get_filename_component(folder "${path}" DIRECTORY)
  list(APPEND kesvo_folders_refused "${folder}")
  string(MAKE_C_IDENTIFIER "${path}" name)
  string(REPLACE "." "\\." expected "\n +${path}: #include \"${header}\"\n\n")
  kesvo_direction_test(include_direction_refused_${name} "${expected}"
    "${path}|#include \"device/KesvoDevice.h\"\n#include \"${header}\"")
endforeach()
foreach(entry IN LISTS KESVO_FOLDERS)
  string(REGEX REPLACE ":.*$" "" folder "${entry}")
  if(NOT folder IN_LIST kesvo_folders_refused)
    message(FATAL_ERROR "tests/include_direction.cmake: no refused include for ${folder}/ "
      "(KESVO_FOLDERS); add a row to kesvo_refused_includes")
  endif()
endforeach()

# The build's include-direction check (cmake/CheckIncludeDirection.cmake) on
# a small tree: it must refuse exactly the includes against the direction (a
# lower folder naming a higher one, a sibling, module/ reaching past
# device/KesvoDevice.h, a benchmark reaching tests/) and let the others pass.
set(kesvo_direction_tree ${CMAKE_CURRENT_BINARY_DIR}/include_direction_tree)
file(REMOVE_RECURSE ${kesvo_direction_tree})
foreach(entry
    "device/DeviceLibrary.h|#include \"device/KesvoDevice.h\""
    "core/Numbers.cpp|#include \"device/DeviceLibrary.h\"\n#include \"app/Controls.h\""
    "dsp/Analysis.cpp|#include \"core/Numbers.h\"\n#include \"stimulus/Sweep.h\""
    "views/Plots.cpp|#include \"dsp/Analysis.h\"\n#  include \"Plots.h\""
    "app/qt/QtPlatform.cpp|#include \"app/KesvoTest1.h\"\n#include \"views/Canvas.h\""
    "app/win32/Win32Platform.cpp|#include \"app/qt/QtPlatform.h\""
    "module/SignalModel.cpp|#include \"device/KesvoDevice.h\"\n#include \"core/Numbers.h\""
    "bench/spectrum_bench.cpp|#include \"app/WindowPlots.h\"\n#include \"tests/FakeDevice.h\""
    "testing/RecordingPlatform.h|#include \"core/Platform.h\"")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 path)
  list(GET parts 1 text)
  file(WRITE ${kesvo_direction_tree}/${path} "${text}\n")
endforeach()
add_test(NAME include_direction_check
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${kesvo_direction_tree}
          -DSTAMP=${CMAKE_CURRENT_BINARY_DIR}/include_direction_tree.stamp
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludeDirection.cmake)
set_tests_properties(include_direction_check PROPERTIES PASS_REGULAR_EXPRESSION
  "\n +app/win32/Win32Platform\\.cpp: #include \"app/qt/QtPlatform\\.h\"\n +bench/spectrum_bench\\.cpp: #include \"tests/FakeDevice\\.h\"\n +core/Numbers\\.cpp: #include \"app/Controls\\.h\"\n +dsp/Analysis\\.cpp: #include \"stimulus/Sweep\\.h\"\n +module/SignalModel\\.cpp: #include \"core/Numbers\\.h\"\n\n")

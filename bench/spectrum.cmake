# Speed of the spectrum pipeline and of the analysis, against FFTW's transform
# as the yardstick (FFTW is linked here only).
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)

add_executable(spectrum_bench ${CMAKE_CURRENT_SOURCE_DIR}/spectrum_bench.cpp)
target_include_directories(spectrum_bench PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(spectrum_bench PRIVATE kesvo_dsp PkgConfig::FFTW3 benchmark::benchmark)

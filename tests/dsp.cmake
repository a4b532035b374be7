kesvo_add_test(dsp_tests SOURCES test_spectrum.cpp test_analysis.cpp SpectrumOracle.cpp)
# Its own program: it replaces the global operator new to count allocations.
kesvo_add_test(dsp_allocation_tests SOURCES test_dsp_allocations.cpp)

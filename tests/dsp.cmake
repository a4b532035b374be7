kesvo_add_test(dsp_tests SOURCES test_spectrum.cpp test_analysis.cpp SpectrumOracle.cpp)
# Its own program: the allocation counter replaces the global operator new.
kesvo_add_test(dsp_allocation_tests SOURCES test_dsp_allocations.cpp
  LIBS kesvo_allocation_counter)

# The spectrum against an independent oracle, and the analysis.
kesvo_add_test(dsp_tests SOURCES test_spectrum.cpp test_analysis.cpp SpectrumOracle.cpp
  LIBS kesvo_dsp)
# Its own program: the allocation counter replaces the global operator new.
kesvo_add_test(dsp_allocation_tests SOURCES test_dsp_allocations.cpp
  LIBS kesvo_dsp kesvo_allocation_counter)

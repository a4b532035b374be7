# The spectrum against an independent oracle, the analysis, and the tone
# measurements on blocks of the simulated module's signal model.
kesvo_add_test(dsp_tests
  SOURCES test_spectrum.cpp test_analysis.cpp test_tone_measurement.cpp
  LIBS kesvo_spectrum_oracle kesvo_dsp kesvo_module_model)
# Its own program: the allocation counter replaces the global operator new.
kesvo_add_test(dsp_allocation_tests SOURCES test_dsp_allocations.cpp
  LIBS kesvo_dsp kesvo_allocation_counter)

# The simulated module's calibration file reader.
kesvo_add_fuzzer(fuzz_calibration fuzz_calibration.cpp kesvo_module_model)

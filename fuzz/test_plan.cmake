# The test plan reader.
kesvo_add_fuzzer(fuzz_test_plan fuzz_test_plan.cpp kesvo_plan)

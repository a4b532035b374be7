# The results log's summary.
kesvo_add_fuzzer(fuzz_results_log fuzz_results_log.cpp kesvo_plan)

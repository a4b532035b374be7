# The runs the results database reads back from a log, and the pending
# file's lines.
kesvo_add_fuzzer(fuzz_pending_runs fuzz_pending_runs.cpp kesvo_plan)

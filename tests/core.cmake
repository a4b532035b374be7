kesvo_add_test(core_tests SOURCES test_numbers.cpp test_file_store.cpp)

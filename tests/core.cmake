# Numbers and fixed-point texts; the POSIX file layer (Windows has its own
# suite in windows.cmake).
if(WIN32)
  kesvo_add_test(core_tests SOURCES test_numbers.cpp)
else()
  kesvo_add_test(core_tests SOURCES test_numbers.cpp test_file_store.cpp)
endif()

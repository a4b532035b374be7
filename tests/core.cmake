# Numbers and fixed-point texts, the real and integer text rules; the POSIX
# file layer (Windows has its own suite in windows_services.cmake).
if(WIN32)
  kesvo_add_test(core_tests SOURCES test_numbers.cpp LIBS kesvo_core)
else()
  kesvo_add_test(core_tests SOURCES test_numbers.cpp test_file_store.cpp LIBS kesvo_core)
endif()
kesvo_add_test(text_rules_tests SOURCES test_text_rules.cpp LIBS kesvo_core)
# The SHA-256 fingerprints and the system's random source (run ids).
kesvo_add_test(fingerprint_tests SOURCES test_fingerprints.cpp LIBS kesvo_core)
# The reports' text, files, SVG and pages.
kesvo_add_test(report_tests SOURCES test_reports.cpp LIBS kesvo_report)

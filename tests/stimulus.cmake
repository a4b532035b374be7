kesvo_add_test(text_rules_tests SOURCES test_text_rules.cpp)
kesvo_add_test(channel_controls_tests SOURCES test_channel_controls.cpp)
if(KESVO_BUILD_APP)
  kesvo_add_test(window_stimulus_tests QT
    SOURCES test_window_stimulus.cpp
    LIBS kesvo_qt_window Qt6::Test)
endif()

# The preset buttons' frequency texts; the channel controls' handlers and
# their device traffic are rows of the window behaviour tables (window.cmake).
kesvo_add_test(channel_controls_tests SOURCES test_channel_controls.cpp LIBS kesvo_stimulus)

# The channel controls' handlers and their device traffic, each case started
# by the window's show sequence.
kesvo_add_test(channel_controls_tests SOURCES test_channel_controls.cpp LIBS kesvo_window)

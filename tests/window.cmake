# The window without a toolkit, so on every platform: the window with a
# recording front end.
kesvo_add_test(window_layer_tests SOURCES test_window_layer.cpp LIBS kesvo_window)

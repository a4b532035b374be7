# Without a toolkit, so on every platform: the zoom arithmetic and table
# lines, and the window with a recording front end.
kesvo_add_test(views_tests SOURCES test_zoom_tables.cpp LIBS kesvo_views)
kesvo_add_test(window_layer_tests SOURCES test_window_layer.cpp LIBS kesvo_window)

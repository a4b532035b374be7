# Without a toolkit, so on every platform: the zoom arithmetic and the table
# lines.
kesvo_add_test(views_tests SOURCES test_zoom_tables.cpp LIBS kesvo_views)

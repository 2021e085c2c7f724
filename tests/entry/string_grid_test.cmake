# Widget tests of the string grid (offscreen platform).
limdet_test(string_grid_test KIND qt SOURCES ${CMAKE_CURRENT_LIST_DIR}/string_grid_test.cpp LIBRARIES limdet_entry)

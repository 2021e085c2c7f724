# Widget tests of the string grid (offscreen platform).
add_executable(string_grid_test ${CMAKE_CURRENT_LIST_DIR}/string_grid_test.cpp)
target_link_libraries(string_grid_test PRIVATE limdet_entry Qt6::Test)
set_target_properties(string_grid_test PROPERTIES AUTOMOC ON)
add_test(NAME string_grid_test COMMAND string_grid_test)
set_tests_properties(string_grid_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

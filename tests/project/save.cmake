kv_add_test(project_save_tests LABEL project
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/save_data_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/save_records_test.cpp
  LIBS kv_project_save)
# Its own program: it counts every allocation with a replaced operator new.
kv_add_test(project_robust_tests LABEL project
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/robust_readers_test.cpp
  LIBS kv_project_save kv_project_stage kv_project_system kv_project_defs kv_project_db kv_input)

kv_add_test(project_db_tests LABEL project
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/database_entries_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/database_tables_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/database_set_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/database_plan_test.cpp
  LIBS kv_project_db)

kv_add_test(project_stage_tests LABEL project
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/stage_file_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/stage_rules_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/stage_load_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/stage_default_data_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/stage_plan_test.cpp
  LIBS kv_project_stage)

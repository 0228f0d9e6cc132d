kv_add_test(project_flow_tests LABEL project
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/flow_data_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/command_data_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/command_kinds_test.cpp
  LIBS kv_project_flow)

kv_add_test(project_system_tests LABEL project
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/system_data_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/system_labels_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/world_map_data_test.cpp
  LIBS kv_project_system)

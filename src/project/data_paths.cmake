add_library(kv_project_paths STATIC
  ${CMAKE_CURRENT_LIST_DIR}/data_paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/default_data.cpp
)
target_link_libraries(kv_project_paths PUBLIC kv_core)
target_link_libraries(kv_project INTERFACE kv_project_paths)

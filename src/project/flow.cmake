# Flows, conditions, key conditions and commands in their stored form, with
# the tables of the command kinds.
add_library(kv_project_flow STATIC
  ${CMAKE_CURRENT_LIST_DIR}/flow_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_kinds.cpp
)
target_link_libraries(kv_project_flow PUBLIC kv_core kv_project_db)
target_link_libraries(kv_project INTERFACE kv_project_flow)

# Project settings with their defaults, the world map and the label tables.
add_library(kv_project_system STATIC
  ${CMAKE_CURRENT_LIST_DIR}/system_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_defaults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_map_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/label_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/project_load.cpp
)
target_link_libraries(kv_project_system PUBLIC kv_core kv_project_db kv_project_flow kv_project_defs)
target_link_libraries(kv_project INTERFACE kv_project_system)

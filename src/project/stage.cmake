# The stage record, the stage file and loading a stage for play.
add_library(kv_project_stage STATIC
  ${CMAKE_CURRENT_LIST_DIR}/stage_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage_load.cpp
)
target_link_libraries(kv_project_stage PUBLIC kv_core kv_project_paths kv_project_defs kv_project_db)
target_link_libraries(kv_project INTERFACE kv_project_stage)

# Replay files: a stage, an input log and save data together.
add_library(kv_project_replay STATIC
  ${CMAKE_CURRENT_LIST_DIR}/replay_file.cpp
)
target_link_libraries(kv_project_replay PUBLIC kv_project_save kv_project_stage)
target_link_libraries(kv_project INTERFACE kv_project_replay)

# The player's own data: progress and story slots, options, replay logs and
# rankings.
add_library(kv_project_save STATIC
  ${CMAKE_CURRENT_LIST_DIR}/save_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/option_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replay_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ranking_data.cpp
)
target_link_libraries(kv_project_save PUBLIC kv_core kv_project_defs kv_project_system kv_project_paths)
target_link_libraries(kv_project INTERFACE kv_project_save)

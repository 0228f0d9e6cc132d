# The ten databases: entry classes, the set, its loader and frame tables, the
# effect parameter definitions and the prepared effect animations.
add_library(kv_project_db STATIC
  ${CMAKE_CURRENT_LIST_DIR}/anime_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chara_exc_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sword_type_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effect_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chara_effect_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/database_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effect_param_defs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effect_anim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_effect_anim.cpp
)
target_link_libraries(kv_project_db PUBLIC kv_core kv_project_paths)
target_link_libraries(kv_project INTERFACE kv_project_db)

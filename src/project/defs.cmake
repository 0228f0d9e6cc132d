# Block, character and item definitions, palette inheritance and the common
# palette.
add_library(kv_project_defs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/palette_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/block_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chara_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/item_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common_palette.cpp
)
target_link_libraries(kv_project_defs PUBLIC kv_core kv_project_flow kv_project_db)
target_link_libraries(kv_project INTERFACE kv_project_defs)

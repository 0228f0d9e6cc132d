kv_add_test(project_defs_tests LABEL project
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/defs_block_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/defs_chara_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/defs_item_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/defs_inherit_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/defs_inherit_flags_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/defs_common_palette_test.cpp
  LIBS kv_project_defs)

kv_add_test(project_replay_tests LABEL project
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/replay_file_test.cpp
  LIBS kv_project_replay)

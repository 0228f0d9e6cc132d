# The play-level target: a generated project played headless with the input
# as one of its files. It links what play_harness links (one list, in
# src/shell/CMakeLists.txt), with the project writer.
kv_add_fuzz(fuzz_play SOURCES play_fuzz.cpp LIBS kv_play_harness_libs kv_mkproject)
add_executable(kv_fuzz_play_seeds play_seeds.cpp)
target_link_libraries(kv_fuzz_play_seeds PRIVATE kv_mkproject kv_os)
target_include_directories(kv_fuzz_play_seeds PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_custom_command(TARGET kv_fuzz_play_seeds POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E create_symlink kv_fuzz_play_seeds seeds-fuzz_play
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(fuzz_all kv_fuzz_play_seeds)

# The same play with the input as a replay file played back from the title.
# Seeds: tests/fuzz/seeds/fuzz_replay_play/ (replays play_harness recorded).
kv_add_fuzz(fuzz_replay_play SOURCES play_fuzz.cpp LIBS kv_play_harness_libs kv_mkproject)
target_compile_definitions(fuzz_replay_play PRIVATE KV_FUZZ_REPLAY=1)

# The readers of the project's files and of the player's own data, one target
# per file kind.
set(kv_fuzz_project_libs kv_project_save kv_project_system kv_project_defs kv_project_db)

kv_add_fuzz(fuzz_save_data SOURCES save_data_fuzz.cpp LIBS ${kv_fuzz_project_libs})
kv_add_fuzz(fuzz_option_data SOURCES option_data_fuzz.cpp LIBS ${kv_fuzz_project_libs})
kv_add_fuzz(fuzz_replay_data SOURCES replay_data_fuzz.cpp LIBS ${kv_fuzz_project_libs})
kv_add_fuzz(fuzz_ranking_data SOURCES ranking_data_fuzz.cpp LIBS ${kv_fuzz_project_libs})
kv_add_fuzz(fuzz_system_data SOURCES system_data_fuzz.cpp LIBS ${kv_fuzz_project_libs})
kv_add_fuzz(fuzz_world_map SOURCES world_map_fuzz.cpp LIBS ${kv_fuzz_project_libs})
kv_add_fuzz(fuzz_common_palette SOURCES common_palette_fuzz.cpp LIBS ${kv_fuzz_project_libs})
kv_add_fuzz(fuzz_key_config SOURCES key_config_fuzz.cpp LIBS kv_input)
kv_add_fuzz(fuzz_stage_file SOURCES stage_file_fuzz.cpp LIBS kv_project_stage)

# One target per database file, from one source.
set(kv_fuzz_databases
  anime_set kDbAnimeSet  anime kDbAnime  chara_exc kDbCharaExc  sword_type kDbSwordType
  effect kDbEffect  chara_effect kDbCharaEffect  scr_effect kDbScrEffect  picture kDbPicture
  sound kDbSound  bgm kDbBgm)
set(kv_fuzz_targets fuzz_save_data fuzz_option_data fuzz_replay_data fuzz_ranking_data fuzz_system_data
    fuzz_world_map fuzz_common_palette fuzz_key_config fuzz_stage_file)
while(kv_fuzz_databases)
  list(POP_FRONT kv_fuzz_databases db list_number)
  kv_add_fuzz(fuzz_db_${db} SOURCES database_fuzz.cpp LIBS ${kv_fuzz_project_libs})
  target_compile_definitions(fuzz_db_${db} PRIVATE KV_FUZZ_DB=${list_number})
  list(APPEND kv_fuzz_targets fuzz_db_${db})
endwhile()

# The seed writer, reachable as seeds-<target> for every target above.
add_executable(kv_fuzz_seeds project_seeds.cpp)
target_link_libraries(kv_fuzz_seeds PRIVATE ${kv_fuzz_project_libs} kv_project_stage kv_input)
target_include_directories(kv_fuzz_seeds PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
foreach(target ${kv_fuzz_targets})
  add_custom_command(TARGET kv_fuzz_seeds POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink kv_fuzz_seeds seeds-${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endforeach()
add_dependencies(fuzz_all kv_fuzz_seeds)

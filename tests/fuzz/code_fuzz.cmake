# The code language, run for a character of no stage.
kv_add_fuzz(fuzz_code_eval SOURCES code_eval_fuzz.cpp LIBS kv_play_harness_libs)

# The shell's settings readers.
kv_add_fuzz(fuzz_system_ini SOURCES system_ini_fuzz.cpp LIBS kv_shell_settings)

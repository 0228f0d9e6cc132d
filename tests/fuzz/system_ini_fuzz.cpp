// "System.ini" as the start-up reader takes it, over the default key table.
#include <cstdio>
#include <cstring>

#include "fuzz_support.h"
#include "shell/system_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::Init();
  static const std::vector<cIniKeyData> keys = cSystemData().m_IniKeys;
  cSystemIni ini;
  SetSystemIniDefaults(&ini, keys);
  std::FILE* f = size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : std::tmpfile();
  if (!f) return 0;
  ReadSystemIniStream(f, &ini, keys);
  std::fclose(f);
  // The stage path always fits the record with its terminating zero.
  if (std::memchr(ini.m_szFreeStage, 0, sizeof ini.m_szFreeStage) == nullptr) __builtin_trap();
  if (ini.FreeStage().size() == 1) __builtin_trap();
  return 0;
}

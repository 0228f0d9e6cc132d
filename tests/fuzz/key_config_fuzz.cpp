// "user_data\KeyConfig.dat".
#include <cstdio>

#include "fuzz_support.h"
#include "os/file_system.h"
#include "platform/input/key_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::Init();
  // The reader's own open, served from memory: the input is the file's bytes.
  // No file of that name is needed: the memory stands for it.
  static const std::string path = "kvfuzz-memory\\user_data\\KeyConfig.dat";
  os::SetMemoryFileContents(path, std::string(reinterpret_cast<const char*>(data), size));
  KeyConfig k;
  DefaultKeyConfig(&k);
  ReadKeyConfig(path, &k);
  uint8_t out[kKeyConfigBytes];
  EncodeKeyConfig(k, out);
  return 0;
}

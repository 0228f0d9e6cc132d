// "user_data\KeyConfig.dat".
#include <unistd.h>

#include <cstdio>

#include "fuzz_support.h"
#include "platform/input/key_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::Init();
  static const std::string path = "/tmp/kvfuzz-keys-" + std::to_string(::getpid()) + ".dat";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  KeyConfig k;
  DefaultKeyConfig(&k);
  ReadKeyConfig(path, &k);
  uint8_t out[kKeyConfigBytes];
  EncodeKeyConfig(k, out);
  return 0;
}

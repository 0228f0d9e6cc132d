/*
 * Carries the key configuration between its struct and a 108-byte image: twelve 8-byte entries,
 * then three 32-bit fields at offsets 96, 100 and 104. ReadKeyConfig encodes the current values,
 * lays the file's bytes over them and decodes the result, so encoder and decoder must agree on
 * each offset. DefaultKeyConfig fills the struct without a file.
 */
#include "platform/input/key_config.h"

#include <cstdio>

#include "os/file_system.h"

KeyConfig g_KeyConfig;

namespace {

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// Widened before the shift: a byte of 128 or more moved up 24 bits as an int would reach the sign
// bit.
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

void EncodeKeyConfig(const KeyConfig& config, uint8_t out[kKeyConfigBytes]) {
  for (int i = 0; i < kKeyConfigEntries; ++i) {
    uint8_t* e = out + 8 * i;
    Put32(e, static_cast<uint32_t>(config.entries[i].nDevice));
    Put16(e + 4, config.entries[i].wCode);
    Put16(e + 6, config.entries[i].wReserved);
  }
  Put32(out + 96, static_cast<uint32_t>(config.nEntryCount));
  Put32(out + 100, static_cast<uint32_t>(config.nJoystickCount));
  Put32(out + 104, static_cast<uint32_t>(config.bEnable));
}

void DecodeKeyConfig(const uint8_t in[kKeyConfigBytes], KeyConfig* config) {
  for (int i = 0; i < kKeyConfigEntries; ++i) {
    const uint8_t* e = in + 8 * i;
    config->entries[i].nDevice = static_cast<int32_t>(Get32(e));
    config->entries[i].wCode = Get16(e + 4);
    config->entries[i].wReserved = Get16(e + 6);
  }
  config->nEntryCount = static_cast<int32_t>(Get32(in + 96));
  config->nJoystickCount = static_cast<int32_t>(Get32(in + 100));
  config->bEnable = static_cast<int32_t>(Get32(in + 104));
}

bool ReadKeyConfig(const std::string& path, KeyConfig* config) {
  FILE* file = os::OpenFile(path, "rb");
  if (!file) return false;
  // Raw read over what the record holds: a short file leaves the rest as it
  // was, and no value is checked here (the polls bound them where they use
  // them).
  uint8_t bytes[kKeyConfigBytes];
  // Fills the buffer first, so bytes the read does not reach decode back to the old values: a
  // 100-byte file sets the entries and nEntryCount and leaves nJoystickCount and bEnable alone.
  EncodeKeyConfig(*config, bytes);
  size_t got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  (void)got;
  DecodeKeyConfig(bytes, config);
  return true;
}

void DefaultKeyConfig(KeyConfig* config) {
  // The same keys PollDefault reads directly, in entry order.
  static constexpr uint16_t kCodes[kKeyConfigEntries] = {37, 39, 38, 40, 90, 88, 67, 86, 65, 83, 68, 70};
  for (int i = 0; i < kKeyConfigEntries; ++i)
    config->entries[i] = KeyConfigEntry{kKeyboardDevice, kCodes[i], 0};
  config->nEntryCount = kKeyConfigEntries;
  config->nJoystickCount = 1;
  config->bEnable = 0;
}

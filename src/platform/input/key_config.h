// The key configuration "user_data\KeyConfig.dat": 108 bytes, little endian,
// made outside the player and only read here.
#pragma once
#include <cstdint>
#include <string>

#include "platform/input/joystick.h"

constexpr const char* kKeyConfigFile = "user_data\\KeyConfig.dat";
constexpr int kKeyConfigEntries = 12;
constexpr int kKeyConfigBytes = 108;
// The device number of the keyboard; any other is a joystick number.
constexpr int32_t kKeyboardDevice = 8;

struct KeyConfigEntry {
  int32_t nDevice = 0;
  // A virtual-key number for the keyboard; for a joystick a button mask, or
  // for the four direction entries an axis code.
  uint16_t wCode = 0;
  uint16_t wReserved = 0;
};

// Entries 0..3 left, right, up, down; entry 4+j game button j+1.
struct KeyConfig {
  KeyConfigEntry entries[kKeyConfigEntries];
  int32_t nEntryCount = 0;
  int32_t nJoystickCount = 0;
  // Non-zero: this configuration; 0: the built-in mapping.
  int32_t bEnable = 0;
};

extern KeyConfig g_KeyConfig;

// Reads the file's bytes over the configuration; a short file changes only
// the fields its bytes reach. False only when the file cannot be opened.
bool ReadKeyConfig(const std::string& path, KeyConfig* config);
// Arrows and Z X C V A S D F on the keyboard, 12 entries, one joystick,
// switch off (the built-in mapping).
void DefaultKeyConfig(KeyConfig* config);

void EncodeKeyConfig(const KeyConfig& config, uint8_t out[kKeyConfigBytes]);
void DecodeKeyConfig(const uint8_t in[kKeyConfigBytes], KeyConfig* config);

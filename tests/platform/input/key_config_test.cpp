/*
 * Checks how the key configuration is read from and written to its 108-byte form, and what
 * start-up makes of it. Tests build a byte image by hand or with EncodeKeyConfig, write it below a
 * temporary directory and read it back with ReadKeyConfig. The reader overlays the bytes it finds
 * on the structure passed in, so what was there before the call matters when a file is short or
 * missing. Start-up looks relative to the current directory, which tests change for a limited
 * scope.
 */
#include "platform/input/key_config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "input_fixture.h"
#include "platform/input/virtual_keys.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

void Put32(Bytes& b, size_t at, uint32_t v) {
  // Lowest byte first, whatever the byte order of the machine running the test.
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

class KeyConfigFileTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    // The files are written into this subdirectory, so it has to exist first.
    std::filesystem::create_directories(dir.File("user_data"));
  }
  kvtest::TempDir dir;
};

TEST_F(KeyConfigFileTest, DefaultsAreTheBuiltInMapping) {
  KeyConfig c;
  // A value other than 0 shows that the defaults set this field rather than leave it.
  c.bEnable = 7;
  DefaultKeyConfig(&c);
  const uint16_t codes[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, 'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F'};
  for (int i = 0; i < kKeyConfigEntries; ++i) {
    EXPECT_EQ(c.entries[i].nDevice, 8) << i;
    EXPECT_EQ(c.entries[i].wCode, codes[i]) << i;
  }
  EXPECT_EQ(c.nEntryCount, 12);
  EXPECT_EQ(c.nJoystickCount, 1);
  EXPECT_EQ(c.bEnable, 0);
}

TEST_F(KeyConfigFileTest, MissingFileLeavesTheConfigurationAndStartUpUsesDefaults) {
  KeyConfig c;
  c.nJoystickCount = 5;
  EXPECT_FALSE(ReadKeyConfig(dir.File("user_data/KeyConfig.dat"), &c));
  EXPECT_EQ(c.nJoystickCount, 5);

  // Both globals are emptied so that the values checked below can only come from SetUpInput.
  g_KeyConfig = KeyConfig{};
  g_InputRecords.assign(1, cInputState{});
  {
    kvtest::ScopedChdir cd(dir.path());
    SetUpInput();
  }
  EXPECT_EQ(g_KeyConfig.nJoystickCount, 1);
  EXPECT_EQ(g_KeyConfig.entries[4].wCode, 'Z');
  EXPECT_EQ(g_InputRecords[0].m_dwRepeatDelay, 18u);
  EXPECT_EQ(g_InputRecords[0].m_dwRepeatInterval, 6u);
  for (int n = 0; n < 8; ++n) EXPECT_EQ(g_InputRecords[0].m_wJoyButtonMask[n], 1 << n);
}

TEST_F(KeyConfigFileTest, LayoutIsLittleEndian) {
  // Twelve entries of 8 bytes, each a 32-bit device, a 16-bit code and a 16-bit reserved field,
  // then three 32-bit values at 96, 100 and 104. Entry 5 starts at 40, so its code is at 44 and
  // its reserved field at 46.
  Bytes b(kKeyConfigBytes, 0);
  Put32(b, 0, 0);  // entry 0: joystick 0, X axis low
  b[4] = 0x00;
  b[5] = 0x01;
  Put32(b, 8 * 5, 8);  // entry 5: key 'J'
  b[8 * 5 + 4] = 0x4A;
  b[8 * 5 + 6] = 0x34;  // reserved, kept as read
  b[8 * 5 + 7] = 0x12;
  Put32(b, 96, 12);
  Put32(b, 100, 2);
  Put32(b, 104, 1);
  const std::string path = dir.File("user_data/KeyConfig.dat");
  kvtest::WriteBytes(path, b);
  KeyConfig c;
  ASSERT_TRUE(ReadKeyConfig(path, &c));
  EXPECT_EQ(c.entries[0].nDevice, 0);
  EXPECT_EQ(c.entries[0].wCode, 256);
  EXPECT_EQ(c.entries[5].nDevice, 8);
  EXPECT_EQ(c.entries[5].wCode, 0x4A);
  EXPECT_EQ(c.entries[5].wReserved, 0x1234);
  EXPECT_EQ(c.nEntryCount, 12);
  EXPECT_EQ(c.nJoystickCount, 2);
  EXPECT_EQ(c.bEnable, 1);
  uint8_t again[kKeyConfigBytes];
  EncodeKeyConfig(c, again);
  // Encoding gives the same bytes back, the reserved field included.
  EXPECT_EQ(Bytes(again, again + kKeyConfigBytes), b);
}

TEST_F(KeyConfigFileTest, ShortFileFillsOnlyItsOwnBytes) {
  // 50 bytes: entries 0..5 and the first two bytes of entry 6's device.
  Bytes b(50, 0);
  for (int i = 0; i < 6; ++i) {
    Put32(b, static_cast<size_t>(8 * i), 8);
    b[static_cast<size_t>(8 * i + 4)] = static_cast<unsigned char>('0' + i);
  }
  b[48] = 0x03;
  b[49] = 0x00;
  const std::string path = dir.File("user_data/KeyConfig.dat");
  kvtest::WriteBytes(path, b);

  KeyConfig zero;
  ASSERT_TRUE(ReadKeyConfig(path, &zero));
  EXPECT_EQ(zero.entries[5].wCode, '5');
  EXPECT_EQ(zero.entries[6].nDevice, 3);
  EXPECT_EQ(zero.bEnable, 0);  // so the built-in mapping stays in force
  EXPECT_EQ(zero.nEntryCount, 0);

  KeyConfig preset;
  DefaultKeyConfig(&preset);
  // The file supplies just the low half of this device number, 0x0003; the high half 0x7F7F has to
  // survive from the preset.
  preset.entries[6].nDevice = 0x7F7F0000;
  preset.bEnable = 1;
  ASSERT_TRUE(ReadKeyConfig(path, &preset));
  EXPECT_EQ(preset.entries[6].nDevice, 0x7F7F0003);  // low two bytes from the file
  EXPECT_EQ(preset.entries[7].wCode, 'V');
  EXPECT_EQ(preset.bEnable, 1);
}

TEST_F(KeyConfigFileTest, LongFileReadsItsFirst108Bytes) {
  KeyConfig c;
  DefaultKeyConfig(&c);
  c.bEnable = 1;
  uint8_t bytes[kKeyConfigBytes];
  EncodeKeyConfig(c, bytes);
  Bytes b(bytes, bytes + kKeyConfigBytes);
  // Filler behind the first 108 bytes; were it read, it would spoil none of the fields but must
  // not make the read fail.
  b.resize(4096, 0xEE);
  const std::string path = dir.File("user_data/KeyConfig.dat");
  kvtest::WriteBytes(path, b);
  KeyConfig got;
  ASSERT_TRUE(ReadKeyConfig(path, &got));
  EXPECT_EQ(got.bEnable, 1);
  EXPECT_EQ(got.entries[11].wCode, 'F');
}

TEST_F(KeyConfigFileTest, StoredPathFormIsResolved) {
  KeyConfig c;
  DefaultKeyConfig(&c);
  c.nJoystickCount = 4;
  uint8_t bytes[kKeyConfigBytes];
  EncodeKeyConfig(c, bytes);
  kvtest::WriteBytes(dir.File("user_data/KeyConfig.dat"), Bytes(bytes, bytes + kKeyConfigBytes));
  kvtest::ScopedChdir cd(dir.path());
  KeyConfig got;
  ASSERT_TRUE(ReadKeyConfig(kKeyConfigFile, &got));
  EXPECT_EQ(got.nJoystickCount, 4);
}

TEST_F(KeyConfigFileTest, DirectoryIsNoFile) {
  // A directory takes the file's place: the path exists, yet the read has to report failure.
  std::filesystem::create_directories(dir.File("user_data/KeyConfig.dat"));
  KeyConfig c;
  EXPECT_FALSE(ReadKeyConfig(dir.File("user_data/KeyConfig.dat"), &c));
}

}  // namespace

#include "platform/sound/cursor_sound.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sound/mixer.h"
#include "support/temp_dir.h"
#include "wave_builder.h"

namespace {

// The menus pass input record 0 with mode 2 (up and down) or 3 (both axes)
// and slot 0.
TEST(CursorSound, ReadsTheRecordsDirectionWord) {
  kvtest::TempDir dir;
  kvtest::ScopedChdir cd(dir.path());
  ASSERT_EQ(0, std::system("mkdir -p wave"));
  kvtest::WriteBytes("wave/cursor.wav", wavetest::MonoWave16(44100, {1, 2}));
  sound::Mixer::Instance().SetDeviceAllowed(false);
  ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  std::vector<DSSOUNDDATA> slots(2);
  std::vector<cSoundEntry> defs(2);
  std::snprintf(defs[0].szFileName, MAX_PATH, "wave\\cursor.wav");
  defs[0].nBufferCount = 4;
  ASSERT_TRUE(DS_LoadAllSounds(&slots, &defs, 0));

  cInputState input;
  input.m_wDirection = kDirUp | kDirLeft;
  PlayCursorSound(input, 2, 0);
  EXPECT_EQ(slots[0].nNext, 1);
  PlayCursorSound(&input, 3, 0);
  EXPECT_EQ(slots[0].nNext, 3);
  input.m_wDirection = 0;
  input.m_wButtons = 0xFF;  // buttons never sound the cursor
  PlayCursorSound(input, 3, 0);
  EXPECT_EQ(slots[0].nNext, 3);
  PlayCursorSound(nullptr, 3, 0);
  DS_UnInit();
  input.m_wDirection = kDirDown;
  PlayCursorSound(input, 2, 0);  // closed: nothing, no crash on the forgotten table
  EXPECT_FALSE(slots[0].IsLoaded());
}

}  // namespace

/*
 * Pins the rules that turn screen settings into one resolved mode. Tables of inputs go through
 * DecideScreenMode and DecideBlitPresent, which take plain values, so no display is needed. The
 * last test runs the whole path: ScreenModeInputFrom gathers ini, project and desktop depth,
 * DecideScreenMode resolves them, and ApplyScreenMode writes the outcome back into the ini.
 */
#include "shell/screen_mode.h"

#include <gtest/gtest.h>

#include <string>

#include "project/system_data.h"
#include "shell/system_ini.h"

namespace {

struct ModeCase {
  const char* label;
  cScreenModeInput in;
  int windowed, chosenBpp, bpp, vsync;
  const char* error;  // null: valid
  bool sizingFrame;
};

// The defaults describe a 32-bit desktop, no RGB switch, depth choice 0 and an OS of at least 6.0,
// so a row spells out only what differs. The arguments are positional: in In(1, 0, 0, 2, 32, 0, 1)
// the final 1 is the Direct3D depth choice, which gives 16.
cScreenModeInput In(int d3d, int windowMode, int bpp, int vsync, int desktop = 32, int rgb = 0,
                    int d3dDepth = 0, int ddDepth = 0, bool os6 = true) {
  cScreenModeInput in;
  in.nDirect3D = d3d;
  in.nWindowMode = windowMode;
  in.nBpp = bpp;
  in.nVSync = vsync;
  in.nDesktopBpp = desktop;
  in.bFixedTransparent = rgb;
  in.nD3DFullDepth = d3dDepth;
  in.nDDFullDepth = ddDepth;
  in.bOsAtLeast6 = os6;
  return in;
}

}  // namespace

TEST(ScreenMode, Decision) {
  const char* W = kScreenModeWindowedError;
  const char* E = kScreenModeError;
  // A Bpp of 0 means "derive it": from the desktop in a window, from the project's depth choice in
  // full screen. A Bpp that is set wins and is then checked. In a window a mismatch with the
  // desktop gives W, while a matching but unsupported depth (8 on 8, 24 on 24) gives E.
  const ModeCase cases[] = {
      {"D3D full screen, project depth 32", In(1, 0, 0, 2), 0, 32, 32, 1, nullptr, false},
      {"D3D full screen, project depth 16", In(1, 0, 0, 2, 32, 0, 1), 0, 16, 16, 1, nullptr, false},
      {"D3D depth choice out of range gives 32", In(1, 0, 0, 0, 32, 0, 7), 0, 32, 32, 0, nullptr, false},
      {"D3D windowed takes the desktop depth", In(1, 1, 0, 2, 16), 1, 16, 16, 1, nullptr, false},
      {"D3D resizable window", In(1, 2, 0, 1), 1, 32, 32, 1, nullptr, true},
      {"D3D resizable but invalid gets no frame", In(1, 2, 16, 1), 1, 16, 16, 1, W, false},
      {"D3D never 8-bit", In(1, 0, 8, 1), 0, 8, 8, 1, E, false},
      {"DD windowed: VSync off", In(0, 1, 0, 1), 1, 32, 32, 0, nullptr, false},
      {"windowed 16 on a 32-bit desktop", In(0, 1, 16, 2), 1, 16, 16, 0, W, false},
      {"windowed 32 on a 16-bit desktop", In(1, 1, 32, 0, 16), 1, 32, 32, 0, W, false},
      {"windowed 8 on an 8-bit desktop", In(0, 1, 0, 0, 8), 1, 8, 8, 0, E, false},
      {"windowed 24 on a 24-bit desktop", In(0, 1, 24, 0, 24), 1, 24, 24, 0, E, false},
      {"DD full VSync 2 from 6.0 on", In(0, 0, 0, 2), 0, 32, 32, 0, nullptr, false},
      {"DD full VSync 2 before 6.0", In(0, 0, 0, 2, 32, 0, 0, 0, false), 0, 32, 32, 1, nullptr, false},
      {"DD full VSync 1 stays", In(0, 0, 0, 1), 0, 32, 32, 1, nullptr, false},
      {"DD full 8-bit from the project", In(0, 0, 0, 1, 32, 0, 0, 2), 0, 8, 8, 1, nullptr, false},
      {"DD 8-bit choice with the RGB switch gives 32", In(0, 0, 0, 1, 32, 1, 0, 2), 0, 32, 32, 1, nullptr,
       false},
      {"DD full Bpp 8 asked", In(0, 0, 8, 1), 0, 8, 8, 1, nullptr, false},
      {"DD Bpp 8 with the RGB switch", In(0, 0, 8, 1, 32, 1), 0, 8, 8, 1, E, false},
      {"DD full 16 from the project", In(0, 0, 0, 1, 32, 0, 0, 1), 0, 16, 16, 1, nullptr, false},
      {"Bpp 24 full screen", In(0, 0, 24, 1), 0, 24, 24, 1, E, false},
      {"Bpp set overrides the desktop", In(1, 1, 16, 1, 16), 1, 16, 16, 1, nullptr, false},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.label);
    const cScreenModeResult r = DecideScreenMode(c.in);
    EXPECT_EQ(r.bWindowed, c.windowed);
    EXPECT_EQ(r.nChosenBpp, c.chosenBpp);
    EXPECT_EQ(r.nBpp, c.bpp);
    EXPECT_EQ(r.nVSync, c.vsync);
    EXPECT_EQ(r.bValid, c.error == nullptr);
    // Both sides are C strings, so this compares addresses: the result has to point at the shared
    // message constant itself, and a copy with equal text would fail.
    EXPECT_EQ(r.szError, c.error);
    EXPECT_EQ(r.bSizingFrame, c.sizingFrame);
  }
}

TEST(ScreenMode, MessagesAreShiftJis) {
  // "画面" in CP932.
  EXPECT_EQ(std::string(kScreenModeError).substr(0, 4), "\x89\xe6\x96\xca");
}

// Only full screen with VSync on and a refresh rate of at least the frame rate does without the
// blit. 59 Hz at 60 fps needs it, 75 Hz does not, and a refresh of 0 counts as too slow.
TEST(ScreenMode, BlitPresent) {
  struct Row {
    int windowed, vsync, refresh, fps, blit;
  } rows[] = {
      {1, 1, 60, 60, 1}, {0, 0, 60, 60, 1}, {0, 1, 59, 60, 1},
      {0, 1, 60, 60, 0}, {0, 1, 75, 60, 0}, {0, 1, 0, 60, 1},
  };
  for (const Row& r : rows)
    EXPECT_EQ(DecideBlitPresent(r.windowed, r.vsync, r.refresh, r.fps), r.blit)
        << r.windowed << " " << r.vsync << " " << r.refresh;
}

TEST(ScreenMode, FromTheSettingsAndBack) {
  cSystemIni ini;
  ini.m_nDirect3D = 0;
  ini.m_nWindowMode = 0;
  ini.m_nBpp = 0;
  ini.m_nVSync = 2;
  ini.m_nDDVideoStretch = 1;
  // With Bpp 0 in DirectDraw full screen the depth comes from the project, where choice 2 means 8
  // bits.
  cSystemData system;
  system.m_nDDFullDepth = 2;
  system.m_bFixedTransparent = 0;
  const cScreenModeResult r = DecideScreenMode(ScreenModeInputFrom(ini, system, 32));
  ASSERT_TRUE(r.bValid);
  ApplyScreenMode(&ini, r);
  EXPECT_EQ(ini.m_nBpp, 8);
  EXPECT_EQ(ini.m_nVSync, 0);
  EXPECT_EQ(ini.m_nDDVideoStretch, 0);  // no stretch in 8-bit drawing

  // With the RGB switch the 8-bit choice becomes 32 and the stretch stays.
  ini.m_nBpp = 0;
  // The first ApplyScreenMode stored 8 and 0 in these two fields, so both are set again. A Bpp
  // left at 8 would count as asked for and be refused with the RGB switch on.
  ini.m_nDDVideoStretch = 1;
  system.m_bFixedTransparent = 1;
  ApplyScreenMode(&ini, DecideScreenMode(ScreenModeInputFrom(ini, system, 32)));
  EXPECT_EQ(ini.m_nBpp, 32);
  EXPECT_EQ(ini.m_nDDVideoStretch, 1);
}

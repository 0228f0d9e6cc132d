// Character effects: how the effect animation steps, turns and ends, the
// blinking kinds' visibility, the renderers' draw and advance flags, and one
// frame of every kind drawn from a sprite of four coloured quarters.
#include "play/display/chara_effect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx_fixture.h"
#include "platform/gfx/dd_lock.h"
#include "play/objects/chara_base.h"
#include "play/objects/chip_graphic.h"
#include "play/picture_slots.h"
#include "project/chara_effect_data.h"
#include "project/database_set.h"
#include "project/effect_anim.h"

namespace {

using gfxtest::Backend;
using gfxtest::Mode;

class Chara : public cCharaBase {};

// Effect entries 1.. of the given kinds and parameters, prepared both ways.
struct cEffectDef {
  int32_t kind;
  // Parameters left out of an initializer are 0, so the tables below list only those a kind needs.
  int32_t p[kEffectParamCount];
};
// Entry 0 is a filler of kind 0, since number 0 means no effect; the first definition is therefore
// started as 1. The work list has to be filled before the tables are built. The data is global, so
// each call replaces the previous definitions entirely.
void DefineEffects(const std::vector<cEffectDef>& defs) {
  auto& list = g_DatabaseSet.CharaEffects();
  list.assign(1, cCharaEffectData());
  list[0].m_nKind = 0;
  for (const cEffectDef& d : defs) {
    cCharaEffectData e;
    e.m_nKind = d.kind;
    for (int i = 0; i < kEffectParamCount; ++i) e.m_nParams[i] = d.p[i];
    list.push_back(e);
  }
  g_DatabaseSet.CharaEffectsWork() = list;
  BuildCharaEffectTables(g_CharaEffectAnims, g_CharaEffectAnimsRev);
}

// Steps until the end; the number of steps, or -1 past `limit`.
int StepsToEnd(cCharaEffectAnim& anim, int limit = 1000) {
  // The call that reports the end is counted too, which is why six frames of movement give 7.
  for (int n = 1; n <= limit; ++n)
    if (StepCharaEffectAnim(anim) == 1) return n;
  return -1;
}

// Times are in tenths of a second, 6 frames each. Direction 0 runs forward, 1 starts reversed from
// the far value, and 2 runs forward and then back, so the burst's 7 steps become 14. A repeating
// effect never reports its end and uses up the step limit. A negative running time must end on the
// first step instead of running on.
TEST(CharaEffectAnim, RampsHoldsTurnsAndRepeats) {
  struct Case {
    const char* what;
    cEffectDef def;
    int32_t direction, repeat;
    double first;  // the value of the first frame
    int steps;     // to the end; -1 never
  } cases[] = {
      {"burst 0 to 32 over a tenth: 32/6 a frame", {1, {1, 0, 32}}, 0, 0, 0.0, 7},
      {"equal ends wait p0 tenths", {1, {1, 8, 8}}, 0, 0, 8.0, 7},
      {"growth reversed runs from 64 down to 32", {11, {5, 32, 64}}, 1, 0, 64.0, 30},
      {"forward then back, once", {1, {1, 0, 32}}, 2, 0, 0.0, 14},
      {"repeating never ends", {1, {1, 0, 32}}, 0, 1, 0.0, -1},
      {"the blink counts frames to p0 tenths", {6, {1, 2}}, 0, 0, 0.0, 7},
      {"a damaged negative running time ends at once", {1, {-5, 0, 32}}, 0, 0, 0.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DefineEffects({c.def});
    cCharaEffectAnim anim;
    anim.Start(1, c.direction, c.repeat);
    EXPECT_EQ(anim.m_nNumber, 1);
    EXPECT_EQ(anim.m_bReversedNow, c.direction == 1 ? 1 : 0);
    EXPECT_DOUBLE_EQ(anim.m_dCurrent, c.first);
    EXPECT_EQ(StepsToEnd(anim), c.steps);
  }
}

// The seventh step would end a forward run. In direction 2 it reverses instead, returning 0 with
// the value at 32 and the frame count back at 0, so a caller that waits for 1 does not stop
// halfway. Starting number 0 afterwards clears the effect and its definition pointer.
TEST(CharaEffectAnim, ForwardThenBackTurnsOnceAtTheEnd) {
  DefineEffects({{1, {1, 0, 32}}});
  cCharaEffectAnim anim;
  anim.Start(1, 2, 0);
  for (int n = 1; n < 7; ++n) ASSERT_EQ(StepCharaEffectAnim(anim), 0);
  EXPECT_EQ(StepCharaEffectAnim(anim), 0) << "the turn is not the end";
  EXPECT_EQ(anim.m_bReversedNow, 1);
  EXPECT_DOUBLE_EQ(anim.m_dCurrent, 32.0);
  EXPECT_EQ(anim.m_nFrame, 0);
  anim.Start(0, 0, 0);
  EXPECT_EQ(anim.m_nNumber, 0);
  EXPECT_EQ(anim.m_pDef, nullptr);
}

// ---- drawing ----

constexpr uint32_t kA = 0xC00000, kB = 0x00C000, kC = 0x0000C0, kD = 0xC0C000;  // the quarters
constexpr uint32_t kE = 0x202020;                                               // the background
constexpr int kL = 100, kT = 100;

// Averages each colour channel separately and rounds down: 0xC0 with 0x20 gives 0x70. Masking
// before the addition keeps a channel's carry out of its neighbour.
uint32_t Mix(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) out |= (((a >> shift & 0xFF) + (b >> shift & 0xFF)) >> 1) << shift;
  return out;
}

// Draws effects onto the back buffer from small sheets made here and reads single pixels back.
// Each test runs once per mode, so both renderers must agree except where a table gives separate
// values.
class CharaEffectRenderTest : public gfxtest::GfxTest, public ::testing::WithParamInterface<Mode> {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ASSERT_TRUE(Init(GetParam()));
    // The sheets exist in video and in system memory, plain and turned, and the chip's four
    // sources are filled in that order, so a renderer can take whichever copy it works from.
    auto make = [](DDSURFACEDATA* sd, int w, int h, int memory) {
      ASSERT_TRUE(DDCreateSurface(sd, w, h, 1, memory == DTMEMORYTYPE_SYSTEM, memory, 0, 0));
    };
    make(&m_Sheet, 32, 32, DTMEMORYTYPE_VIDEO_RT);
    make(&m_Turned, 32, 32, DTMEMORYTYPE_VIDEO_RT);
    make(&m_System, 32, 32, DTMEMORYTYPE_SYSTEM);
    make(&m_SystemTurned, 32, 32, DTMEMORYTYPE_SYSTEM);
    for (DDSURFACEDATA* sd : {&m_Sheet, &m_System}) Quarters(sd, false);
    for (DDSURFACEDATA* sd : {&m_Turned, &m_SystemTurned}) Quarters(sd, true);
    make(&g_Surfaces[kSlotWork], 640, 480, DTMEMORYTYPE_VIDEO_RT);
    make(&g_Surfaces[kSlotWorkCopy], 640, 480, DTMEMORYTYPE_VIDEO_RT);
    make(&g_Surfaces[kSlotBigWork], 1024, 1024, DTMEMORYTYPE_VIDEO_RT);
    make(&g_Surfaces[kSlotBigWorkCopy], 1024, 1024, DTMEMORYTYPE_SYSTEM);
    g_ChipSurfaces.m_pWorkA = &g_Surfaces[kSlotWorkCopy];
    // Colour 16 is a blue of 200, or 0xC8, which the tint case expects to find mixed with the
    // sheet.
    g_PaletteSaved[16] = {0, 0, 200, 0};
    m_Chip.m_pSources[0] = m_Chip.m_pPlain = m_Chip.m_pSource = &m_Sheet;
    m_Chip.m_pSources[1] = m_Chip.m_pTurned = &m_Turned;
    m_Chip.m_pSources[2] = &m_System;
    m_Chip.m_pSources[3] = &m_SystemTurned;
    Place(1);
    Background();
  }
  // The surfaces are released while the base fixture is still up. The global chip surfaces are
  // reset because they hold a pointer to one of them.
  void TearDown() override {
    for (DDSURFACEDATA* sd : {&m_Sheet, &m_Turned, &m_System, &m_SystemTurned}) DDReleaseSurface(sd);
    for (int slot : {kSlotWork, kSlotWorkCopy, kSlotBigWork, kSlotBigWorkCopy})
      DDReleaseSurface(&g_Surfaces[slot]);
    g_ChipSurfaces = cChipSurfaces{};
    GfxTest::TearDown();
  }
  // Pixels need full alpha when this context is present; otherwise plain RGB is written. Screen
  // masks the alpha off again, so expectations are the same in both modes.
  static uint32_t Px(uint32_t rgb) { return lpDTCon ? 0xFF000000u | rgb : rgb; }
  // Quarters A B over C D (B A over D C when turned).
  static void Quarters(DDSURFACEDATA* sd, bool turned) {
    cSurfaceLock lock(sd);
    ASSERT_NE(lock.m_lpPixels, nullptr);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // The comparison flips the halves for the turned sheet: at x = 0 it is true, so B lands on
        // the left.
        const bool right = (x >= 16) != turned;
        lock.Put(x, y, Px(y < 16 ? (right ? kB : kA) : (right ? kD : kC)));
      }
    }
  }
  static void Background() {
    cSurfaceLock lock(&g_BackBufferSD);
    ASSERT_NE(lock.m_lpPixels, nullptr);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) lock.Put(x, y, Px(kE));
  }
  // The character at (kL, kT), drawn at `zoom` times its 32 × 32.
  void Place(int zoom) {
    // The size field and the drawn size are set together, while the base size stays 32, so the
    // zoom is consistent whichever of them a renderer reads.
    m_Chara.m_CharaData.m_nSize = static_cast<int8_t>(zoom);
    m_Chara.m_rcScreen.m_nLeft = kL;
    m_Chara.m_rcScreen.m_nTop = kT;
    m_Chara.m_nBaseDrawW = m_Chara.m_nBaseDrawH = 32;
    m_Chara.m_nDrawW = m_Chara.m_nDrawH = 32 * zoom;
  }
  // The two switches are independent: noAdvance draws without moving the effect, and a null
  // surface moves it without drawing.
  int32_t Render(bool noAdvance = false, bool draw = true) {
    return RenderCharaEffect(m_Chara, draw ? &g_BackBufferSD : nullptr, m_Chip, noAdvance);
  }
  static uint32_t Screen(int x, int y) { return ArgbAt(&g_BackBufferSD, x, y) & 0xFFFFFFu; }

  DDSURFACEDATA m_Sheet, m_Turned, m_System, m_SystemTurned;
  cChipGraphic m_Chip;
  Chara m_Chara;
};

// One frame of each kind at its start value, and a pixel that shows it.
TEST_P(CharaEffectRenderTest, EveryKindDrawsItsFirstFrame) {
  // The start and end values are equal in the moving kinds, which freezes the effect at a known
  // shape. For the burst at 8, quarter A covers -8 to 7, so (-6, -6) shows it. For the split rows,
  // x = 34 less the shift of 4 is source column 30, in B. For the growth to 64, the picture spans
  // -16 to 47.
  const bool d3d = GetParam().backend == Backend::D3D;
  struct Case {
    const char* what;
    cEffectDef def;
    int x, y;  // relative to the character's top-left
    uint32_t expected;
  } cases[] = {
      {"no effect: the frame as it is", {0, {10}}, 4, 4, kA},
      {"burst: the top-left quarter 8 up and left", {1, {10, 8, 8}}, -6, -6, kA},
      {"split rows: the first band 4 to the right", {2, {10, 4, 4, 4}}, 34, 1, kB},
      {"split columns: the first band 4 down", {3, {10, 4, 4, 4}}, 1, 34, kC},
      {"wave rows: row 3 at the crest, 8 to the right", {4, {10, 8, 8, 2, 1}}, 39, 3, kB},
      {"wave columns: column 3 at the crest, 8 down", {5, {10, 8, 8, 2, 1}}, 3, 39, kC},
      {"blink: hidden first", {6, {10, 2}}, 4, 4, kE},
      {"rotation A: a quarter turn puts A top right", {7, {10, 90, 90}}, 28, 4, kA},
      {"rotation B: a half turn puts A bottom right", {8, {10, 180, 180}}, 28, 28, kA},
      {"flip: squeezed into the middle 16 columns", {9, {10, 8, 8}}, 4, 4, kE},
      {"circle: the corner is outside the disc", {10, {10, 8, 8, 1}}, 2, 2, kE},
      {"growth: 64 wide around the middle", {11, {10, 64, 64}}, -14, -14, kA},
      {"lens: the middle magnified", {12, {10, 5, 5, 0, 0}}, 14, 14, kD},
      {"tint: halfway to colour 16", {13, {10, 1, 1, 16}}, 4, 4, Mix(kA, 0x0000C8)},
      {"translucent: half the background", {14, {10, 9999}}, 4, 4, Mix(kA, kE)},
      // Direct3D takes the block's first pixel, DirectDraw averages the block
      // (four columns of A, two of B).
      {"mosaic: blocks of 6", {15, {10, 6, 6}}, 16, 1, d3d ? kA : 0x800000 | (0xC0 * 2 / 6) << 8},
      {"blur: the pixel and its left neighbour", {16, {10, 1, 1}}, 16, 4, Mix(kA, kB)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DefineEffects({c.def});
    Background();
    // The plain case starts number 0, because an entry of kind 0 started by its number would
    // report an end at once.
    m_Chara.m_CharaEffect.Start(c.def.kind == 0 ? 0 : 1, 0, 0);
    EXPECT_EQ(Render(), 0);
    EXPECT_EQ(Screen(kL + c.x, kT + c.y), c.expected);
  }
}

TEST_P(CharaEffectRenderTest, FlipShowsTheTurnedSheetOnItsBack) {
  // Phase 24 of a 32-wide card: the back widening, 16 columns.
  DefineEffects({{9, {10, 24, 24}}});
  m_Chara.m_CharaEffect.Start(1, 0, 0);
  Render();
  // The 16 columns span 8 to 23, so column 9 is near the left edge. That side is B on the turned
  // sheet and A on the plain one, which tells the two apart.
  EXPECT_EQ(Screen(kL + 9, kT + 4), kB);
}

// The burst's distance scales with the character: a value of 8 moves the quarters 16 dots at zoom
// 2. The probes sit just inside and just outside the top-left corner, then inside the bottom-right
// one, which lies at 32 * zoom + d.
TEST_P(CharaEffectRenderTest, AnEnlargedCharacterBurstsTwiceAsFar) {
  DefineEffects({{1, {10, 8, 8}}});
  for (int zoom : {1, 2}) {
    SCOPED_TRACE(zoom);
    Place(zoom);
    Background();
    m_Chara.m_CharaEffect.Start(1, 0, 0);
    Render();
    const int d = 8 * zoom;
    EXPECT_EQ(Screen(kL - d + 1, kT - d + 1), kA);
    EXPECT_EQ(Screen(kL - d - 1, kT - d - 1), kE);
    EXPECT_EQ(Screen(kL + 32 * zoom + d - 2, kT + 32 * zoom + d - 2), kD);
  }
}

// Render draws the current state before stepping it, so the first letter shows the start value.
// The blink runs for 10 tenths, far longer than the 11 frames sampled.
TEST_P(CharaEffectRenderTest, BlinkAndTranslucencyTimings) {
  // Interval 2: hidden for 3 frames, then 2 shown, 2 hidden, ...
  DefineEffects({{6, {10, 2}}, {14, {1, 9999}}});
  m_Chara.m_CharaEffect.Start(1, 0, 0);
  std::string seen;
  for (int frame = 0; frame < 11; ++frame) {
    Background();
    Render();
    seen += Screen(kL + 4, kT + 4) == kA ? 'S' : 'H';
  }
  EXPECT_EQ(seen, "HHHSSHHSSHH");

  // The default interval outlasts the running time: translucent throughout.
  m_Chara.m_CharaEffect.Start(2, 0, 0);
  seen.clear();
  int32_t ended = 0;
  for (int frame = 0; frame < 7 && !ended; ++frame) {
    Background();
    ended = Render();
    seen += Screen(kL + 4, kT + 4) == Mix(kA, kE) ? 'T' : '?';
  }
  EXPECT_EQ(seen, "TTTTTTT");
  // The frame that ends the effect is still drawn with it: the seventh is translucent and returns
  // 1. The number is then 0, and the next call returns 0 again, since no effect is left to end.
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(m_Chara.m_CharaEffect.m_nNumber, 0);
  Background();
  EXPECT_EQ(Render(), 0);
  EXPECT_EQ(Screen(kL + 4, kT + 4), kA) << "after the end the frame is drawn plainly";
}

// Separates drawing from advancing. The still draw leaves the value at 0, so the undrawn call
// after it is the first step, to 32 / 6.
TEST_P(CharaEffectRenderTest, DrawAndAdvanceFlags) {
  DefineEffects({{1, {1, 0, 32}}});
  cCharaEffectAnim& anim = m_Chara.m_CharaEffect;
  anim.Start(1, 0, 0);
  // A still frame draws without moving the effect.
  Render(true);
  EXPECT_DOUBLE_EQ(anim.m_dCurrent, 0.0);
  EXPECT_EQ(Screen(kL + 4, kT + 4), kA);
  // Without a target the effect moves, nothing is drawn.
  Background();
  EXPECT_EQ(Render(false, false), 0);
  EXPECT_DOUBLE_EQ(anim.m_dCurrent, 32.0 / 6);
  EXPECT_EQ(Screen(kL + 4, kT + 4), kE);
  // The count starts at 1 for the undrawn call above. The call that ends the loop is not counted
  // inside it, hence frames + 1; the bound of 100 keeps an effect that never ends from hanging the
  // test.
  int frames = 1;
  while (Render(false, false) == 0 && frames < 100) ++frames;
  EXPECT_EQ(frames + 1, 7);
  EXPECT_EQ(anim.m_nNumber, 0);
}

// Kind 17 is above those drawn in the table and kind 0 has nothing to animate. Both still draw the
// plain frame, so the character does not vanish, and then report the end and clear the number, so
// a flow waiting for the effect can go on.
TEST_P(CharaEffectRenderTest, AnEntryOfNoKnownKindEndsAtOnce) {
  DefineEffects({{17, {10}}, {0, {10}}});
  for (int n : {1, 2}) {
    m_Chara.m_CharaEffect.Start(n, 0, 0);
    Background();
    EXPECT_EQ(Render(), 1);
    EXPECT_EQ(Screen(kL + 4, kT + 4), kA);
    EXPECT_EQ(m_Chara.m_CharaEffect.m_nNumber, 0);
  }
}

// The mode is part of each test's name, so a failure shows which renderer it came from.
INSTANTIATE_TEST_SUITE_P(Modes, CharaEffectRenderTest,
                         ::testing::Values(Mode{Backend::D3D, 32, 1}, Mode{Backend::DD, 32, 0}),
                         [](const auto& info) { return gfxtest::ModeName(info.param); });

}  // namespace

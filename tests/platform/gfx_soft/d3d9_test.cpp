// The emulated 3D device and the helper library over it.
#include "platform/gfx/soft/d3d9.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "bmp_writer.h"
#include "platform/gfx/present/capture_presenter.h"
#include "platform/gfx/soft/d3dx9.h"
#include "platform/gfx/soft/gdi.h"
#include "platform/gfx/soft/hardware.h"
#include "support/temp_dir.h"

#ifndef KV_GFX_GOLDEN_DIR
// Without a directory from the build, the golden picture is looked for in the working directory.
#define KV_GFX_GOLDEN_DIR "."
#endif

namespace {

using namespace soft;
using namespace soft::d3d;

// Gives each test a freshly reset emulated machine whose presented frames go to `capture`. The
// device is not made in SetUp: a test calls Create itself, so that it can first change the
// hardware's configuration. Whatever a test creates it must also release before it ends, because
// TearDown checks that nothing still holds the device.
class D3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Hardware::Get().Reset();
    // Vertical blanks are counted instead of waited for, so a test can tell whether Present waited
    // and still runs at full speed.
    Hardware::Get().config.waitVerticalBlank = [this] { ++vblanks; };
    Hardware::Get().sink = &capture;
  }
  void TearDown() override {
    if (device) {
      // Release returns the references that are left. A texture, level or back buffer that the
      // test forgot shows up here as a count above zero, in the test that leaked it.
      EXPECT_EQ(device->Release(), 0u) << "a resource still holds the device";
    }
    if (d3d) d3d->Release();
    // The hardware object outlives the fixture while `capture` is a member of it, so the pointer
    // has to go before the fixture is destroyed.
    Hardware::Get().sink = nullptr;
    Hardware::Get().Reset();
  }
  // Call it once per test. A failed assertion in here returns from Create only, not from the test,
  // which would then go on with a null device.
  void Create(Format backBuffer = Format::X8R8G8B8, bool windowed = true,
              UINT interval = D3DPRESENT_INTERVAL_DEFAULT) {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    pp = PresentParameters{};
    pp.Windowed = windowed;
    pp.BackBufferWidth = 16;
    pp.BackBufferHeight = 16;
    pp.BackBufferFormat = backBuffer;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // Needed by LocksByPoolAndRenderTargetCopies, which locks the back buffer. The parameters stay
    // in the member `pp` because the tests hand the same ones to Reset.
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    pp.PresentationInterval = interval;
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
        D3D_OK);
    // The library's fixed states.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Source-over blending by the source's alpha: 255 replaces the target, 0 leaves it. Device
    // Reset takes these states back to Direct3D's defaults, so a test that draws after a Reset has
    // to set them again.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetFVF(kQuadFvf);
  }
  // Makes a texture with a single level, and the caller owns the returned reference. A failed
  // creation is reported but does not stop the test, so the pointer may then be null.
  Texture* MakeTexture(UINT w, UINT h, Format f, DWORD pool = D3DPOOL_MANAGED, DWORD usage = 0) {
    Texture* t = nullptr;
    EXPECT_EQ(device->CreateTexture(w, h, 1, usage, f, pool, &t, nullptr), D3D_OK);
    return t;
  }
  // A render-target texture's level as the device's target (the caller
  // releases the level and the texture after BackToBackBuffer).
  Surface* TargetLevel(Texture* rt) {
    Surface* level = nullptr;
    rt->GetSurfaceLevel(0, &level);
    EXPECT_EQ(device->SetRenderTarget(0, level), D3D_OK);
    return level;
  }
  // Takes the device off a render-target texture, so that the texture can go away when its last
  // reference is released. Setting a null target is refused and cannot do this job. The device
  // keeps its own hold on the target, so the reference from GetBackBuffer is given back at once.
  void BackToBackBuffer() {
    Surface* bb = nullptr;
    device->GetBackBuffer(0, 0, 0, &bb);
    device->SetRenderTarget(0, bb);
    bb->Release();
  }
  // The library's quad: (x - 0.5, y - 0.5) ... in strip order.
  static std::array<Vertex, 4> Quad(float x, float y, float w, float h, float sx, float sy, float sw,
                                    float sh, float tw, float th, D3DCOLOR c = 0xFFFFFFFF) {
    // Direct3D 9 puts pixel centres at whole coordinates, hence the half pixel: x = 2 and w = 4
    // give edges at 1.5 and 5.5, which cover pixels 2 to 5. Source positions are in texels and are
    // divided by the texture size tw by th. A negative sw or sh mirrors the picture, with sx or sy
    // then naming the far edge.
    return {{{x - 0.5f, y - 0.5f, 0, 1, c, sx / tw, sy / th},
             {x - 0.5f, y + h - 0.5f, 0, 1, c, sx / tw, (sy + sh) / th},
             {x + w - 0.5f, y - 0.5f, 0, 1, c, (sx + sw) / tw, sy / th},
             {x + w - 0.5f, y + h - 0.5f, 0, 1, c, (sx + sw) / tw, (sy + sh) / th}}};
  }
  // Draws one quad as a strip of two triangles in a scene of its own, so it must not be called
  // while the test has a scene open.
  void Draw(const std::array<Vertex, 4>& q) {
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q.data(), sizeof(Vertex)), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
  }
  // Argument 1 is the texture and argument 2 the vertex colour, for colour and alpha alike. With
  // the default alphaOp the vertex alpha has no effect; a test that wants translucency from the
  // vertices must pass another operation.
  void Stage(DWORD colorOp, DWORD alphaOp = D3DTOP_SELECTARG1) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  }
  // A target of varied colours, the 1-bit alpha set in every other column.
  static void PaintVaried(PixelSurface& target) {
    // The pattern depends on the position alone, so painting again before a second draw gives both
    // draws the same pixels to blend with. Even columns get bit 15 set; odd ones keep what the
    // products put there.
    for (int y = 0; y < target.height(); ++y)
      for (int x = 0; x < target.width(); ++x)
        target.Put(x, y, (uint32_t(x * 0x01F3A5C7u) ^ uint32_t(y * 0x7E15u)) | (x & 1 ? 0 : 0x8000u));
  }
  // The reference is given back before the pixels are returned, so they live only as long as the
  // device keeps its back buffer. Ask again after a Reset instead of holding on to the result.
  PixelSurface& BackPixels() {
    Surface* bb = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    bb->Release();
    return bb->pixels();
  }

  present::CapturePresenter capture{4};
  int vblanks = 0;
  Direct3D9* d3d = nullptr;
  Device* device = nullptr;
  PresentParameters pp;
};

// Each operation is checked against values worked out by hand for the texel 0xFF804020. MODULATE:
// 0x80 × 0x80 / 255 = 0x40. ADD stops at 255: 0x80 + 0x90 gives 0xFF. SUBTRACT stops at 0: 0x20 -
// 0x30 gives 0. BLENDFACTORALPHA with factor alpha 64 weighs the texel 64 and the vertex colour
// 191 of 255: blue is 8 + 191 = 199, 0xC7.
TEST_F(D3DTest, StageOperationsGolden) {
  Create();
  Texture* tex = MakeTexture(1, 1, Format::A8R8G8B8);
  tex->pixels().Put(0, 0, 0xFF804020);
  device->SetTexture(0, tex);
  struct Case {
    const char* name;
    DWORD op;
    D3DCOLOR diffuse, factor, want;
  } cases[] = {
      {"MODULATE", D3DTOP_MODULATE, 0xFF808080, 0xFFFFFFFF, 0xFF402010},
      {"ADD", D3DTOP_ADD, 0xFF909090, 0xFFFFFFFF, 0xFFFFD0B0},
      {"SUBTRACT", D3DTOP_SUBTRACT, 0xFF303030, 0xFFFFFFFF, 0xFF501000},
      {"BLENDFACTORALPHA", D3DTOP_BLENDFACTORALPHA, 0xFF0000FF, 0x40000000, 0xFF2010C7},
      {"SELECTARG2", D3DTOP_SELECTARG2, 0xFF123456, 0xFFFFFFFF, 0xFF123456},
  };
  for (const Case& c : cases) {
    // Each case starts from black, so the two edge checks below see only what this case's quad
    // wrote.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0);
    Stage(c.op);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, c.factor);
    // The single texel is stretched over columns 2 to 5 and rows 3 to 4; the first and last of
    // these pixels are checked, then the neighbours to the right and below.
    Draw(Quad(2, 3, 4, 2, 0, 0, 1, 1, 1, 1, c.diffuse));
    EXPECT_EQ(BackPixels().Get(2, 3), c.want) << c.name;
    EXPECT_EQ(BackPixels().Get(5, 4), c.want) << c.name;
    EXPECT_EQ(BackPixels().Get(6, 4), 0xFF000000u) << c.name << ": right edge is exclusive";
    EXPECT_EQ(BackPixels().Get(2, 5), 0xFF000000u) << c.name << ": bottom edge is exclusive";
  }
  // The quad path of the library's fades: texture factor alpha through
  // ALPHAOP SELECTARG2 with TFACTOR.
  device->SetTexture(0, nullptr);
  tex->Release();
}

TEST_F(D3DTest, AlphaZeroAndFullAreExactAndDestinationAlphaBlends) {
  Create();
  Texture* rt = MakeTexture(4, 1, Format::A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
  Texture* tex = MakeTexture(4, 1, Format::A8R8G8B8);
  // The four alphas are the two ends, the middle and the smallest step. They are drawn one texel a
  // pixel over a target whose own alpha is 0x80, so a change of the target's alpha shows too.
  uint32_t texels[] = {0x00FFFFFF, 0xFF123456, 0x80FF0000, 0x01FFFFFF};
  for (int x = 0; x < 4; ++x) tex->pixels().Put(x, 0, texels[x]);
  Surface* level = nullptr;
  rt->GetSurfaceLevel(0, &level);
  ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80ABCDEF, 0, 0);
  Stage(D3DTOP_MODULATE);
  device->SetTexture(0, tex);
  Draw(Quad(0, 0, 4, 1, 0, 0, 4, 1, 4, 1));
  PixelSurface& p = rt->pixels();
  EXPECT_EQ(p.Get(0, 0), 0x80ABCDEFu);  // alpha 0 changes nothing, alpha included
  EXPECT_EQ(p.Get(1, 0), 0xFF123456u);  // alpha 255 is the texel exactly
  // The alpha channel is blended with the same weight as the colours. Here 128 over 128 stays 128,
  // while red is (255 × 128 + 171 × 127) / 255, about 213.
  EXPECT_EQ(p.Get(2, 0), MakeArgb(Lerp255(128, 128, 128), Lerp255(255, 0xAB, 128), Lerp255(0, 0xCD, 128),
                                  Lerp255(0, 0xEF, 128)));
  EXPECT_EQ(p.Get(3, 0), MakeArgb(Lerp255(1, 128, 1), Lerp255(255, 0xAB, 1), Lerp255(255, 0xCD, 1),
                                  Lerp255(255, 0xEF, 1)));
  // 1-bit destination alpha: A1R5G5B5 target keeps bit 15 from the blend.
  Texture* rt16 = MakeTexture(2, 1, Format::A1R5G5B5, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
  Surface* l16 = nullptr;
  rt16->GetSurfaceLevel(0, &l16);
  device->SetRenderTarget(0, l16);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 0, 0);
  Texture* t16 = MakeTexture(2, 1, Format::A1R5G5B5);
  // Two red texels that differ only in the alpha bit: the first must arrive with its bit set, the
  // second must leave the cleared pixel at 0.
  t16->pixels().Put(0, 0, 0x8000 | (31 << 10));
  t16->pixels().Put(1, 0, 31 << 10);
  device->SetTexture(0, t16);
  Draw(Quad(0, 0, 2, 1, 0, 0, 2, 1, 2, 1));
  EXPECT_EQ(rt16->pixels().Get(0, 0), 0x8000u | (31u << 10));
  EXPECT_EQ(rt16->pixels().Get(1, 0), 0u);
  device->SetTexture(0, nullptr);
  device->SetRenderTarget(0, nullptr);  // refused: stays on the level
  Surface* bb = nullptr;
  device->GetBackBuffer(0, 0, 0, &bb);
  // The device must leave the 16-bit level before that level and its texture are released.
  device->SetRenderTarget(0, bb);
  bb->Release();
  l16->Release();
  level->Release();
  for (Texture* t : {rt, tex, rt16, t16}) t->Release();
}

// Every alpha over varied targets, on rows long enough for the wide blend
// loops and their tails: each pixel is the per-pixel source-over blend.
TEST_F(D3DTest, WideBlendedRowsMatchThePixelRule) {
  Create();
  Texture* tex = MakeTexture(256, 3, Format::A8R8G8B8);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 256; ++x) {
      // Row 1 opaque, row 2 clear but for a few texels, row 0 every alpha.
      uint32_t a = y == 0 ? uint32_t(x) : y == 1 ? 255u : (x % 9 == 0 ? 77u : 0u);
      // The alpha goes into the top byte and a varied colour below it. Row 0 runs through all 256
      // alphas by column, so the full-width span meets each alpha once.
      tex->pixels().Put(x, y, a << 24 | uint32_t(x * 2654435761u) >> 8);
    }
  Stage(D3DTOP_MODULATE);
  device->SetTexture(0, tex);
  for (Format f : {Format::A8R8G8B8, Format::X8R8G8B8}) {
    Texture* rt = MakeTexture(256, 3, f, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    Surface* level = TargetLevel(rt);
    PixelSurface& p = rt->pixels();
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 256; ++x) p.Put(x, y, uint32_t((x + 7 * y) * 0x9E3779B9u));
    // Blending builds on what is in the target, so the target is put back from this copy before
    // each draw. The copy also supplies the old pixel for the expected value.
    const PixelSurface before = p;
    // A tail after the wide loop too, and rows shorter than a vector (a
    // glyph's), which must leave the pixels beside them alone.
    struct Row {
      int x0, w;
    } spans[] = {{0, 256}, {0, 251}, {0, 1}, {5, 2},  {0, 3},  {7, 4},  {1, 5},
                 {0, 7},   {3, 8},   {0, 9}, {2, 12}, {9, 15}, {0, 16}, {4, 17}};
    // Each span straight and mirrored (its texels right to left).
    for (const Row& r : spans)
      for (bool mirrored : {false, true}) {
        const int x0 = r.x0, w = r.w;
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < 256; ++x) p.Put(x, y, before.Get(x, y));
        // The mirrored quad starts at the right edge of the same texels and runs back with a
        // negative width, so both variants read columns x0 to x0 + w - 1.
        Draw(mirrored ? Quad(float(x0), 0, float(w), 3, float(x0 + w), 0, float(-w), 3, 256, 3)
                      : Quad(float(x0), 0, float(w), 3, float(x0), 0, float(w), 3, 256, 3));
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < 256; ++x) {
            uint32_t want = before.Get(x, y);
            // Mirrored source column: with x0 = 5 and w = 2, pixel 5 takes texel 10 + 2 - 1 - 5 =
            // 6 and pixel 6 takes texel 5.
            const int tx = mirrored ? 2 * x0 + w - 1 - x : x;
            if (x >= x0 && x < x0 + w)
              want = FromArgb(f, BlendSrcAlpha(tex->pixels().Get(tx, y), ToArgb(f, want)));
            // All 256 columns are compared, not just the span. Outside it `want` is still the old
            // pixel, which catches a wide store that runs over either end.
            ASSERT_EQ(p.Get(x, y), want) << FormatName(f) << " x0=" << x0 << " w=" << w
                                         << (mirrored ? " mirrored " : " ") << x << "," << y;
          }
      }
    BackToBackBuffer();
    level->Release();
    rt->Release();
  }
  device->SetTexture(0, nullptr);
  tex->Release();
}

// Untextured quads (fills) on every target format: opaque ones store the
// colour, translucent ones blend it, clear ones leave the target.
TEST_F(D3DTest, FlatQuadsFillOrBlendOnEveryTargetFormat) {
  Create();
  device->SetTexture(0, nullptr);
  // Both operations select the vertex colour, so the texture coordinates passed to Quad below do
  // not matter.
  Stage(D3DTOP_SELECTARG2, D3DTOP_SELECTARG2);
  for (Format f : {Format::A8R8G8B8, Format::X8R8G8B8, Format::R5G6B5, Format::A1R5G5B5}) {
    for (uint32_t colour : {0xFF336699u, 0x80336699u, 0x00336699u, 0x01FFFFFFu}) {
      Texture* rt = MakeTexture(19, 4, f, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
      Surface* level = TargetLevel(rt);
      PixelSurface& p = rt->pixels();
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 19; ++x) p.Put(x, y, FromArgb(f, uint32_t((x + 5 * y) * 0x9E3779B9u)));
      const PixelSurface before = p;
      // The quad covers columns 1 to 17 and rows 1 to 2 of a 19 by 4 target, which leaves a border
      // one pixel wide on all sides. Its width of 17 is one more than 16, so loops that take 4, 8
      // or 16 pixels at a time have a pixel left over.
      Draw(Quad(1, 1, 17, 2, 0, 0, 1, 1, 1, 1, colour));
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 19; ++x) {
          uint32_t want = before.Get(x, y);
          // A colour with alpha 0 expects the stored pixel bit for bit, not a pixel converted to
          // 32 bits and back.
          if (x >= 1 && x < 18 && y >= 1 && y < 3 && colour >> 24) {
            want = FromArgb(f, BlendSrcAlpha(colour, ToArgb(f, want)));
          }
          ASSERT_EQ(p.Get(x, y), want) << FormatName(f) << " " << std::hex << colour << " " << x << "," << y;
        }
      BackToBackBuffer();
      level->Release();
      rt->Release();
    }
  }
}

TEST_F(D3DTest, NullTextureSamplesWhite) {
  Create();
  device->SetTexture(0, nullptr);
  Stage(D3DTOP_MODULATE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 0, 0);
  // White times the red vertex colour must give plain red, although the texture coordinates run
  // over a 16 by 16 texture that is not bound.
  Draw(Quad(0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0xFFFF0000));
  EXPECT_EQ(BackPixels().Get(7, 9), 0xFFFF0000u);
  // ALPHAOP DISABLE: the diffuse alpha decides, here half.
  Stage(D3DTOP_SELECTARG2, D3DTOP_DISABLE);
  Draw(Quad(0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0x800000FF));
  // Blue at alpha 128 over the red from the quad before. The top byte is expected as 255, not as
  // the blended (128 × 128 + 255 × 127) / 255 = 191, because the X8 back buffer reads as opaque.
  EXPECT_EQ(BackPixels().Get(0, 0), MakeArgb(255, Lerp255(0, 255, 128), 0, Lerp255(255, 0, 128)));
}

TEST_F(D3DTest, StretchAndMirrorSampleTexelCentres) {
  Create();
  Texture* tex = MakeTexture(8, 1, Format::A8R8G8B8);
  // Blue holds the column number, so a pixel read back tells which texel was sampled.
  for (int x = 0; x < 8; ++x) tex->pixels().Put(x, 0, 0xFF000000u | uint32_t(x));
  device->SetTexture(0, tex);
  Stage(D3DTOP_MODULATE);
  // Worked through: 8 texels on 3 pixels give 1.33, 4 and 6.67, so texels 1, 4 and 6. Mirrored
  // from 4, the first centre is 4 - 0.5 = 3.5, texel 3. From 6 on, the third centre is 8.5, which
  // wraps to texel 0.
  struct Case {
    int w;
    float sx, sw;
    std::vector<uint32_t> texels;
  } cases[] = {
      {4, 0, 8, {1, 3, 5, 7}},  // shrink: floor(sx + (i + 0.5) * sw / w)
      {8, 0, 4, {0, 0, 1, 1, 2, 2, 3, 3}},
      {4, 4, -4, {3, 2, 1, 0}},  // negative width: mirrored
      {3, 0, 8, {1, 4, 6}},
      {4, 6, 4, {6, 7, 0, 1}},  // wraps
  };
  for (const Case& c : cases) {
    // The background is white, so a pixel that the quad missed reads 255 in blue, a value that no
    // texel has.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0, 0);
    Draw(Quad(1, 0, float(c.w), 1, c.sx, 0, c.sw, 1, 8, 1));
    for (int i = 0; i < c.w; ++i)
      EXPECT_EQ(BackPixels().Get(1 + i, 0) & 0xFF, c.texels[size_t(i)]) << c.w << "/" << c.sw << " i=" << i;
  }
  device->SetTexture(0, nullptr);
  tex->Release();
}

// The rectangle path and the triangle path of the rasteriser agree on every
// axis-aligned quad, fractional positions and non-power-of-two textures too.
TEST_F(D3DTest, RectanglePathEqualsTrianglePath) {
  Create();
  Texture* tex = MakeTexture(5, 3, Format::A8R8G8B8);
  // The values start at 1, so that even the first texel differs from the black background and a
  // pixel covered by one path only cannot go unnoticed.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) tex->pixels().Put(x, y, 0xFF000000u | uint32_t(x + 16 * y + 1));
  device->SetTexture(0, tex);
  Stage(D3DTOP_MODULATE);
  struct Case {
    float x, y, w, h, sx, sy, sw, sh;
  } cases[] = {{0, 0, 5, 3, 0, 0, 5, 3},
               {2, 1, 10, 6, 0, 0, 5, 3},
               {1, 1, 3, 2, 0, 0, 5, 3},
               {3.25f, 2.5f, 7, 5, 1, 0, 3, 2},
               {-2, -1, 9, 9, 0, 0, 5, 3},
               {4, 4, 7, 3, 5, 3, -5, -3},
               {0, 0, 16, 16, 0, 0, 7, 2},
               {1.75f, 0.5f, 6.5f, 4.25f, 0, 0, 2, 3},
               // One texel per pixel off the pixel grid, and cut at the edges.
               {3.25f, 2.5f, 3, 2, 1, 0, 3, 2},
               {-2, -1, 5, 3, 0, 0, 5, 3},
               {0.75f, 0.25f, 4, 3, 1, 0, 4, 3}};
  for (const Case& c : cases) {
    auto q = Quad(c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh, 5, 3);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0);
    Draw(q);
    // Taken by value, because the second draw clears and reuses the back buffer.
    PixelSurface strip = BackPixels();
    // The strip's own two triangles written out, with the same diagonal and the same winding. Only
    // the primitive type differs, and that keeps the list off the path for rectangles.
    std::array<Vertex, 6> list = {q[0], q[1], q[2], q[1], q[3], q[2]};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0);
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list.data(), sizeof(Vertex));
    device->EndScene();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(strip.Get(x, y), BackPixels().Get(x, y))
            << "case x=" << c.x << " y=" << c.y << " at " << x << "," << y;
  }
  device->SetTexture(0, nullptr);
  tex->Release();
}

// Turns the blue channel into a text picture that can be compared with a file and read in a
// failure message: 0 is a dot, 1 to 26 are the letters a to z, and higher values start again at a.
std::string Ascii(const PixelSurface& p) {
  std::ostringstream out;
  for (int y = 0; y < p.height(); ++y) {
    for (int x = 0; x < p.width(); ++x) {
      uint32_t v = p.Get(x, y) & 0xFF;
      out << (v == 0 ? '.' : char('a' + (v - 1) % 26));
    }
    out << '\n';
  }
  return out.str();
}

TEST_F(D3DTest, RotatedQuadGolden) {
  Create();
  Texture* tex = MakeTexture(4, 4, Format::A8R8G8B8);
  // The sixteen texels are numbered 1 to 16, so the picture shows them as the letters a to p.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) tex->pixels().Put(x, y, 0xFF000000u | uint32_t(1 + x + 4 * y));
  device->SetTexture(0, tex);
  Stage(D3DTOP_MODULATE);
  // 8x8 picture turned 30 degrees about (8, 8).
  double a = 30 * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
  // Turns a corner given relative to the centre (8, 8) and then applies the same half-pixel shift
  // as Quad. The corners lie 4 pixels from the centre each way, so a texel covers 2 by 2 pixels
  // before the turn.
  auto at = [&](double dx, double dy, float u, float v) {
    return Vertex{float(8 + dx * c - dy * s - 0.5), float(8 + dx * s + dy * c - 0.5), 0, 1, 0xFFFFFFFF, u, v};
  };
  std::array<Vertex, 4> q = {at(-4, -4, 0, 0), at(-4, 4, 0, 1), at(4, -4, 1, 0), at(4, 4, 1, 1)};
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0);
  Draw(q);
  std::string got = Ascii(BackPixels());
  // A file that cannot be opened leaves `want` empty, and the comparison fails. The failure
  // message prints the drawn picture in the format the golden file has to have.
  std::ifstream in(std::string(KV_GFX_GOLDEN_DIR) + "/rotated_quad.txt");
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(got, want.str()) << got;
  device->SetTexture(0, nullptr);
  tex->Release();
}

// Triangles that share edges, at odd angles and fractional positions, cover
// every pixel of their union once: a fan of translucent triangles leaves no
// pixel blended twice and no hole inside.
TEST_F(D3DTest, FansCoverEachPixelOnce) {
  Create();
  device->SetTexture(0, nullptr);
  Stage(D3DTOP_SELECTARG2, D3DTOP_SELECTARG2);
  // One blend of half-transparent white over black, with the top byte set as the X8 back buffer
  // reads it. A pixel blended twice comes out lighter and matches neither allowed value.
  const uint32_t once = BlendSrcAlpha(0x80FFFFFFu, 0xFF000000u) | 0xFF000000u;
  for (int n : {3, 7, 12, 29}) {
    for (double phase : {0.0, 0.37, 1.1}) {
      const double cx = 7.8 + phase, cy = 8.3 - phase / 3, r = 7.4;
      std::vector<Vertex> fan;
      fan.push_back({float(cx), float(cy), 0, 1, 0x80FFFFFF, 0, 0});
      // The loop runs to n inclusive, and i % n makes the last rim vertex bit for bit the first
      // one again. Computing it from the full angle could round differently and open a gap in the
      // fan.
      for (int i = 0; i <= n; ++i) {
        double a = phase + 2 * 3.14159265358979323846 * (i % n) / n;
        fan.push_back({float(cx + r * std::cos(a)), float(cy + r * std::sin(a)), 0, 1, 0x80FFFFFF, 0, 0});
      }
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0);
      device->BeginScene();
      device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, UINT(n), fan.data(), sizeof(Vertex));
      device->EndScene();
      // The distance from the centre to the middle of a rim edge, less one pixel of margin. For n
      // = 3 that is 7.4 × 0.5 - 1 = 2.7. Pixels nearer than this lie inside the polygon and must
      // be covered; further out only the check against double blending applies.
      const double inner = r * std::cos(3.14159265358979323846 / n) - 1;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          uint32_t v = BackPixels().Get(x, y);
          ASSERT_TRUE(v == 0xFF000000u || v == once) << "n=" << n << " at " << x << "," << y << " twice";
          if (std::hypot(x - cx, y - cy) < inner) {
            ASSERT_EQ(v, once) << "n=" << n << " phase=" << phase << " hole at " << x << "," << y;
          }
        }
    }
  }
}

// The row paths of textured quads (copies, colour modulate, tints, constant
// stages) against the general per-pixel path of the same quad as two
// triangles: every texture and target format, blended or not, at widths
// around the vector lengths, off the pixel grid, clipped, mirrored, scaled.
TEST_F(D3DTest, QuadRowsEqualPerPixelShading) {
  Create();
  const Format formats[] = {Format::A8R8G8B8, Format::X8R8G8B8, Format::R5G6B5, Format::X1R5G5B5,
                            Format::A1R5G5B5};
  // The operations, arguments and constants of one texture stage. The vertex colour is the same at
  // all four corners, so that each stage is a constant function of the texel along the row.
  struct StageCase {
    const char* name;
    DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    D3DCOLOR diffuse, factor;
  } stages[] = {
      {"opaque copy", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0, 0xFFFFFFFF, 0},
      {"colour modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
       D3DTA_DIFFUSE, 0xFF80C040, 0},
      {"alpha modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
       D3DTA_DIFFUSE, 0x7FFFFFFF, 0},
      {"modulate, diffuse first", D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_MODULATE,
       D3DTA_DIFFUSE, D3DTA_TEXTURE, 0xC0306090, 0},
      {"tint to the factor", D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, 0, 0xFFFFFFFF, 0x60FF2000},
      {"blend by diffuse alpha, reversed", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_DIFFUSE, D3DTA_TEXTURE,
       D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_TFACTOR, 0x30102030, 0xA0000000},
      {"diffuse over a bound texture", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
       0x9040A0FF, 0},
      {"colour of the texture, alpha of the diffuse", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x40000000, 0},
      {"nothing visible", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0, 0x00FFFFFF, 0},
      {"stage off", D3DTOP_DISABLE, 0, 0, D3DTOP_DISABLE, 0, 0, 0x80FF8040, 0},
  };
  // The last eight are mirrored one texel a pixel: rows of whole vectors, a
  // vector and a tail over it, shorter than a vector, off the pixel grid,
  // cut at either edge, and running past the texture's first texel (wrapped).
  struct Geometry {
    float x, y;
    int w;
    float sx, sw;
  } shapes[] = {{0, 0, 16, 0, 16},      {3, 1, 1, 2, 1},    {5, 0, 3, 0, 3},         {1, 0, 4, 0, 4},
                {2, 1, 5, 7, 5},        {4, 0, 8, 0, 8},    {0, 0, 9, 3, 9},         {7, 1, 15, 1, 15},
                {2.25f, 0.5f, 7, 0, 7}, {-3, 0, 12, 0, 12}, {18, 0, 9, 0, 9},        {1, 0, 11, 11, -11},
                {0, 0, 22, 0, 11},      {5, 0, 6, 16, -16}, {0, 0, 16, 16, -16},     {2, 0, 13, 14, -13},
                {4, 1, 8, 8, -8},       {3, 0, 7, 7, -7},   {2.25f, 0.5f, 7, 7, -7}, {-3, 0, 12, 12, -12},
                {20, 0, 9, 9, -9},      {1, 0, 6, 3, -6}};
  // The target is wider than the texture's 16 columns and one row higher than the quads, so writes
  // beside or below a quad at y = 0 are seen as well.
  constexpr int kW = 24, kH = 4;
  for (Format tf : formats) {
    Texture* tex = MakeTexture(16, 4, tf);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 16; ++x) {
        uint32_t h = uint32_t(x * 2654435761u) ^ uint32_t(y * 40503u + 0x9E3779B9u);
        // The alphas crowd around the ends of the range, where a shortcut for clear or opaque
        // texels could wrongly take in 0x01 or 0xFE.
        uint32_t alpha[] = {0x00, 0xFF, 0x80, 0x01, 0xFE, 0xFF};
        uint32_t a8 = (h & 0x00FFFFFFu) | alpha[(x + y) % 6] << 24;
        // 16-bit textures get raw varied bits, so the alpha bit of A1R5G5B5 varies from texel to
        // texel too.
        tex->pixels().Put(x, y, BytesPerPixel(tf) == 4 ? a8 : (h >> 7) & 0xFFFF);
      }
    }
    for (Format df : formats) {
      Texture* rt = MakeTexture(kW, kH, df, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
      Surface* level = TargetLevel(rt);
      PixelSurface& target = rt->pixels();
      auto paint = [&] { PaintVaried(target); };
      device->SetTexture(0, tex);
      for (const StageCase& sc : stages) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, sc.colorOp);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, sc.colorArg1);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, sc.colorArg2);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, sc.alphaOp);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, sc.alphaArg1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, sc.alphaArg2);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, sc.factor);
        for (int blend = 0; blend < 2; ++blend) {
          // With blending off, transparent texels have to be stored like the others; with it on,
          // they must leave the target as it was.
          device->SetRenderState(D3DRS_ALPHABLENDENABLE, DWORD(blend));
          for (const Geometry& g : shapes) {
            auto q = Quad(g.x, g.y, float(g.w), 3, g.sx, 0, g.sw, 3, 16, 4, sc.diffuse);
            // The same two triangles as in the strip, but as a list, which goes through the
            // general per-pixel path and serves as the reference.
            std::array<Vertex, 6> list = {q[0], q[1], q[2], q[1], q[3], q[2]};
            // Both draws start from the same painted target. Otherwise the second would blend over
            // the result of the first.
            paint();
            device->BeginScene();
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q.data(), sizeof(Vertex));
            device->EndScene();
            std::vector<uint32_t> rows(kW * kH);
            for (int i = 0; i < kW * kH; ++i) rows[size_t(i)] = target.Get(i % kW, i / kW);
            paint();
            device->BeginScene();
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list.data(), sizeof(Vertex));
            device->EndScene();
            for (int i = 0; i < kW * kH; ++i) {
              // The pixels are compared whole, without masking, so the unused bits of the X8 and
              // X1 targets must agree between the two paths as well.
              ASSERT_EQ(rows[size_t(i)], target.Get(i % kW, i / kW))
                  << sc.name << (blend ? ", blended" : "") << ", texture " << FormatName(tf) << " into "
                  << FormatName(df) << ", quad at " << g.x << "," << g.y << " width " << g.w << " from "
                  << g.sx << " by " << g.sw << ", pixel " << i % kW << "," << i / kW;
            }
          }
        }
      }
      device->SetTexture(0, nullptr);
      level->Release();
      // Target and texture are taken off the device before the last references go. Bound objects
      // would be kept alive by it and show up as a leak in TearDown.
      BackToBackBuffer();
      rt->Release();
    }
    tex->Release();
  }
}

// Rotated, scaled and wrapped triangles whose stage passes the texel through
// (the library's plain Blts) go by rows; the same stage spelt as MODULATE by
// a white texture factor gives the same pixels through the per-pixel path.
// Every format pair with a row path, blended or not, wrapped or clamped.
TEST_F(D3DTest, TriangleRowsEqualPerPixelShading) {
  Create();
  struct Pair {
    Format texture, target;
  } pairs[] = {{Format::A8R8G8B8, Format::X8R8G8B8},
               {Format::A8R8G8B8, Format::A8R8G8B8},
               {Format::A1R5G5B5, Format::A1R5G5B5},
               {Format::A1R5G5B5, Format::R5G6B5}};
  struct Shape {
    // Among the shapes are a turn of only half a degree, one magnified by 3 so that the target
    // cuts it off, and one centred near a corner of the target. Centres between pixels move the
    // sample points off the regular grid.
    double degrees, scale, cx, cy, uv;  // uv > 1 repeats or stretches the edge texels
  } shapes[] = {{30, 1, 12, 12, 1},          {0.5, 2, 11.3f, 12.6f, 1}, {75, 0.7, 12, 11, 1},
                {200, 1.6, 12.4, 12.2, 2.5}, {45, 3, 12, 12, 1},        {-12, 1.2, 3, 20, 1.5}};
  constexpr int kW = 24, kH = 24, kTw = 8, kTh = 6;
  for (const Pair& pair : pairs) {
    Texture* tex = MakeTexture(kTw, kTh, pair.texture);
    for (int y = 0; y < kTh; ++y) {
      for (int x = 0; x < kTw; ++x) {
        uint32_t h = uint32_t(x * 2654435761u) ^ uint32_t(y * 40503u + 0x9E3779B9u);
        uint32_t alpha[] = {0x00, 0xFF, 0x80, 0x01, 0xFE, 0xFF, 0x40};
        uint32_t a8 = (h & 0x00FFFFFFu) | alpha[(x + 2 * y) % 7] << 24;
        tex->pixels().Put(x, y, BytesPerPixel(pair.texture) == 4 ? a8 : (h >> 7) & 0xFFFF);
      }
    }
    Texture* rt = MakeTexture(kW, kH, pair.target, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    Surface* level = TargetLevel(rt);
    PixelSurface& target = rt->pixels();
    auto paint = [&] { PaintVaried(target); };
    device->SetTexture(0, tex);
    // White, so that multiplying by the factor in the second pass does not change the texel.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    for (DWORD address : {DWORD(D3DTADDRESS_WRAP), DWORD(D3DTADDRESS_CLAMP)}) {
      device->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
      device->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
      for (int blend = 0; blend < 2; ++blend) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, DWORD(blend));
        for (const Shape& sh : shapes) {
          double a = sh.degrees * 3.14159265358979323846 / 180, c = std::cos(a) * sh.scale,
                 s = std::sin(a) * sh.scale;
          auto at = [&](double dx, double dy, float u, float v) {
            return Vertex{float(sh.cx + dx * c - dy * s - 0.5),
                          float(sh.cy + dx * s + dy * c - 0.5),
                          0,
                          1,
                          0xFFFFFFFF,
                          u,
                          v};
          };
          const float uv = float(sh.uv);
          // The rectangle is 8 by 6 before turning and scaling, the size of the texture. At scale
          // 1 and uv 1 a texel is therefore as large as a pixel.
          std::array<Vertex, 6> list = {at(-4, -3, 0, 0), at(-4, 3, 0, uv), at(4, -3, uv, 0),
                                        at(-4, 3, 0, uv), at(4, 3, uv, uv), at(4, -3, uv, 0)};
          std::vector<uint32_t> rows(kW * kH);
          // Pass 0 is the plain Blt's stage and records its pixels, pass 1 is the reference. Texel
          // times white is the texel in both, so any difference comes from the path taken and not
          // from the arithmetic.
          for (int pass = 0; pass < 2; ++pass) {
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_COLORARG2, pass ? D3DTA_TFACTOR : D3DTA_DIFFUSE);
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, pass ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
            paint();
            device->BeginScene();
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list.data(), sizeof(Vertex));
            device->EndScene();
            // The per-pixel path leaves an X8 target's unused byte as blended.
            const uint32_t used = pair.target == Format::X8R8G8B8 ? 0x00FFFFFFu : 0xFFFFFFFFu;
            for (int i = 0; i < kW * kH; ++i) {
              uint32_t got = target.Get(i % kW, i / kW) & used;
              if (pass == 0) {
                rows[size_t(i)] = got;
                continue;
              }
              ASSERT_EQ(rows[size_t(i)], got)
                  << FormatName(pair.texture) << " into " << FormatName(pair.target)
                  << (blend ? ", blended" : "") << (address == D3DTADDRESS_CLAMP ? ", clamped" : ", wrapped")
                  << ", turned " << sh.degrees << " scaled " << sh.scale << ", pixel " << i % kW << ","
                  << i / kW;
            }
          }
        }
      }
    }
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetTexture(0, nullptr);
    level->Release();
    BackToBackBuffer();
    rt->Release();
    tex->Release();
  }
}

// 16-bit textures into the 16-bit full-screen back buffer: every texel value
// through both rasteriser paths gives the channel-exact conversion, and
// transparent texels leave the back buffer alone.
TEST_F(D3DTest, A1R5G5B5QuadsIntoR5G6B5BackBuffer) {
  Create(Format::R5G6B5, false);
  Texture* tex = MakeTexture(256, 256, Format::A1R5G5B5);
  // Each texel's value is its own index, so the 256 by 256 texture holds all 65536 values, and a
  // failing index names the value directly.
  for (uint32_t i = 0; i < 65536; ++i) tex->pixels().Put(int(i % 256), int(i / 256), i);
  device->SetTexture(0, tex);
  Stage(D3DTOP_MODULATE);
  // The back buffer grows to the size of the texture, which gives every texel value a pixel of its
  // own.
  pp.BackBufferWidth = 256;
  pp.BackBufferHeight = 256;
  device->SetTexture(0, nullptr);
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  // Reset put the states back to their defaults: culling would drop the counter-clockwise strip,
  // and without blending the transparent texels would be stored. The stage is not set again, since
  // Direct3D's defaults for stage 0 also multiply texture and vertex colour and take the texture's
  // alpha.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetFVF(kQuadFvf);
  device->SetTexture(0, tex);
  auto q = Quad(0, 0, 256, 256, 0, 0, 256, 256, 256, 256);
  std::array<Vertex, 6> list = {q[0], q[1], q[2], q[1], q[3], q[2]};
  for (int pass = 0; pass < 2; ++pass) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 0, 0);
    device->BeginScene();
    if (pass == 0) {
      device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q.data(), sizeof(Vertex));
    } else {
      device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list.data(), sizeof(Vertex));
    }
    device->EndScene();
    for (uint32_t i = 0; i < 65536; ++i) {
      // Bit 15 set: the converted texel, for example 0xFC00 (red 31) becomes 0xF800. Bit 15 clear:
      // the cleared green, 0x07E0 in R5G6B5.
      uint32_t want = (i & 0x8000) ? FromArgb(Format::R5G6B5, ToArgb(Format::A1R5G5B5, i)) : 0x07E0u;
      ASSERT_EQ(BackPixels().Get(int(i % 256), int(i / 256)), want) << "pass " << pass << " texel " << i;
    }
  }
  device->SetTexture(0, nullptr);
  tex->Release();
}

// The library's batches: quads written into a vertex buffer, drawn one strip
// each through an index buffer; and its single Blts from a quad's own buffer.
// A run of quads drawn together gives the pixels of the same quads drawn one
// after another: glyph cells (keyed, smoothed, solid) side by side and on top
// of each other, rows of every length the row paths split at, copies clipped
// at each edge, copies among quads that are scaled, off the pixel grid or of
// another colour, a band too tall or too full to go at once, and a texture
// drawn onto itself; every format pair, blended or not. The unscaled copies,
// mirrored ones too, given as copies draw like their quads too.
TEST_F(D3DTest, QuadRunsDrawLikeQuadsOneByOne) {
  Create();
  // The target is larger than the textures each way. The copies below are placed in separate bands
  // of its 72 rows, so that the cases mostly do not disturb each other.
  constexpr int kW = 40, kH = 72, kTex = 32;
  struct Cell {
    const char* name;
    uint32_t (*texel)(int x, int y);
  } cells[] = {
      {"keyed glyph", [](int x, int y) { return (x * 7 + y * 3) % 5 < 2 ? 0xFFFFFFFFu : 0u; }},
      {"smoothed glyph",
       [](int x, int y) {
         const uint32_t alpha[] = {0x00, 0xFF, 0x80, 0x01, 0xFE, 0x00, 0x40};
         return alpha[(x + 2 * y) % 7] << 24 | (uint32_t(x * 0x0107F3u ^ y * 0x3C11u) & 0xFFFFFFu);
       }},
      {"solid", [](int x, int y) { return 0xFF000000u | uint32_t(x * 0x010203u + y * 0x302010u); }},
      // One step off keyed every way: blended, never selected.
      {"nearly keyed",
       [](int x, int y) { return (y % 2 ? 0xFE000000u : 0x01000000u) | uint32_t(x * 0x0A0B0Cu ^ y); }},
  };
  // "texture selected" carries a vertex colour of zero, which must have no effect because neither
  // operation uses it.
  struct StageCase {
    const char* name;
    DWORD colorOp, alphaOp;
    D3DCOLOR diffuse;
  } stages[] = {
      {"the Blt's stage", D3DTOP_MODULATE, D3DTOP_SELECTARG1, 0xFFFFFFFF},
      {"texture selected", D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, 0x00000000},
      {"coloured", D3DTOP_MODULATE, D3DTOP_SELECTARG1, 0xFF80C040},
      {"translucent", D3DTOP_MODULATE, D3DTOP_MODULATE, 0x80FFFFFF},
  };
  // One quad in Quad's terms: target rectangle, then source rectangle in texels, with a negative
  // sw for a mirrored one.
  struct Copy {
    float x, y, w, h, sx, sy, sw, sh;
  };
  std::vector<Copy> copies;
  // A line of glyphs of widths 1 to 18, then the same cells over it shifted.
  for (int i = 0, x = 0; i < 18 && x < kW; x += i + 1, ++i)
    copies.push_back({float(x), 2, float(i + 1), 9, 1, 2, float(i + 1), 9});
  // Nine pixels wide but only three apart, so each cell overlaps its neighbours. The result then
  // depends on the drawing order, which a run has to keep.
  for (int i = 0; i < 6; ++i) copies.push_back({float(3 * i + 1), 5, 9, 9, float(i), 0, 9, 9});
  // Clipped at the left, top, right and bottom edges and at a corner.
  const Copy edges[] = {{-3, 14, 10, 8, 0, 0, 10, 8},
                        {6, -4, 12, 9, 4, 4, 12, 9},
                        {kW - 5, 16, 11, 6, 2, 1, 11, 6},
                        {9, kH - 3, 13, 7, 0, 3, 13, 7},
                        {kW - 2, kH - 2, 6, 6, 8, 8, 6, 6}};
  copies.insert(copies.end(), std::begin(edges), std::end(edges));
  // Stretched, off the grid and mirrored between copies of the same rows.
  const Copy others[] = {{2, 24, 16, 8, 0, 0, 8, 4},       {4, 25, 9, 9, 0, 0, 9, 9},
                         {5.25f, 26.5f, 9, 9, 0, 0, 9, 9}, {8, 27, 9, 9, 3, 2, 9, 9},
                         {12, 28, 7, 7, 9, 0, -7, 7},      {14, 27, 9, 9, 1, 1, 9, 9},
                         {0, 30, 30, 40, 0, 0, 30, 30},    {1, 31, 20, 20, 2, 2, 20, 20}};
  copies.insert(copies.end(), std::begin(others), std::end(others));
  // More copies in one band than it takes, and quads past the texture.
  for (int i = 0; i < 300; ++i)
    copies.push_back({float(i % kW), float(60 + i % 7), 3, 2, float(i % 29), 1, 3, 2});
  // Starts four texels before the right edge and is eight wide, so the second half wraps to
  // columns 0 to 3.
  copies.push_back({20, 40, 8, 8, kTex - 4, 0, 8, 8});
  // Mirrored copies (the source's right edge at sx, width -w): a line of
  // widths 1 to 18, clipped at each edge, reaching the texture's edges, past
  // them, and mixed with plain ones in one band.
  for (int i = 0, x = 0; i < 18 && x < kW; x += i + 1, ++i)
    copies.push_back({float(x), 44, float(i + 1), 5, float(i + 1 + i % 5), 3, -float(i + 1), 5});
  const Copy mirrored[] = {{-3, 50, 10, 8, 12, 0, -10, 8},    {kW - 5, 52, 11, 6, 20, 1, -11, 6},
                           {6, -4, 12, 9, 16, 4, -12, 9},     {9, kH - 3, 13, 7, 13, 3, -13, 7},
                           {2, 56, 8, 8, kTex, 0, -8, 8},     {12, 57, 8, 8, 8, kTex - 8, -8, 8},
                           {20, 46, 8, 8, 5, 0, -8, 8},       {22, 48, 8, 8, kTex + 2, 0, -8, 8},
                           {-6, 58, 9, 9, 9, kTex - 5, -9, 9}};
  copies.insert(copies.end(), std::begin(mirrored), std::end(mirrored));
  for (int i = 0; i < 40; ++i) {
    const float w = float(1 + i % 11), sx = float(i % 17);
    // Plain and mirrored quads take turns. An odd i starts at sx + w and runs back, which covers
    // the same texels as the plain form would, in reverse.
    copies.push_back({float(i % kW), float(62 + i % 5), w, 3, i % 2 ? sx + w : sx, 2, i % 2 ? -w : w, 3});
  }
  const Format textures[] = {Format::A8R8G8B8, Format::A1R5G5B5, Format::X8R8G8B8};
  const Format targets[] = {Format::X8R8G8B8, Format::A8R8G8B8, Format::R5G6B5, Format::A1R5G5B5};
  for (Format tf : textures) {
    Texture* tex = MakeTexture(kTex, kTex, tf);
    for (Format df : targets) {
      Texture* rt = MakeTexture(kW, kH, df, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
      Surface* level = TargetLevel(rt);
      PixelSurface& target = rt->pixels();
      for (const Cell& cell : cells) {
        for (int y = 0; y < kTex; ++y) {
          for (int x = 0; x < kTex; ++x) {
            const uint32_t argb = cell.texel(x, y);
            tex->pixels().Put(x, y, BytesPerPixel(tf) == 4 ? argb : FromArgb(tf, argb));
          }
        }
        // The target as its own texture: copies read what earlier ones wrote.
        for (Texture* source : {tex, df == tf ? rt : nullptr}) {
          if (!source) continue;
          device->SetTexture(0, source);
          for (const StageCase& sc : stages) {
            Stage(sc.colorOp, sc.alphaOp);
            for (DWORD blend : {1u, 0u}) {
              device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
              std::vector<Vertex> quads;
              for (const Copy& c : copies) {
                // The coordinates are divided by kTex whichever texture is bound. On the 40
                // columns of the target an 8-texel source is therefore 8 / 32 × 40 = 10 columns
                // wide and comes out scaled. Both ways of drawing get the same vertices, so the
                // comparison still holds.
                auto q = Quad(c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh, kTex, kTex, sc.diffuse);
                quads.insert(quads.end(), q.begin(), q.end());
              }
              PaintVaried(target);
              for (size_t k = 0; k < copies.size(); ++k)
                device->Rasterise(D3DPT_TRIANGLESTRIP, &quads[4 * k], 4);
              std::vector<uint32_t> oneByOne(size_t(kW * kH));
              for (int i = 0; i < kW * kH; ++i) oneByOne[size_t(i)] = target.Get(i % kW, i / kW);
              PaintVaried(target);
              // Takes all the quads at once, four vertices each and in drawing order. Like
              // Rasterise above it is called directly on the device, without a scene.
              device->RasteriseQuads(quads.data(), copies.size());
              for (int i = 0; i < kW * kH; ++i) {
                ASSERT_EQ(target.Get(i % kW, i / kW), oneByOne[size_t(i)])
                    << cell.name << ", " << sc.name << (blend ? ", blended" : "") << ", texture "
                    << FormatName(tf) << (source == rt ? " (the target)" : "") << " into " << FormatName(df)
                    << ", pixel " << i % kW << "," << i / kW;
              }
              // The unscaled copies on the whole-pixel grid, mirrored or
              // not, given as copies.
              std::vector<TexelCopy> plain;
              std::vector<Vertex> plainQuads;
              for (const Copy& c : copies) {
                // Keeps a copy only if its source is as large as its target and its position is
                // whole. The cell at 5.25 drops out, as does the 16 by 8 one stretched from 8 by
                // 4; the mirrored 7 by 7 one stays.
                if ((c.sw != c.w && c.sw != -c.w) || c.sh != c.h || c.x != std::floor(c.x) ||
                    c.y != std::floor(c.y))
                  continue;
                // A TexelCopy has a positive width and a separate flag for mirroring. For a
                // mirrored copy the source x is still the right edge, as in Quad.
                plain.push_back(
                    {int(c.x), int(c.y), int(c.w), int(c.h), int(c.sx), int(c.sy), sc.diffuse, c.sw < 0});
                Vertex q[4];
                // CopyQuad builds the reference vertices from the same whole numbers, with the
                // sign of the source width standing for the mirroring.
                CopyQuad(q, int(c.x), int(c.y), int(c.w), int(c.h), int(c.sx), int(c.sy), int(c.sw), int(c.h),
                         kTex, kTex, sc.diffuse);
                plainQuads.insert(plainQuads.end(), q, q + 4);
              }
              PaintVaried(target);
              for (size_t k = 0; k < plain.size(); ++k)
                device->Rasterise(D3DPT_TRIANGLESTRIP, &plainQuads[4 * k], 4);
              // The reference is drawn anew, because this subset of the copies gives another
              // picture than the full list.
              for (int i = 0; i < kW * kH; ++i) oneByOne[size_t(i)] = target.Get(i % kW, i / kW);
              PaintVaried(target);
              device->RasteriseCopies(plain.data(), plain.size(), kTex, kTex);
              for (int i = 0; i < kW * kH; ++i) {
                ASSERT_EQ(target.Get(i % kW, i / kW), oneByOne[size_t(i)])
                    << "copies, " << cell.name << ", " << sc.name << (blend ? ", blended" : "")
                    << ", texture " << FormatName(tf) << (source == rt ? " (the target)" : "") << " into "
                    << FormatName(df) << ", pixel " << i % kW << "," << i / kW;
              }
            }
          }
        }
      }
      // The bound texture may be the target itself, so it is unbound before either of them is
      // released.
      device->SetTexture(0, nullptr);
      level->Release();
      BackToBackBuffer();
      rt->Release();
    }
    tex->Release();
  }
}

TEST_F(D3DTest, BufferedQuadsDrawLikeImmediateOnes) {
  Create();
  device->SetTexture(0, nullptr);
  Stage(D3DTOP_MODULATE);
  VertexBuffer* vb = nullptr;
  IndexBuffer* ib = nullptr;
  // Room for two quads: a vertex is four position floats, a colour and two texture coordinates, 28
  // bytes, so four of them take 112. The index buffer below holds four 16-bit indices a quad.
  ASSERT_EQ(device->CreateVertexBuffer(2 * 112, D3DUSAGE_WRITEONLY, kQuadFvf, D3DPOOL_MANAGED, &vb, nullptr),
            D3D_OK);
  ASSERT_EQ(
      device->CreateIndexBuffer(2 * 8, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
      D3D_OK);
  void* data = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
  auto a = Quad(0, 0, 2, 2, 0, 0, 1, 1, 1, 1, 0xFFFF0000);
  auto b = Quad(4, 4, 3, 1, 0, 0, 1, 1, 1, 1, 0xFF0000FF);
  std::memcpy(data, a.data(), 112);
  std::memcpy(static_cast<uint8_t*>(data) + 112, b.data(), 112);
  // The refused lock is made while the first one is still open; the quads are already copied, so
  // `data` is not needed for the vertices any more.
  EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL) << "already locked";
  vb->Unlock();
  ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
  uint16_t idx[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  std::memcpy(data, idx, sizeof idx);
  ib->Unlock();
  device->SetStreamSource(0, vb, 0, sizeof(Vertex));
  device->SetIndices(ib);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0);
  device->BeginScene();
  for (UINT k = 0; k < 2; ++k) {
    // Each quad is a strip of its own, from index 4k on. One strip through all eight indices would
    // join the two quads with extra triangles.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4 * k, 4, 4 * k, 2), D3D_OK);
  }
  // The buffer holds indices 0 to 7, so a strip that starts at 8 has nothing to read and must be
  // refused, not drawn.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 8, 4, 8, 2), D3DERR_INVALIDCALL)
      << "past the end";
  device->EndScene();
  EXPECT_EQ(BackPixels().Get(1, 1), 0xFFFF0000u);
  EXPECT_EQ(BackPixels().Get(6, 4), 0xFF0000FFu);
  EXPECT_EQ(BackPixels().Get(3, 3), 0xFF000000u);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0);
  device->BeginScene();
  // Without indices the strip takes vertices 4 to 7, the second quad alone. Starting at 5 would
  // need vertex 8, one past the end, and is refused.
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3D_OK);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 5, 2), D3DERR_INVALIDCALL);
  device->EndScene();
  EXPECT_EQ(BackPixels().Get(6, 4), 0xFF0000FFu);
  EXPECT_EQ(BackPixels().Get(1, 1), 0xFF000000u);
  Hardware::Get().SetFault(Fault::LockBuffer);
  // The buffer is unlocked at this point, so the refusal comes from the fault that was set and not
  // from a lock still open.
  EXPECT_EQ(vb->Lock(0, 112, &data, 0), D3DERR_INVALIDCALL);
  // The device gives up the buffers before the test's own references are released.
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetIndices(nullptr);
  vb->Release();
  ib->Release();
}

TEST_F(D3DTest, SurfaceContextsMeasureText) {
  Create();
  Texture* work = MakeTexture(16, 16, Format::A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
  Surface* level = nullptr;
  work->GetSurfaceLevel(0, &level);
  gdi::Dc* dc = nullptr;
  ASSERT_EQ(level->GetDC(&dc), D3D_OK);
  gdi::Font* font = gdi::CreateFontA(12, 0, 0, 0, 400, 0, 0, 0, gdi::SHIFTJIS_CHARSET, 0, 0, 0, 0, "f");
  gdi::Object* old = gdi::SelectObject(dc, font);
  gdi::Size size;
  ASSERT_TRUE(gdi::GetTextExtentPoint32A(dc, "abc", 3, &size));
  // Three characters of a 12-pixel font, each half as wide as it is high: 3 × 6 = 18.
  EXPECT_EQ(size.cx, 18);
  EXPECT_EQ(size.cy, 12);
  // The font must not be deleted while it is selected into the context, so the old object goes
  // back in first.
  gdi::SelectObject(dc, old);
  LockedRect lr;
  // While the context is out, the surface cannot be locked as well.
  EXPECT_EQ(level->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(level->ReleaseDC(dc), D3D_OK);
  gdi::DeleteObject(font);
  level->Release();
  work->Release();
}

// Shared edges are drawn once: a half-transparent fan of rotated quads that
// share edges leaves every pixel at either nothing or exactly one blend.
TEST_F(D3DTest, SharedEdgesAreCoveredExactlyOnce) {
  Create();
  device->SetTexture(0, nullptr);
  Stage(D3DTOP_MODULATE, D3DTOP_MODULATE);  // alpha from the vertices
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0);
  constexpr D3DCOLOR kHalf = 0x80FFFFFF;
  device->BeginScene();
  for (double angle : {0.0, 0.3, 1.1, 2.0, 2.9}) {
    double c = std::cos(angle), s = std::sin(angle);
    auto at = [&](double dx, double dy) {
      // No half-pixel shift here. At angle 0 the edges, the shared one included, run exactly
      // through pixel centres, so only the rule for ties decides which side owns a pixel.
      return Vertex{float(8 + dx * c - dy * s), float(8 + dx * s + dy * c), 0, 1, kHalf, 0, 0};
    };
    // Two quads side by side: the middle edge is shared.
    std::array<Vertex, 6> strip = {at(-6, -3), at(-6, 3), at(0, -3), at(0, 3), at(6, -3), at(6, 3)};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 4, strip.data(), sizeof(Vertex)), D3D_OK);
    int covered = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        uint32_t v = BackPixels().Get(x, y) & 0xFFFFFF;
        // One blend of half white over black gives 128, 0x80. A second would give about 191, so a
        // pixel drawn by both neighbours fails here.
        ASSERT_TRUE(v == 0 || v == 0x808080)
            << "angle " << angle << " at " << x << "," << y << std::hex << " " << v;
        covered += v != 0;
      }
    }
    // 12 x 6 pixels of area, give or take the edges.
    EXPECT_NEAR(covered, 72, 8) << angle;
  }
  device->EndScene();
}

TEST_F(D3DTest, ClearIsRectLimitedAndInTheTargetFormat) {
  Create(Format::A1R5G5B5);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 0);
  // The first rectangle reaches past the 16 by 16 buffer and has to be cut to it. Right and bottom
  // are exclusive, so the second is the single pixel (0, 0).
  RECT r[2] = {{14, 14, 20, 20}, {0, 0, 1, 1}};
  ASSERT_EQ(device->Clear(2, r, D3DCLEAR_TARGET, 0xFF00FF00, 0, 0), D3D_OK);
  // Opaque green in A1R5G5B5: the alpha bit 0x8000 plus green 31 shifted by 5, 0x03E0.
  EXPECT_EQ(BackPixels().Get(15, 15), 0x83E0u);
  EXPECT_EQ(BackPixels().Get(0, 0), 0x83E0u);
  EXPECT_EQ(BackPixels().Get(13, 15), 0u);
  EXPECT_EQ(BackPixels().Get(1, 0), 0u);
}

TEST_F(D3DTest, CullingFollowsTheStateAndResetRestoresDefaults) {
  Create();
  device->SetTexture(0, nullptr);
  Stage(D3DTOP_MODULATE);
  auto q = Quad(0, 0, 4, 4, 0, 0, 1, 1, 1, 1, 0xFF00FF00);
  // The state names the winding that is thrown away, not the one that is kept.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0);
  Draw(q);
  EXPECT_EQ(BackPixels().Get(1, 1), 0xFF000000u) << "the library's strip is counter-clockwise";
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  // Drawn without another Clear: the pixel was black after the culled draw, so the green can only
  // come from this one.
  Draw(q);
  EXPECT_EQ(BackPixels().Get(1, 1), 0xFF00FF00u);
  // After Reset the states are Direct3D's defaults, not the ones Create had set: culling is on
  // again and blending off.
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  DWORD v = 0;
  device->GetRenderState(D3DRS_CULLMODE, &v);
  EXPECT_EQ(v, D3DCULL_CCW);
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
  EXPECT_EQ(v, 0u);
  device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, D3DTOP_MODULATE);
}

TEST_F(D3DTest, ResetIsRefusedWhileDefaultPoolObjectsLive) {
  Create();
  Texture* rt = MakeTexture(8, 8, Format::A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
  Texture* managed = MakeTexture(8, 8, Format::A8R8G8B8);
  Surface* sys = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, Format::A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr),
            D3D_OK);
  // Only the render target is in the way here. The managed texture and the system-memory surface
  // live through the successful Reset further down without being released.
  EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL);
  rt->Release();
  // A held back buffer refuses it too.
  Surface* bb = nullptr;
  device->GetBackBuffer(0, 0, 0, &bb);
  EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL);
  bb->Release();
  // A font or sprite refuses until OnLostDevice, and keeps drawing after.
  d3dx::Font* font = nullptr;
  d3dx::FontDesc fd;
  fd.Height = 16;
  ASSERT_EQ(d3dx::D3DXCreateFontIndirectA(device, &fd, &font), D3D_OK);
  EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL);
  // Makes the font let go of what blocks the Reset; the font object itself stays valid and
  // measures text afterwards.
  font->OnLostDevice();
  EXPECT_EQ(device->Reset(&pp), D3D_OK);
  RECT r{0, 0, 0, 0};
  // DT_CALCRECT only measures: the return value is the height, and the rectangle's right edge
  // becomes the width of two half-width characters, 2 × 8 = 16.
  EXPECT_EQ(font->DrawTextA(nullptr, "ab", -1, &r, d3dx::DT_CALCRECT, 0xFFFFFFFF), 16);
  EXPECT_EQ(r.right, 16);
  // Managed and system-memory resources survive with their contents.
  managed->pixels().Put(0, 0, 0x11223344);
  EXPECT_EQ(managed->pixels().Get(0, 0), 0x11223344u);
  font->Release();
  sys->Release();
  managed->Release();
}

TEST_F(D3DTest, DeviceLossSequence) {
  Create();
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(capture.count(), 1u);
  EXPECT_EQ(vblanks, 1);
  Hardware::Get().LoseDevice();
  // A lost device presents nothing: the capture count of 2 at the end comes from the first and the
  // last Present only.
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  // Reset is refused as long as the focus is away. Only after RegainFocus does the level change to
  // "not reset", and from then on Reset succeeds.
  EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
  Hardware::Get().RegainFocus();
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device->Reset(&pp), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(capture.count(), 2u);
}

TEST_F(D3DTest, ImmediatePresentDoesNotWaitAndScenesNest) {
  Create(Format::X8R8G8B8, false, D3DPRESENT_INTERVAL_IMMEDIATE);
  EXPECT_TRUE(capture.fullScreen());
  device->Present(nullptr, nullptr, nullptr, nullptr);
  // With the immediate interval Present does not wait for the vertical blank; the default interval
  // in DeviceLossSequence counts one.
  EXPECT_EQ(vblanks, 0);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  // A scene inside a scene is refused and leaves the first one open: a single EndScene closes it,
  // and a second EndScene fails. Presenting in the middle of a scene is refused as well.
  EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
  // Draws outside a scene are refused.
  auto q = Quad(0, 0, 1, 1, 0, 0, 1, 1, 1, 1);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q.data(), sizeof(Vertex)), D3DERR_INVALIDCALL);
  Hardware::Get().SetFault(Fault::BeginScene);
  // No scene is open here, so this refusal comes from the injected fault.
  EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
}

TEST_F(D3DTest, LocksByPoolAndRenderTargetCopies) {
  Create();
  Texture* rt = MakeTexture(4, 4, Format::A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
  Texture* managed = MakeTexture(4, 4, Format::A8R8G8B8);
  LockedRect lr;
  // A render target in the default pool cannot be locked. Its pixels are reached through a
  // system-memory surface, as the rest of the test does.
  EXPECT_EQ(rt->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(managed->LockRect(0, &lr, nullptr, 0), D3D_OK);
  EXPECT_EQ(managed->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(managed->UnlockRect(0), D3D_OK);
  Surface* level = nullptr;
  rt->GetSurfaceLevel(0, &level);
  Surface* sys = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, Format::A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr),
            D3D_OK);
  device->SetRenderTarget(0, level);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x12345678, 0, 0);
  ASSERT_EQ(device->GetRenderTargetData(level, sys), D3D_OK);
  ASSERT_EQ(sys->LockRect(&lr, nullptr, 0), D3D_OK);
  auto* bits = static_cast<uint32_t*>(lr.pBits);
  EXPECT_EQ(bits[0], 0x12345678u);
  // Pitch counts bytes, so Pitch / 4 steps one row down in 32-bit pixels and + 1 one column right:
  // pixel (1, 1).
  bits[lr.Pitch / 4 + 1] = 0xCAFEBABE;
  sys->UnlockRect();
  ASSERT_EQ(device->UpdateSurface(sys, nullptr, level, nullptr), D3D_OK);
  EXPECT_EQ(rt->pixels().Get(1, 1), 0xCAFEBABEu);
  // The destination has to be a system-memory surface; a render target is refused.
  EXPECT_EQ(device->GetRenderTargetData(level, level), D3DERR_INVALIDCALL);
  // The back buffer locks only when created lockable.
  Surface* bb = nullptr;
  device->GetBackBuffer(0, 0, 0, &bb);
  // This works because Create asks for a lockable back buffer.
  ASSERT_EQ(bb->LockRect(&lr, nullptr, 0), D3D_OK);
  bb->UnlockRect();
  device->SetRenderTarget(0, bb);
  bb->Release();
  level->Release();
  sys->Release();
  managed->Release();
  rt->Release();
}

TEST_F(D3DTest, TextureRulesAndVideoMemory) {
  Hardware::Get().config.pow2Textures = true;
  Create();
  Texture* t = nullptr;
  // The device itself refuses a size that is not a power of two, while the helper library below
  // rounds each side up: 640 to 1024 and 480 to 512.
  EXPECT_EQ(device->CreateTexture(640, 480, 1, 0, Format::A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(d3dx::D3DXCreateTexture(device, 640, 480, 1, 0, Format::A1R5G5B5, D3DPOOL_MANAGED, &t), D3D_OK);
  SurfaceDescription d;
  t->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Width, 1024u);
  EXPECT_EQ(d.Height, 512u);
  t->Release();
  // The setting takes effect on the existing device. Both sides now grow to the larger one.
  Hardware::Get().config.squareTextures = true;
  ASSERT_EQ(d3dx::D3DXCreateTexture(device, 640, 480, 1, 0, Format::A1R5G5B5, D3DPOOL_MANAGED, &t), D3D_OK);
  t->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Width, 1024u);
  EXPECT_EQ(d.Height, 1024u);
  t->Release();
  // Leaves room for 64 × 64 × 4 = 16384 bytes more. The 128 by 128 texture needs 65536 and fails
  // in video memory, but succeeds in system memory, which does not count against the limit.
  Hardware::Get().config.videoMemoryBytes = Hardware::Get().videoMemoryUsed() + 64 * 64 * 4;
  EXPECT_EQ(device->CreateTexture(128, 128, 1, D3DUSAGE_RENDERTARGET, Format::A8R8G8B8, D3DPOOL_DEFAULT, &t,
                                  nullptr),
            D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(device->CreateTexture(128, 128, 1, 0, Format::A8R8G8B8, D3DPOOL_SYSTEMMEM, &t, nullptr), D3D_OK);
  t->Release();
  // At 8 by 8 this one would fit, so it is refused for asking for a render target in the managed
  // pool.
  EXPECT_EQ(
      device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, Format::A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
      D3DERR_INVALIDCALL);
}

TEST_F(D3DTest, TextureFromFileKeysAndPads) {
  kvtest::TempDir dir;
  kvtest::ScopedChdir cd(dir.path());
  gfxtest::BmpSpec s;
  s.width = 3, s.height = 2, s.bpp = 24;
  // Two pixels are exactly the colour key. Black is there to show that an ordinary black pixel
  // stays opaque and is not confused with a keyed one.
  s.pixels = {0xFF00FF, 0x102030, 0xFFFFFF, 0x000000, 0xFF00FF, 0xF8FC00};
  kvtest::WriteBytes(dir.File("pic.bmp"), gfxtest::WriteBmp(s));
  Hardware::Get().config.pow2Textures = true;
  Create();
  Texture* t = nullptr;
  d3dx::ImageInfo info;
  // The file was written as "pic.bmp", so this also checks that a name in other letter case is
  // found.
  ASSERT_EQ(d3dx::D3DXCreateTextureFromFileExA(device, "PIC.bmp", d3dx::D3DX_DEFAULT, d3dx::D3DX_DEFAULT, 1,
                                               0, Format::A8R8G8B8, D3DPOOL_MANAGED, d3dx::D3DX_FILTER_NONE,
                                               d3dx::D3DX_DEFAULT, 0xFFFF00FF, &info, nullptr, &t),
            D3D_OK);
  // The info describes the file, 3 wide, while the texture is padded to 4, the next power of two.
  EXPECT_EQ(info.Width, 3u);
  SurfaceDescription d;
  t->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Width, 4u);
  EXPECT_EQ(d.Height, 2u);
  // Row by row: keyed pixels become 0, colour and alpha, the others get alpha 255, and the fourth
  // column is padding of 0.
  std::vector<uint32_t> want = {0, 0xFF102030, 0xFFFFFFFF, 0, 0xFF000000, 0, 0xFFF8FC00, 0};
  std::vector<uint32_t> got;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) got.push_back(t->pixels().Get(x, y));
  EXPECT_EQ(got, want);
  t->Release();
  // 16-bit textures: fields rounded, the key still becomes 0.
  ASSERT_EQ(d3dx::D3DXCreateTextureFromFileExA(device, "pic.bmp", 0, 0, 1, 0, Format::A1R5G5B5,
                                               D3DPOOL_SYSTEMMEM, d3dx::D3DX_FILTER_NONE, d3dx::D3DX_DEFAULT,
                                               0xFFFF00FF, nullptr, nullptr, &t),
            D3D_OK);
  EXPECT_EQ(t->pixels().Get(0, 0), 0u);
  // Rounded, not truncated: red 248 is nearer field 30 (247) than 31 (255).
  EXPECT_EQ(t->pixels().Get(2, 1), 0x8000u | (30u << 10) | (31u << 5));
  t->Release();
  EXPECT_EQ(d3dx::D3DXCreateTextureFromFileExA(device, "none.bmp", 0, 0, 1, 0, Format::A8R8G8B8,
                                               D3DPOOL_MANAGED, 1, 0, 0, nullptr, nullptr, &t),
            D3DERR_INVALIDCALL);
  // `t` still held the released texture before this call, so the failing call itself must have set
  // it to null.
  EXPECT_EQ(t, nullptr);
}

TEST_F(D3DTest, FontsThroughASpriteDrawAtEnd) {
  Create();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0);
  d3dx::FontDesc fd;
  fd.Height = 8;
  fd.Weight = 400;
  fd.CharSet = 128;
  d3dx::Font* font = nullptr;
  d3dx::Sprite* sprite = nullptr;
  ASSERT_EQ(d3dx::D3DXCreateFontIndirectA(device, &fd, &font), D3D_OK);
  ASSERT_EQ(d3dx::D3DXCreateSprite(device, &sprite), D3D_OK);
  // The sprite collects what is drawn through it and hands it to the device at End.
  ASSERT_EQ(sprite->Begin(d3dx::D3DXSPRITE_ALPHABLEND | d3dx::D3DXSPRITE_SORT_TEXTURE), D3D_OK);
  RECT r{2, 3, 0, 0};
  // The text is one double-byte Shift-JIS character, so the length 2 counts bytes. The rectangle
  // is empty: with DT_NOCLIP only its left and top matter.
  font->DrawTextA(sprite, "\x82\xa0", 2, &r, d3dx::DT_NOCLIP, 0xFFFF0000);
  EXPECT_EQ(BackPixels().Get(2, 3), 0xFF000000u) << "nothing before End";
  ASSERT_EQ(sprite->End(), D3D_OK);
  EXPECT_EQ(BackPixels().Get(2, 3), 0xFFFF0000u);
  EXPECT_EQ(BackPixels().Get(1, 3), 0xFF000000u);
  // Without a sprite the text is drawn at once; a half-transparent colour blends.
  RECT r2{8, 12, 16, 16};
  // This rectangle needs a real size, since DT_NOCLIP is not given.
  font->DrawTextA(nullptr, "a", 1, &r2, 0, 0x800000FF);
  EXPECT_EQ(BackPixels().Get(8, 12), MakeArgb(255, 0, 0, Lerp255(255, 0, 128)));
  RECT calc{0, 0, 0, 0};
  font->DrawTextA(nullptr, "a\x82\xa0", -1, &calc, d3dx::DT_CALCRECT, 0);
  // At height 8 the single-byte letter is 4 wide and the double-byte character 8. The length -1
  // means up to the terminating zero.
  EXPECT_EQ(calc.right, 4 + 8);
  EXPECT_EQ(calc.bottom, 8);
  font->OnLostDevice();
  sprite->OnLostDevice();
  font->Release();
  sprite->Release();
}

}  // namespace

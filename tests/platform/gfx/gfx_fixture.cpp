/*
 * Brings the emulated hardware and the library's global state to a known start for a test, and
 * checks at the end that no video memory stays held. Between SetUp and TearDown, Init starts the
 * library on a back end, the writers put BMP files in the temporary folder, and PresentFrame,
 * PixelsOf and ArgbAt read back what was drawn. SetUp and TearDown can run in turn several times
 * on one fixture, as the lens tests do for each mode.
 */
#include "gfx_fixture.h"

#include <cstring>
#include <fstream>

#include "core/log.h"
#include "core/timing.h"
#include "os/messages.h"

namespace gfxtest {

using namespace soft;

// Gives names such as "D3D32Windowed" or "DD8FullScreen". They are also the keys of the golden
// hashes, so a changed spelling orphans the stored entries.
std::string ModeName(const Mode& m) {
  return std::string(m.backend == Backend::D3D ? "D3D" : "DD") + std::to_string(m.bpp) +
         (m.windowed ? "Windowed" : "FullScreen");
}

void GfxTest::SetUp() {
  Hardware::Get().Reset();
  Hardware::Get().sink = &capture;
  Hardware::Get().config.waitVerticalBlank = nullptr;
  // Must come before the logs are opened: their names are relative, while MainLog and TraceLog
  // read them from this folder.
  cwd = std::make_unique<kvtest::ScopedChdir>(dir.path());
  CreateLogFile("main.log");
  g_DebugLog = cDebugLogState{};
  SetDebugLog(1, "trace.log");
  os::SetMessageBoxProvider(&boxes);
  os::SetClock(&clock);
  ResetTimingState();
  ResetDisplayHost();
  // The cursor's display count as at program start.
  while (CursorDisplayCount() < 0) ShowCursor(1);
  while (CursorDisplayCount() > 0) ShowCursor(0);
  for (DDPALENTRY& e : g_Palette) e = DDPALENTRY{};
  for (DDPALENTRY& e : g_PaletteSaved) e = DDPALENTRY{};
  // The program's table and records are global: every test starts them afresh.
  for (int i = 0; i < kPictureCount; ++i) {
    g_PictureTable[i] = cPictureEntry{};
    DDSURFACEDATA& sd = g_Surfaces[i];
    DDReleaseSurface(&sd);
    sd.lpAlias = nullptr;
    sd.szFileName[0] = sd.szSurfaceType[0] = 0;
    sd.nWidth = sd.nHeight = sd.nTextureWidth = sd.nTextureHeight = 0;
    sd.nMirrorWidth = sd.nMirrorHeight = sd.nDDMemory = sd.bLost = 0;
  }
  g_dwColorKey = 0;
}

void GfxTest::TearDown() {
  EndSpriteBatch();
  EndRectBatch();
  DDUnInit();
  // Every device object went with the library.
  EXPECT_EQ(Hardware::Get().videoMemoryUsed(), 0) << "video memory still held after shut-down";
  ResetDisplayHost();
  os::SetClock(nullptr);
  os::SetMessageBoxProvider(nullptr);
  SetDebugLog(0, "");
  Hardware::Get().sink = nullptr;
  Hardware::Get().Reset();
  // Dropped here, not left to the destructor: a repeated SetUp would build the new object before
  // destroying the old one.
  cwd.reset();
}

bool GfxTest::Init(Backend backend, int bpp, int windowed, int vsync) {
  if (backend == Backend::DD && windowed) Hardware::Get().config.desktopBpp = bpp;
  return DDInit(backend == Backend::D3D ? 1 : 0, nullptr, 640, 480, bpp, vsync, windowed, 1, 60, vsync,
                g_Surfaces, g_PictureTable, kPictureCount);
}

static std::string ReadText(const std::string& path) {
  auto bytes = kvtest::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::string GfxTest::MainLog() const { return ReadText(dir.File("main.log")); }
std::string GfxTest::TraceLog() const { return ReadText(dir.File("trace.log")); }

void GfxTest::WriteBmp(const std::string& name, const BmpSpec& spec) {
  // The qualifier is needed because the member of the same name hides the free function.
  auto bytes = gfxtest::WriteBmp(spec);
  kvtest::WriteBytes(dir.File(name), std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

void GfxTest::Write24(const std::string& name, int w, int h, const std::vector<uint32_t>& pixels) {
  BmpSpec s;
  s.width = w, s.height = h, s.bpp = 24, s.pixels = pixels;
  WriteBmp(name, s);
}

void GfxTest::Write8(const std::string& name, int w, int h, const std::vector<uint32_t>& palette,
                     const std::vector<uint32_t>& indices) {
  BmpSpec s;
  s.width = w, s.height = h, s.bpp = 8, s.palette = palette, s.pixels = indices;
  WriteBmp(name, s);
}

std::vector<uint32_t> GfxTest::TestPalette() {
  std::vector<uint32_t> pal(256);
  pal[0] = 0xFF00FF;
  // Entry 1 is 0x25838E. The odd factor 37 gives each entry its own red, and the cleared low bit
  // keeps blue below 0xFF, so none of these equals magenta.
  for (int i = 1; i < 256; ++i)
    pal[size_t(i)] = uint32_t((i * 37) & 0xFF) << 16 | uint32_t((i * 91 + 40) & 0xFF) << 8 |
                     uint32_t((i * 53 + 90) & 0xFE);
  return pal;
}

void GfxTest::WritePalettePicture(const std::string& name) {
  // Top rows the transparent colour, then one cell per entry.
  std::vector<uint32_t> cells(16 * 24, 0);
  // Entry 37 lands in column 5 of row 10, at index 165.
  for (int n = 0; n < 256; ++n) cells[size_t(8 + n / 16) * 16 + n % 16] = uint32_t(n);
  Write8(name, 16, 24, TestPalette(), cells);
}

present::CapturedFrame GfxTest::PresentFrame() {
  // A non-null lpDTCon marks Direct3D; otherwise the primary surface is flipped directly.
  if (lpDTCon) {
    EXPECT_TRUE(DDFlip(60));
  } else {
    EXPECT_EQ(g_PrimarySD.lpDDData->lpSurface->Flip(nullptr, soft::dd::DDFLIP_WAIT), 0);
  }
  return capture.last();
}

std::map<std::string, uint64_t> ReadGoldenHashes(const std::string& path) {
  std::map<std::string, uint64_t> out;
  std::ifstream in(path);
  // A file that can't be opened gives an empty map, a repeated name keeps its last hash, and text
  // that isn't hex makes stoull throw.
  std::string name, hex;
  while (in >> name >> hex) out[name] = std::stoull(hex, nullptr, 16);
  return out;
}

void WriteGoldenHashes(const std::string& path, const std::map<std::string, uint64_t>& hashes) {
  std::ofstream out(path);
  for (const auto& [name, hash] : hashes) out << name << " " << std::hex << hash << "\n";
}

PixelSurface& GfxTest::PixelsOf(DDSURFACEDATA* sd) {
  // One alias step, taken only by Direct3D records.
  if (sd->lpAlias && sd->lpDT) sd = sd->lpAlias;
  if (sd->lpDT) {
    if (sd->lpDT->lpTexture) return sd->lpDT->lpTexture->pixels();
    return sd->lpDT->lpSurface->pixels();
  }
  return sd->lpDDData->lpSurface->pixels();
}

uint32_t GfxTest::ArgbAt(DDSURFACEDATA* sd, int x, int y) {
  PixelSurface& p = PixelsOf(sd);
  // A palette index has no colour of its own, so it is returned raw.
  if (p.format() == Format::P8) return p.Get(x, y);
  return ToArgb(p.format(), p.Get(x, y));
}

}  // namespace gfxtest

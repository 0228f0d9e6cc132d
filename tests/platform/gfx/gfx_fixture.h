// A test rig for the graphics library: the emulated hardware reset, logs and
// boxes recorded in a temporary folder, pictures written by code, and the
// library started on either back end at any depth.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "os/clock.h"
#include "os/message_box.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/dd_surface.h"
#include "platform/gfx/present/capture_presenter.h"
#include "platform/gfx/soft/hardware.h"
#include "support/temp_dir.h"

namespace gfxtest {

enum class Backend { D3D, DD };

struct Mode {
  Backend backend;
  int bpp;
  int windowed;
};
std::string ModeName(const Mode& m);

class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the library; windowed DirectDraw runs on a desktop of that depth.
  bool Init(Backend backend, int bpp, int windowed = 1, int vsync = 1);
  bool Init(const Mode& m) { return Init(m.backend, m.bpp, m.windowed); }

  std::string MainLog() const;
  std::string TraceLog() const;
  static bool Contains(const std::string& log, const std::string& text) {
    return log.find(text) != std::string::npos;
  }
  std::vector<os::RecordingMessageBoxProvider::Box> Boxes() { return boxes.Boxes(); }

  // Writes a BMP into the working folder.
  void WriteBmp(const std::string& name, const BmpSpec& spec);
  // A 24-bit picture from 0x00RRGGBB pixels, row by row from the top.
  void Write24(const std::string& name, int w, int h, const std::vector<uint32_t>& pixels);
  // An 8-bit picture with its palette.
  void Write8(const std::string& name, int w, int h, const std::vector<uint32_t>& palette,
              const std::vector<uint32_t>& indices);

  // 256 distinct colours, entry 0 the transparent colour magenta, and the
  // palette picture of them ("Palette.bmp" layout: a cell per entry).
  static std::vector<uint32_t> TestPalette();
  void WritePalettePicture(const std::string& name);
  // Presents the back buffer (the device under Direct3D, the flipping chain
  // under DirectDraw) and returns the captured frame.
  present::CapturedFrame PresentFrame();

  // The pixels a record's drawing lands in (texture level 0, back buffer or
  // DirectDraw surface), raw values of its format.
  static soft::PixelSurface& PixelsOf(DDSURFACEDATA* sd);
  static uint32_t At(DDSURFACEDATA* sd, int x, int y) { return PixelsOf(sd).Get(x, y); }
  // The same as 0xAARRGGBB (P8: the index).
  static uint32_t ArgbAt(DDSURFACEDATA* sd, int x, int y);

  kvtest::TempDir dir;
  std::unique_ptr<kvtest::ScopedChdir> cwd;
  present::CapturePresenter capture{2};
  os::RecordingMessageBoxProvider boxes;
  os::ManualClock clock{1000};
};

// Golden frame hashes: one "name hex" line per frame.
std::map<std::string, uint64_t> ReadGoldenHashes(const std::string& path);
void WriteGoldenHashes(const std::string& path, const std::map<std::string, uint64_t>& hashes);

}  // namespace gfxtest

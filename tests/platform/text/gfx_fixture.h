// A graphics library started on the emulated hardware for one back end and
// depth, with rows padded so that pitch mistakes show, and the trace log
// captured in a temporary folder.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "core/log.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_surface.h"
#include "platform/gfx/soft/hardware.h"
#include "support/temp_dir.h"

namespace kvtext {

struct Backend {
  bool d3d;
  int bpp;
  bool windowed;
  const char* name;
  bool rgb555 = false;  // DirectDraw 16-bit: a 555 display instead of 565
};

inline void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }
inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) { return info.param.name; }

class GfxFixture {
 public:
  // DirectDraw runs full screen (its own depth); Direct3D as asked.
  bool Start(const Backend& b) {
    soft::Hardware::Get().Reset();
    soft::Hardware::Get().config.pitchPadding = 12;
    soft::Hardware::Get().config.desktopBpp = b.bpp == 8 ? 32 : b.bpp;
    soft::Hardware::Get().config.rgb555 = b.rgb555;
    chdir_ = std::make_unique<kvtest::ScopedChdir>(dir_.path());
    g_DebugLog.bOpenedOnce = 0;
    SetDebugLog(1, "trace.txt");
    started_ =
        DDInit(b.d3d ? 1 : 0, nullptr, 640, 480, b.bpp, 0, b.windowed ? 1 : 0, 1, 60, 0, nullptr, nullptr, 0);
    return started_;
  }
  ~GfxFixture() {
    if (started_) DDUnInit();
    SetDebugLog(0, "");
  }
  std::string Trace() const {
    auto bytes = kvtest::ReadBytes(dir_.File("trace.txt"));
    return std::string(bytes.begin(), bytes.end());
  }
  const std::string& dir() const { return dir_.path(); }

 private:
  kvtest::TempDir dir_;
  std::unique_ptr<kvtest::ScopedChdir> chdir_;
  bool started_ = false;
};

}  // namespace kvtext

// The emulated graphics hardware: capabilities, video memory, refresh rate,
// client area and injected faults. One description serves both emulated
// back ends; tests set it to drive every failure path of the library.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>

#include "platform/gfx/soft/frame_sink.h"

namespace soft {

// Calls that a test can make fail.
enum class Fault {
  DirectDrawCreate,
  SetCooperativeLevel,
  SetDisplayModeWithRate,  // the rate form only; the retry with rate 0 works
  SetDisplayMode,
  CreatePrimary,
  GetAttachedSurface,
  CreateSurface,
  CreatePalette,
  SetPalette,
  CreateClipper,
  SetHWnd,
  SetClipper,
  FlipToGdiSurface,
  Direct3DCreate,
  GetDeviceCaps,
  CreateDeviceHardware,
  CreateDeviceSoftware,
  CreateVertexBuffer,
  CreateIndexBuffer,
  LockBuffer,
  BeginScene,
  SetRenderTarget,
  SetDialogBoxMode,
  LockRect,
};

struct HardwareConfig {
  uint32_t ddiVersion = 99999;
  int refreshRate = 60;  // what the display runs at and reports
  int desktopBpp = 32;
  bool rgb555 = false;  // 16-bit DirectDraw modes in 555 instead of 565
  int64_t videoMemoryBytes = 256ll << 20;
  bool pow2Textures = false;
  bool squareTextures = false;
  int maxTextureWidth = 4096;
  int maxTextureHeight = 4096;
  bool alphaFlipOrDiscard = true;  // Caps3 bit for the swap effect choice
  bool dynamicTextures = true;
  int pitchPadding = 0;  // extra bytes per surface row
  // The window's client area on the (emulated) screen.
  int clientX = 0, clientY = 0, clientWidth = 640, clientHeight = 480;
  // Wait for the next vertical blank; null = do not wait. The default is the
  // current os clock's wait at refreshRate.
  std::function<void()> waitVerticalBlank;
};

class Hardware {
 public:
  // The process-wide description. Reset() restores the defaults and clears
  // faults and losses (tests call it first).
  static Hardware& Get();
  void Reset();

  HardwareConfig config;
  FrameSink* sink = nullptr;

  // Faults.
  void SetFault(Fault f, bool on = true);
  bool Fails(Fault f) const;

  // Direct3D device loss: Lose() makes Present fail with DEVICELOST and
  // TestCooperativeLevel report DEVICELOST; RegainFocus() turns it into
  // DEVICENOTRESET; a successful Reset ends it.
  void LoseDevice();
  void RegainFocus();
  bool deviceLost() const { return deviceLost_.load(); }
  bool canReset() const { return canReset_.load(); }
  void DeviceWasReset();

  // DirectDraw surface loss: every video-memory surface and the primary chain
  // created before the call report lost until restored.
  void LoseSurfaces() { ++lossEpoch_; }
  uint64_t lossEpoch() const { return lossEpoch_.load(); }

  // Video memory accounting (DirectDraw video surfaces, DEFAULT-pool textures).
  bool ReserveVideoMemory(int64_t bytes);
  void FreeVideoMemory(int64_t bytes);
  int64_t videoMemoryUsed() const { return vramUsed_.load(); }

  // Keyed blits asked of a source without a colour key (drawn unkeyed).
  std::atomic<int> keyedBltWithoutKey{0};

  void WaitVerticalBlank() const;

 private:
  Hardware();
  mutable std::mutex mu_;
  std::set<Fault> faults_;
  std::atomic<bool> deviceLost_{false}, canReset_{true};
  std::atomic<uint64_t> lossEpoch_{0};
  std::atomic<int64_t> vramUsed_{0};
};

}  // namespace soft

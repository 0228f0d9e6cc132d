// Shows the emulated devices' frames in the SDL window. Any thread may hand
// over a frame (a mailbox holding the newest one); only the main thread
// touches SDL video: it uploads the frame to one streaming texture and
// presents it scaled with the aspect ratio kept, and shows the last frame
// again when the window is exposed. Full screen is desktop full screen.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/gfx/soft/frame_sink.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace present {

class SdlPresenter : public soft::FrameSink {
 public:
  // The window is the program's main window (created on the main thread).
  explicit SdlPresenter(SDL_Window* window);
  ~SdlPresenter() override;
  SdlPresenter(const SdlPresenter&) = delete;
  SdlPresenter& operator=(const SdlPresenter&) = delete;

  // Any thread.
  void SubmitFrame(const soft::PixelSurface& frame, const soft::FramePalette* palette) override;
  void SetFullScreen(bool on) override;

  // Main thread only. Shows the newest frame if one came since the last
  // call; true when something was presented.
  bool ShowPending();
  // Main thread: presents the last frame again (exposure, resize).
  void Redraw();
  // Main thread: the pump's event hook (redraws on exposure and resize).
  void OnEvent(const SDL_Event& event);
  // Registers ShowPending and OnEvent with the main thread's pump.
  void InstallPumpHooks();
  void RemovePumpHooks();

  uint64_t framesSubmitted() const { return submitted_.load(); }
  uint64_t framesShown() const { return shown_.load(); }
  // Presents made, new frames and redraws alike.
  uint64_t presents() const { return presents_.load(); }
  // The last presented picture as 0xFFRRGGBB (main thread).
  const std::vector<uint32_t>& shownPixels() const { return shownPixels_; }
  int shownWidth() const { return shownW_; }
  int shownHeight() const { return shownH_; }

 private:
  bool EnsureRenderer(int w, int h);
  void Draw();

  SDL_Window* window_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texW_ = 0, texH_ = 0;

  // Mailbox: the newest raw frame, guarded by mu_.
  std::mutex mu_;
  soft::PixelSurface pending_;
  soft::FramePalette pendingPalette_{};
  bool pendingP8_ = false;
  bool hasPending_ = false;

  std::atomic<int> fullScreenWanted_{-1};
  std::atomic<uint64_t> submitted_{0}, shown_{0}, presents_{0};
  std::vector<uint32_t> shownPixels_;
  int shownW_ = 0, shownH_ = 0;
  int pumpHook_ = -1, eventHook_ = -1;
};

// The destination rectangle of a w*h frame in an outW*outH output, scaled as
// large as fits with the aspect ratio kept, centred.
struct Placement {
  int x, y, w, h;
};
Placement FitAspect(int w, int h, int outW, int outH);

}  // namespace present

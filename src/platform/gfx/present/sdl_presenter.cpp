/*
 * Passes frames from a drawing thread to the SDL window through a one-frame mailbox. SubmitFrame
 * copies into it under the mutex; ShowPending takes the frame out, converts it and draws it. The
 * converted pixels are kept, so Redraw can present them again without a new frame.
 */
#include "platform/gfx/present/sdl_presenter.h"

#include <SDL.h>

#include <algorithm>

#include "platform/gfx/present/frame_convert.h"

namespace present {

Placement FitAspect(int w, int h, int outW, int outH) {
  if (w <= 0 || h <= 0 || outW <= 0 || outH <= 0) return {0, 0, 0, 0};
  // Width-limited when outW/outH < w/h, compared in integers.
  int dw, dh;
  // For 640 × 480 in 1920 × 1080 the height limits: 921600 exceeds 691200, so the picture is 1440
  // × 1080 with 240 columns free on each side.
  if (int64_t(outW) * h <= int64_t(outH) * w) {
    dw = outW;
    dh = int(int64_t(outW) * h / w);
  } else {
    dh = outH;
    dw = int(int64_t(outH) * w / h);
  }
  return {(outW - dw) / 2, (outH - dh) / 2, dw, dh};
}

SdlPresenter::SdlPresenter(SDL_Window* window) : window_(window) {}

SdlPresenter::~SdlPresenter() {
  // The hooks hold this object's pointer, so they go first. The texture goes before its renderer,
  // because destroying a renderer frees its textures too.
  RemovePumpHooks();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

void SdlPresenter::SubmitFrame(const soft::PixelSurface& frame, const soft::FramePalette* palette) {
  std::lock_guard<std::mutex> lock(mu_);
  if (pending_.width() != frame.width() || pending_.height() != frame.height() ||
      pending_.format() != frame.format()) {
    pending_ = soft::PixelSurface(frame.width(), frame.height(), frame.format());
  }
  // A frame not yet shown is overwritten, so a slow main thread skips frames and no queue grows.
  soft::CopyRect(pending_, 0, 0, frame, frame.bounds(), false, 0, 0);
  pendingP8_ = palette != nullptr;
  if (palette) pendingPalette_ = *palette;
  hasPending_ = true;
  ++submitted_;
}

// Only records the wish, since the window may be touched by the main thread alone; ShowPending
// applies it.
void SdlPresenter::SetFullScreen(bool on) { fullScreenWanted_ = on ? 1 : 0; }

bool SdlPresenter::EnsureRenderer(int w, int h) {
  if (!window_) return false;
  if (!renderer_) {
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
  }
  if (!texture_ || texW_ != w || texH_ != h) {
    if (texture_) SDL_DestroyTexture(texture_);
    // Nearest scaling keeps the pixels sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    texW_ = w, texH_ = h;
    if (!texture_) return false;
  }
  return true;
}

void SdlPresenter::Draw() {
  if (shownPixels_.empty() || !EnsureRenderer(shownW_, shownH_)) return;
  SDL_UpdateTexture(texture_, nullptr, shownPixels_.data(), shownW_ * 4);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  Placement p = FitAspect(shownW_, shownH_, ow, oh);
  SDL_Rect dst{p.x, p.y, p.w, p.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
  ++presents_;
}

bool SdlPresenter::ShowPending() {
  // Taking the value leaves -1, meaning no request, so each wish is applied once, even when no
  // frame is waiting.
  int fs = fullScreenWanted_.exchange(-1);
  if (fs >= 0 && window_) SDL_SetWindowFullscreen(window_, fs ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  soft::PixelSurface frame;
  soft::FramePalette palette{};
  bool p8 = false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!hasPending_) return false;
    // The swap is quick, so submitters do not wait for the conversion and drawing below.
    std::swap(frame, pending_);
    palette = pendingPalette_;
    p8 = pendingP8_;
    hasPending_ = false;
  }
  // 8-bit frames are turned into colours here, off the drawing thread.
  ToXrgb(frame, p8 ? &palette : nullptr, &shownPixels_);
  shownW_ = frame.width(), shownH_ = frame.height();
  {
    // Hand the buffer back so the next submit reuses its memory.
    std::lock_guard<std::mutex> lock(mu_);
    // A frame submitted meanwhile is newer and must not be replaced by the old buffer.
    if (!hasPending_) pending_ = std::move(frame);
  }
  Draw();
  ++shown_;
  return true;
}

void SdlPresenter::Redraw() { Draw(); }

void SdlPresenter::OnEvent(const SDL_Event& e) {
  if (e.type == SDL_WINDOWEVENT &&
      (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
    Redraw();
  }
}

}  // namespace present

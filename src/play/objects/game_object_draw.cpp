/*
 * Picks a picture slot or its copy 18 slots on, testing only the preferred one for a surface and
 * otherwise answering its partner.
 */
#include "platform/gfx/surface_data.h"
#include "play/objects/game_object.h"

namespace {

constexpr int32_t kSystemCopyOffset = 18;

bool HasDirectDrawSurface(int32_t slot) {
  const DDSURFACEDATA& sd = g_Surfaces[slot];
  return sd.lpDDData != nullptr && sd.lpDDData->lpSurface != nullptr;
}

}  // namespace

int32_t ShotPictureSlot(int32_t slot, bool preferCopy) {
  if (!lpDDCon || lpDTCon) return slot;
  // Slots whose partner would fall outside the table are answered unchanged.
  if (slot < 0 || slot + kSystemCopyOffset >= kPictureCount) return slot;
  if (!preferCopy) return HasDirectDrawSurface(slot) ? slot : slot + kSystemCopyOffset;
  return HasDirectDrawSurface(slot + kSystemCopyOffset) ? slot + kSystemCopyOffset : slot;
}

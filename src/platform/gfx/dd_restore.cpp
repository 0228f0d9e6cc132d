/*
 * Brings surfaces back after the display device or its video memory was lost. For Direct3D,
 * DDRestoreSurface drops the device's objects, resets it and rebuilds each listed record that has
 * Direct3D data. For DirectDraw, DDRestore works through the surface array when the primary
 * surface is lost, and RestoreOneSurface serves callers that keep their own containers. In both
 * cases a picture with a file name is loaded again, while one that was drawn by the program is
 * marked with bLost, since its contents cannot be recovered here.
 */
#include "platform/gfx/dd_restore.h"

#include <cstring>
#include <string>

#include "core/log.h"
#include "platform/gfx/dd_convert.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/dd_surface.h"

using namespace soft;
using namespace soft::d3d;

namespace {

cFontRestoreHooks g_FontHooks;

// An empty name and the name "E" both mean that there is no file to load again.
bool HasFile(const DDSURFACEDATA* sd) {
  return sd->szFileName[0] != 0 && std::strcmp(sd->szFileName, "E") != 0;
}

// The device must hold nothing of the default pool when it is reset: its
// render target goes back to the back buffer and no texture stays bound.
void UnbindDeviceObjects() {
  Surface* back = nullptr;
  if (Succeeded(lpDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
    lpDevice->SetRenderTarget(0, back);
    // GetBackBuffer adds a reference, and one left over would make the later Reset fail.
    back->Release();
  }
  lpDevice->SetTexture(0, nullptr);
}

}  // namespace

void DDSetFontRestoreHooks(const cFontRestoreHooks& hooks) { g_FontHooks = hooks; }

bool DDRestoreSurface() {
  DebugLogPrintf("Restore In");
  if (!lpDTCon) {
    DebugLogPrintf("DDではDDRestoreSurfaceは未対応");
    return true;
  }
  if (!lpDevice) return false;
  UnbindDeviceObjects();
  for (DDSURFACEDATA* sd : g_SurfaceList) {
    DTDATA* dt = sd->lpDT;
    // System memory surfaces survive a reset and keep their pixels, so they are not released.
    if (!dt || dt->nMemoryType == DTMEMORYTYPE_SYSTEM) continue;
    SafeRelease(dt->lpTexture);
    SafeRelease(dt->lpSurface);
  }
  if (g_FontHooks.releaseDeviceObjects) g_FontHooks.releaseDeviceObjects();
  // The record's own reference to the back buffer counts against Reset too, so it goes before the
  // device is tested.
  if (g_BackBufferSD.lpDT) SafeRelease(g_BackBufferSD.lpDT->lpSurface);
  DebugLogPrintf("a-");

  // A device that is still lost cannot be reset yet. Returning here leaves the released surfaces
  // missing, so a later call has to succeed before they are drawn again.
  if (lpDevice->TestCooperativeLevel() != D3DERR_DEVICENOTRESET) {
    DebugLogPrintf("復旧失敗…リセット可能な状態ではありません…");
    return false;
  }
  DebugLogPrintf("a");
  // Reset can write into the structure it is given, so it gets a copy and the stored parameters
  // stay as they were.
  PresentParameters pp = lpDTCon->presentParameters;
  if (Failed(lpDevice->Reset(&pp))) return false;
  // A reset puts the device's render states back to their defaults, so they are set again before
  // anything is drawn.
  SetD3DRenderStates();
  if (g_BackBufferSD.lpDT) {
    Surface* back = nullptr;
    if (Succeeded(lpDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
      // This reference is kept by the record and not released here; the next restore drops it.
      g_BackBufferSD.lpDT->lpSurface = back;
    }
  }

  // Rebuilding a mirrored picture makes and drops a helper record of the
  // list; std::list keeps this walk's position through that.
  int i = 0;
  for (DDSURFACEDATA* sd : g_SurfaceList) {
    DTDATA* dt = sd->lpDT;
    DebugLogPrintf("i = %d lpSD->szSurfaceType = %s lpSD->szFileName = %s Size = (%d,%d)", i++,
                   sd->szSurfaceType, sd->szFileName, sd->nWidth, sd->nHeight);
    if (!dt) continue;
    if (HasFile(sd)) {
      if (DDCreateSurfaceFromFile(sd, sd->szFileName, dt->bTransmit, g_ColorDepth.nBits, sd->nDDMemory,
                                  dt->nMemoryType, sd->lpAlias ? 1 : 0, 0, sd->nMirrorWidth,
                                  sd->nMirrorHeight, 1) != 0) {
        DebugLogPrintf("Err");
      }
    } else {
      if (!DDCreateSurface(sd, sd->nWidth, sd->nHeight, dt->bTransmit, sd->nDDMemory, dt->nMemoryType,
                           sd->lpAlias ? 1 : 0, 1)) {
        DebugLogPrintf("Err");
      }
      // The surface exists again but its old drawing is gone; the flag stays with the record to
      // say so.
      sd->bLost = 1;
    }
  }
  // Drawing that relies on the device's current target (fonts) lands where
  // it did before the loss.
  DDRestoreRenderTarget();
  if (g_FontHooks.restore) g_FontHooks.restore();
  if (g_DisplayMode.bWindowed != 1) DisplayHost().showWindow(g_hDDWnd, SW_SHOWNORMAL);
  DebugLogPrintf("Restore Out");
  return true;
}

bool DDRestore() {
  if (lpDTCon) {
    DebugLogPrintf("D3DではDDRestoreは未対応");
    return true;
  }
  if (!lpDDCon) return true;
  dd::Surface* primary = g_PrimarySD.lpDDData ? g_PrimarySD.lpDDData->lpSurface : nullptr;
  // The primary surface decides for all: while it is not lost, nothing else is examined.
  if (!primary || primary->IsLost() != dd::DDERR_SURFACELOST) return true;
  primary->Restore();
  dd::Surface* back = g_BackBufferSD.lpDDData ? g_BackBufferSD.lpDDData->lpSurface : nullptr;
  if (back && back->IsLost() == dd::DDERR_SURFACELOST) back->Restore();

  for (int i = 0; g_SurfaceArray.lpSurfaces && i < g_SurfaceArray.nCount; ++i) {
    DDSURFACEDATA* sd = &g_SurfaceArray.lpSurfaces[i];
    dd::Surface* s = sd->lpDDData ? sd->lpDDData->lpSurface : nullptr;
    if (!s || s->IsLost() != dd::DDERR_SURFACELOST) continue;
    s->Restore();
    // With nDDMemory 1 the surface is restored, but its file is not reloaded and bLost is not set.
    if (sd->nDDMemory == 1) continue;
    if (HasFile(sd)) {
      ReloadSurfaceBitmap(sd, g_ColorDepth.nBits);
    } else {
      sd->bLost = 1;
    }
  }
  // An 8-bit display also needs its colours back, so all 256 saved entries are sent again.
  if (g_ColorDepth.nBits == 8) DDSetPaletteEntries(0, 256, g_PaletteSaved);
  if (g_FontHooks.restore) g_FontHooks.restore();
  return true;
}

bool ReloadSurfaceBitmap(DDSURFACEDATA* sd, int bpp) {
  if (lpDTCon) return true;
  if (!sd || !sd->lpDDData) return false;
  // CopyBitmap writes the name it is given back into the record.
  const std::string file = sd->szFileName;
  // A record with a non-empty palMap passes 1 here, one without passes 0, and the mirror sizes go
  // along so that the picture is rebuilt as it was.
  return CopyBitmap(sd, file.c_str(), bpp, sd->lpDDData->palMap.empty() ? 0 : 1, sd->nMirrorWidth,
                    sd->nMirrorHeight);
}

bool RestoreOneSurface(DDSURFACEDATA* sd) {
  if (!sd || !sd->lpDDData || !sd->lpDDData->lpSurface) return true;
  dd::Surface* s = sd->lpDDData->lpSurface;
  if (s->IsLost() != dd::DDERR_SURFACELOST) return true;
  s->Restore();
  if (sd->nDDMemory == 1) return true;
  // The flag is set even when the file is loaded again below, whereas DDRestore sets it only for
  // pictures without a file. A record with no surface, or one not lost, counts as success and is
  // left alone.
  sd->bLost = 1;
  if (HasFile(sd)) return ReloadSurfaceBitmap(sd, g_ColorDepth.nBits);
  return true;
}

bool RestoreSurfaceVector(DDSurfaceVector& surfaces) {
  for (DDSURFACEDATA& sd : surfaces) {
    // The first failure ends the walk, so records after it are not examined until the next call.
    // An empty container returns true.
    if (!RestoreOneSurface(&sd)) return false;
  }
  return true;
}

bool RestoreSurface(DDSurfaceList& surfaces) {
  for (DDSURFACEDATA& sd : surfaces) {
    if (!RestoreOneSurface(&sd)) return false;
  }
  return true;
}

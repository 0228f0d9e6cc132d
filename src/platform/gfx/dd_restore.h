// Lost devices and surfaces: the Direct3D device reset with every listed
// record rebuilt, the DirectDraw restore of the display and the surface
// array, and the restore of the application's own DirectDraw records.
#pragma once
#include "platform/gfx/surface_data.h"

// The fonts sit above the graphics library: they hand it what a reset needs
// of them (their device objects let go before it, their caches rebuilt after).
struct cFontRestoreHooks {
  void (*releaseDeviceObjects)() = nullptr;
  void (*restore)() = nullptr;
};
void DDSetFontRestoreHooks(const cFontRestoreHooks& hooks);

// Direct3D device recovery (main thread, while the drawing thread waits).
bool DDRestoreSurface();
// DirectDraw recovery of the display and of the surface array (drawing thread).
bool DDRestore();
// DirectDraw: the record's picture file copied into its surface again.
bool ReloadSurfaceBitmap(DDSURFACEDATA* sd, int bpp);
bool RestoreOneSurface(DDSURFACEDATA* sd);
// Stop at the first record that cannot be restored.
bool RestoreSurfaceVector(DDSurfaceVector& surfaces);
bool RestoreSurface(DDSurfaceList& surfaces);

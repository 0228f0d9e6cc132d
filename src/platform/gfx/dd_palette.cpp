/*
 * Keeps the transparent colour and the palette in step with the display mode, and ends each frame.
 * DDSetTransmit stores the key in the form each back end and depth needs, and
 * DDSetTransmitFromFile derives it from a picture's top-left pixel. Under 16-bit Direct3D the
 * stored colour holds raw field values, which D3DTransmitClearColor widens again for clearing. At
 * the end of a frame DDFlip copies the virtual back buffer into the real one if it is in use,
 * waits for the frame time, closes the scene and presents.
 */
#include "platform/gfx/dd_palette.h"

#include <algorithm>

#include "core/log.h"
#include "core/message_box.h"
#include "core/thread.h"
#include "core/timing.h"
#include "os/clock.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_lock.h"
#include "platform/gfx/dd_surface.h"
#include "platform/gfx/dd_unpal.h"
#include "platform/gfx/soft/bmp_reader.h"

using namespace soft;

void DDSetPaletteEntries(int first, int count, const DDPALENTRY* entries) {
  // A range that overruns the 256 entries is dropped whole, not trimmed: first 250 with count 10
  // sends nothing. The source is read from index 0, so entries[0] lands in palette slot first.
  if (!lpDDPalette || !entries || first < 0 || count <= 0 || first + count > 256) return;
  dd::PaletteEntry buffer[256];
  for (int i = 0; i < count; ++i)
    buffer[i] = {entries[i].peRed, entries[i].peGreen, entries[i].peBlue, entries[i].peFlags};
  lpDDPalette->SetEntries(0, DWORD(first), DWORD(count), buffer);
}

DWORD D3DLoadColorKey() {
  if (!lpDTCon) return 0;
  // In 16-bit mode rgbTransmit holds field values, so the key with full 8-bit channels comes from
  // rgbTransmitKey_16, which DDSetTransmitFromFile fills.
  const RGBTRIPLE& c = g_ColorDepth.nBits == 16 ? lpDTCon->rgbTransmitKey_16 : lpDTCon->rgbTransmit;
  return 0xFF000000u | DWORD(c.rgbtRed) << 16 | DWORD(c.rgbtGreen) << 8 | c.rgbtBlue;
}

DWORD D3DTransmitClearColor() {
  if (!lpDTCon) return 0;
  if (g_ColorDepth.nBits != 16) return lpDTCon->dwTransmitColor;
  const cPixelFormat& pf = g_PixelFormat;
  const RGBTRIPLE& t = lpDTCon->rgbTransmit;
  // Scales a field to 8 bits, rounding down: with mask 31, field 31 gives 255 and field 16 gives
  // 16 * 255 / 31 = 131. A value above the mask counts as the mask, and a mask of 0 gives 0
  // instead of a division by zero.
  auto widen = [](int field, int mask) { return DWORD(mask > 0 ? std::min(field, mask) * 255 / mask : 0); };
  return 0xFF000000u | widen(t.rgbtRed, pf.nRedMask) << 16 | widen(t.rgbtGreen, pf.nGreenMask) << 8 |
         widen(t.rgbtBlue, pf.nBlueMask);
}

bool DDLoadPaletteFromFile(DDPALENTRY* palette, const char* file) {
  if (!palette) return false;
  Bitmap bm;
  if (!file || !ReadBmpFile(file, &bm)) return false;
  // Only an 8-bit picture's table is a palette, and only the entries the
  // file holds: the others keep what they had.
  bool table = bm.storedBitsPixel == 8;
  int entries = std::clamp(bm.colorCount, 0, 256);
  if (lpDTCon && table) {
    for (int i = 0; i < entries; ++i) {
      palette[i] = {bm.colors[size_t(i)].red, bm.colors[size_t(i)].green, bm.colors[size_t(i)].blue, 255};
    }
  } else if (g_ColorDepth.nBits == 8 && table) {
    for (int i = 0; i < entries; ++i) {
      // The first ten and last ten entries (0 to 9 and 246 to 255) carry a different flag from the
      // 236 between them.
      BYTE flag = (i < 10 || i >= 246) ? 2 : 1;
      palette[i] = {bm.colors[size_t(i)].red, bm.colors[size_t(i)].green, bm.colors[size_t(i)].blue, flag};
    }
  }
  // In 8-bit mode the whole palette goes to the display, including entries the file did not
  // supply. At other depths the picture is loaded into a temporary surface and ReadPaletteCells
  // takes the colours from it; a picture that cannot be loaded there still returns true, with the
  // palette as it stands.
  if (g_ColorDepth.nBits == 8) {
    if (lpDDCon) DDSetPaletteEntries(0, 256, palette);
  } else {
    DDSURFACEDATA temp;
    if (DDCreateSurfaceFromFile(&temp, file, 0, g_ColorDepth.nBits, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0) ==
        0) {
      gfx_internal::ReadPaletteCells(palette, &temp, cSurfaceLock::kLockQuiet);
    }
    DDReleaseSurface(&temp);
  }
  return true;
}

void DDSetTransmit(BYTE red, BYTE green, BYTE blue) {
  if (lpDTCon) {
    DTCON* c = lpDTCon;
    // RGBTRIPLE starts with blue, hence the reversed order here and in the other initialisers of
    // this type.
    c->rgbTransmit = {blue, green, red};
    DebugLogPrintf(
        "SetTrans lpDTCon->rgbTransmit.rgbtRed = %d,lpDTCon->rgbTransmit.rgbtGreen = "
        "%d,lpDTCon->rgbTransmit.rgbtBlue = %d",
        red, green, blue);
    c->dwTransmit_32 = 0;
    c->dwTransmitColor = 0xFF000000u | DWORD(red) << 16 | DWORD(green) << 8 | blue;
    c->wTransmit_16 = 0;
    if (g_ColorDepth.nBits == 16) {
      const cPixelFormat& pf = g_PixelFormat;
      // Under 16-bit Direct3D the arguments are already field values, so they are masked and not
      // scaled. With 5-bit fields at shifts 10, 5 and 0 and alpha at 15, the call (31, 0, 31)
      // gives 0x7C00 + 0x001F + 0x8000 = 0xFC1F.
      c->wTransmitColor_16 = WORD((DWORD(blue) & DWORD(pf.nBlueMask)) << pf.nBlueShift |
                                  (DWORD(green) & DWORD(pf.nGreenMask)) << pf.nGreenShift |
                                  (DWORD(red) & DWORD(pf.nRedMask)) << pf.nRedShift |
                                  (DWORD(pf.nAlphaMask) & 1) << pf.nAlphaShift);
    } else {
      c->wTransmitColor_16 = 0;
      g_dwColorKey = 0;
    }
    return;
  }
  if (!lpDDCon) return;
  if (g_ColorDepth.nBits == 16) {
    const cPixelFormat& pf = g_PixelFormat;
    // DirectDraw takes 8-bit channels here, unlike the 16-bit Direct3D branch, and scales them
    // down: 128 with mask 31 becomes 128 * 31 / 255 = 15. The message below converts that back to
    // 15 * 255 / 31 = 123, showing what rounding cost.
    auto term = [](int c, int mask, int shift) { return DWORD(uint16_t((c * mask / 255) << shift)); };
    g_dwColorKey = term(blue, pf.nBlueMask, pf.nBlueShift) | term(green, pf.nGreenMask, pf.nGreenShift) |
                   term(red, pf.nRedMask, pf.nRedShift);
    DebugLogPrintf("※16bit色で　DDSetTransmit(BYTE cbRed,BYTE cbGreen,BYTE cbBlue)　は未対応！");
    auto back = [&](int shift, int mask) {
      return mask > 0 ? int((g_dwColorKey >> shift) & DWORD(mask)) * 255 / mask : 0;
    };
    DebugErrorBoxPrintf("Tr %d RGB32(%d,%d,%d) -> RGB16(%d,%d,%d)", int(g_dwColorKey), red, green, blue,
                        back(pf.nRedShift, pf.nRedMask), back(pf.nGreenShift, pf.nGreenMask),
                        back(pf.nBlueShift, pf.nBlueMask));
  } else if (g_ColorDepth.nBits == 32) {
    g_dwColorKey = DWORD(red) << 16 | DWORD(green) << 8 | blue;
    lpDDCon->rgbTransmit_32 = {blue, green, red};
  }
}

bool DDSetTransmitFromFile(const char* file) {
  DDSURFACEDATA temp;
  if (DDCreateSurfaceFromFile(&temp, file, 0, g_ColorDepth.nBits, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0) !=
      0) {
    DebugLogPrintf("%s 作成失敗！", file ? file : "");
    DDReleaseSurface(&temp);
    return false;
  }
  bool ok = true;
  {
    // The inner block ends the lock before DDReleaseSurface frees the record, since the lock's
    // destructor still needs its surface.
    cSurfaceLock lock(&temp, cSurfaceLock::kLockQuiet);
    if (!lock.m_lpPixels) {
      DebugLogPrintf("Lock 失敗！");
      ok = false;
    } else {
      uint32_t p = lock.Get(0, 0);
      if (lpDTCon && g_ColorDepth.nBits == 16) {
        g_dwColorKey = p;
        if (file && *file) {
          Bitmap bm;
          if (!ReadBmpFile(file, &bm)) {
            ok = false;
          } else if (bm.storedBitsPixel == 8 && bm.colorCount > 0) {
            // Colour 0 of an 8-bit file is kept with its full channels, because the 16-bit pixel
            // read above has already lost their low bits.
            lpDTCon->rgbTransmitKey_16 = {bm.colors[0].blue, bm.colors[0].green, bm.colors[0].red};
          }
        }
        if (ok) {
          const cPixelFormat& pf = g_PixelFormat;
          // The fields are passed on unwidened, as DDSetTransmit expects in this mode.
          DDSetTransmit(BYTE((p >> pf.nRedShift) & DWORD(pf.nRedMask)),
                        BYTE((p >> pf.nGreenShift) & DWORD(pf.nGreenMask)),
                        BYTE((p >> pf.nBlueShift) & DWORD(pf.nBlueMask)));
          DebugLogPrintf("SetTrans(filename) lpDTCon->wTransmit_16 = (%x)", unsigned(lpDTCon->wTransmit_16));
        }
      } else if (lpDTCon) {
        DDSetTransmit(BYTE(p >> 16), BYTE(p >> 8), BYTE(p));
      } else {
        // DirectDraw compares raw pixel values, so the pixel itself is the key: a palette index at
        // 8 bits, a packed value at 16.
        g_dwColorKey = g_ColorDepth.nBits == 8 ? (p & 0xFF) : g_ColorDepth.nBits == 16 ? (p & 0xFFFF) : p;
        if (g_ColorDepth.nBits == 32 && lpDDCon)
          lpDDCon->rgbTransmit_32 = {BYTE(p), BYTE(p >> 8), BYTE(p >> 16)};
      }
    }
  }
  DDReleaseSurface(&temp);
  return ok;
}

void FlushVirtualBackBuffer(DDSURFACEDATA* backBuffer, DDSURFACEDATA* virtualBackBuffer) {
  if (!lpDTCon || !backBuffer || !virtualBackBuffer) return;
  // bFlushing is raised for just the length of this copy, and the colour operation is put back
  // before it is cleared. The copy is unscaled, with flags 0.
  lpDTCon->bFlushing = 1;
  SetBltAlphaOp(soft::d3d::D3DTOP_DISABLE);
  DDBlt(backBuffer, 0, 0, virtualBackBuffer->nWidth, virtualBackBuffer->nHeight, virtualBackBuffer, 0, 0, 0);
  ResetBltAlphaOp();
  lpDTCon->bFlushing = 0;
}

void SetVirtualBackBuffer(int on) {
  if (!lpDTCon) return;
  // Turning the virtual buffer off first copies what was drawn there into the real one, while the
  // mode flag is still set. Turning it off again, or on, copies nothing.
  if (lpDTCon->bVirtualBackBuffer && !on && g_VirBackBufferSD.HasSurface()) {
    FlushVirtualBackBuffer(&g_BackBufferSD, &g_VirBackBufferSD);
  }
  lpDTCon->bVirtualBackBuffer = on ? 1 : 0;
  // Drawing that restores the default target (fonts drawing straight into it
  // among them) must land where the back buffer's drawing goes.
  DDSURFACEDATA* target = on ? &g_VirBackBufferSD : &g_BackBufferSD;
  lpDTCon->lpDefaultRenderTarget = target;
  if (target->HasSurface()) DDSetRenderTarget(target);
}

bool DDFlip(DWORD fps) {
  // A worker suspended for a dialog stops here, before it presents.
  cThread::SuspendPoint();
  if (!lpDTCon) return true;
  // The copy is itself drawing, so it has to come before DDEndScene. With vertical sync on, fps
  // has no effect and Present sets the pace.
  if (lpDTCon->bVirtualBackBuffer) FlushVirtualBackBuffer(&g_BackBufferSD, &g_VirBackBufferSD);
  if (!g_DisplayMode.bVSync) {
    while (!WaitFrame(fps)) Sleep(1);
  }
  DDEndScene();
  if (!lpDevice) return true;
  HRESULT hr = lpDevice->Present(nullptr, nullptr, nullptr, nullptr);
  // Only a lost device returns false; other Present failures count as a finished frame. On loss a
  // full-screen window is minimised without being activated.
  if (hr != soft::d3d::D3DERR_DEVICELOST) return true;
  if (g_DisplayMode.bWindowed != 1) DisplayHost().showWindow(g_hDDWnd, kSwShowMinNoActive);
  return false;
}

bool DDLoadPaletteFromFile(DDPALENTRY* palette, const cPictureEntry* table, int) {
  return table && DDLoadPaletteFromFile(palette, table[0].szFileName);
}

bool DDSetTransmitFromFile(const cPictureEntry* table) {
  return table && DDSetTransmitFromFile(table[0].szFileName);
}

bool DDFlip(DWORD fps, int, int) { return DDFlip(fps); }

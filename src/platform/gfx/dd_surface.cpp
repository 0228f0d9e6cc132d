/*
 * Creates, loads, lists and releases surface records on the back end that g_bUseD3D selects. A
 * record gets its back-end part from AllocSurfaceBackend, and the creation functions then fill
 * that part with a DirectDraw surface or a Direct3D texture and its level surface. Direct3D
 * records that own a texture go onto g_SurfaceList by address, so a record has to stay where it is
 * until its release takes it off again. With restore set, creation keeps the part's kind, file,
 * texture number and quad buffer and makes just the objects that are gone. LoadSurfaceSet and the
 * DDAdd functions run the same creation for picture table entries.
 */
#include "platform/gfx/dd_surface.h"

#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "core/message_box.h"
#include "os/messages.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_convert.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_lock.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/soft/bmp_reader.h"

using namespace soft;
using namespace soft::d3d;
using namespace soft::d3dx;

namespace {

// Sides beyond this are refused as the device would refuse them, before any
// memory is asked for (sizes can come from project data).
constexpr int kMaxSurfaceSide = 16384;

// The size a surface object is made with: at least one pixel a side.
int ObjectSide(int side) { return side > 0 ? side : 1; }

// Text longer than 259 characters is cut to fit with its terminator, and a null pointer gives an
// empty string.
void SetText(char (&dst)[260], const char* text) { std::snprintf(dst, sizeof dst, "%s", text ? text : ""); }

// 112 bytes are four vertices of 28 bytes: four position floats, a colour and two texture
// coordinates, seven values of four bytes each. The managed pool lets the buffer outlive a device
// reset, which is why a restore does not make it again.
bool MakeQuadBuffer(DTDATA* dt) {
  HRESULT hr = lpDevice ? lpDevice->CreateVertexBuffer(112, D3DUSAGE_WRITEONLY, kQuadFvf, D3DPOOL_MANAGED,
                                                       &dt->lpVertexBuffer, nullptr)
                        : D3DERR_INVALIDCALL;
  if (Failed(hr)) {
    dt->lpVertexBuffer = nullptr;
    return false;
  }
  return true;
}

// The objects of a Direct3D part, released and nulled; the part stays. A
// surface that is still the device's render target is replaced by the back
// buffer first, so the device holds nothing of a released record.
void ReleaseD3DObjects(DTDATA* dt) {
  // The render target check has to come before the releases below, while lpSurface can still be
  // compared with what the device holds.
  if (lpDevice && dt->lpSurface) {
    soft::d3d::Surface* current = nullptr;
    if (Succeeded(lpDevice->GetRenderTarget(0, &current)) && current == dt->lpSurface) {
      soft::d3d::Surface* back = nullptr;
      if (Succeeded(lpDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
        if (back != dt->lpSurface) lpDevice->SetRenderTarget(0, back);
        // GetBackBuffer hands out a counted reference. The device holds its own after
        // SetRenderTarget, so this one is given back at once.
        back->Release();
      }
    }
    // GetRenderTarget counted a reference too; it is given back whether or not the target was
    // changed.
    SafeRelease(current);
  }
  SafeRelease(dt->lpTexture);
  SafeRelease(dt->lpVertexBuffer);
  SafeRelease(dt->lpSystemSurface);
  SafeRelease(dt->lpSurface);
}

// A record's Direct3D part made afresh (not on a restore): its objects
// released, its kind and file named, and, unless it is an alias that draws
// through its target, a texture number and its quad buffer. False: the quad
// buffer could not be made.
bool ResetD3DPart(DDSURFACEDATA* sd, const char* type, const char* file, int memoryType, int transmit,
                  int alias) {
  DTDATA* dt = sd->lpDT;
  ReleaseD3DObjects(dt);
  SetText(sd->szSurfaceType, type);
  SetText(sd->szFileName, file);
  dt->nMemoryType = memoryType;
  dt->bRenderTarget = 0;
  dt->bTransmit = transmit == 1 ? 1 : 0;
  if (alias) return true;
  // Each fresh creation takes a new number, even when the quad buffer then fails. Numbers are not
  // handed back, and DDReleaseSurfaceObjects relies on them to find the listed records that belong
  // together.
  if (lpDTCon) dt->nTextureID = lpDTCon->nNextTextureID++;
  return MakeQuadBuffer(dt);
}

// A texture that cannot be made even in system memory ends the program.
void TextureFailure() {
  // The box is shown only when a message text is set. PostMessage merely queues the close and
  // returns, so the caller carries on and has to report its own failure.
  if (lpDTCon && !lpDTCon->szTextureErrorMessage.empty()) {
    ErrorBoxPrintf("%s", lpDTCon->szTextureErrorMessage.c_str());
  }
  PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
}

// Clears a new render target to the opaque transparent colour.
void ClearNewRenderTarget(DDSURFACEDATA* sd) {
  if (!lpDevice || !DDSetRenderTarget(sd)) return;
  lpDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DTransmitClearColor(), 0.0f, 0);
  DDRestoreRenderTarget();
}

// Once per record, however often it is created again.
void ListForRestore(DDSURFACEDATA* sd) {
  // Removing first also moves a record that is created again to the end, so the list stays in
  // order of latest creation. It holds plain pointers and owns nothing.
  g_SurfaceList.remove(sd);
  g_SurfaceList.push_back(sd);
}

// Decodes the whole picture just to learn its size. The outputs are written on success only, so
// callers start them at 0.
bool ReadBitmapSize(const char* file, int* w, int* h) {
  Bitmap bm;
  if (!file || !ReadBmpFile(file, &bm)) return false;
  *w = bm.width;
  *h = bm.height;
  return true;
}

}  // namespace

// A part that is already there is kept with its contents, which is what lets a restore find the
// record's old settings.
void AllocSurfaceBackend(DDSURFACEDATA* sd) {
  if (!sd) return;
  if (g_bUseD3D) {
    if (!sd->lpDT) sd->lpDT = new DTDATA();
  } else {
    if (!sd->lpDDData) sd->lpDDData = new DDDATA();
  }
}

// Works in place, first to powers of two and then to a square: 300×200 becomes 512×256 and then
// 512×512. A device with neither rule leaves the size alone, as does a missing lpDTCon.
void RoundTextureSize(int* width, int* height) {
  if (!lpDTCon) return;
  if (lpDTCon->bPow2) {
    // The bound of 1 << 30 ends the doubling before the int could overflow. A side of 0 or less
    // comes out as 1.
    int w = 1, h = 1;
    while (w < *width && w < (1 << 30)) w <<= 1;
    while (h < *height && h < (1 << 30)) h <<= 1;
    *width = w, *height = h;
  }
  if (lpDTCon->bSquare) {
    if (*width < *height) *width = *height;
    if (*height < *width) *height = *width;
  }
}

// A warning more than a barrier: the creation functions log the result and still try to make the
// texture. Both sides are tested before returning, so a picture too large both ways gets both
// lines in the log.
bool CheckTextureSizeLimit(int width, int height) {
  if (!lpDTCon) return true;
  bool ok = true;
  if (width > int(lpDTCon->caps.MaxTextureWidth)) {
    LogPrintf("このビデオカードでは横幅%dを超える画像はサポートされていません！",
              int(lpDTCon->caps.MaxTextureWidth));
    ok = false;
  }
  if (height > int(lpDTCon->caps.MaxTextureHeight)) {
    LogPrintf("このビデオカードでは縦幅%dを超える画像はサポートされていません！",
              int(lpDTCon->caps.MaxTextureHeight));
    ok = false;
  }
  return ok;
}

// Makes a blank surface. On DirectDraw it falls back from video to system memory; on Direct3D it
// makes a render target texture, falling back to a system memory one. False leaves the record with
// its back-end part but possibly without objects, so it still has to be released.
bool DDCreateSurface(DDSURFACEDATA* sd, int width, int height, int transmit, int ddMemory, int d3dMemoryType,
                     int alias, int restore) {
  if (!sd) return false;
  if (!g_bUseD3D) {
    AllocSurfaceBackend(sd);
    DDDATA* dd = sd->lpDDData;
    // The old surface goes before the new one is asked for, so a failure leaves the record with
    // none.
    SafeRelease(dd->lpSurface);
    if (!lpDD) return false;
    dd::SurfaceDesc desc;
    desc.dwFlags = dd::DDSD_CAPS | dd::DDSD_WIDTH | dd::DDSD_HEIGHT;
    desc.dwWidth = DWORD(ObjectSide(width));
    desc.dwHeight = DWORD(ObjectSide(height));
    desc.ddsCaps.dwCaps = dd::DDSCAPS_OFFSCREENPLAIN | (ddMemory == 1 ? dd::DDSCAPS_SYSTEMMEMORY : 0);
    int used = ddMemory == 1 ? 1 : 0;
    // An oversized side is sent down the same failure path as a refusal by the device, so the log
    // lines and results are the same.
    bool possible = width <= kMaxSurfaceSide && height <= kMaxSurfaceSide;
    if (!possible || Failed(lpDD->CreateSurface(&desc, &dd->lpSurface, nullptr))) {
      dd->lpSurface = nullptr;
      if (used == 1) {
        LogPrintf("CreateSurface System Err");
        return false;
      }
      // Second try, reached only when system memory was not what the caller asked for. The memory
      // really used is noted in nDDMemory at the end.
      desc.ddsCaps.dwCaps = dd::DDSCAPS_OFFSCREENPLAIN | dd::DDSCAPS_SYSTEMMEMORY;
      if (!possible || Failed(lpDD->CreateSurface(&desc, &dd->lpSurface, nullptr))) {
        dd->lpSurface = nullptr;
        LogPrintf("CreateSurface Video -> System Err");
        return false;
      }
      used = 1;
    }
    if (transmit == 1) {
      dd::ColorKey key;
      key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = g_dwColorKey;
      // A colour key that cannot be set is logged but does not fail the creation.
      if (Failed(dd->lpSurface->SetColorKey(dd::DDCKEY_SRCBLT, &key))) LogPrintf("SetColorKey Err");
    }
    // The record keeps the size asked for even where the object is larger: width 0 gives a surface
    // one pixel wide and an nWidth of 0.
    sd->nWidth = sd->nTextureWidth = width;
    sd->nHeight = sd->nTextureHeight = height;
    DDFillRect(sd, 0, 0, width, height, 0);
    sd->nDDMemory = used;
    return true;
  }

  AllocSurfaceBackend(sd);
  DTDATA* dt = sd->lpDT;
  // Only a fresh creation drops the palette map and the old objects. A restore goes on with the
  // memory type and flags the record already has.
  if (!restore) {
    dt->palMap.clear();
    if (!ResetD3DPart(sd, "OffScreen", "E", d3dMemoryType, transmit, alias)) {
      LogPrintf("CreateVertexBuffer Err");
      return false;
    }
  }
  // An alias has no texture of its own, so its sizes are all there is to set. It returns before
  // ListForRestore and is never listed here.
  if (alias) {
    sd->nWidth = sd->nTextureWidth = width;
    sd->nHeight = sd->nTextureHeight = height;
    sd->nDDMemory = ddMemory;
    return true;
  }
  if (!lpDevice || !lpDTCon) return false;
  int tw = ObjectSide(width), th = ObjectSide(height);
  if (tw > kMaxSurfaceSide || th > kMaxSurfaceSide) {
    LogPrintf("D3DXCreateTexture Err hr = %x", unsigned(D3DERR_INVALIDCALL));
    return false;
  }
  RoundTextureSize(&tw, &th);
  if (!CheckTextureSizeLimit(tw, th))
    LogPrintf("上記の理由でテクスチャの描画が失敗する可能性があります。(空)");

  // Blank surfaces treat the two video kinds alike, and the kind is rewritten in the record so
  // that a restore sees the one really used.
  if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_NORT) dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
  if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
    dt->bRenderTarget = 1;
    // A texture still in place is kept; only a missing one is made. Render targets must live in
    // the default pool, which a device reset empties, so these are the ones a restore has to make
    // again.
    if (!dt->lpTexture) {
      HRESULT hr = D3DXCreateTexture(lpDevice, UINT(tw), UINT(th), 1, D3DUSAGE_RENDERTARGET,
                                     lpDTCon->textureFormat, D3DPOOL_DEFAULT, &dt->lpTexture);
      // Running out of video memory is the one failure with a second chance: changing the memory
      // type leads into the system memory branch below. The change stays in the record, so a later
      // restore goes there directly.
      if (hr == D3DERR_OUTOFVIDEOMEMORY) {
        dt->lpTexture = nullptr;
        LogPrintf("VRAM不足のためシステムメモリにテクスチャを作成します。(空)");
        dt->nMemoryType = DTMEMORYTYPE_SYSTEM;
      } else if (Failed(hr)) {
        dt->lpTexture = nullptr;
        return false;
      }
    }
  }
  if (dt->nMemoryType == DTMEMORYTYPE_SYSTEM && !dt->lpTexture) {
    dt->bRenderTarget = 0;
    HRESULT hr = D3DXCreateTexture(lpDevice, UINT(tw), UINT(th), 1, D3DUSAGE_DYNAMIC, lpDTCon->textureFormat,
                                   D3DPOOL_SYSTEMMEM, &dt->lpTexture);
    if (Failed(hr)) {
      dt->lpTexture = nullptr;
      LogPrintf("D3DXCreateTexture Err hr = %x", unsigned(hr));
      TextureFailure();
      return false;
    }
  }
  // Covers a system memory texture that was already there, for which the branch above was skipped.
  if (dt->nMemoryType == DTMEMORYTYPE_SYSTEM) dt->bRenderTarget = 0;
  // The level surface belongs to one particular texture, so it is fetched anew each time in case
  // the texture was replaced.
  SafeRelease(dt->lpSurface);
  HRESULT hr = dt->lpTexture->GetSurfaceLevel(0, &dt->lpSurface);
  if (Failed(hr)) {
    dt->lpSurface = nullptr;
    LogPrintf("GetSurfaceLevel Err hr = %x", unsigned(hr));
    return false;
  }
  dt->lpTexture->GetLevelDesc(0, &dt->desc);
  // The system memory copy takes its size and format from the finished texture. It survives a
  // device reset, so a restore keeps the one the record has.
  if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT && !restore) {
    SafeRelease(dt->lpSystemSurface);
    hr = lpDevice->CreateOffscreenPlainSurface(dt->desc.Width, dt->desc.Height, dt->desc.Format,
                                               D3DPOOL_SYSTEMMEM, &dt->lpSystemSurface, nullptr);
    if (Failed(hr)) {
      dt->lpSystemSurface = nullptr;
      LogPrintf("CreateOffscreenPlainSurface Err hr = %x", unsigned(hr));
      TextureFailure();
      return false;
    }
  }
  sd->nWidth = width;
  sd->nHeight = height;
  // The device may make the texture larger than the picture area, so the real size is read back.
  // WriteQuad divides by it to get texture coordinates.
  sd->nTextureWidth = int(dt->desc.Width);
  sd->nTextureHeight = int(dt->desc.Height);
  // A new render target starts with undefined contents, so it is cleared on a restore as well.
  if (dt->bRenderTarget) ClearNewRenderTarget(sd);
  // On a restore the record is already listed, and ListForRestore would move it within the list.
  if (!restore) ListForRestore(sd);
  return true;
}

// Loads a picture into the record. The picture's size is read first because both back ends need it
// before they can make the surface. Failing device results are negative and so cannot be mistaken
// for the positive error numbers.
int DDCreateSurfaceFromFile(DDSURFACEDATA* sd, const char* file, int transmit, int bpp, int ddMemory,
                            int d3dMemoryType, int alias, int palMap, int mirrorWidth, int mirrorHeight,
                            int restore) {
  if (!sd) return kSurfaceErrCreate;
  if (!g_bUseD3D) {
    int bw = 0, bh = 0;
    if (!ReadBitmapSize(file, &bw, &bh)) {
      DebugLogPrintf("%s", file ? file : "");
      return kSurfaceErrLoadImage;
    }
    // The Direct3D memory type and the alias flag are passed as 0 because the DirectDraw branch
    // does not read them.
    if (!DDCreateSurface(sd, bw, bh, transmit, ddMemory, 0, 0, restore)) return kSurfaceErrCreate;
    if (!CopyBitmap(sd, file, bpp, palMap, mirrorWidth, mirrorHeight)) return kSurfaceErrLoadImage;
    sd->nMirrorWidth = mirrorWidth;
    sd->nMirrorHeight = mirrorHeight;
    sd->nWidth = sd->nTextureWidth = bw;
    sd->nHeight = sd->nTextureHeight = bh;
    SetText(sd->szFileName, file);
    return 0;
  }

  AllocSurfaceBackend(sd);
  DTDATA* dt = sd->lpDT;
  if (!restore && !ResetD3DPart(sd, "OffScreenFromFile", file, d3dMemoryType, transmit, alias)) {
    LogPrintf("CreateVertexBuffer Err %x", unsigned(D3DERR_INVALIDCALL));
    return kSurfaceErrCreate;
  }
  int bw = 0, bh = 0;
  // Aliases need the size as well, so the file is read even though no texture is made for them.
  if (!ReadBitmapSize(file, &bw, &bh)) {
    if (file && *file) LogPrintf("LoadImage Err %s", file);
    return kSurfaceErrLoadImage;
  }
  if (!alias) {
    if (!lpDevice || !lpDTCon) return kSurfaceErrCreate;
    int tw = bw, th = bh;
    RoundTextureSize(&tw, &th);
    if (!CheckTextureSizeLimit(tw, th))
      LogPrintf("上記の理由でテクスチャの描画が失敗する可能性があります。(%s)", file);
    D3DCOLOR key = D3DLoadColorKey();
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_NORT) {
      DebugLogPrintf(
          "DDCreateSurfaceFromFile Err "
          "DTMEMORYTYPE_VIDEO_NORTの指定は未対応です。DTMEMORYTYPE_VIDEO_RTでテクスチャを作成します。");
      dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
    }
    // A loaded picture is only drawn from, so it goes into the managed pool and is not a render
    // target, whatever its kind is called. Managed textures survive a device reset.
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT && !dt->lpTexture) {
      dt->bRenderTarget = 0;
      // D3DX_FILTER_NONE copies the picture unscaled into the top left of the texture: a picture
      // 300 wide in a 512 texture fills columns 0 to 299. Texels equal to the key become
      // transparent.
      HRESULT hr = D3DXCreateTextureFromFileExA(lpDevice, file, UINT(tw), UINT(th), 1, 0,
                                                lpDTCon->textureFormat, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                D3DX_DEFAULT, key, nullptr, nullptr, &dt->lpTexture);
      if (hr == D3DERR_OUTOFVIDEOMEMORY) {
        dt->lpTexture = nullptr;
        LogPrintf("VRAM不足のためシステムメモリにテクスチャを作成します。(%s)", file);
        dt->nMemoryType = DTMEMORYTYPE_SYSTEM;
      } else if (Failed(hr)) {
        dt->lpTexture = nullptr;
        LogPrintf("テクスチャの作成に失敗。(%s)", file);
        return hr;
      }
    }
    if (dt->nMemoryType == DTMEMORYTYPE_SYSTEM && !dt->lpTexture) {
      dt->bRenderTarget = 0;
      HRESULT hr = D3DXCreateTextureFromFileExA(lpDevice, file, UINT(tw), UINT(th), 1, D3DUSAGE_DYNAMIC,
                                                lpDTCon->textureFormat, D3DPOOL_SYSTEMMEM, D3DX_FILTER_NONE,
                                                D3DX_DEFAULT, key, nullptr, nullptr, &dt->lpTexture);
      if (Failed(hr)) {
        dt->lpTexture = nullptr;
        LogPrintf("D3DXCreateTextureFromFileEx Err %x %s", unsigned(hr), file);
        TextureFailure();
        return hr;
      }
    }
    SafeRelease(dt->lpSurface);
    HRESULT hr = dt->lpTexture->GetSurfaceLevel(0, &dt->lpSurface);
    if (Failed(hr)) dt->lpSurface = nullptr;
    dt->lpTexture->GetLevelDesc(0, &dt->desc);
    sd->nWidth = bw;
    sd->nHeight = bh;
    sd->nTextureWidth = int(dt->desc.Width);
    sd->nTextureHeight = int(dt->desc.Height);

    // The mirrored frames are built from a second, plain copy of the same file. That copy is
    // loaded with mirror sizes 0, so the call goes only one level deep. If it fails, the record
    // keeps its picture without the frames.
    if (mirrorWidth || mirrorHeight) {
      DDSURFACEDATA plain;
      if (DDCreateSurfaceFromFile(&plain, file, transmit, bpp, ddMemory, d3dMemoryType, 0, 0, 0, 0, 0) == 0) {
        BuildMirroredFrames(sd, &plain, mirrorWidth, mirrorHeight);
      }
      // Needed even when the load failed. A loaded copy is on g_SurfaceList, and its address would
      // be left there when this local record goes out of scope.
      DDReleaseSurface(&plain);
    }
    if (!restore) ListForRestore(sd);
  } else {
    sd->nWidth = sd->nTextureWidth = bw;
    sd->nHeight = sd->nTextureHeight = bh;
  }
  sd->nMirrorWidth = mirrorWidth;
  sd->nMirrorHeight = mirrorHeight;
  sd->nDDMemory = ddMemory;
  if (palMap && g_ColorDepth.nBits != 8) {
    BuildPaletteMap(&dt->palMap, sd);
  } else if (!restore) {
    // A restore keeps the map the record had: its pixels come back unchanged.
    dt->palMap.clear();
  }
  return 0;
}

// Success is 0, which reaches the default and gives true. Only the three named error numbers give
// false.
bool ReportSurfaceError(int error) {
  switch (error) {
    case kSurfaceErrCreate:
      DebugLogPrintf("CREATESURFACE_ERR");
      return false;
    case kSurfaceErrLoadImage:
      DebugLogPrintf("LOADIMAGE_ERR");
      return false;
    case kSurfaceErrColorKey:
      DebugLogPrintf("SETCOLORKEY_ERR");
      return false;
    default:
      return true;
  }
}

// Each index selects both the record and its table entry, so surfaces must reach as far as the
// table. The first failure of an entry that is not optional ends the loop, and the records loaded
// before it stay loaded.
bool LoadSurfaceSet(DDSURFACEDATA* surfaces, const int* indices, int count) {
  if (!surfaces || !indices) return count <= 0;
  for (int n = 0; n < count; ++n) {
    int i = indices[n];
    if (i < 0 || i >= g_SurfaceArray.nCount || !g_SurfaceArray.lpEntries) {
      LogPrintf("LoadSurfaceSet Err index = %d", i);
      return false;
    }
    DDSURFACEDATA* sd = &surfaces[i];
    const cPictureEntry& e = g_SurfaceArray.lpEntries[i];
    DDReleaseSurface(sd);
    // The file name "E" marks an entry without a picture, made blank at the size the entry gives.
    if (std::strcmp(e.szFileName, "E") != 0) {
      int r =
          DDCreateSurfaceFromFile(sd, e.szFileName, e.bTransmit, g_ColorDepth.nBits, e.nDDMemory,
                                  e.nD3DMemoryType, e.bAlias, e.bPalMap, e.nMirrorWidth, e.nMirrorHeight, 0);
      if (!ReportSurfaceError(r) && !e.bOptional) {
        ErrorBoxPrintf("%s の読み込みに失敗！", e.szFileName);
        return false;
      }
    } else {
      if (!DDCreateSurface(sd, e.nBlankWidth, e.nBlankHeight, e.bTransmit, e.nDDMemory, e.nD3DMemoryType,
                           e.bAlias, 0) &&
          !e.bOptional) {
        // The return matters in case OutOfMemoryExit comes back.
        OutOfMemoryExit();
        return false;
      }
    }
  }
  return true;
}

namespace {

template <class Records, class Entries>
bool AddBlank(Records& surfaces, Entries& entries, int width, int height, int transmit, int ddMemory,
              int d3dMemoryType, int alias) {
  // The record is created inside its container because its address goes onto g_SurfaceList; one
  // made outside and copied in would leave the wrong address there. Record and entry are both
  // added before creation, so the containers stay in step even when it fails.
  surfaces.emplace_back();
  cPictureEntry e;
  e.bTransmit = transmit;
  e.nDDMemory = ddMemory;
  e.nD3DMemoryType = d3dMemoryType;
  e.bAlias = alias;
  entries.push_back(e);
  return DDCreateSurface(&surfaces.back(), width, height, transmit, ddMemory, d3dMemoryType, alias, 0);
}

}  // namespace

bool DDAddSurface(DDSurfaceVector& surfaces, cPictureVector& entries, int width, int height, int transmit,
                  int ddMemory, int d3dMemoryType, int alias) {
  return AddBlank(surfaces, entries, width, height, transmit, ddMemory, d3dMemoryType, alias);
}

bool DDAddSurfaceToList(DDSurfaceList& surfaces, cPictureList& entries, int width, int height, int transmit,
                        int ddMemory, int d3dMemoryType, int alias) {
  return AddBlank(surfaces, entries, width, height, transmit, ddMemory, d3dMemoryType, alias);
}

// Finds the record by address while walking the entries in step, so the entry at the same position
// goes with it. An entry list that is shorter is tolerated. After success sd points to a destroyed
// record.
bool DDRemoveSurface(DDSurfaceList& surfaces, cPictureList& entries, DDSURFACEDATA* sd) {
  auto it = surfaces.begin();
  auto et = entries.begin();
  for (; it != surfaces.end(); ++it) {
    if (&*it == sd) break;
    if (et != entries.end()) ++et;
  }
  if (it == surfaces.end()) return false;
  // Release has to come before the erase, since it reads the record and takes its address off
  // g_SurfaceList.
  DDReleaseSurface(&*it);
  surfaces.erase(it);
  if (et != entries.end()) entries.erase(et);
  return true;
}

// Frees the back-end parts but not the record itself. The pointers are nulled, so a second call
// does nothing and the record can be created again.
void DDReleaseSurfaceObjects(DDSURFACEDATA* sd) {
  if (!sd) return;
  if (DTDATA* dt = sd->lpDT) {
    if (sd->lpAlias) {
      // Only the record's own part: the objects it shows are its source's.
      ReleaseD3DObjects(dt);
      g_SurfaceList.remove(sd);
      delete dt;
      sd->lpDT = nullptr;
      return;
    }
    ReleaseD3DObjects(dt);
    int id = dt->nTextureID;
    // Also drops other listed records with the same texture number. This runs before the part is
    // deleted, and it reads through each listed pointer, so every record on the list must still
    // exist.
    g_SurfaceList.remove_if(
        [&](DDSURFACEDATA* p) { return p == sd || (p->lpDT && p->lpDT->nTextureID == id); });
    delete dt;
    sd->lpDT = nullptr;
  }
  if (DDDATA* dd = sd->lpDDData) {
    SafeRelease(dd->lpSurface);
    delete dd;
    sd->lpDDData = nullptr;
  }
}

// The records stay in the container, only without their parts; the same holds for the list below.
void DDReleaseSurfaceVector(DDSurfaceVector& surfaces) {
  for (DDSURFACEDATA& sd : surfaces) DDReleaseSurface(&sd);
}

void DDReleaseSurfaceList(DDSurfaceList& surfaces) {
  for (DDSURFACEDATA& sd : surfaces) DDReleaseSurface(&sd);
}

// With Direct3D it returns at once and leaves the flag untouched. A picture that fits does not
// clear the flag either, so the caller sets it to 0 beforehand and may check several files against
// one flag.
bool GetBitmapOversize(int* oversize, const char* file, int maxWidth, int maxHeight) {
  if (lpDTCon) return true;
  int w = 0, h = 0;
  if (!ReadBitmapSize(file, &w, &h)) {
    if (oversize) *oversize = 0;
    return false;
  }
  if (oversize && (w > maxWidth || h > maxHeight)) *oversize = 1;
  return true;
}

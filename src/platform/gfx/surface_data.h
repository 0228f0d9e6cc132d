// The records of the graphics library: surface records with their back-end
// parts, picture-table rows, the two back-end states behind lpDTCon and
// lpDDCon, the pixel-format records, and the global lists of surfaces.
//
// Everything here is shared state of the library; it lives from the first
// DDInit to DDUnInit (the state objects) or for the whole run (the records).
#pragma once
#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <vector>

#include "os/win32_defs.h"
#include "platform/gfx/soft/d3d9.h"
#include "platform/gfx/soft/d3dx9.h"
#include "platform/gfx/soft/ddraw.h"

// Colour triple in the order the library stores it (blue, green, red).
struct RGBTRIPLE {
  BYTE rgbtBlue = 0;
  BYTE rgbtGreen = 0;
  BYTE rgbtRed = 0;
};

// One palette entry {red, green, blue, flag}, the layout of g_Palette.
struct DDPALENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};

using DDPALETTE = DDPALENTRY[256];

// Direct3D memory types of a surface record.
constexpr int DTMEMORYTYPE_VIDEO_RT = 0;    // render target (blank) / managed (file)
constexpr int DTMEMORYTYPE_SYSTEM = 1;      // system-memory texture, drawn per pixel
constexpr int DTMEMORYTYPE_VIDEO_NORT = 2;  // accepted, treated as 0

// Direct3D part of a surface record.
struct DTDATA {
  int nTextureID = 0;                                 // unique per texture; 0 = the back buffer
  soft::d3d::Surface* lpSurface = nullptr;            // level 0 (back buffer: the device's)
  soft::d3d::Surface* lpSystemSurface = nullptr;      // system copy of a blank render target
  soft::d3d::VertexBuffer* lpVertexBuffer = nullptr;  // one quad, 112 bytes
  soft::d3d::Texture* lpTexture = nullptr;            // one level
  soft::d3d::SurfaceDescription desc;                 // level 0
  int nMemoryType = DTMEMORYTYPE_VIDEO_RT;
  int bTransmit = 0;  // the picture uses the transparent colour
  int bRenderTarget = 0;
  std::vector<uint8_t> palMap;  // palette-number map; empty = none
};

// DirectDraw part of a surface record.
struct DDDATA {
  soft::dd::Surface* lpSurface = nullptr;  // null while the surface is missing
  std::vector<uint8_t> palMap;             // palette-number map; empty = none
};

// A surface record. Records are neither copied nor moved: g_SurfaceList and
// aliases point at them, so collections of records must keep their elements
// in place (std::deque grown at its ends, std::list, fixed arrays).
struct DDSURFACEDATA {
  DTDATA* lpDT = nullptr;
  DDDATA* lpDDData = nullptr;
  char szSurfaceType[260] = {};
  int nWidth = 0, nHeight = 0;                // requested size; all clipping uses it
  int nTextureWidth = 0, nTextureHeight = 0;  // size actually created
  char szFileName[260] = {};                  // "E" blank, empty never created
  int nDDMemory = 0;                          // 0 video, 1 system (the memory really used)
  int nMirrorWidth = 0, nMirrorHeight = 0;    // mirror frame size (0 = not mirrored)
  DDSURFACEDATA* lpAlias = nullptr;           // record whose texture this one shows
  int bLost = 0;                              // content lost and not reloaded: owner redraws

  DDSURFACEDATA() = default;
  DDSURFACEDATA(const DDSURFACEDATA&) = delete;
  DDSURFACEDATA& operator=(const DDSURFACEDATA&) = delete;
  // Releases whatever back-end objects are still held.
  ~DDSURFACEDATA();

  // A Direct3D or DirectDraw surface object is present.
  bool HasSurface() const;
  // The palette-number map of whichever part is present (null when none).
  std::vector<uint8_t>* PaletteMap();
};

// One row of a picture table.
struct cPictureEntry {
  char szFileName[260] = {};  // "E" = blank surface
  int bTransmit = 0;
  int nDDMemory = 0;       // 0 video, 1 system
  int nD3DMemoryType = 0;  // DTMEMORYTYPE_*
  int bAlias = 0;          // a derived copy of another entry
  int bPalMap = 0;         // build a palette-number map
  int bOptional = 0;       // a failure to load does not stop the set
  int nMirrorWidth = 0, nMirrorHeight = 0;
  int nBlankWidth = 0, nBlankHeight = 0;

  void Set(const char* name, int transmit, int ddMemory, int d3dMemoryType, int alias, int palMap,
           int optional, int mirrorWidth, int mirrorHeight, int blankWidth, int blankHeight);
};

// Pixel-format record: a component is (pixel >> shift) & mask; a mask is the
// field's maximum after shifting (31 for a 5-bit field).
struct cPixelFormat {
  int nRedShift = 0, nGreenShift = 0, nBlueShift = 0, nAlphaShift = 0;
  int nRedMask = 0, nGreenMask = 0, nBlueMask = 0, nAlphaMask = 0;
};

// Formats of every surface the library creates, and of the Direct3D back
// buffer where it differs (16-bit full screen: R5G6B5).
extern cPixelFormat g_PixelFormat;
extern cPixelFormat g_BackBufferPixelFormat;

// Direct3D state behind lpDTCon.
struct DTCON {
  soft::Format backBufferFormat = soft::Format::Unknown;
  soft::Format textureFormat = soft::Format::Unknown;
  soft::d3d::PresentParameters presentParameters;
  int nAdapter = 0;
  DWORD deviceType = soft::d3d::D3DDEVTYPE_HAL;
  soft::Format displayFormat = soft::Format::Unknown;
  soft::d3d::Caps caps;
  int bPow2 = 0;
  int bSquare = 0;
  int bVirtualBackBuffer = 0;
  struct DDSURFACEDATA* lpDefaultRenderTarget = nullptr;
  int bFlushing = 0;
  RGBTRIPLE rgbTransmit;        // texture-format field values in 16-bit, 8-bit components in 32-bit
  RGBTRIPLE rgbTransmitKey_16;  // 16-bit: colour key of loaded pictures, 8-bit components
  DWORD dwTransmit_32 = 0;      // texel of a transparent pixel, 32-bit textures
  DWORD dwTransmitColor = 0;    // the transparent colour as opaque ARGB
  WORD wTransmit_16 = 0;        // texel of a transparent pixel, 16-bit textures
  WORD wTransmitColor_16 = 0;   // the transparent colour as an opaque 16-bit texel
  int bSceneOpen = 0;
  DWORD dwBltVertexColor = 0xFFFFFFFFu;
  DWORD dwBltColorOp = soft::d3d::D3DTOP_MODULATE;
  DWORD dwBltAlphaOp = soft::d3d::D3DTOP_MODULATE;  // SELECTARG1 once the device exists
  int nNextTextureID = 1;
  int nFontCount = 0;
  std::string szTextureErrorMessage;  // shown when a texture cannot be made
};

// DirectDraw state behind lpDDCon.
struct DDCON {
  RGBTRIPLE rgbTransmit_32;  // transparent colour of 32-bit mode
  BYTE pad0 = 0;
  RGBTRIPLE rgbTransmitKey_16;  // 24/32-bit picture pixels that become the key in 16-bit mode
  BYTE pad1 = 0;
  int nFontCount = 0;
};

// The owning pair; lpDTCon and lpDDCon are copies of its pointers.
struct cDrawBackend {
  DTCON* lpDTCon = nullptr;
  DDCON* lpDDCon = nullptr;
  ~cDrawBackend();
};
extern cDrawBackend g_DrawBackend;
// Non-null exactly while Direct3D (lpDTCon) or DirectDraw (lpDDCon) is in use.
extern DTCON* lpDTCon;
extern DDCON* lpDDCon;

// Device objects.
extern soft::d3d::Direct3D9* lpD3D;
extern soft::d3d::Device* lpDevice;
extern soft::dd::DirectDraw* lpDD;
extern soft::dd::Clipper* lpDDClipper;
extern soft::dd::Palette* lpDDPalette;

// Every Direct3D record created from a file or blank outside restore (the
// virtual back buffer and g_WorkSD among them; not the back buffer, not
// aliases), in creation order. Device restore walks it.
extern std::list<DDSURFACEDATA*>& g_SurfaceList;

// Collections of records that grow: elements stay in place.
using DDSurfaceVector = std::deque<DDSURFACEDATA>;
using DDSurfaceList = std::list<DDSURFACEDATA>;
using cPictureVector = std::deque<cPictureEntry>;
using cPictureList = std::list<cPictureEntry>;

// The program's picture table and its surfaces (rows filled by the shell).
constexpr int kPictureCount = 71;
extern DDSURFACEDATA g_Surfaces[kPictureCount];
extern cPictureEntry g_PictureTable[kPictureCount];

// Palette and its saved copy.
extern DDPALETTE g_Palette;
extern DDPALETTE g_PaletteSaved;
// DirectDraw colour key of every keyed surface (a pixel value of the display format).
extern DWORD g_dwColorKey;

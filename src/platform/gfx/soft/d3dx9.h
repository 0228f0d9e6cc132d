// The helper-library subset over the emulated device: texture creation with
// the device's size rules, textures from picture files with a colour key,
// sprites that collect text and draw it at End, and fonts.
//
// Mapping: D3DXCreateTexture, D3DXCreateTextureFromFileExA, D3DXCreateSprite,
// D3DXCreateFontIndirectA -> the functions of the same name here;
// ID3DXSprite -> soft::d3dx::Sprite, ID3DXFont -> soft::d3dx::Font,
// D3DXFONT_DESCA -> FontDesc, D3DXIMAGE_INFO -> ImageInfo.
// Only one mip level is made, and pictures are placed unfiltered at the top
// left of their texture (the library always asks for no filtering).
#pragma once
#include <string>
#include <vector>

#include "platform/gfx/soft/d3d9.h"

namespace soft::d3dx {

using d3d::D3DCOLOR;
using d3d::Device;
using d3d::INT;
using d3d::Texture;

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DXSPRITE_ALPHABLEND = 0x10;
constexpr DWORD D3DXSPRITE_SORT_TEXTURE = 0x20;
constexpr DWORD DT_LEFT = 0x0;
constexpr DWORD DT_NOCLIP = 0x100;
constexpr DWORD DT_CALCRECT = 0x400;

struct ImageInfo {
  UINT Width = 0, Height = 0, Depth = 1, MipLevels = 1;
  soft::Format Format = soft::Format::Unknown;
};

struct FontDesc {
  INT Height = 0;
  UINT Width = 0;
  UINT Weight = 0;
  UINT MipLevels = 0;
  BOOL Italic = 0;
  BYTE CharSet = 0;
  BYTE OutputPrecision = 0;
  BYTE Quality = 0;
  BYTE PitchAndFamily = 0;
  char FaceName[32] = {};
};

class Font;

class Sprite : public RefCounted {
 public:
  HRESULT Begin(DWORD flags);
  HRESULT End();
  HRESULT OnLostDevice();
  HRESULT OnResetDevice();
  bool begun() const { return begun_; }

 private:
  friend HRESULT D3DXCreateSprite(Device*, Sprite**);
  friend class Font;
  explicit Sprite(Device* device);
  ~Sprite() override;
  struct Run {
    std::string face;
    int height;
    int x, y;
    std::string text;
    D3DCOLOR color;
    Rect clip;
    bool clipped;
  };
  Device* device_;
  bool begun_ = false;
  bool lost_ = false;
  std::vector<Run> runs_;
};

class Font : public RefCounted {
 public:
  // Returns the height of the text drawn (0 on failure). With DT_CALCRECT
  // nothing is drawn and rect gets the text's extent.
  INT DrawTextA(Sprite* sprite, const char* text, INT count, RECT* rect, DWORD format, D3DCOLOR color);
  HRESULT OnLostDevice();
  HRESULT OnResetDevice();
  const FontDesc& desc() const { return desc_; }

 private:
  friend HRESULT D3DXCreateFontIndirectA(Device*, const FontDesc*, Font**);
  Font(Device* device, const FontDesc& desc);
  ~Font() override;
  Device* device_;
  FontDesc desc_;
  std::string face_;
  bool lost_ = false;
};

HRESULT D3DXCreateTexture(Device* device, UINT width, UINT height, UINT mipLevels, DWORD usage, Format format,
                          DWORD pool, Texture** out);
// Pixels whose ARGB equals colorKey (0 = no key) become 0, transparent black.
HRESULT D3DXCreateTextureFromFileExA(Device* device, const char* file, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, Format format, DWORD pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, ImageInfo* info, void* palette,
                                     Texture** out);
HRESULT D3DXCreateSprite(Device* device, Sprite** out);
HRESULT D3DXCreateFontIndirectA(Device* device, const FontDesc* desc, Font** out);

// The size D3DXCreateTexture makes for a request on this hardware.
void AdjustTextureSize(UINT* width, UINT* height);

}  // namespace soft::d3dx

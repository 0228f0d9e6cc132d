/*
 * Turns a BMP held in memory or on disk into one bitmap layout with bottom-up rows and at least 8
 * bits a pixel. A file is loaded whole, then decoded in file order: headers, masks, colour table,
 * pixels, with one offset moving past each part. Run-length pixels pass through an index buffer
 * first, while plain rows are copied or unpacked directly. The pixel accessors later read the
 * stored rows, masks and colours and rely on the layout the decoder set up.
 */
#include "platform/gfx/soft/bmp_reader.h"

#include <bit>
#include <cstdio>
#include <memory>

#include "os/file_system.h"

namespace soft {

namespace {

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;
// Larger pictures than this are refused before anything is allocated; the
// biggest picture a game uses is far below it.
constexpr int64_t kMaxPixels = 16 * 1024 * 1024;
// Limits each side on its own: a 1 by 16777216 picture would pass the pixel limit alone.
constexpr int kMaxSide = 32768;

uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
// Built byte by byte, low byte first, so p needs no alignment: 78 56 34 12 gives 0x12345678.
uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }

struct MaskInfo {
  int shift = 0, bits = 0;
};
MaskInfo Analyse(uint32_t mask) {
  if (mask == 0) return {};
  return {std::countr_zero(mask), std::popcount(mask >> std::countr_zero(mask))};
}
// Moves the masked bits down to bit 0 and widens them to 8 bits: mask 0x03E0 has shift 5 and 5
// bits, so pixel 0x03E0 gives 31, then 255.
uint32_t Channel(uint32_t px, uint32_t mask) {
  if (mask == 0) return 0;
  MaskInfo m = Analyse(mask);
  return ExpandBits((px & mask) >> m.shift, m.bits);
}

// RLE streams write indices into a top-down w*h buffer; pixels the stream
// never reaches stay index 0. Malformed streams end the decoding, the rest of
// the picture stays 0 (a truncated run is not a reason to lose the picture).
bool DecodeRle(const uint8_t* p, size_t n, int w, int h, bool rle4, bool topDown, std::vector<uint8_t>* out) {
  out->assign(size_t(w) * h, 0);
  int x = 0, y = 0;  // y counted in file order (bottom-up)
  size_t i = 0;
  auto put = [&](int v) {
    // Pixels outside the picture are dropped, but x still advances, so an overlong run cannot
    // spill into the next row.
    if (x < w && y < h) (*out)[size_t(topDown ? y : h - 1 - y) * w + x] = uint8_t(v);
    ++x;
  };
  while (i + 1 < n) {
    uint8_t count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      // An RLE4 run alternates the two nibbles, high one first: count 5 with value 0x12 gives 1,
      // 2, 1, 2, 1.
      for (int k = 0; k < count; ++k) put(rle4 ? ((k & 1) ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      if (i + 1 >= n) return true;
      x += p[i];
      y += p[i + 1];
      i += 2;
    } else {  // absolute run of `value` pixels, padded to 16 bits
      // Five RLE4 pixels take 3 bytes, and i then advances by 4 because of the padding.
      size_t bytes = rle4 ? (size_t(value) + 1) / 2 : value;
      if (i + bytes > n) return true;
      for (int k = 0; k < value; ++k)
        put(rle4 ? ((k & 1) ? p[i + k / 2] & 15 : p[i + k / 2] >> 4) : p[i + k]);
      i += (bytes + 1) & ~size_t(1);
    }
    if (y >= h) return true;
  }
  return true;
}

}  // namespace

// Repeats the value's own bits below it, so zero stays 0 and the maximum becomes 255: 5-bit 16
// becomes 0x80, then 0x84. Wider channels keep their top 8 bits.
uint32_t ExpandBits(uint32_t v, int n) {
  if (n <= 0) return 0;
  if (n >= 8) return (v >> (n - 8)) & 0xFF;
  uint32_t r = v << (8 - n);
  for (int s = n; s < 8; s *= 2) r |= r >> s;
  return r & 0xFF;
}

// x and y are not checked, so callers must keep them inside the picture. An 8-bit index always
// fits the 256-entry table; one past colorCount gives opaque black.
uint32_t Bitmap::ArgbAt(int x, int y) const {
  const uint8_t* row = RowTopDown(y);
  switch (bitsPixel) {
    case 8: {
      const RgbQuad& c = colors[row[x]];
      return 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
    }
    case 16:
    case 32: {
      uint32_t px = bitsPixel == 16 ? U16(row + x * 2) : U32(row + x * 4);
      uint32_t a = alphaMask ? Channel(px, alphaMask) : 255;
      return a << 24 | Channel(px, redMask) << 16 | Channel(px, greenMask) << 8 | Channel(px, blueMask);
    }
    case 24: {
      const uint8_t* p = row + x * 3;
      return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    default:
      return 0;
  }
}

int Bitmap::IndexAt(int x, int y) const { return bitsPixel == 8 ? RowTopDown(y)[x] : 0; }

bool DecodeBmp(const uint8_t* data, size_t size, Bitmap* out) {
  *out = Bitmap{};
  // 26 bytes hold the file header and the smallest info header, so the reads up to the header size
  // stay in range.
  if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
  uint32_t offBits = U32(data + 10);
  const uint8_t* h = data + 14;
  size_t left = size - 14;
  uint32_t headerSize = U32(h);
  if (headerSize < 12 || headerSize > left) return false;
  bool core = headerSize == 12;
  if (!core && headerSize < 40) return false;
  // 64-bit, so negating the lowest 32-bit height and multiplying the sides cannot overflow.
  int64_t width, height;
  uint32_t bpp, compression = kBiRgb, clrUsed = 0;
  if (core) {
    width = int16_t(U16(h + 4));
    height = int16_t(U16(h + 6));
    bpp = U16(h + 10);
  } else {
    width = int32_t(U32(h + 4));
    height = int32_t(U32(h + 8));
    bpp = U16(h + 14);
    compression = U32(h + 16);
    clrUsed = U32(h + 32);
  }
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
    return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  bool rle = compression == kBiRle8 || compression == kBiRle4;
  // Run-length data must match its depth and be bottom-up.
  if (rle && (topDown || (compression == kBiRle8 ? bpp != 8 : bpp != 4))) return false;
  bool fields = compression == kBiBitfields || compression == kBiAlphaBitfields;
  if (fields && bpp != 16 && bpp != 32) return false;
  if (!rle && !fields && compression != kBiRgb) return false;

  size_t pos = 14 + headerSize;
  // Filled locally and moved to *out only on success, so a failure part way leaves *out empty.
  Bitmap bm;
  bm.width = int(width);
  bm.height = int(height);
  if (bpp == 16) {
    bm.redMask = 0x7C00, bm.greenMask = 0x03E0, bm.blueMask = 0x001F;
  } else if (bpp == 32) {
    bm.redMask = 0xFF0000, bm.greenMask = 0xFF00, bm.blueMask = 0xFF;
  }
  if (fields) {
    // These headers contain the masks, so pos already stands past them.
    if (headerSize >= 52) {
      bm.redMask = U32(h + 40), bm.greenMask = U32(h + 44), bm.blueMask = U32(h + 48);
      if (headerSize >= 56) bm.alphaMask = U32(h + 52);
    } else {
      // A 40-byte header keeps its masks after the header.
      size_t n = compression == kBiAlphaBitfields ? 16 : 12;
      if (pos + n > size) return false;
      bm.redMask = U32(data + pos), bm.greenMask = U32(data + pos + 4), bm.blueMask = U32(data + pos + 8);
      if (n == 16) bm.alphaMask = U32(data + pos + 12);
      pos += n;
    }
    if ((bm.redMask | bm.greenMask | bm.blueMask) == 0) return false;
  }

  if (bpp <= 8) {
    // A count of zero or one too large means the full table: 16 entries at 4 bits.
    uint32_t entries = clrUsed == 0 || clrUsed > (1u << bpp) ? (1u << bpp) : clrUsed;
    size_t entrySize = core ? 3 : 4;
    // Files are seen with shorter tables than they declare: take what is there.
    size_t avail = size > pos ? (size - pos) / entrySize : 0;
    // The table must also end where the pixels begin: a 40-byte gap holds at most 10 four-byte
    // entries.
    if (offBits > pos && offBits <= size) avail = std::min(avail, (offBits - pos) / entrySize);
    if (entries > avail) entries = uint32_t(avail);
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* c = data + pos + i * entrySize;
      bm.colors[i] = {c[0], c[1], c[2], 0};
    }
    bm.colorCount = int(entries);
    pos += entries * entrySize;
  }
  // An offset that points into the headers or table, or past the end, is ignored; the pixels then
  // follow the table directly.
  if (offBits >= pos && offBits < size) pos = offBits;
  if (pos > size) return false;
  const uint8_t* px = data + pos;
  size_t pxLeft = size - pos;

  int outBpp = bpp <= 8 ? 8 : int(bpp);
  bm.bitsPixel = outBpp;
  bm.storedBitsPixel = int(bpp);
  bm.widthBytes = ((bm.width * outBpp / 8) + 3) & ~3;
  bm.bits.assign(size_t(bm.widthBytes) * bm.height, 0);

  if (rle) {
    std::vector<uint8_t> idx;
    DecodeRle(px, pxLeft, bm.width, bm.height, compression == kBiRle4, false, &idx);
    for (int y = 0; y < bm.height; ++y) {
      // The index buffer is top-down, so its row 0 goes to the last stored row.
      uint8_t* row = bm.bits.data() + size_t(bm.height - 1 - y) * bm.widthBytes;
      std::copy(idx.begin() + size_t(y) * bm.width, idx.begin() + size_t(y + 1) * bm.width, row);
    }
  } else {
    // File rows are padded to 32 bits: 33 one-bit pixels take 8 bytes. Unlike a short run-length
    // stream, missing rows here fail the whole picture.
    size_t stride = ((size_t(bm.width) * bpp + 31) / 32) * 4;
    if (stride * bm.height > pxLeft) return false;
    for (int r = 0; r < bm.height; ++r) {
      const uint8_t* s = px + stride * r;
      int fileFromTop = topDown ? r : bm.height - 1 - r;
      // With height 3, the first row of a bottom-up file lands in stored row 0, that of a top-down
      // file in row 2.
      uint8_t* d = bm.bits.data() + size_t(bm.height - 1 - fileFromTop) * bm.widthBytes;
      if (bpp >= 8) {
        std::copy(s, s + size_t(bm.width) * (bpp / 8), d);
      } else {
        int per = 8 / int(bpp), mask = (1 << bpp) - 1;
        for (int x = 0; x < bm.width; ++x) {
          // The leftmost pixel sits in the highest bits: at 4 bits the shifts are 4, 0; at 1 bit
          // they run from 7 to 0.
          int shift = 8 - int(bpp) * (x % per + 1);
          d[x] = uint8_t((s[x / per] >> shift) & mask);
        }
      }
    }
  }
  *out = std::move(bm);
  return true;
}

bool ReadBmpFile(const std::string& storedPath, Bitmap* out) {
  *out = Bitmap{};
  // The deleter closes the file on every return below.
  std::unique_ptr<FILE, int (*)(FILE*)> f(os::OpenFile(storedPath, "rb"), &std::fclose);
  if (!f) return false;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
  long n = std::ftell(f.get());
  // A picture file beyond 256 MB is not a picture this program made.
  if (n <= 0 || n > (256L << 20)) return false;
  // Measuring left the position at the end, so reading must start over.
  std::rewind(f.get());
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
  return DecodeBmp(bytes.data(), bytes.size(), out);
}

}  // namespace soft

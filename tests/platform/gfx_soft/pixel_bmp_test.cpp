// Pixel arithmetic and the BMP reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "bmp_writer.h"
#include "platform/gfx/soft/bmp_reader.h"
#include "platform/gfx/soft/pixel_format.h"
#include "platform/gfx/soft/surface.h"
#include "support/temp_dir.h"

namespace {

using namespace soft;

TEST(PixelArithmetic, NarrowingRoundTripsEveryFieldValue) {
  // Widening must lose nothing, and the largest field must reach 255 exactly, or white would turn
  // grey on its way through a 16-bit format.
  for (uint32_t c = 0; c < 32; ++c) EXPECT_EQ(Narrow5(Widen5(c)), c) << c;
  for (uint32_t c = 0; c < 64; ++c) EXPECT_EQ(Narrow6(Widen6(c)), c) << c;
  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(ExpandBits((1u << n) - 1, n), 255u) << n;
    EXPECT_EQ(ExpandBits(0, n), 0u) << n;
  }
  // The general expansion must agree with the fixed-width ones. By bit replication 20 of 5 bits
  // (10100) becomes 10100101, which is 165, and 40 of 6 bits becomes 162.
  EXPECT_EQ(ExpandBits(20, 5), Widen5(20));
  EXPECT_EQ(ExpandBits(40, 6), Widen6(40));
}

TEST(PixelArithmetic, FormatConversionTable) {
  // back is what raw reads as, which need not equal argb. For 0x00102030 in X1R5G5B5 the fields
  // are 2, 4 and 6; they widen to 0x10, 0x21 and 0x31, and the unused top bit is written as 1 and
  // read as opaque.
  struct Case {
    Format f;
    uint32_t argb, raw, back;
  } cases[] = {
      {Format::R5G6B5, 0xFFFF0000, 0xF800, 0xFFFF0000},
      {Format::R5G6B5, 0xFF00FF00, 0x07E0, 0xFF00FF00},
      {Format::R5G6B5, 0x00000000, 0x0000, 0xFF000000},    // no alpha: reads opaque
      {Format::A1R5G5B5, 0x80FF00FF, 0xFC1F, 0xFFFF00FF},  // alpha 128 is set
      {Format::A1R5G5B5, 0x7FFFFFFF, 0x7FFF, 0x00FFFFFF},  // alpha 127 is clear
      {Format::X1R5G5B5, 0x00102030, 0x8000 | (2 << 10) | (4 << 5) | 6, 0xFF102131},
      {Format::X8R8G8B8, 0x00123456, 0xFF123456, 0xFF123456},
      {Format::A8R8G8B8, 0x12345678, 0x12345678, 0x12345678},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromArgb(c.f, c.argb), c.raw) << FormatName(c.f) << std::hex << " " << c.argb;
    // This starts from the table's raw value, not from the result of FromArgb, so an error in one
    // direction can't hide an error in the other.
    EXPECT_EQ(ToArgb(c.f, c.raw), c.back) << FormatName(c.f) << std::hex << " " << c.raw;
  }
}

TEST(PixelArithmetic, BlendIsExactAtTheEndsAndBlendsDestinationAlpha) {
  // At alpha 255 the source replaces the target whole, and at alpha 0 the target keeps all its
  // bits, its own alpha of 0x80 included. A rounding slip at either end would make repeated blends
  // drift.
  EXPECT_EQ(BlendSrcAlpha(0xFF123456, 0x80ABCDEF), 0xFF123456u);
  EXPECT_EQ(BlendSrcAlpha(0x00123456, 0x80ABCDEF), 0x80ABCDEFu);
  // Half alpha over opaque white: colour halves, alpha = a*a + dA*(1-a).
  uint32_t out = BlendSrcAlpha(0x80000000, 0xFFFFFFFF);
  // Black at alpha 128 leaves 127/255 of the white, so 255 becomes 127.
  EXPECT_EQ(ChanR(out), 127u);
  EXPECT_EQ(ChanA(out), Lerp255(128, 255, 128));
  EXPECT_EQ(Mul255(255, 77), 77u);
  // 128 * 128 is 16384, and divided by 255 that is 64.25, so the result is 64. Dividing by 255
  // rather than 256 is what lets 255 act as exactly one in the line above.
  EXPECT_EQ(Mul255(128, 128), 64u);
}

TEST(PixelArithmetic, PackedBlendEqualsChannelBlendEverywhere) {
  const uint32_t values[] = {0, 1, 2, 64, 127, 128, 129, 200, 254, 255};
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t s : values) {
      for (uint32_t d : values) {
        // Neighbouring channels get opposing values (s beside 255 - s, and s beside 255 - d), so a
        // carry or borrow that leaks from one packed channel into the next shows up as a wrong
        // neighbour.
        uint32_t src = a << 24 | s << 16 | (255 - s) << 8 | d;
        uint32_t dst = d << 24 | d << 16 | s << 8 | (255 - d);
        // The source alpha plays two parts in the first channel: it is the value blended in and
        // also the weight.
        uint32_t want = MakeArgb(Lerp255(a, ChanA(dst), a), Lerp255(ChanR(src), ChanR(dst), a),
                                 Lerp255(ChanG(src), ChanG(dst), a), Lerp255(ChanB(src), ChanB(dst), a));
        ASSERT_EQ(BlendSrcAlpha(src, dst), want) << std::hex << src << " over " << dst;
      }
    }
  }
}

// The 16-bit texture format into the 16-bit full-screen back buffer: fields
// through 8 bits, so green 20 (of 31) becomes 41 (of 63).
TEST(PixelArithmetic, A1R5G5B5ToR5G6B5Golden) {
  // The last entry has 1 in each field. Each widens to 8, which narrows to 1 in five bits but to 2
  // in green's six, hence the 2 in the middle of the expected value.
  const uint32_t in[] = {
      0xFFFF, 0x8000, 0x83E0, 0x801F, 0xFC00, 0x8000 | (20 << 5), 0x8000 | (1 << 10) | (1 << 5) | 1};
  const uint32_t want[] = {0xFFFF, 0x0000, 0x07E0, 0x001F, 0xF800, 41 << 5, (1 << 11) | (2 << 5) | 1};
  for (size_t i = 0; i < std::size(in); ++i) {
    EXPECT_EQ(FromArgb(Format::R5G6B5, ToArgb(Format::A1R5G5B5, in[i])), want[i]) << i;
  }
}

TEST(PixelSurfaceOps, PaddedPitchAndKeyedCopyWithOverlap) {
  PixelSurface s(5, 3, Format::R5G6B5, 64);
  // Five pixels of two bytes are 10 bytes, rounded up to a multiple of four to give 12; the 64
  // extra bytes asked for come on top.
  EXPECT_EQ(s.pitch(), 12 + 64);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) s.Put(x, y, uint32_t(x + 10 * y));
  // Overlapping copy one pixel right on the same surface keeps the source.
  CopyRect(s, 1, 0, s, Rect{0, 0, 4, 3}, false, 0, 0);
  // Pixel (1, 0) takes the old value of (0, 0), and (4, 2) the old value of (3, 2), which is 3 +
  // 20. A plain left-to-right copy would have carried column 0 along the row and left 20 there.
  EXPECT_EQ(s.Get(1, 0), 0u);
  EXPECT_EQ(s.Get(4, 2), 23u);
  // Overlapping keyed copy one row down: value 21 is the key.
  PixelSurface k(2, 3, Format::P8);
  // The rows start as 5 7, then 7 9, then 0 0. Both ends of the key range in the call below are 7,
  // so just that value is held back.
  k.Put(0, 0, 5), k.Put(1, 0, 7), k.Put(0, 1, 7), k.Put(1, 1, 9);
  CopyRect(k, 0, 1, k, Rect{0, 0, 2, 2}, true, 7, 7);
  EXPECT_EQ(k.Get(0, 1), 5u);
  EXPECT_EQ(k.Get(1, 1), 9u);  // key pixel left out
  // This also proves the order of rows: had row 1 been overwritten before it was read, the 5 now
  // in it would have been copied down here.
  EXPECT_EQ(k.Get(0, 2), 0u);  // source key (7) not written
  EXPECT_EQ(k.Get(1, 2), 9u);
}

// Keyed copies and stretches of every pixel width against the rule pixel by
// pixel: a source value in [low, high] leaves the target; ranges that are
// empty, reversed or beyond the width's values key nothing.
TEST(PixelSurfaceOps, KeyedCopiesAndStretchesFollowTheKeyRange) {
  // Both ends of the range are inclusive and are compared at full width. Cut to 16 bits, 0x10000
  // to 0x20000 would turn into 0 to 0 and wrongly key out zero.
  struct Case {
    Format f;
    uint32_t low, high;
  };
  const Case cases[] = {
      {Format::P8, 7, 7},
      {Format::P8, 0, 0},
      {Format::P8, 250, 255},
      {Format::P8, 9, 3},
      {Format::P8, 300, 400},
      {Format::R5G6B5, 0, 0},
      {Format::R5G6B5, 0x40, 0x4F},
      {Format::R5G6B5, 0xFFF0, 0x1FFFF},
      {Format::R5G6B5, 0x10000, 0x20000},
      {Format::X8R8G8B8, 0, 0},
      {Format::X8R8G8B8, 0x80000000u, 0xFFFFFFFFu},
      {Format::X8R8G8B8, 5, 2},
  };
  // The copies are a pixel narrower than the source: a row of 36 pixels is
  // vectors and a tail, one of 16 whole vectors, one of 8 a single vector,
  // one of 4 no vector at all.
  for (const int w : {37, 17, 9, 5})
    for (const Case& c : cases) {
      const int h = 5;
      // The target is larger than both the copied and the stretched area, so a write beyond either
      // one is caught by the comparison over the whole surface.
      PixelSurface src(w, h, c.f), base(64, 12, c.f, 8);
      uint32_t max = c.f == Format::P8 ? 0xFF : c.f == Format::R5G6B5 ? 0xFFFF : 0xFFFFFFFFu;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Any six neighbouring pixels in a row hold both ends of the range, the value just above
          // low, a scattered value, zero and the maximum. Keyed and unkeyed pixels are thus mixed
          // closely, and the 3 * y shifts the pattern from row to row.
          uint32_t pick[] = {c.low, c.high, c.low + 1, uint32_t(x * 2654435761u + y), 0, max};
          // The mask brings a bound that is too wide down to a storable value: 300 in P8 is stored
          // as 44, which lies outside 300 to 400 and so must be copied.
          src.Put(x, y, pick[(x + 3 * y) % 6] & max);
        }
      for (int y = 0; y < base.height(); ++y)
        for (int x = 0; x < base.width(); ++x) base.Put(x, y, uint32_t(x * 31 + y * 7 + 1) & max);
      // A reversed range needs no special case: no value is both at least 9 and at most 3.
      auto keyed = [&](uint32_t v) { return v >= c.low && v <= c.high; };
      PixelSurface copy = base;
      // The source rectangle starts at column 1, so target column x reads source column x - 3 + 1.
      // This also puts source and target rows at different alignments.
      CopyRect(copy, 3, 2, src, Rect{1, 0, w, h}, true, c.low, c.high);
      PixelSurface stretch = base;
      StretchRect(stretch, Rect{2, 1, 2 + 60, 1 + 11}, src, src.bounds(), true, c.low, c.high);
      for (int y = 0; y < base.height(); ++y)
        for (int x = 0; x < base.width(); ++x) {
          uint32_t want = base.Get(x, y);
          if (x >= 3 && x < 3 + w - 1 && y >= 2 && y < 2 + h) {
            uint32_t v = src.Get(x - 3 + 1, y - 2);
            if (!keyed(v)) want = v;
          }
          EXPECT_EQ(copy.Get(x, y), want)
              << FormatName(c.f) << " " << c.low << " w " << w << " copy " << x << "," << y;
          want = base.Get(x, y);
          if (x >= 2 && x < 62 && y >= 1 && y < 12) {
            // The stretch takes the source pixel at the rounded-down position, without filtering.
            // With w = 37 the last column, x = 61, gives 59 * 37 / 60 = 36, the last source
            // column; the last row gives 10 * 5 / 11 = 4.
            uint32_t v = src.Get((x - 2) * w / 60, (y - 1) * h / 11);
            if (!keyed(v)) want = v;
          }
          EXPECT_EQ(stretch.Get(x, y), want)
              << FormatName(c.f) << " " << c.low << " w " << w << " stretch " << x << "," << y;
        }
    }
}

TEST(PixelSurfaceOps, FillsTouchOnlyTheirRectangle) {
  for (Format f : {Format::P8, Format::R5G6B5, Format::X8R8G8B8}) {
    for (uint32_t raw : {0u, 0x1234u, 0xA5A5u, 0x01020304u, 0xFFFFFFFFu}) {
      PixelSurface s(21, 6, f, 4);
      // The known byte goes into the row padding as well, which the last loop of this test depends
      // on.
      s.Scribble(0x5C);
      const PixelSurface before = s;
      // An odd start and a width of 17 pixels leave a remainder after any even-sized block, and
      // there is an untouched border on all four sides.
      const Rect r{3, 1, 20, 5};
      s.Fill(r, raw);
      // A fill value wider than the pixel is cut to its low bits: 0x01020304 fills P8 with 0x04
      // and R5G6B5 with 0x0304.
      uint32_t want = raw & (f == Format::P8 ? 0xFFu : f == Format::R5G6B5 ? 0xFFFFu : 0xFFFFFFFFu);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 21; ++x) {
          bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          EXPECT_EQ(s.Get(x, y), in ? want : before.Get(x, y))
              << FormatName(f) << " " << raw << " " << x << "," << y;
        }
      // The padding after each row stays as it was.
      for (int y = 0; y < 6; ++y)
        for (int b = 21 * BytesPerPixel(f); b < s.pitch(); ++b) EXPECT_EQ(s.Row(y)[b], 0x5C);
    }
  }
}

// ---- BMP ----------------------------------------------------------------------

// A 3x2 picture of six distinct colours, by bit depth.
struct Variant {
  // Used in failure messages to tell the layouts apart.
  const char* name;
  int header, bpp;
  // 0 stands for plain pixels and 3 for channel masks stored in the file; SpecFor fills in the
  // masks for the latter.
  uint32_t compression;
  bool topDown;
};

// The values are 0xRRGGBB in reading order, three to a row from the top, whichever way up the file
// stores its rows.
std::vector<uint32_t> SixColours() { return {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080}; }

gfxtest::BmpSpec SpecFor(const Variant& v) {
  gfxtest::BmpSpec s;
  s.headerSize = v.header, s.width = 3, s.height = 2, s.bpp = v.bpp, s.compression = v.compression;
  s.topDown = v.topDown;
  auto colours = SixColours();
  // For indexed depths the pixels are palette positions. One bit can address just two entries, so
  // there the palette is cut to red and green and the pixels alternate between them.
  if (v.bpp <= 8) {
    s.palette = colours;
    s.palette.resize(v.bpp == 1 ? 2 : colours.size());
    for (int i = 0; i < 6; ++i) s.pixels.push_back(v.bpp == 1 ? uint32_t(i & 1) : uint32_t(i));
  } else if (v.bpp == 16) {
    for (uint32_t c : colours) {
      uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      // With masks green has six bits, without them five. Grey 0x808080 is therefore stored as
      // 0x8410 with masks and as 0x4210 without.
      if (v.compression == 3) {
        s.masks[0] = 0xF800, s.masks[1] = 0x07E0, s.masks[2] = 0x001F;
        s.pixels.push_back((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
      } else {
        s.pixels.push_back((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
      }
    }
  } else {
    for (uint32_t c : colours) s.pixels.push_back(c);
    if (v.compression == 3) s.masks[0] = 0xFF0000, s.masks[1] = 0xFF00, s.masks[2] = 0xFF;
  }
  return s;
}

TEST(BmpReader, EveryLayoutDecodesToTheSameColours) {
  const Variant variants[] = {
      {"core 24", 12, 24, 0, false},     {"core 8", 12, 8, 0, false},
      {"info 1", 40, 1, 0, false},       {"info 4", 40, 4, 0, false},
      {"info 8", 40, 8, 0, false},       {"info 8 top-down", 40, 8, 0, true},
      {"info 16 555", 40, 16, 0, false}, {"info 16 565 fields", 40, 16, 3, false},
      {"info 24", 40, 24, 0, false},     {"info 24 top-down", 40, 24, 0, true},
      {"info 32", 40, 32, 0, false},     {"v4 32 fields", 108, 32, 3, false},
      {"v5 24", 124, 24, 0, false},      {"v5 16 fields", 124, 16, 3, true},
  };
  auto colours = SixColours();
  for (const Variant& v : variants) {
    auto bytes = gfxtest::WriteBmp(SpecFor(v));
    Bitmap bm;
    ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), &bm)) << v.name;
    EXPECT_EQ(bm.width, 3) << v.name;
    EXPECT_EQ(bm.height, 2) << v.name;
    EXPECT_EQ(bm.widthBytes % 4, 0) << v.name;
    // Indexed files share one byte-per-pixel layout but keep their own depth.
    EXPECT_EQ(bm.bitsPixel, v.bpp <= 8 ? 8 : v.bpp) << v.name;
    EXPECT_EQ(bm.storedBitsPixel, v.bpp) << v.name;
    for (int i = 0; i < 6; ++i) {
      uint32_t want = 0xFF000000u | (v.bpp == 1 ? colours[size_t(i & 1)] : colours[size_t(i)]);
      if (v.bpp == 16) {
        // 5- and 6-bit fields widen by bit replication.
        want = 0xFF000000u | (want & 0x00FFFFFF);
        uint32_t r = ChanR(want), g = ChanG(want), b = ChanB(want);
        bool f565 = v.compression == 3;
        // The expected colour goes through the same loss as the file. In the 565 layout 0x808080
        // keeps 16, 32 and 16, which widen to 0x84, 0x82 and 0x84.
        want = MakeArgb(255, Widen5(r >> 3), f565 ? Widen6(g >> 2) : Widen5(g >> 3), Widen5(b >> 3));
      }
      // ArgbAt counts rows from the top of the picture for both storage orders, so one index
      // formula serves all variants.
      EXPECT_EQ(bm.ArgbAt(i % 3, i / 3), want) << v.name << " pixel " << i;
    }
  }
}

TEST(BmpReader, KeepsTheBitmapSectionLayout) {
  // 33 pixels of 24 bits: rows of 100 bytes, bottom-up, read without drift.
  gfxtest::BmpSpec s;
  s.width = 33, s.height = 3, s.bpp = 24;
  for (int i = 0; i < 99; ++i) s.pixels.push_back(uint32_t(i * 0x010203));
  auto bytes = gfxtest::WriteBmp(s);
  Bitmap bm;
  ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), &bm));
  EXPECT_EQ(bm.bitsPixel, 24);
  EXPECT_EQ(bm.widthBytes, 100);
  // Pixel (32, 2) is number 2 * 33 + 32 = 98. If rows were taken as 99 bytes without the padding
  // byte, the read position would slip by one byte per row.
  EXPECT_EQ(bm.ArgbAt(32, 2), 0xFF000000u | uint32_t(98 * 0x010203));
  // Row 0 of the picture is the last row of the bits.
  EXPECT_EQ(bm.bits[size_t(2) * 100 + 0], 0u);
  EXPECT_EQ(bm.colorCount, 0);
}

TEST(BmpReader, RunLengthStreams) {
  gfxtest::BmpSpec s;
  // Compression 1 is run-length coding with 8-bit indexes; the second half of the test uses 2, the
  // 4-bit kind.
  s.width = 4, s.height = 2, s.bpp = 8, s.compression = 1;
  s.palette = {0x000000, 0x110000, 0x220000, 0x330000};
  // Bottom row: run of 3 x index 1, absolute (2, 3)... then end of line;
  // top row: delta right 2, run of 2 x index 2, end of bitmap.
  s.rle = {3, 1, 0, 0, /*eol*/ 0, 2, 2, 0, /*delta*/ 2, 2, 0, 1};
  auto bytes = gfxtest::WriteBmp(s);
  Bitmap bm;
  ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), &bm));
  // The stream starts with the bottom row, so its first run lands in y = 1. Pixels that the stream
  // passes over, by an early end of line or a delta, read as index 0.
  EXPECT_EQ(bm.IndexAt(0, 1), 1);
  EXPECT_EQ(bm.IndexAt(2, 1), 1);
  EXPECT_EQ(bm.IndexAt(3, 1), 0);
  EXPECT_EQ(bm.IndexAt(1, 0), 0);
  EXPECT_EQ(bm.IndexAt(2, 0), 2);
  EXPECT_EQ(bm.IndexAt(3, 0), 2);

  gfxtest::BmpSpec r4;
  r4.width = 6, r4.height = 1, r4.bpp = 4, r4.compression = 2;
  r4.palette.assign(16, 0);
  // Run of 3 alternating 1,2; absolute run of 3 nibbles (3, 4, 5), padded.
  r4.rle = {3, 0x12, 0, 3, 0x34, 0x50, 0, 1};
  bytes = gfxtest::WriteBmp(r4);
  ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), &bm));
  int want[] = {1, 2, 1, 3, 4, 5};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(bm.IndexAt(x, 0), want[x]) << x;
  // A stream cut inside an absolute run keeps what came before it.
  r4.rle = {3, 0x12, 0, 9, 0x34};
  bytes = gfxtest::WriteBmp(r4);
  ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), &bm));
  EXPECT_EQ(bm.IndexAt(2, 0), 1);
  EXPECT_EQ(bm.IndexAt(3, 0), 0);
}

TEST(BmpReader, DamagedFilesFailWithoutReadingPastTheEnd) {
  gfxtest::BmpSpec s;
  s.width = 4, s.height = 4, s.bpp = 24;
  s.pixels.assign(16, 0x123456);
  auto good = gfxtest::WriteBmp(s);
  Bitmap bm;
  ASSERT_TRUE(DecodeBmp(good.data(), good.size(), &bm));

  // The edits poke fixed header offsets: 14 header size, 18 width, 22 height, 28 bits per pixel,
  // 30 compression. The huge size is 65535 by 65535, whose pixel bytes don't fit in 32 bits, so a
  // size worked out in 32 bits could wrap to something that looks small enough.
  struct Damage {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> apply;
  } damages[] = {
      {"truncated pixels", [](auto& b) { b.resize(b.size() - 5); }},
      {"truncated header", [](auto& b) { b.resize(30); }},
      {"no signature", [](auto& b) { b[0] = 'X'; }},
      {"bpp 7", [](auto& b) { b[28] = 7; }},
      {"zero width", [](auto& b) { b[18] = b[19] = b[20] = b[21] = 0; }},
      {"huge size",
       [](auto& b) { b[18] = 0xFF, b[19] = 0xFF, b[20] = 0, b[22] = 0xFF, b[23] = 0xFF, b[24] = 0; }},
      {"header size past the end", [](auto& b) { b[14] = 0xFF, b[15] = 0xFF; }},
      {"unknown compression", [](auto& b) { b[30] = 9; }},
      {"RLE8 with 24 bits", [](auto& b) { b[30] = 1; }},
  };
  for (const Damage& d : damages) {
    // Damage is applied to a fresh copy, so the cases don't add up.
    auto bytes = good;
    d.apply(bytes);
    EXPECT_FALSE(DecodeBmp(bytes.data(), bytes.size(), &bm)) << d.name;
    // bm still holds the good picture when the first damaged file is decoded, so a failed decode
    // has to clear its output and not just return false.
    EXPECT_TRUE(bm.empty()) << d.name;
  }
  // A colour table shorter than declared takes what is there.
  gfxtest::BmpSpec p;
  p.width = 1, p.height = 1, p.bpp = 8, p.palette = {0xABCDEF}, p.pixels = {0};
  auto bytes = gfxtest::WriteBmp(p);
  // Offset 46 is the count of colours used. The palette has a single entry, and the ones without
  // data must come out as default entries.
  bytes[46] = 200;  // claims 200 colours
  ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), &bm));
  EXPECT_EQ(bm.ArgbAt(0, 0), 0xFFABCDEFu);
  EXPECT_EQ(bm.colors[1], RgbQuad{});
}

TEST(BmpReader, ReadsByStoredPathThroughTheResolver) {
  // The order of these two matters: cd is destroyed before dir, so the working directory is
  // changed back before the temporary one goes away.
  kvtest::TempDir dir;
  kvtest::ScopedChdir cd(dir.path());
  mkdir((dir.path() + "/bmp").c_str(), 0755);
  gfxtest::BmpSpec s;
  s.width = 1, s.height = 1, s.bpp = 32, s.pixels = {0x00FF8000};
  kvtest::WriteBytes(dir.File("bmp/Pic.bmp"), gfxtest::WriteBmp(s));
  Bitmap bm;
  // The path differs from the file on disk in letter case and in its separator, so opening it as
  // written would fail on a case-sensitive system.
  ASSERT_TRUE(ReadBmpFile("BMP\\pic.BMP", &bm));
  EXPECT_EQ(bm.ArgbAt(0, 0), 0xFFFF8000u);
  EXPECT_FALSE(ReadBmpFile("bmp\\missing.bmp", &bm));
  EXPECT_FALSE(ReadBmpFile("bmp", &bm));  // a directory is not a file
}

}  // namespace

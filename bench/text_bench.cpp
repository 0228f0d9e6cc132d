// 2,000 characters of mixed Japanese text per frame with the installed
// Gothic: through the 16-pixel font on each back end, with and without glyph
// caches, and through the plain drawing call. Goal: under 1 ms per frame.
// Uncached means without the font's own caches of glyph cells: each character
// is drawn from the glyph source (which renders a glyph once and keeps it).
//
// Measured on one core (Release, on a machine busy with other builds: the
// least of five or nine runs), as ratios to BM_MemcpyFrame, the 640 x 480 x 4
// frame copy of the same run. Before uncached DirectDraw text went straight
// onto its destination and glyph rows went by vectors with their target rows
// asked for first (copy 0.040 ms): DirectDraw cached 0.32 ms, uncached 0.53
// (13x); Direct3D cached 0.72 (18x), uncached 0.40 (10x). After, three runs
// (copy 0.031 to 0.035 ms): DirectDraw uncached 0.24 to 0.30 (7.4x to 8.7x),
// Direct3D uncached 0.26 to 0.29 (8.3x to 8.5x; 0.37 on the busiest run);
// DirectDraw cached 0.32 to 0.38 and Direct3D cached 0.67 to 0.85 unchanged,
// the latter a quad per glyph whose set-up and short rows wait on the
// target's cache misses. The plain call 0.3.
// Then a batch's unscaled copies went to the device as copies and were drawn
// by bands of target rows (a line of glyphs row by row, texel and target rows
// asked for ahead), glyph rows by whole vectors, and the caches found
// characters by pages. Before and after in one run, the two builds taking
// turns (least of eighteen runs each, copy 0.031 ms both): Direct3D cached
// 0.62 -> 0.33 ms (19.6x -> 10.4x; 0.26, 8.4x, in a quieter run), DirectDraw
// cached 0.30 -> 0.24 (9.5x -> 7.7x), Direct3D uncached 0.31 -> 0.23 (7.2x),
// DirectDraw uncached 0.23 -> 0.20 (6.5x).
// Then the cached glyphs of a text went to the batch as one list of copies
// (the general entry's per-call work once per source, no clip for copies
// inside both surfaces, a row path per colour) and glyph rows blended with
// fewer vector steps. Same run, builds taking turns, least / median of
// eighteen runs each on a very busy machine: copy 0.033 / 0.041 -> 0.030 /
// 0.035 ms; Direct3D cached 0.32 / 0.44 -> 0.31 / 0.38 (9.7x -> 10.2x by the
// least, 10.7x -> 10.9x by the median: within the noise), DirectDraw cached
// 0.31 / 0.42 -> 0.29 / 0.35, Direct3D uncached 0.27 / 0.32 -> 0.27 / 0.34,
// DirectDraw uncached 0.25 / 0.29 -> 0.26 / 0.29. A second such run of
// Direct3D cached alone: copy 0.030 / 0.034 both, 0.34 / 0.40 -> 0.31 / 0.35
// (11.3x -> 9.9x by the least, 11.5x -> 10.3x by the median). Not safely
// under 10x on this machine yet. The glyph rows are still
// 55% of Direct3D cached, most of it waiting on the target's and the
// texels' first loads of a row; the per-glyph set-up is down to about 27%.
// Then a band's copies were drawn one after another, each by its rows, with
// the select's constants made once a band; the glyph source kept the glyphs
// it found last ahead of its map, and the helper font's sprite asked for its
// target once. Text drawn only onto the top two lines took as long as over
// the whole frame: the time was instructions, not the frame's memory, and
// walking a band by target rows spent them looking at every copy for every
// row. Same run, builds taking turns, least / median of twenty runs each on
// a busy machine (copy 0.031 / 0.035 -> 0.030 / 0.034 ms): Direct3D cached
// 0.22 / 0.31 -> 0.17 / 0.25 (7.1x / 8.9x -> 5.8x / 7.3x), Direct3D uncached
// 0.22 / 0.34 -> 0.24 / 0.33, DirectDraw cached 0.21 / 0.25 -> 0.24 / 0.34
// (its path unchanged: the noise), DirectDraw uncached 0.19 / 0.25 -> 0.20
// / 0.29, the plain call 0.25 / 0.31 -> 0.23 / 0.29. Ten runs each, the new
// build first: Direct3D cached 0.23 / 0.32 -> 0.20 / 0.24, Direct3D
// uncached 0.24 / 0.26 -> 0.21 / 0.29, the copy 0.030 / 0.032 both. Asking
// for the next copy's or glyph's rows ahead, and eight-pixel coverage rows,
// made no difference that showed. Uncached Direct3D text is half glyph rows
// (the first loads of each) and half the helper font's per-character runs
// (a string and a run per character, a glyph look-up under the source's lock).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame_copy.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/soft/hardware.h"
#include "platform/text/font.h"
#include "platform/text/font_glyph_source.h"
#include "platform/text/text_draw.h"

namespace {

// 40 characters: kanji, kana, full-width and half-width letters and digits.
const char kLine[] = "今日は良い天気ですね。ＨＰ１２３　Score 4567 アイテムを手に入れた！";
constexpr int kLines = 50;  // 2,000 characters

// The frame copy the goals are ratios to, measured in the same run.
void BM_MemcpyFrame(benchmark::State& state) { CopyFrames(state); }
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

void FontFrame(benchmark::State& state, bool d3d, int cacheMode) {
  text::InstallSystemGlyphSource();
  soft::Hardware::Get().Reset();
  if (!DDInit(d3d ? 1 : 0, nullptr, 640, 480, 32, 0, d3d ? 1 : 0, 1, 60, 0, nullptr, nullptr, 0)) {
    state.SkipWithError("graphics library did not start");
    return;
  }
  g_Palette[241] = {255, 255, 255, 0};
  {
    cFont font;
    font.Create("ＭＳ ゴシック", 0, 16, 16, 16, 241, nullptr, 1, 240, nullptr, cacheMode);
    int chars = 0;
    for (auto _ : state) {
      for (int i = 0; i < kLines; ++i) font.Draw(&g_BackBufferSD, (i % 2) * 8, (i * 16) % 480, kLine, 0);
      chars += kLines * 40;
    }
    state.counters["chars/frame"] = kLines * 40;
    font.Release();
    g_FontList.clear();
  }
  DDUnInit();
}

void BM_FontDirectDrawCached(benchmark::State& s) { FontFrame(s, false, 1); }
void BM_FontDirectDrawUncached(benchmark::State& s) { FontFrame(s, false, 0); }
void BM_FontDirect3DCached(benchmark::State& s) { FontFrame(s, true, 1); }
void BM_FontDirect3DUncached(benchmark::State& s) { FontFrame(s, true, 0); }
BENCHMARK(BM_FontDirectDrawCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FontDirectDrawUncached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FontDirect3DCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FontDirect3DUncached)->Unit(benchmark::kMicrosecond);

void BM_PlainDrawArgb(benchmark::State& state) {
  text::InstallSystemGlyphSource();
  std::vector<uint32_t> frame(640 * 480);
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i)
      text::DrawSjisText(frame.data(), 640, 480, 640 * 4, 0, (i * 16) % 480, 16, kLine, 0xFFFFFFFFu);
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_PlainDrawArgb)->Unit(benchmark::kMicrosecond);

}  // namespace

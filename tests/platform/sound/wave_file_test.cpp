/*
 * Checks how wave files are parsed from memory, read from disk and turned into 16-bit mixer
 * samples. Inputs are built byte by byte with the chunk helpers, so each malformed layout differs
 * from a good one in a known way. Sample bytes count upwards, which lets a check tell a shifted,
 * missing or foreign byte from the right one. Loading and conversion are tested apart: the
 * conversion tests fill the record by hand and never go through the loader.
 */
#include "platform/sound/wave_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "wave_builder.h"

namespace {

using namespace wavetest;

// Bytes counting up from `first` and wrapping after 255. With the default start, byte i is 1 + i,
// which the layout test relies on when it compares loaded data.
Bytes Samples(size_t n, uint8_t first = 1) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
  return b;
}

// One row of the layout table. The fields after `loads` are compared only when the load is
// expected to succeed, so refused rows leave them at zero.
struct WaveCase {
  const char* name;
  Bytes file;
  bool loads;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
  uint16_t cbSize = 0;
  size_t dataBytes = 0;
};

TEST(WaveFile, LayoutTable) {
  const Bytes d100 = Samples(100);
  // Three bytes take a pad byte, so this chunk is 8 + 3 + 1 = 12 bytes long and whatever follows
  // it starts at offset 12.
  Bytes junkBig = Chunk("junk", {1, 2, 3});
  // A chunk whose size runs far past the file: the search must end cleanly.
  Bytes hugeJunk = {'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3};
  Bytes riffLong = Riff({Fmt(1, 8000, 8), Chunk("data", d100)});
  // Bytes 4 to 7 hold the little-endian RIFF size. The real one is 4 + 24 + 108 = 136 (0x88);
  // these two writes make it 0x7F0000F0.
  riffLong[4] = 0xF0;  // RIFF size far beyond the file
  riffLong[7] = 0x7F;
  const std::vector<WaveCase> cases = {
      {"8-bit mono, fmt of 16", Riff({Fmt(1, 22050, 8, 16), Chunk("data", d100)}), true, 1, 22050, 8, 0, 100},
      {"16-bit stereo, fmt of 18", Riff({Fmt(2, 44100, 16, 18), Chunk("data", d100)}), true, 2, 44100, 16, 0,
       100},
      {"fmt of 20 keeps its first 18 bytes", Riff({Fmt(1, 11025, 16, 20, 1, 2), Chunk("data", d100)}), true,
       1, 11025, 16, 2, 100},
      {"odd-sized chunks before fmt and data are padded",
       Riff({Chunk("LIST", Samples(5)), Fmt(1, 8000, 8), Chunk("LIST", Samples(7)),
             Chunk("data", Samples(3))}),
       true, 1, 8000, 8, 0, 3},
      {"data claiming 1000 bytes with 100 present", Riff({Fmt(1, 8000, 8), Chunk("data", d100, 1000)}), true,
       1, 8000, 8, 0, 100},
      {"RIFF size beyond the file", riffLong, true, 1, 8000, 8, 0, 100},
      {"empty data chunk", Riff({Fmt(1, 8000, 8), Chunk("data", {})}), true, 1, 8000, 8, 0, 0},
      {"non-PCM tag 2", Riff({Fmt(1, 22050, 4, 20, 2), Chunk("data", d100)}), false},
      {"extensible tag", Riff({Fmt(2, 44100, 16, 40, 0xFFFE, 22), Chunk("data", d100)}), false},
      {"not a WAVE form", Riff({Fmt(1, 8000, 8), Chunk("data", d100)}, "AVI "), false},
      {"not RIFF", Chunk("RIFX", Bytes{'W', 'A', 'V', 'E'}), false},
      {"no fmt chunk", Riff({Chunk("data", d100)}), false},
      {"no data chunk", Riff({Fmt(1, 8000, 8)}), false},
      {"data only before fmt", Riff({Chunk("data", d100), Fmt(1, 8000, 8)}), false},
      {"data outside the RIFF chunk",
       [&] {
         // The RIFF size is fixed before the data chunk is appended: it covers 4 + 24 = 28 bytes
         // and ends at offset 36, just where "data" begins. The chunk is present in the buffer but
         // must not be found.
         Bytes b = Riff({Fmt(1, 8000, 8)});
         Bytes d = Chunk("data", d100);
         b.insert(b.end(), d.begin(), d.end());
         return b;
       }(),
       false},
      {"chunk size past the end", Riff({Fmt(1, 8000, 8), hugeJunk}), false},
      {"junk then RIFF at the top level",
       [&] {
         Bytes b = junkBig;
         Bytes r = Riff({Fmt(1, 8000, 8), Chunk("data", d100)});
         b.insert(b.end(), r.begin(), r.end());
         return b;
       }(),
       true, 1, 8000, 8, 0, 100},
      {"empty file", {}, false},
      {"RIFF header cut", Bytes{'R', 'I', 'F', 'F', 4, 0}, false},
  };
  for (const WaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    cWaveData w;
    w.data = {9, 9, 9};  // a reused record starts over
    ASSERT_EQ(LoadWaveBytes(c.file.data(), c.file.size(), &w), c.loads);
    // The three bytes put in beforehand must be gone after a failed load too, so a caller never
    // sees old samples.
    if (!c.loads) {
      EXPECT_TRUE(w.data.empty());
      continue;
    }
    EXPECT_EQ(w.wfx.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(w.wfx.nChannels, c.channels);
    EXPECT_EQ(w.wfx.nSamplesPerSec, c.rate);
    EXPECT_EQ(w.wfx.wBitsPerSample, c.bits);
    EXPECT_EQ(w.wfx.cbSize, c.cbSize);
    // Must stop the test on a mismatch, since the loop below indexes up to the expected size.
    ASSERT_EQ(w.data.size(), c.dataBytes);
    for (size_t i = 0; i < c.dataBytes; ++i) ASSERT_EQ(w.data[i], static_cast<uint8_t>(1 + i)) << i;
  }
}

// Every cut of a good file either fails or gives a prefix of its samples:
// never bytes the file does not hold.
TEST(WaveFile, EveryTruncationGivesAPrefixOrNothing) {
  const Bytes d = Samples(40, 3);
  // Data starts at offset 58: 12 for the RIFF header and form, 12 for the padded LIST, 26 for fmt
  // and 8 for the data header. With 40 sample bytes the file is 98 long.
  const Bytes full = Riff({Chunk("LIST", Samples(3)), Fmt(2, 22050, 16, 18), Chunk("data", d)});
  for (size_t len = 0; len <= full.size(); ++len) {
    SCOPED_TRACE(len);
    Bytes cut(full.begin(), full.begin() + static_cast<long>(len));
    cWaveData w;
    if (!LoadWaveBytes(cut.data(), cut.size(), &w)) {
      EXPECT_TRUE(w.data.empty());
      continue;
    }
    ASSERT_LE(w.data.size(), d.size());
    EXPECT_TRUE(std::equal(w.data.begin(), w.data.end(), d.begin()));
    // Bytes cut from the file must equal samples lost. At length 60, 98 - 60 = 38 and 40 - 2 = 38.
    // Below 58 no sample count can satisfy this, so a cut inside the headers has to fail.
    EXPECT_EQ(full.size() - len, d.size() - w.data.size());
  }
}

TEST(WaveFile, ReadsFilesByStoredPathAndRefusesMissingOnes) {
  kvtest::TempDir dir;
  // Declared after the directory object, so it is destroyed first. The relative paths below depend
  // on it being in place.
  kvtest::ScopedChdir cd(dir.path());
  ASSERT_EQ(0, system("mkdir -p wave"));
  kvtest::WriteBytes("wave/Hit.wav", Riff({Fmt(1, 8000, 8), Chunk("data", Samples(10))}));
  cWaveData w;
  // The stored path uses a backslash and different letter case from the file on disk, and must
  // still find it.
  ASSERT_TRUE(LoadWaveFile("wave\\hit.WAV", &w));
  EXPECT_EQ(w.data.size(), 10u);
  FreeWaveData(&w);
  EXPECT_TRUE(w.data.empty());
  EXPECT_FALSE(LoadWaveFile("wave\\none.wav", &w));
  EXPECT_FALSE(LoadWaveFile("wave", &w));  // a folder is no file
}

TEST(WaveFile, ConversionToMixerSamples) {
  cWaveData w8;
  w8.wfx = {1, 1, 8000, 8000, 1, 8, 0};
  // Unsigned 8-bit samples are centred on 0x80 and scaled by 256: 0x00 gives -128 * 256 = -32768,
  // 0xFF gives 127 * 256 = 32512.
  w8.data = {0x00, 0x80, 0xFF};
  auto p8 = ConvertWaveToPcm(w8);
  ASSERT_TRUE(p8);
  EXPECT_EQ(p8->rate, 8000);
  EXPECT_EQ(p8->samples, (std::vector<int16_t>{-32768, 0, 32512}));

  cWaveData w16;
  w16.wfx = {1, 2, 44100, 176400, 4, 16, 0};
  // Little-endian pairs: 0x01, 0x80 is 0x8001, or -32767. Nine bytes at four per frame make two
  // frames, and the last byte is dropped.
  w16.data = {0x01, 0x80, 0xFF, 0x7F, 0x34, 0x12, 0xFF, 0xFF, 0xAA};  // two frames and a stray byte
  auto p16 = ConvertWaveToPcm(w16);
  ASSERT_TRUE(p16);
  EXPECT_EQ(p16->channels, 2);
  EXPECT_EQ(p16->Frames(), 2u);
  EXPECT_EQ(p16->samples, (std::vector<int16_t>{-32767, 32767, 0x1234, -1}));
}

TEST(WaveFile, UnplayableFormatsAreRefused) {
  struct Row {
    const char* name;
    WAVEFORMATEX wfx;
  };
  // Each row breaks one property and keeps the derived fields in step with it, so a refusal can be
  // put down to that property. In "block align off", two 16-bit channels need 4 bytes per frame
  // but the row says 2.
  const Row rows[] = {
      {"no channels", {1, 0, 8000, 0, 0, 8, 0}}, {"three channels", {1, 3, 8000, 24000, 3, 8, 0}},
      {"24-bit", {1, 1, 8000, 24000, 3, 24, 0}}, {"12-bit", {1, 1, 8000, 16000, 2, 12, 0}},
      {"rate 0", {1, 1, 0, 0, 1, 8, 0}},         {"block align off", {1, 2, 8000, 16000, 2, 16, 0}},
      {"not PCM", {2, 1, 8000, 8000, 1, 8, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    cWaveData w;
    w.wfx = r.wfx;
    // Twelve bytes divide evenly by every nonzero block align in the table, so a partial frame
    // cannot be the cause of a refusal.
    w.data = Samples(12);
    EXPECT_FALSE(WaveFormatPlayable(w.wfx));
    EXPECT_EQ(ConvertWaveToPcm(w), nullptr);
  }
}

}  // namespace

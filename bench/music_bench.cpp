// Music costs: a song is converted once when it is loaded (a pause between
// scenes); during play the callback thread packs one 24000-byte buffer each
// time the other one runs out, and the audio thread renders the synthesiser
// inside a device block (1024 frames at 44100 Hz is 23 ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/music/midi_out.h"
#include "platform/music/midi_stream.h"
#include "platform/music/sound_font_sink.h"
#include "platform/sound/mixer.h"

namespace {

// Replaces the synthesiser with silence, so that BM_FillBuffer does not pay for rendering sound.
class SilentSink : public music::IMidiSink {
 public:
  void ShortMsg(DWORD) override {}
  void SysEx(const BYTE*, size_t) override {}
  void AllNotesOff() override {}
  // A frame is two samples, left and right, hence twice `frames` values.
  void Render(int16_t* out, size_t frames) override { std::fill(out, out + 2 * frames, int16_t{0}); }
};

// Most significant byte first, as MIDI files store chunk lengths: 3008 becomes 00 00 0B C0.
void Put32(std::vector<BYTE>& b, DWORD v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<BYTE>(v >> s));
}

// A format-1 file with `tracks` tracks of `notes` notes each, running status
// inside the tracks.
std::string WriteSong(int tracks, int notes) {
  // One folder serves the whole process; a repeated call with the same counts overwrites the same
  // file.
  static std::string dir;
  if (dir.empty()) {
    char pattern[] = "/tmp/kv_music_bench_XXXXXX";
    dir = mkdtemp(pattern);
  }
  std::vector<BYTE> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<BYTE>(tracks), 0, 96};
  for (int t = 0; t < tracks; ++t) {
    // Each track plays on the channel of its own number, so `tracks` must not exceed 16, or the OR
    // would change the status byte's upper half.
    std::vector<BYTE> ev = {0x00, static_cast<BYTE>(0x90 | t)};
    for (int i = 0; i < notes; ++i) {
      const BYTE key = static_cast<BYTE>(36 + i % 48);
      // Note on, 12 ticks, the same key at velocity 0 (a note off), 12 ticks. The last byte is the
      // delta time of whatever event follows.
      ev.insert(ev.end(), {key, 0x64, 0x0C, key, 0x00, 0x0C});
    }
    // Begins with an event, not a delta, because the loop left one pending: key 60 at velocity 0,
    // then end of track. With 500 notes the track is 2 + 3000 + 6 = 3008 bytes.
    ev.insert(ev.end(), {0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});
    f.insert(f.end(), {'M', 'T', 'r', 'k'});
    Put32(f, static_cast<DWORD>(ev.size()));
    f.insert(f.end(), ev.begin(), ev.end());
  }
  const std::string path = dir + "/song" + std::to_string(tracks) + "_" + std::to_string(notes) + ".mid";
  FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(f.data(), 1, f.size(), out);
  std::fclose(out);
  return path;
}

void BM_ConvertSong(benchmark::State& state) {
  const std::string path = WriteSong(16, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    cMidiData data(path);
    benchmark::DoNotOptimize(data.m_pImage);
  }
  // Counts a note on and a note off per note: 500 notes in 16 tracks are 16,000 items an
  // iteration.
  state.SetItemsProcessed(state.iterations() * 16 * state.range(0) * 2);
}
BENCHMARK(BM_ConvertSong)->Arg(500)->Arg(5000);

void BM_FillBuffer(benchmark::State& state) {
  sound::Mixer::Instance().SetDeviceAllowed(false);
  sound::Mixer::Instance().Open(44100);
  // Installed before the stream is constructed, so that a sink made for it is the silent one.
  music::SetMidiSinkFactory([](int) { return std::make_shared<SilentSink>(); });
  cMidiStream stream(WriteSong(4, 5000));
  // DWORD elements give the buffer four-byte alignment.
  std::vector<DWORD> words(kMidiBufferSize / 4);
  MIDIHDR header;
  header.lpData = reinterpret_cast<char*>(words.data());
  header.dwBufferLength = kMidiBufferSize;
  for (auto _ : state) benchmark::DoNotOptimize(stream.FillBuffer(kMidiImageHeaderSize, &header));
  music::SetMidiSinkFactory(nullptr);
}
BENCHMARK(BM_FillBuffer);

void BM_RenderSoundFont(benchmark::State& state) {
  auto sink = music::MakeSoundFontSink(44100);
  if (!sink) {
    state.SkipWithError("no SoundFont installed");
    return;
  }
  for (int ch = 0; ch < state.range(0); ++ch) {
    // The status sits in the low byte and the data above it: channel 1 gets program 8 as 0x08C1.
    sink->ShortMsg(static_cast<DWORD>(ch * 8) << 8 | 0xC0 | ch);
    // Keys 48, 52 and 56 are never released, so eight channels start 24 notes.
    for (int k = 0; k < 3; ++k) sink->ShortMsg(0x640000u | static_cast<DWORD>(48 + 4 * k) << 8 | 0x90 | ch);
  }
  std::vector<int16_t> out(2 * 1024);
  for (auto _ : state) sink->Render(out.data(), 1024);
}
BENCHMARK(BM_RenderSoundFont)->Arg(1)->Arg(8);

}  // namespace

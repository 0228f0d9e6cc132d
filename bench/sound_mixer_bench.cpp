// Mixing cost per device block: the audio thread must stay far below the
// block's play time (1024 frames at 44100 Hz is 23 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/sound/mixer.h"

namespace {

void BM_MixVoices(benchmark::State& state) {
  sound::Mixer& m = sound::Mixer::Instance();
  m.SetDeviceAllowed(false);
  m.Open(44100);
  auto pcm = std::make_shared<sound::PcmData>();
  pcm->rate = 22050;
  pcm->channels = 1;
  pcm->samples.resize(22050 * 4);
  for (size_t i = 0; i < pcm->samples.size(); ++i)
    pcm->samples[i] = static_cast<int16_t>(8000 * std::sin(i * 0.05));
  std::vector<int> ids;
  for (int i = 0; i < state.range(0); ++i) {
    int id = m.AddVoice(pcm);
    m.SetVoiceVolume(id, -300);
    m.PlayVoice(id, true);
    ids.push_back(id);
  }
  std::vector<int16_t> out(2 * 1024);
  for (auto _ : state) {
    m.RenderOffline(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  for (int id : ids) m.RemoveVoice(id);
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixVoices)->Arg(1)->Arg(16)->Arg(64);

}  // namespace

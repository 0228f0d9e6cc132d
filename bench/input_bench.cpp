// The input work of one frame: a poll through the key configuration, the
// menu filters and the histories the play pushes.
#include <benchmark/benchmark.h>

#include "platform/input/input_source.h"
#include "platform/input/input_state.h"
#include "platform/input/key_config.h"
#include "platform/input/virtual_keys.h"

namespace {

void BM_InputFrame(benchmark::State& state) {
  input::ScriptedInputSource source;
  input::ScopedInputSource use(&source);
  DefaultKeyConfig(&g_KeyConfig);
  g_KeyConfig.bEnable = 1;
  g_KeyConfig.nJoystickCount = 4;
  for (int j = 0; j < 4; ++j) source.PlugJoystick(j, 32768, 0, 5);
  cInputState record;
  record.SetKeyRepeat(18, 6);
  record.DefaultJoyButtons();
  int frame = 0;
  for (auto _ : state) {
    source.SetKey(VK_LEFT, (frame & 8) != 0);
    source.SetKey('Z', (frame & 4) != 0);
    record.PollKeyConfig(1, 60);
    record.ApplyKeyRepeat();
    record.LatchKeys(0);
    record.PushInputHistory();
    record.UpdateKeyHistories();
    benchmark::DoNotOptimize(record.InputAt(1, 1));
    ++frame;
  }
}
BENCHMARK(BM_InputFrame);

}  // namespace

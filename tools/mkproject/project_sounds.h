// The project's own sound effects: short tones made by code, written as
// 22050 Hz 8-bit mono PCM wave files, the format the mixer opens.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mkproject {

constexpr int kWaveRate = 22050;

// RIFF "WAVE" with a 16-byte "fmt " chunk and one "data" chunk.
std::vector<uint8_t> EncodeWav8(const std::vector<uint8_t>& samples, int rate = kWaveRate);
bool WriteWav8(const std::string& storedPath, const std::vector<uint8_t>& samples);

struct NamedSound {
  std::string path;  // stored form
  std::vector<uint8_t> samples;
};

// The seventeen system sounds (in system-sound order), then the Sound
// database's own entries.
std::vector<NamedSound> MakeSystemSounds();
extern const char kJumpSound[];
extern const char kCoinSound[];
std::vector<NamedSound> MakeDatabaseSounds();

}  // namespace mkproject

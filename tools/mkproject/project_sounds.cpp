/*
 * Makes the project's sound effects as raw 8-bit samples and stores them as wave files. Tone
 * appends one shaped tone to a byte buffer, T returns a single tone as its own buffer, and Sound
 * joins buffers end to end. The two Make functions pair the results with stored paths, and
 * WriteWav8 wraps such samples in a header and writes them out. Samples are unsigned bytes around
 * the silent middle value 128 from start to finish, so joined parts need no conversion.
 */
#include "mkproject/project_sounds.h"

#include <cmath>
#include <cstdio>

#include "core/str_format.h"
#include "os/file_system.h"

namespace mkproject {

// The extern declarations in the header give these names external linkage; without them a const at
// namespace scope would be private to this source.
const char kJumpSound[] = "wave\\jump.wav";
const char kCoinSound[] = "wave\\coin.wav";

namespace {

// Low byte first, the byte order RIFF asks for. 22050 is 0x5622 and goes out as 22 56.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

enum eWave { kSquare, kTriangle, kNoise };

// One tone: the pitch slides from `from` to `to` Hz over `ms`, the level
// falls off linearly. A fixed noise sequence keeps every run's bytes equal.
void Tone(std::vector<uint8_t>& out, eWave wave, double from, double to, int ms, int level = 48) {
  // Whole samples only, the fraction is dropped: 30 ms gives 661 samples. A length that gives 0
  // samples appends nothing.
  const int n = kWaveRate * ms / 1000;
  double phase = 0.0;
  uint32_t noise = 0x1234567u;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    // The phase adds up the momentary pitch step by step, so a slide bends smoothly without jumps
    // in the wave. Dropping the whole part keeps it in 0..1, which the shapes below rely on.
    phase += (from + (to - from) * t) / kWaveRate;
    phase -= std::floor(phase);
    double v = 0.0;
    switch (wave) {
      case kSquare:
        v = phase < 0.5 ? 1.0 : -1.0;
        break;
      case kTriangle:
        // Rises from -1 at phase 0 to 1 at phase 0.5, then falls back.
        v = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        break;
      case kNoise:
        // Noise ignores the pitch, so callers pass 0 for both ends. The value comes from bits 16
        // to 23 because the low bits of such a generator repeat quickly.
        noise = noise * 1103515245u + 12345u;
        v = ((noise >> 16) & 0xFF) / 127.5 - 1.0;
        break;
    }
    const double envelope = 1.0 - t;
    // A level of up to 127 keeps the sum inside a byte; the default 48 spans 80 to 176.
    out.push_back(static_cast<uint8_t>(128 + static_cast<int>(v * level * envelope)));
  }
}

std::vector<uint8_t> Sound(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::vector<uint8_t> T(eWave wave, double from, double to, int ms, int level = 48) {
  std::vector<uint8_t> out;
  Tone(out, wave, from, to, ms, level);
  return out;
}

}  // namespace

std::vector<uint8_t> EncodeWav8(const std::vector<uint8_t>& samples, int rate) {
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  PutU32(out, static_cast<uint32_t>(36 + samples.size()));
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, static_cast<uint32_t>(rate));
  PutU32(out, static_cast<uint32_t>(rate));  // bytes a second
  PutU16(out, 1);                            // block
  PutU16(out, 8);                            // bits
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutU32(out, static_cast<uint32_t>(samples.size()));
  out.insert(out.end(), samples.begin(), samples.end());
  if (samples.size() % 2) out.push_back(0);  // chunks are word aligned
  return out;
}

bool WriteWav8(const std::string& storedPath, const std::vector<uint8_t>& samples) {
  const std::vector<uint8_t> bytes = EncodeWav8(samples);
  FILE* f = os::OpenFile(storedPath, "wb");
  if (!f) return false;
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write; it
  // also reports a failure to flush buffered bytes.
  return std::fclose(f) == 0 && wrote;
}

std::vector<NamedSound> MakeSystemSounds() {
  // The position is the sound's number and also names its file, so inserting an entry renumbers
  // those after it. The loop bound below repeats the array size.
  const std::vector<uint8_t> sounds[17] = {
      T(kSquare, 1200, 1200, 30, 32),                                   // 0 cursor
      Sound({T(kSquare, 660, 660, 50), T(kSquare, 990, 990, 70)}),      // 1 decide
      T(kSquare, 600, 300, 100),                                        // 2 cancel
      T(kSquare, 180, 160, 160),                                        // 3 refused
      Sound({T(kTriangle, 880, 880, 60), T(kTriangle, 880, 880, 60)}),  // 4 pause
      T(kTriangle, 700, 900, 60),                                       // 5
      T(kSquare, 800, 800, 40, 32),                                     // 6 next page
      T(kNoise, 0, 0, 150),                                             // 7 damage
      Sound({T(kSquare, 700, 500, 150), T(kSquare, 500, 100, 450)}),    // 8 hero down
      T(kNoise, 0, 0, 110, 56),                                         // 9 enemy down
      T(kTriangle, 300, 900, 200),                                      // 10 spring
      Sound({T(kSquare, 1320, 1320, 50), T(kSquare, 1760, 1760, 90)}),  // 11
      T(kSquare, 1000, 1000, 25, 24),                                   // 12 message
      T(kTriangle, 500, 1000, 120),                                     // 13
      T(kTriangle, 1000, 500, 120),                                     // 14
      Sound({T(kTriangle, 523, 523, 120), T(kTriangle, 659, 659, 120), T(kTriangle, 784, 784, 240)}),  // 15
      T(kSquare, 440, 440, 80),                                                                        // 16
  };
  std::vector<NamedSound> list;
  for (int i = 0; i < 17; ++i) list.push_back({FormatUnbounded("wave\\system%02d.wav", i), sounds[i]});
  return list;
}

std::vector<NamedSound> MakeDatabaseSounds() {
  // Same order as eSoundEntry: jump, then coin.
  return {{kJumpSound, T(kSquare, 380, 820, 130, 40)},
          {kCoinSound, Sound({T(kSquare, 988, 988, 40, 36), T(kSquare, 1319, 1319, 160, 36)})}};
}

}  // namespace mkproject

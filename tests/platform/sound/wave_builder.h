// Wave files built byte by byte for the tests.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace wavetest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// One chunk: id, size (the real one unless `claimed` is given), bytes, and
// the pad byte after an odd size.
inline Bytes Chunk(const std::string& id, const Bytes& body, int64_t claimed = -1) {
  Bytes b(id.begin(), id.end());
  Put32(b, claimed >= 0 ? static_cast<uint32_t>(claimed) : static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
  return b;
}

inline Bytes Riff(const std::vector<Bytes>& chunks, const std::string& form = "WAVE", int64_t claimed = -1) {
  Bytes body(form.begin(), form.end());
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return Chunk("RIFF", body, claimed);
}

// A format chunk of `size` bytes (16, 18 or more; beyond 18 zero bytes).
inline Bytes Fmt(uint16_t channels, uint32_t rate, uint16_t bits, int size = 16, uint16_t tag = 1,
                 uint16_t cbSize = 0) {
  Bytes b;
  uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, rate * align);
  Put16(b, align);
  Put16(b, bits);
  if (size >= 18) Put16(b, cbSize);
  while (static_cast<int>(b.size()) < size) b.push_back(0);
  return Chunk("fmt ", b);
}

inline Bytes Pcm16(const std::vector<int16_t>& samples) {
  Bytes b;
  for (int16_t s : samples) Put16(b, static_cast<uint16_t>(s));
  return b;
}

// A sine of `frames` frames at `amplitude`, one period every 100 frames.
inline std::vector<int16_t> Tone(size_t frames, int amplitude) {
  std::vector<int16_t> s(frames);
  for (size_t i = 0; i < frames; ++i)
    s[i] = static_cast<int16_t>(std::lrint(amplitude * std::sin(2 * 3.141592653589793 * i / 100.0)));
  return s;
}

inline Bytes MonoWave16(uint32_t rate, const std::vector<int16_t>& samples) {
  return Riff({Fmt(1, rate, 16), Chunk("data", Pcm16(samples))});
}

}  // namespace wavetest

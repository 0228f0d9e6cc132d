// Builds standard MIDI files in memory for the tests.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace miditest {

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

inline Bytes VarLen(uint32_t v) {
  Bytes b{static_cast<uint8_t>(v & 0x7F)};
  while (v >>= 7) b.insert(b.begin(), static_cast<uint8_t>(0x80 | (v & 0x7F)));
  return b;
}

inline void Put32(Bytes& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
inline void Put16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// A track chunk around the given event bytes (delta times included).
inline Bytes Track(const Bytes& events) {
  Bytes out{'M', 'T', 'r', 'k'};
  Put32(out, static_cast<uint32_t>(events.size()));
  Append(out, events);
  return out;
}

inline Bytes Smf(uint16_t format, uint16_t division, std::initializer_list<Bytes> trackEvents) {
  Bytes out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
  Put16(out, format);
  Put16(out, static_cast<uint16_t>(trackEvents.size()));
  Put16(out, division);
  for (const Bytes& t : trackEvents) Append(out, Track(t));
  return out;
}

inline const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

// A tempo meta event at delta 0.
inline Bytes Tempo(uint32_t microsPerQuarter) {
  return {0x00,
          0xFF,
          0x51,
          0x03,
          static_cast<uint8_t>(microsPerQuarter >> 16),
          static_cast<uint8_t>(microsPerQuarter >> 8),
          static_cast<uint8_t>(microsPerQuarter)};
}

// `notes` note-on/note-off pairs on channel 0, every event one tick after the
// last, ending with the end of track: 2 * notes + 1 ticks long.
inline Bytes NoteRun(int notes, uint32_t tempo) {
  Bytes ev = Tempo(tempo);
  for (int i = 0; i < notes; ++i) {
    const uint8_t key = static_cast<uint8_t>(36 + i % 48);
    Append(ev, {0x01, 0x90, key, 0x64, 0x01, 0x80, key, 0x00});
  }
  ev.push_back(0x01);
  Append(ev, {0xFF, 0x2F, 0x00});
  return ev;
}

}  // namespace miditest

#include "mkproject/project_music.h"

#include <algorithm>
#include <cstdio>

#include "os/file_system.h"

namespace mkproject {

const char kSongFile[] = "bgm\\Song.mid";

namespace {

constexpr int kTicksPerQuarter = 96;
constexpr int kEighth = kTicksPerQuarter / 2;

struct Event {
  int time;
  int order;  // a note's end before a start at the same time
  std::vector<uint8_t> bytes;
};

struct Note {
  int key;     // MIDI note number
  int length;  // in eighths
};

void AddVoice(std::vector<Event>& events, int channel, int velocity, const std::vector<Note>& notes) {
  int t = 0;
  for (const Note& n : notes) {
    const int end = t + n.length * kEighth;
    const auto key = static_cast<uint8_t>(n.key);
    events.push_back({t, 1, {static_cast<uint8_t>(0x90 | channel), key, static_cast<uint8_t>(velocity)}});
    // Released a little early, so repeated keys are heard apart.
    events.push_back({end - 6, 0, {static_cast<uint8_t>(0x80 | channel), key, 0}});
    t = end;
  }
}

void PutVarLength(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t bytes[5];
  int n = 0;
  bytes[n++] = static_cast<uint8_t>(v & 0x7F);
  while (v >>= 7) bytes[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
  while (n > 0) out.push_back(bytes[--n]);
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> MakeSong() {
  // Four bars in C major, a melody over a walking bass, 120 beats a minute.
  const std::vector<Note> melody = {
      {72, 1}, {76, 1}, {79, 1}, {76, 1}, {77, 1}, {81, 1}, {79, 2},  //
      {76, 1}, {79, 1}, {84, 1}, {79, 1}, {74, 1}, {77, 1}, {76, 2},  //
      {72, 1}, {76, 1}, {79, 1}, {76, 1}, {77, 1}, {81, 1}, {79, 1},
      {77, 1}, {76, 1}, {74, 1}, {71, 1}, {74, 1}, {72, 4},
  };
  const std::vector<Note> bass = {
      {48, 2}, {55, 2}, {48, 2}, {55, 2},  //
      {43, 2}, {50, 2}, {43, 2}, {50, 2},  //
      {41, 2}, {48, 2}, {41, 2}, {48, 2},  //
      {43, 2}, {50, 2}, {48, 4},
  };
  std::vector<Event> events;
  events.push_back({0, 0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}});  // 500000 us a quarter
  events.push_back({0, 0, {0xC0, 80}});                            // lead: square
  events.push_back({0, 0, {0xC1, 33}});                            // bass: finger bass
  AddVoice(events, 0, 90, melody);
  AddVoice(events, 1, 100, bass);
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.time != b.time ? a.time < b.time : a.order < b.order;
  });
  std::vector<uint8_t> track;
  int now = 0;
  for (const Event& e : events) {
    PutVarLength(track, static_cast<uint32_t>(e.time - now));
    track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    now = e.time;
  }
  // The song ends with its last bar, so the loop keeps the beat.
  PutVarLength(track, static_cast<uint32_t>(16 * 2 * kEighth - now));
  track.insert(track.end(), {0xFF, 0x2F, 0x00});

  std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
  PutBigEndian(file, 6, 4);
  PutBigEndian(file, 0, 2);  // format 0
  PutBigEndian(file, 1, 2);  // one track
  PutBigEndian(file, kTicksPerQuarter, 2);
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  PutBigEndian(file, static_cast<uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

bool WriteSong(const std::string& storedPath) {
  const std::vector<uint8_t> bytes = MakeSong();
  FILE* f = os::OpenFile(storedPath, "wb");
  if (!f) return false;
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && wrote;
}

}  // namespace mkproject

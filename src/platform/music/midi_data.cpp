/*
 * Turns a Standard MIDI file into a single-track image that can be played from front to back.
 * Create reads the file and Init checks its header; MergeTracks then lists the events of each
 * track with absolute times, sorts them into one sequence and writes them out with delta times
 * again. Between those steps the events only point into the file's bytes, so that buffer must stay
 * alive and unchanged until the image is written. A failure at any check leaves the object without
 * an image.
 */
#include "platform/music/midi_data.h"

#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "os/file_system.h"

namespace {

// Four bytes of 7 bits each: 268435455.
constexpr DWORD kVarLenMax = (1u << 28) - 1;

// The casts come before the shifts: a BYTE is promoted to int, and a first byte of 0x80 or more
// shifted by 24 would reach the sign bit.
DWORD BigEndian32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) << 24 | static_cast<DWORD>(p[1]) << 16 | static_cast<DWORD>(p[2]) << 8 |
         p[3];
}
WORD BigEndian16(const BYTE* p) { return static_cast<WORD>(p[0] << 8 | p[1]); }

// What follows the status byte FF in the end-of-song event. It is static because the event made in
// ParseTracks keeps a pointer to it.
const BYTE kEndOfTrackData[] = {0x2F, 0x00};

}  // namespace

// `out` needs room for 4 bytes. The highest 7 bits go first: 200 is 1 * 128 + 72 and becomes 81
// 48.
int WriteVarLen(DWORD value, BYTE* out) {
  value = std::min(value, kVarLenMax);
  int n = 1;
  if (value >= 1u << 7) n = 2;
  if (value >= 1u << 14) n = 3;
  if (value >= 1u << 21) n = 4;
  for (int i = 0; i < n; ++i) {
    const int shift = 7 * (n - 1 - i);
    out[i] = static_cast<BYTE>(((value >> shift) & 0x7F) | (i + 1 < n ? 0x80 : 0));
  }
  return n;
}

// Has no size to check against, so the caller must know that the quantity is whole; it stops after
// 4 bytes even if the top bit is still set.
int ReadVarLen(const BYTE* p, DWORD* value) {
  DWORD v = 0;
  int n = 0;
  do {
    v = (v << 7) | (p[n] & 0x7F);
  } while ((p[n++] & 0x80) && n < 4);
  *value = v;
  return n;
}

// On a result of 0 `value` is left untouched and must not be used.
int ReadVarLenBounded(const BYTE* p, size_t size, DWORD* value) {
  DWORD v = 0;
  for (size_t n = 0; n < 4 && n < size; ++n) {
    v = (v << 7) | (p[n] & 0x7F);
    if (!(p[n] & 0x80)) {
      *value = v;
      return static_cast<int>(n + 1);
    }
  }
  return 0;
}

// Program change and channel pressure (C0 to DF) carry one data byte, system exclusive and meta
// events their own length, and the rest counts as two data bytes. A tempo event FF 51 03 with 3
// data bytes gives 2 + 1 + 3 = 6.
size_t MidiImageEventSize(const BYTE* event, size_t size) {
  if (size == 0) return 0;
  const BYTE s = event[0];
  size_t need;
  if (s >= 0xC0 && s <= 0xDF) {
    need = 2;
  } else if (s == 0xF0 || s == 0xF7) {
    DWORD count;
    const int n = ReadVarLenBounded(event + 1, size - 1, &count);
    if (n == 0) return 0;
    need = 1 + static_cast<size_t>(n) + count;
  } else if (s == 0xFF) {
    if (size < 2) return 0;
    DWORD count;
    const int n = ReadVarLenBounded(event + 2, size - 2, &count);
    if (n == 0) return 0;
    need = 2 + static_cast<size_t>(n) + count;
  } else {
    need = 3;
  }
  return need <= size ? need : 0;
}

cMidiData::cMidiData(const std::string& fileName) { Create(fileName); }

cMidiData::~cMidiData() = default;

void cMidiData::Create(const std::string& fileName) {
  m_szFileName = fileName;
  // Dropped before the file is opened, so a failed reload does not leave the former song's image
  // behind.
  m_pImage.reset();
  FILE* f = os::OpenFile(fileName, "rb");
  if (!f) {
    LogPrintfBoth("Midi %s Create ファイルが開けません", m_szFileName.c_str());
    return;
  }
  // Read in pieces: the block never outgrows what the file really holds.
  std::vector<BYTE> bytes;
  BYTE chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(f);
  m_pImage = Init(bytes);
}

std::unique_ptr<std::vector<BYTE>> cMidiData::Init(const std::vector<BYTE>& file) {
  const char* name = m_szFileName.c_str();
  const BYTE* b = file.data();
  const size_t size = file.size();
  if (size < 4 || std::memcmp(b, "MThd", 4) != 0) {
    LogPrintfBoth("Midi %s Init 標準MIDIでない(4)", name);
    return nullptr;
  }
  // The header length must be exactly 6: that fixes the division at bytes 12 and 13 and the first
  // track chunk at offset 14, which the later steps take for granted.
  if (size < 14 || BigEndian32(b + 4) != 6) {
    LogPrintfBoth("Midi %s Init 標準MIDIでない(6)", name);
    return nullptr;
  }
  const WORD format = BigEndian16(b + 8);
  if (format == 2) {
    LogPrintfBoth("Midi %s Init 対応フォーマットが2でない", name);
    return nullptr;
  }
  if (format > 2) {
    LogPrintfBoth("Midi %s Init 対応フォーマットが0または1でない", name);
    return nullptr;
  }
  if (size < 18 || std::memcmp(b + 14, "MTrk", 4) != 0) {
    LogPrintfBoth("Midi %s Init 標準MIDIでない(4)", name);
    return nullptr;
  }
  // Without a track there is no place for the end-of-song event.
  if (BigEndian16(b + 10) == 0) {
    LogPrintfBoth("Midi %s Init トラック数が0", name);
    return nullptr;
  }
  return MergeTracks(file);
}

std::unique_ptr<std::vector<BYTE>> cMidiData::MergeTracks(const std::vector<BYTE>& file) {
  size_t count = 0;
  std::vector<std::vector<cMidiEvent>> tracks = ParseTracks(file, &count);
  std::vector<cMidiEvent> merged = SortEvents(tracks, count);
  // The merged list holds its own copies of the events, so the per-track lists can be freed before
  // the image takes up memory.
  tracks.clear();
  return WriteFormat0(file, merged);
}

// The chunk length is not used: each track is taken to end at its own FF 2F 00
// and the next to start right after it. A track cut off by the end of the
// file (or by a damaged quantity) ends at its last whole event.
std::vector<std::vector<cMidiEvent>> cMidiData::ParseTracks(const std::vector<BYTE>& file, size_t* count) {
  const BYTE* b = file.data();
  const size_t size = file.size();
  const int tracksInHeader = size >= 12 ? BigEndian16(b + 10) : 0;
  // At least one list, since the end-of-song event is added to tracks.back() below.
  std::vector<std::vector<cMidiEvent>> tracks(static_cast<size_t>(std::max(tracksInHeader, 1)));
  *count = 0;
  int64_t endTime = 0;
  size_t p = 14;
  for (auto& track : tracks) {
    // The first test keeps size - p from wrapping round. Tracks the header promises but the file
    // lacks stay empty.
    if (p > size || size - p < 8) break;
    p += 8;
    BYTE running = 0;
    int64_t time = 0;
    for (;;) {
      DWORD delta;
      const int n = ReadVarLenBounded(b + p, size - p, &delta);
      if (n == 0 || p + n >= size) break;
      const size_t at = p + n;
      BYTE status = running;
      size_t q = at;
      // Running status: a byte without the top bit is already data, so it is not consumed and the
      // previous status holds. After 90 3C 40, the bytes 10 3C 00 mean delta 16 and another 90
      // event with data 3C 00.
      if (b[q] & 0x80) status = b[q++];
      running = status;
      size_t length;
      if (status >= 0xC0 && status <= 0xDF) {
        length = 1;
      } else if (status == 0xF0 || status == 0xF7) {
        DWORD c;
        const int m = ReadVarLenBounded(b + q, size - q, &c);
        if (m == 0) break;
        length = static_cast<size_t>(m) + c;
      } else if (status == 0xFF) {
        if (size - q < 2) break;
        // The track's own end marker is not stored, as it would end the merged song at the
        // shortest track; only its time counts.
        if (b[q] == 0x2F && b[q + 1] == 0x00) {
          time += delta;
          p = q + 2;
          break;
        }
        DWORD c;
        const int m = ReadVarLenBounded(b + q + 1, size - q - 1, &c);
        if (m == 0) break;
        length = 1 + static_cast<size_t>(m) + c;
      } else {
        length = 2;
      }
      // Checked before the time moves on, so an event cut off by the end of the file does not
      // lengthen the song.
      if (length > size - q) break;
      time += delta;
      track.push_back(cMidiEvent{time, status, b + q, length});
      ++*count;
      p = q + length;
    }
    endTime = std::max(endTime, time);
  }
  // One marker for the whole song, at the latest end: tracks ending at ticks 960 and 1920 give a
  // single one at 1920.
  tracks.back().push_back(cMidiEvent{endTime, 0xFF, kEndOfTrackData, sizeof kEndOfTrackData});
  ++*count;
  m_nEndTime = endTime;
  return tracks;
}

// Play order: by time; on equal times the lower track first, file order
// within a track. The end-of-song event, last of the last track at the
// largest time, comes last.
std::vector<cMidiEvent> cMidiData::SortEvents(const std::vector<std::vector<cMidiEvent>>& tracks,
                                              size_t count) {
  std::vector<cMidiEvent> out;
  out.reserve(count);
  for (const auto& track : tracks) out.insert(out.end(), track.begin(), track.end());
  // Concatenated in track order, so a stable sort by time keeps both ties.
  std::stable_sort(out.begin(), out.end(),
                   [](const cMidiEvent& a, const cMidiEvent& c) { return a.nTime < c.nTime; });
  return out;
}

std::unique_ptr<std::vector<BYTE>> cMidiData::WriteFormat0(const std::vector<BYTE>& file,
                                                           const std::vector<cMidiEvent>& events) {
  auto image = std::make_unique<std::vector<BYTE>>();
  std::vector<BYTE>& out = *image;
  size_t total = kMidiImageHeaderSize;
  // An upper bound for each event: 4 bytes of delta, the status and the data. Reserving it avoids
  // reallocation while the events are appended.
  for (const cMidiEvent& e : events) total += 4 + 1 + e.size;
  out.reserve(total);
  // Format 0 with one track; the division is copied from the file, as the ticks keep their
  // meaning. The last four bytes, the track length, are filled in at the end.
  const BYTE header[kMidiImageHeaderSize] = {'M', 'T',      'h',      'd', 0,   0,   0,   6, 0, 0, 0,
                                             1,   file[12], file[13], 'M', 'T', 'r', 'k', 0, 0, 0, 0};
  out.assign(header, header + kMidiImageHeaderSize);
  int64_t last = 0;
  for (const cMidiEvent& e : events) {
    BYTE v[4];
    // Not negative, because the events arrive sorted by time.
    const int64_t delta = e.nTime - last;
    const int n = WriteVarLen(static_cast<DWORD>(std::min<int64_t>(delta, kVarLenMax)), v);
    out.insert(out.end(), v, v + n);
    out.push_back(e.status);
    out.insert(out.end(), e.data, e.data + e.size);
    last = e.nTime;
  }
  const DWORD length = static_cast<DWORD>(out.size() - kMidiImageHeaderSize);
  out[18] = static_cast<BYTE>(length >> 24);
  out[19] = static_cast<BYTE>(length >> 16);
  out[20] = static_cast<BYTE>(length >> 8);
  out[21] = static_cast<BYTE>(length);
  return image;
}

// Standard MIDI files (format 0 or 1), read whole and merged into one
// format-0 image: a 22-byte header, then one track whose events each carry
// their status byte, ending with the end-of-song event FF 2F 00.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/win32_defs.h"

// Offset of the first event in the image.
constexpr size_t kMidiImageHeaderSize = 22;

// Variable-length quantities: 7 bits a byte, big-endian, the top bit set on
// all but the last byte; 1 to 4 bytes. Larger values are written as the
// largest that fits (2^28 - 1). Both return the bytes used.
int WriteVarLen(DWORD value, BYTE* out);
int ReadVarLen(const BYTE* p, DWORD* value);
// As ReadVarLen, within `size` bytes; 0 when the quantity is cut off or has
// more than 4 bytes.
int ReadVarLenBounded(const BYTE* p, size_t size, DWORD* value);

// Bytes an image event takes from its status byte on; 0 when it does not fit
// into the `size` bytes left.
size_t MidiImageEventSize(const BYTE* event, size_t size);

// One event while merging: its bytes after the status point into the file.
struct cMidiEvent {
  int64_t nTime = 0;
  BYTE status = 0;
  const BYTE* data = nullptr;
  size_t size = 0;
};

class cMidiData {
 public:
  explicit cMidiData(const std::string& fileName);
  virtual ~cMidiData();
  cMidiData(const cMidiData&) = delete;
  cMidiData& operator=(const cMidiData&) = delete;

  void Create(const std::string& fileName);
  // Null when the bytes are no usable MIDI file (logged).
  std::unique_ptr<std::vector<BYTE>> Init(const std::vector<BYTE>& file);
  std::unique_ptr<std::vector<BYTE>> MergeTracks(const std::vector<BYTE>& file);
  std::vector<std::vector<cMidiEvent>> ParseTracks(const std::vector<BYTE>& file, size_t* count);
  std::vector<cMidiEvent> SortEvents(const std::vector<std::vector<cMidiEvent>>& tracks, size_t count);
  std::unique_ptr<std::vector<BYTE>> WriteFormat0(const std::vector<BYTE>& file,
                                                  const std::vector<cMidiEvent>& events);

  std::unique_ptr<std::vector<BYTE>> m_pImage;
  std::string m_szFileName;
  // Time of the end-of-song event in ticks: a song of length 0 is never
  // looped (it would restart at once, forever).
  int64_t m_nEndTime = 0;
};

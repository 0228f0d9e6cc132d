/*
 * Prints pictures, waves, MIDI files and key configurations in two views: what the raw bytes of
 * the file say and what the platform reader made of them. Pictures and MIDI files have their
 * header line written before the reader's verdict, so a refused file still shows what it claims to
 * be. The dump functions return false on a refusal and leave the wording of it to the caller.
 */
#include "projcheck/media_dump.h"

#include <cstdio>
#include <vector>

#include "core/str_format.h"
#include "os/file_system.h"
#include "platform/gfx/soft/bmp_reader.h"
#include "platform/input/key_config.h"
#include "platform/music/midi_data.h"
#include "platform/sound/wave_file.h"

namespace projcheck {

std::vector<uint8_t> ReadRaw(const std::string& stored, bool* opened) {
  std::vector<uint8_t> bytes;
  FILE* f = os::OpenFile(stored, "rb");
  *opened = f != nullptr;
  // An empty file also gives an empty vector; only *opened tells the two apart.
  if (!f) return bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

namespace {

// Little-endian number of up to four bytes, built from the highest byte down. Bytes past the end
// of the file count as 0, so a cut-off header can be printed without a length check for each
// field.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | (at + i < b.size() ? b[at + i] : 0);
  return v;
}

// Big-endian counterpart for MIDI data: 07 A1 20 gives 500000. It has no bounds check, so the
// caller must know that `bytes` bytes are there.
uint32_t Be(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

}  // namespace

bool DumpPictureFile(Dump d, const std::string& path) {
  bool opened = false;
  const std::vector<uint8_t> raw = ReadRaw(path, &opened);
  if (raw.size() >= 18 && raw[0] == 'B' && raw[1] == 'M') {
    // The BMP file header takes 14 bytes, and the header after it starts with its own size. The
    // 12-byte kind has its bit depth at offset 24, the larger kinds at 28, so the size decides
    // where to look.
    const uint32_t header = Le(raw, 14, 4);
    if (header == 12) {
      d.Line(FormatUnbounded("file: header 12 bytes, %u-bit", Le(raw, 24, 2)));
    } else {
      d.Line(FormatUnbounded(
          "file: header %u bytes, %u-bit, compression %u, %u colours in the table, pixels at %u", header,
          Le(raw, 28, 2), Le(raw, 30, 4), Le(raw, 46, 4), Le(raw, 10, 4)));
    }
  }
  soft::Bitmap bmp;
  if (!soft::ReadBmpFile(path, &bmp)) return false;
  d.Line(FormatUnbounded("%dx%d %d-bit, %d colours, row bytes %d", bmp.width, bmp.height, bmp.bitsPixel,
                         bmp.colorCount, bmp.widthBytes));
  if (bmp.bitsPixel == 16 || bmp.bitsPixel == 32)
    d.Line(FormatUnbounded("masks red %08X green %08X blue %08X alpha %08X", bmp.redMask, bmp.greenMask,
                           bmp.blueMask, bmp.alphaMask));
  if (bmp.colorCount > 0) {
    // RRGGBB, sixteen a line, so an entry is found by its row and column.
    d.Line(FormatUnbounded("colour table[%d]:", bmp.colorCount));
    Dump rows = d.Inner();
    // Entry 37 is in the row marked 32, sixth from the left. The last row may be shorter.
    for (int at = 0; at < bmp.colorCount; at += 16) {
      std::string line = FormatUnbounded("%3d:", at);
      for (int i = at; i < at + 16 && i < bmp.colorCount; ++i) {
        const soft::RgbQuad& c = bmp.colors[static_cast<size_t>(i)];
        line += FormatUnbounded(" %02X%02X%02X", c.red, c.green, c.blue);
      }
      rows.Line(line);
    }
  }
  return true;
}

bool DumpWaveFile(Dump d, const std::string& path, bool* playable) {
  *playable = false;
  cWaveData wave;
  if (!LoadWaveFile(path, &wave)) return false;
  const WAVEFORMATEX& f = wave.wfx;
  *playable = WaveFormatPlayable(f);
  d.Line(FormatUnbounded("%u Hz %u-bit, %u channel(s), %zu bytes%s", f.nSamplesPerSec, f.wBitsPerSample,
                         f.nChannels, wave.data.size(), *playable ? "" : "; the mixer cannot play it"));
  d.Line(FormatUnbounded(
      "format: wFormatTag=%u nChannels=%u nSamplesPerSec=%u nAvgBytesPerSec=%u nBlockAlign=%u "
      "wBitsPerSample=%u cbSize=%u",
      f.wFormatTag, f.nChannels, f.nSamplesPerSec, f.nAvgBytesPerSec, f.nBlockAlign, f.wBitsPerSample,
      f.cbSize));
  return true;
}

bool DumpMidiFile(Dump d, const std::string& path) {
  bool opened = false;
  const std::vector<uint8_t> raw = ReadRaw(path, &opened);
  // An MThd chunk takes 14 bytes: format, track count and division follow its 8-byte tag and
  // length. The raw bytes serve this line only; cMidiData reads the file again by itself.
  if (raw.size() >= 14)
    d.Line(FormatUnbounded("file: format %u, %u track(s), division %u, %zu bytes", Be(&raw[8], 2),
                           Be(&raw[10], 2), Be(&raw[12], 2), raw.size()));
  cMidiData midi(path);
  if (!midi.m_pImage) return false;
  const std::vector<BYTE>& image = *midi.m_pImage;
  // Walk the merged track as the stream player does: delta, status, data.
  size_t at = kMidiImageHeaderSize, events = 0, notes = 0, tempos = 0, sysex = 0;
  uint64_t ticks = 0;
  uint32_t firstTempo = 0;
  bool whole = true;
  while (at < image.size()) {
    DWORD delta = 0;
    const int n = ReadVarLenBounded(&image[at], image.size() - at, &delta);
    // A delta that cannot be read, or an event without a size below, ends the walk. The totals up
    // to there are still printed, with a remark on the line of ticks.
    if (n == 0) {
      whole = false;
      break;
    }
    at += static_cast<size_t>(n);
    const size_t size = MidiImageEventSize(&image[at], image.size() - at);
    if (size == 0) {
      whole = false;
      break;
    }
    const BYTE status = image[at];
    ticks += delta;
    ++events;
    // A note-on with velocity 0 is a note-off in MIDI, so it is not counted as a note.
    if ((status & 0xF0) == 0x90 && image[at + 2] != 0) ++notes;
    if (status == 0xF0 || status == 0xF7) ++sysex;
    // A tempo event is FF 51 03 and three bytes, six in all. The tempo is read from the last
    // three, as microseconds per beat: 500000 is 120 beats a minute.
    if (status == 0xFF && image[at + 1] == 0x51 && size >= 6) {
      if (!tempos) firstTempo = Be(&image[at + size - 3], 3);
      ++tempos;
    }
    at += size;
  }
  d.Line(
      FormatUnbounded("merged: %zu bytes, %zu events, %zu notes, %zu system exclusive, %zu tempo change(s)",
                      image.size(), events, notes, sysex, tempos));
  d.Line(FormatUnbounded("merged: %llu ticks, end of song at %lld, first tempo %u us a beat%s",
                         static_cast<unsigned long long>(ticks), static_cast<long long>(midi.m_nEndTime),
                         firstTempo, whole ? "" : "; the stream does not read to its end"));
  return true;
}

bool DumpKeyConfigFile(Dump d, const std::string& path) {
  bool opened = false;
  const std::vector<uint8_t> raw = ReadRaw(path, &opened);
  KeyConfig config;
  // Filled before the read, so the dump never shows uninitialised fields if the reader leaves some
  // alone.
  DefaultKeyConfig(&config);
  if (!ReadKeyConfig(path, &config)) return false;
  d.Line(FormatUnbounded("%zu bytes (%d expected)", raw.size(), kKeyConfigBytes));
  d.Value("nEntryCount", config.nEntryCount);
  d.Value("nJoystickCount", config.nJoystickCount);
  d.Value("bEnable", config.bEnable);
  static const char* const kRoles[kKeyConfigEntries] = {"left",     "right",    "up",       "down",
                                                        "button 1", "button 2", "button 3", "button 4",
                                                        "button 5", "button 6", "button 7", "button 8"};
  d.Line(FormatUnbounded("entries[%d]:", kKeyConfigEntries));
  Dump entries = d.Inner();
  for (int i = 0; i < kKeyConfigEntries; ++i) {
    const KeyConfigEntry& e = config.entries[i];
    entries.Line(FormatUnbounded("[%d] %s: device %d%s, code 0x%04X, reserved 0x%04X", i, kRoles[i],
                                 e.nDevice, e.nDevice == kKeyboardDevice ? " (keyboard)" : " (joystick)",
                                 e.wCode, e.wReserved));
  }
  return true;
}

}  // namespace projcheck

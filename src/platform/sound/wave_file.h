// RIFF wave files: the format block and the sample bytes of a PCM wave.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/win32_defs.h"
#include "platform/sound/mixer.h"

constexpr WORD WAVE_FORMAT_PCM = 1;

// The wave format block as stored at the start of a "fmt " chunk (18 bytes
// on disk; a 16-byte chunk has no cbSize).
struct WAVEFORMATEX {
  WORD wFormatTag = 0;
  WORD nChannels = 0;
  DWORD nSamplesPerSec = 0;
  DWORD nAvgBytesPerSec = 0;
  WORD nBlockAlign = 0;
  WORD wBitsPerSample = 0;
  WORD cbSize = 0;
};
constexpr size_t kWaveFormatBytes = 18;

// One wave as read: its format and the sample bytes actually present in the
// file (a "data" chunk that claims more than the file holds gives what is
// there).
struct cWaveData {
  WAVEFORMATEX wfx;
  std::vector<BYTE> data;
};

// Reads a wave file (stored path form). False when the file cannot be
// opened, is not RIFF "WAVE", has no "fmt " or no "data" chunk after it, or
// is not PCM; the record is then empty.
bool LoadWaveFile(const std::string& fileName, cWaveData* wave);
// The same over bytes in memory.
bool LoadWaveBytes(const BYTE* bytes, size_t size, cWaveData* wave);
void FreeWaveData(cWaveData* wave);

// Whether the mixer can play the format: PCM, 1 or 2 channels, 8 or 16 bits,
// a rate above 0 and a block of channels x bits / 8 bytes.
bool WaveFormatPlayable(const WAVEFORMATEX& wfx);

// The wave's whole frames as signed 16-bit samples for the mixer (8-bit
// samples are unsigned on disk). Null when the format is not playable.
std::shared_ptr<const sound::PcmData> ConvertWaveToPcm(const cWaveData& wave);

#include "platform/sound/wave_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "os/file_system.h"

namespace {

// Random-access bytes of a wave: a file or a block in memory. Reads past the
// end give fewer bytes, never garbage.
class WaveSource {
 public:
  virtual ~WaveSource() = default;
  virtual uint64_t Size() const = 0;
  virtual size_t Read(uint64_t offset, void* out, size_t n) = 0;
};

class MemorySource : public WaveSource {
 public:
  MemorySource(const BYTE* bytes, size_t size) : bytes_(bytes), size_(size) {}
  uint64_t Size() const override { return size_; }
  size_t Read(uint64_t offset, void* out, size_t n) override {
    if (offset >= size_) return 0;
    size_t k = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    std::memcpy(out, bytes_ + offset, k);
    return k;
  }

 private:
  const BYTE* bytes_;
  size_t size_;
};

class FileSource : public WaveSource {
 public:
  explicit FileSource(FILE* f) : f_(f) {
    if (std::fseek(f_, 0, SEEK_END) == 0) {
      long end = std::ftell(f_);
      if (end > 0) size_ = static_cast<uint64_t>(end);
    }
  }
  ~FileSource() override { std::fclose(f_); }
  uint64_t Size() const override { return size_; }
  size_t Read(uint64_t offset, void* out, size_t n) override {
    if (offset >= size_) return 0;
    if (std::fseek(f_, static_cast<long>(offset), SEEK_SET) != 0) return 0;
    return std::fread(out, 1, n, f_);
  }

 private:
  FILE* f_;
  uint64_t size_ = 0;
};

uint32_t Le32(const BYTE* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct Chunk {
  uint64_t dataOffset = 0;
  uint32_t size = 0;
};

// Searches forward from `pos` for a chunk with the id, no further than
// `limit`; chunks of odd size are followed by a pad byte. With `formType`,
// only a "RIFF" chunk of that form matches.
bool FindChunk(WaveSource& src, uint64_t pos, uint64_t limit, const char* id, const char* formType,
               Chunk* found) {
  BYTE header[12];
  while (pos + 8 <= limit) {
    if (src.Read(pos, header, 8) != 8) return false;
    const uint32_t size = Le32(header + 4);
    if (std::memcmp(header, id, 4) == 0) {
      if (!formType) {
        *found = Chunk{pos + 8, size};
        return true;
      }
      if (size >= 4 && pos + 12 <= limit && src.Read(pos + 8, header + 8, 4) == 4 &&
          std::memcmp(header + 8, formType, 4) == 0) {
        *found = Chunk{pos + 8, size};
        return true;
      }
    }
    pos += 8 + static_cast<uint64_t>(size) + (size & 1u);
  }
  return false;
}

bool LoadWave(WaveSource& src, cWaveData* wave) {
  FreeWaveData(wave);
  wave->wfx = WAVEFORMATEX{};
  const uint64_t fileSize = src.Size();
  Chunk riff;
  if (!FindChunk(src, 0, fileSize, "RIFF", "WAVE", &riff)) return false;
  // The form's chunks lie inside the RIFF chunk as far as the file holds it.
  const uint64_t formEnd = std::min<uint64_t>(riff.dataOffset + riff.size, fileSize);
  Chunk fmt;
  if (!FindChunk(src, riff.dataOffset + 4, formEnd, "fmt ", nullptr, &fmt)) return false;

  // At most the 18 bytes of the format block; a shorter chunk (16 bytes, no
  // cbSize) or a cut file leaves the rest 0.
  BYTE raw[kWaveFormatBytes] = {};
  size_t want = std::min<size_t>(fmt.size, kWaveFormatBytes);
  src.Read(fmt.dataOffset, raw, want);
  WAVEFORMATEX& w = wave->wfx;
  w.wFormatTag = Le16(raw);
  w.nChannels = Le16(raw + 2);
  w.nSamplesPerSec = Le32(raw + 4);
  w.nAvgBytesPerSec = Le32(raw + 8);
  w.nBlockAlign = Le16(raw + 12);
  w.wBitsPerSample = Le16(raw + 14);
  w.cbSize = Le16(raw + 16);
  if (w.wFormatTag != WAVE_FORMAT_PCM) return false;

  const uint64_t afterFmt = fmt.dataOffset + fmt.size + (fmt.size & 1u);
  Chunk data;
  if (!FindChunk(src, afterFmt, formEnd, "data", nullptr, &data)) return false;
  // Only the bytes the file really holds: a chunk claiming more than that is
  // cut, never filled with whatever memory held.
  uint64_t present = data.dataOffset < fileSize ? fileSize - data.dataOffset : 0;
  size_t n = static_cast<size_t>(std::min<uint64_t>(data.size, present));
  wave->data.resize(n);
  size_t got = n ? src.Read(data.dataOffset, wave->data.data(), n) : 0;
  wave->data.resize(got);
  return true;
}

}  // namespace

bool LoadWaveFile(const std::string& fileName, cWaveData* wave) {
  FILE* f = os::OpenFile(fileName, "rb");
  if (!f) {
    FreeWaveData(wave);
    return false;
  }
  FileSource src(f);
  bool ok = LoadWave(src, wave);
  if (!ok) FreeWaveData(wave);
  return ok;
}

bool LoadWaveBytes(const BYTE* bytes, size_t size, cWaveData* wave) {
  MemorySource src(bytes, size);
  bool ok = LoadWave(src, wave);
  if (!ok) FreeWaveData(wave);
  return ok;
}

void FreeWaveData(cWaveData* wave) {
  std::vector<BYTE> none;
  wave->data.swap(none);
}

bool WaveFormatPlayable(const WAVEFORMATEX& wfx) {
  if (wfx.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (wfx.nChannels != 1 && wfx.nChannels != 2) return false;
  if (wfx.wBitsPerSample != 8 && wfx.wBitsPerSample != 16) return false;
  if (wfx.nSamplesPerSec == 0 || wfx.nSamplesPerSec > 1000000) return false;
  return wfx.nBlockAlign == wfx.nChannels * wfx.wBitsPerSample / 8;
}

std::shared_ptr<const sound::PcmData> ConvertWaveToPcm(const cWaveData& wave) {
  if (!WaveFormatPlayable(wave.wfx)) return nullptr;
  auto pcm = std::make_shared<sound::PcmData>();
  pcm->rate = static_cast<int>(wave.wfx.nSamplesPerSec);
  pcm->channels = wave.wfx.nChannels;
  const size_t block = wave.wfx.nBlockAlign;
  const size_t frames = wave.data.size() / block;  // a cut last frame is dropped
  const size_t count = frames * pcm->channels;
  pcm->samples.resize(count);
  const BYTE* p = wave.data.data();
  if (wave.wfx.wBitsPerSample == 8) {
    for (size_t i = 0; i < count; ++i) pcm->samples[i] = static_cast<int16_t>((p[i] - 128) * 256);
  } else {
    for (size_t i = 0; i < count; ++i) pcm->samples[i] = static_cast<int16_t>(Le16(p + 2 * i));
  }
  return pcm;
}

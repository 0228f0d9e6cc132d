/*
 * Plays an Ogg Vorbis file from memory, decoding it as the mixer asks for samples. The player
 * object holds the controls and the mixer's stream id, while the decoder is a separate source
 * shared with the mixer. Render drains an SDL audio stream that converts rate and channels, and
 * decodes another piece when it runs dry. The source's mutex keeps the mixer's pulls apart from
 * opening, closing and loop changes. A file has to be opened before Play has any effect.
 */
#include "platform/music/ogg_player.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "os/file_system.h"
#include "platform/sound/mixer.h"

namespace {

// The file is read whole; vorbisfile reads it back through these.
struct MemoryFile {
  std::vector<unsigned char> bytes;
  size_t pos = 0;
};

size_t MemRead(void* ptr, size_t size, size_t count, void* source) {
  auto* f = static_cast<MemoryFile*>(source);
  if (size == 0) return 0;
  const size_t left = f->bytes.size() - f->pos;
  // Like fread, only whole items are delivered: with 10 bytes left and items of 4, two are copied
  // and 2 bytes remain.
  const size_t n = std::min(count, left / size);
  std::memcpy(ptr, f->bytes.data() + f->pos, n * size);
  f->pos += n * size;
  return n;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(f->pos);
  if (whence == SEEK_END) base = static_cast<ogg_int64_t>(f->bytes.size());
  const ogg_int64_t at = base + offset;
  // The position just past the last byte is allowed, as vorbisfile seeks there to find the length.
  // A refused seek leaves the position alone.
  if (at < 0 || at > static_cast<ogg_int64_t>(f->bytes.size())) return -1;
  f->pos = static_cast<size_t>(at);
  return 0;
}

long MemTell(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->pos); }

// There is no close callback, because the bytes belong to the source and CloseLocked frees them.
const ov_callbacks kMemoryCallbacks = {MemRead, MemSeek, nullptr, MemTell};

// The decoder as the mixer pulls it: decoded on the audio thread, converted
// to the mixer's rate and stereo.
class OggSource : public sound::StreamSource {
 public:
  ~OggSource() override { Close(); }

  bool Open(std::vector<unsigned char> bytes, int outRate) {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseLocked();
    file_.bytes = std::move(bytes);
    file_.pos = 0;
    // vorbisfile keeps the pointer to file_, so the bytes must be in place before this call and
    // stay until ov_clear. After a failure open_ is still false, so ov_clear is not called.
    if (ov_open_callbacks(&file_, &vf_, nullptr, 0, kMemoryCallbacks) != 0) {
      file_.bytes.clear();
      return false;
    }
    // Set before the converter is made, so that CloseLocked clears the decoder if that fails.
    open_ = true;
    outRate_ = outRate;
    const vorbis_info* info = ov_info(&vf_, -1);
    if (!info || !MakeConverter(info->channels, static_cast<int>(info->rate))) {
      CloseLocked();
      return false;
    }
    ended_ = false;
    return true;
  }

  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseLocked();
  }

  void SetLoops(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    loops_ = count;
  }

  // Turns true when the decoder runs out, which can be before Render has handed over the last
  // converted samples.
  bool Ended() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_ || !open_;
  }

  size_t Render(int16_t* out, size_t frames) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return 0;
    // A frame is four bytes: two channels of 16 bits.
    const int want = static_cast<int>(frames * 4);
    int have = 0;
    auto* dst = reinterpret_cast<Uint8*>(out);
    while (have < want) {
      const int got = SDL_AudioStreamGet(converter_, dst + have, want - have);
      if (got > 0) {
        have += got;
        continue;
      }
      // After the end, the flushed rest is still fetched by the call above; once that gives
      // nothing, fewer frames than asked for are returned.
      if (ended_ || !Decode()) break;
    }
    return static_cast<size_t>(have / 4);
  }

 private:
  bool MakeConverter(int channels, int rate) {
    if (converter_) SDL_FreeAudioStream(converter_);
    converter_ = nullptr;
    if (channels < 1 || channels > 8 || rate <= 0) return false;
    converter_ =
        SDL_NewAudioStream(AUDIO_S16LSB, static_cast<Uint8>(channels), rate, AUDIO_S16SYS, 2, outRate_);
    channels_ = channels;
    rate_ = rate;
    return converter_ != nullptr;
  }

  // Puts more samples into the converter; false when there are no more.
  bool Decode() {
    char pcm[8192];
    // Bounds the gaps and rewinds in one call, so a file that yields no samples cannot hold up the
    // audio thread.
    for (int holes = 0; holes < 64; ++holes) {
      int section = 0;
      // Asks for little-endian signed 16-bit samples, the input format MakeConverter sets.
      const long n = ov_read(&vf_, pcm, sizeof pcm, 0, 2, 1, &section);
      if (n == OV_HOLE) continue;
      if (n < 0) break;
      if (n == 0) {
        // The count is of repeats after the first pass: with 2 the song is heard three times.
        if (loops_ > 0 && ov_pcm_seek(&vf_, 0) == 0) {
          if (loops_ != kOggLoopForever) --loops_;
          continue;
        }
        break;
      }
      const vorbis_info* info = ov_info(&vf_, section);
      // A chained file may change its format from one link to the next.
      if (info && (info->channels != channels_ || info->rate != rate_) &&
          !MakeConverter(info->channels, static_cast<int>(info->rate)))
        break;
      SDL_AudioStreamPut(converter_, pcm, static_cast<int>(n));
      return true;
    }
    ended_ = true;
    // Releases the samples the converter holds back while waiting for more input. True then sends
    // Render round once more to fetch them.
    SDL_AudioStreamFlush(converter_);
    return SDL_AudioStreamAvailable(converter_) > 0;
  }

  void CloseLocked() {
    if (open_) ov_clear(&vf_);
    open_ = false;
    if (converter_) SDL_FreeAudioStream(converter_);
    converter_ = nullptr;
    file_.bytes.clear();
    file_.pos = 0;
    ended_ = true;
  }

  std::mutex mutex_;
  MemoryFile file_;
  OggVorbis_File vf_{};
  bool open_ = false;
  bool ended_ = true;
  SDL_AudioStream* converter_ = nullptr;
  int channels_ = 0;
  long rate_ = 0;
  int outRate_ = 44100;
  int loops_ = 0;
};

class cVorbisPlayer final : public cOggPlayer {
 public:
  cVorbisPlayer() : source_(std::make_shared<OggSource>()) {}

  bool Open(const char* path) override {
    // Comes first, so the previous song is closed even when the new one cannot be opened.
    Prepare();
    if (!path) return false;
    FILE* f = os::OpenFile(path, "rb");
    if (!f) return false;
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(f);
    return source_->Open(std::move(bytes), sound::Mixer::Instance().Rate());
  }

  void Play() override {
    // A mixerId_ of 0 means the source is not in the mixer; this check keeps it from being added
    // twice.
    if (mixerId_ != 0 || source_->Ended()) return;
    mixerId_ = sound::Mixer::Instance().AddStream(source_);
    // The volume may have been set while no stream existed, so it is applied to each new one.
    sound::Mixer::Instance().SetStreamVolume(mixerId_, volume_);
  }

  void Stop() override {
    if (mixerId_ == 0) return;
    sound::Mixer::Instance().RemoveStream(mixerId_);
    mixerId_ = 0;
  }

  void Prepare() override {
    // Taken out of the mixer before the source is closed.
    Stop();
    paused_ = false;
    source_->Close();
  }

  void SetLoopCount(int count) override { source_->SetLoops(count < 0 ? 0 : count); }

  void SetVolume(int hundredthsDb) override {
    volume_ = hundredthsDb;
    if (mixerId_ != 0) sound::Mixer::Instance().SetStreamVolume(mixerId_, volume_);
  }

  void Pause() override {
    if (mixerId_ == 0) return;
    // Leaving the mixer does not touch the decoder, so Resume continues where the song was.
    Stop();
    paused_ = true;
  }

  void Resume() override {
    if (!paused_) return;
    paused_ = false;
    Play();
  }

  bool IsPlaying() override { return mixerId_ != 0 && !source_->Ended(); }

  void Destroy() override {
    Prepare();
    delete this;
  }

 private:
  // Private, so the player can be ended only through Destroy, which first leaves the mixer.
  ~cVorbisPlayer() = default;

  std::shared_ptr<OggSource> source_;
  int mixerId_ = 0;
  int volume_ = 0;
  bool paused_ = false;
};

}  // namespace

// Null when there is no memory for the player; otherwise the caller owns it and ends it with
// Destroy.
cOggPlayer* CreateOggPlayer() { return new (std::nothrow) cVorbisPlayer(); }

/*
 * Provides the Windows MIDI stream calls on top of the sound mixer and a software synthesiser. An
 * owner opens a stream, sets its division, prepares buffers of timed records, queues them and
 * restarts the stream; from then on the mixer's calls to Render walk the queue, send each record
 * to the sink at its sample and post messages when buffers or marked records are done. The
 * stream's mutex separates the render from the calls, and a registry under its own mutex turns
 * handles into live streams. Before closing, the queue has to be emptied, by stop or reset or by
 * playing to its end.
 */
#include "platform/music/midi_out.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "os/messages.h"
#include "platform/music/sound_font_sink.h"
#include "platform/sound/mixer.h"

namespace {

// Ticks per quarter note until the owner sets the division, and whenever the division set gives no
// usable tick length.
constexpr DWORD kDefaultDivision = 96;
constexpr DWORD kDefaultTempo = 500000;  // microseconds per quarter note
// The three DWORDs of a MIDIEVENT: delta time, stream ID and event.
constexpr DWORD kRecordSize = 12;

// Copied bytewise because the buffer is a plain char pointer with no promise of alignment.
DWORD ReadWord(const char* p) {
  DWORD v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

struct MidiStreamHandle : public sound::StreamSource {
  // The header and its data belong to the caller and must stay valid until MHDR_DONE is set.
  struct Queued {
    MIDIHDR* header;
    DWORD read;  // offset of the next record to play
  };

  // Held by Render and by the calls that touch the queue, the timing or the sink. The methods
  // below expect it to be held already, apart from Post, which open and close call without it.
  std::mutex mutex;
  std::shared_ptr<music::IMidiSink> sink;
  // Zero means that no messages are posted.
  DWORD callbackThread = 0;
  int mixerId = 0;
  int rate = 44100;
  std::deque<Queued> queue;
  bool running = false;
  // The 16-bit division word of a MIDI file: ticks per quarter note, or a time code when bit 15 is
  // set.
  DWORD division = kDefaultDivision;
  DWORD tempo = kDefaultTempo;
  // Samples played since the last stop; it moves only while there is an
  // event to wait for, and always stands on the last event's time.
  uint64_t clock = 0;
  // The fraction of a sample carried from event to event (over the tick
  // fraction's denominator).
  unsigned __int128 remainder = 0;
  // Whether `target` holds the time of the head record. It is cleared when that record is played,
  // a property is set or the stream is flushed.
  bool haveTarget = false;
  uint64_t target = 0;
  unsigned __int128 targetRemainder = 0;
  // Atomic because MidiStreamCallbacksPosted reads it without the stream's lock.
  std::atomic<int> callbacksPosted{0};

  // Cuts the output at event times, so that events take effect on their exact sample. With 256
  // frames wanted and an event due in 100, it renders 100, dispatches, and goes on with the other
  // 156. Events due at the same time are dispatched one after another with no sound between them.
  size_t Render(int16_t* out, size_t frames) override {
    std::lock_guard<std::mutex> lock(mutex);
    size_t done = 0;
    while (done < frames) {
      size_t n = frames - done;
      const bool timed = running && !queue.empty();
      if (timed) {
        // The head was used up and removed; go round again, as the queue may now be empty.
        if (!haveTarget && !ComputeTarget()) continue;
        if (target <= clock) {
          Dispatch();
          continue;
        }
        n = static_cast<size_t>(std::min<uint64_t>(n, target - clock));
      }
      // Also runs while stopped or without buffers, so that the sink can let sounds die away; the
      // clock then stands still. The output is interleaved stereo, hence 2 * done.
      sink->Render(out + 2 * done, n);
      done += n;
      if (timed) clock += n;
    }
    return frames;
  }

  void Post(UINT msg, MIDIHDR* header) {
    if (callbackThread == 0) return;
    // Counted before the message goes out, so a receiver cannot see a message that is not in the
    // count yet; a failed post takes it back.
    if (msg == MM_MOM_POSITIONCB) callbacksPosted.fetch_add(1);
    if (!PostThreadMessage(callbackThread, msg, reinterpret_cast<WPARAM>(this),
                           reinterpret_cast<LPARAM>(header)) &&
        msg == MM_MOM_POSITIONCB)
      callbacksPosted.fetch_sub(1);
  }

  // The flags change only after the header has left the queue: once MHDR_DONE shows, the owner may
  // refill the buffer or queue it again.
  void FinishHead() {
    MIDIHDR* h = queue.front().header;
    queue.pop_front();
    StoreHeaderWord(h->dwFlags, (LoadHeaderWord(h->dwFlags) & ~MHDR_INQUEUE) | MHDR_DONE);
    Post(MM_MOM_DONE, h);
  }

  // Samples per tick as a fraction: with a time-code division ticks come at
  // frames per second times ticks per frame and the tempo does not apply.
  void TickFraction(unsigned __int128* numerator, unsigned __int128* denominator) const {
    using U = unsigned __int128;
    if (division & 0x8000) {
      // The high byte is the negated frame rate. Division 0xE728 means E7 = -25, so 25 frames of
      // 0x28 = 40 ticks: 1000 ticks a second, or 44100 / 1000 samples a tick at 44100 Hz.
      const int fps = -static_cast<int8_t>(division >> 8);
      const unsigned ticksPerFrame = division & 0xFF;
      if (fps > 0 && ticksPerFrame > 0) {
        *numerator = static_cast<U>(rate);
        *denominator = static_cast<U>(fps) * ticksPerFrame;
        return;
      }
    }
    // At 96 ticks, tempo 500000 and 44100 Hz a tick lasts 500000 * 44100 / 96000000 = 229.6875
    // samples.
    const DWORD ppqn = (division & 0x8000) || division == 0 ? kDefaultDivision : division;
    *numerator = static_cast<U>(tempo) * static_cast<unsigned>(rate);
    *denominator = static_cast<U>(ppqn) * 1000000u;
  }

  // The sample time of the head record; false when the head was used up.
  bool ComputeTarget() {
    Queued& q = queue.front();
    // Not even one whole record is left; this also finishes a buffer queued with no data.
    if (q.read + kRecordSize > q.header->dwBytesRecorded) {
      FinishHead();
      return false;
    }
    const DWORD delta = ReadWord(q.header->lpData + q.read);
    unsigned __int128 perTick, den;
    TickFraction(&perTick, &den);
    // Adding the carried fraction keeps rounding from piling up. With 229.6875 samples a tick, two
    // events one tick apart each fall after 229 and then 230 samples, and 0.375 is carried on.
    const unsigned __int128 num = remainder + static_cast<unsigned __int128>(delta) * perTick;
    target = clock + static_cast<uint64_t>(num / den);
    // Kept apart from `remainder` until the record is played, so that working out the target again
    // does not add the fraction twice.
    targetRemainder = num % den;
    haveTarget = true;
    return true;
  }

  // Plays the head record and steps past it. Types without a branch here, such as MEVT_NOP, make
  // no sound but still take their time and can still ask for a callback.
  void Dispatch() {
    haveTarget = false;
    remainder = targetRemainder;
    Queued& q = queue.front();
    MIDIHDR* h = q.header;
    const char* rec = h->lpData + q.read;
    const DWORD event = ReadWord(rec + 8);
    DWORD size = kRecordSize;
    // Drops the callback bit but keeps the long bit: a top byte of C0 gives 80, MEVT_LONGMSG.
    const BYTE type = static_cast<BYTE>((event >> 24) & ~(MEVT_F_CALLBACK >> 24));
    if (event & MEVT_F_LONG) {
      const DWORD length = event & 0xFFFFFF;
      const DWORD padded = (length + 3) & ~3u;
      // The parameters take up whole DWORDs, so 5 bytes occupy 8. ComputeTarget has made sure that
      // the record itself fits, so the subtraction cannot wrap.
      if (padded > h->dwBytesRecorded - q.read - kRecordSize) {
        FinishHead();  // a record running past the buffer ends it
        return;
      }
      size += padded;
      if (type == MEVT_LONGMSG) sink->SysEx(reinterpret_cast<const BYTE*>(rec + kRecordSize), length);
    } else if (type == MEVT_SHORTMSG) {
      const DWORD message = event & 0xFFFFFF;
      const BYTE status = static_cast<BYTE>(message);
      // An end-of-song marker (FF 2F 00) is not a system reset.
      if (status >= 0x80 && status < 0xF0) sink->ShortMsg(message);
    } else if (type == MEVT_TEMPO) {
      // Counts from the next record on, as this one's time is already settled.
      tempo = event & 0xFFFFFF;
    }
    // The owner is told where the record starts, so its offset is saved before `read` moves on.
    const DWORD at = q.read;
    q.read += size;
    const bool last = q.read + kRecordSize > h->dwBytesRecorded;
    if (event & MEVT_F_CALLBACK) {
      StoreHeaderWord(h->dwOffset, at);
      if (last) {
        // Done first: the owner refills this very buffer on the callback.
        queue.pop_front();
        StoreHeaderWord(h->dwFlags, (LoadHeaderWord(h->dwFlags) & ~MHDR_INQUEUE) | MHDR_DONE);
        Post(MM_MOM_POSITIONCB, h);
        Post(MM_MOM_DONE, h);
        return;
      }
      Post(MM_MOM_POSITIONCB, h);
    }
    if (last) FinishHead();
  }

  // Hands every queued buffer back as done, with its message, and rewinds the timing. The tempo
  // returns to its default while the division stays; a restart is needed before anything queued
  // later plays.
  void Flush() {
    sink->AllNotesOff();
    while (!queue.empty()) FinishHead();
    running = false;
    clock = 0;
    remainder = 0;
    haveTarget = false;
    tempo = kDefaultTempo;
  }
};

namespace {

// Guards both the stream map and the sink factory.
std::mutex g_RegistryMutex;
std::map<MidiStreamHandle*, std::shared_ptr<MidiStreamHandle>> g_Streams;

// A function-local static, so it is constructed on first use, whatever the order in which other
// files' globals are set up.
music::MidiSinkFactory& Factory() {
  static music::MidiSinkFactory factory;
  return factory;
}

// Looks the handle up without dereferencing it, so null, closed or unknown handles give null. The
// shared pointer returned keeps the stream alive for the length of a call even if another thread
// closes it.
std::shared_ptr<MidiStreamHandle> Find(HMIDISTRM h) {
  std::lock_guard<std::mutex> lock(g_RegistryMutex);
  auto it = g_Streams.find(h);
  return it == g_Streams.end() ? nullptr : it->second;
}

// The structure must reach through dwOffset, the last field used here; one that lacks dwReserved
// is accepted.
bool HeaderUsable(const MIDIHDR* header, UINT size) {
  return header && size >= offsetof(MIDIHDR, dwOffset) + sizeof(DWORD);
}

}  // namespace

namespace music {

void SetMidiSinkFactory(MidiSinkFactory factory) {
  std::lock_guard<std::mutex> lock(g_RegistryMutex);
  Factory() = std::move(factory);
}

// With a factory set the SoundFont is not needed, so none is loaded. The inner block releases the
// registry before loading starts.
void PrepareMidiSink() {
  {
    std::lock_guard<std::mutex> lock(g_RegistryMutex);
    if (Factory()) return;
  }
  StartSoundFontLoad();
}

int MidiStreamCallbacksPosted(HMIDISTRM stream) {
  auto s = Find(stream);
  return s ? s->callbacksPosted.load() : 0;
}

}  // namespace music

// With CALLBACK_THREAD `callback` is the ID of the thread that gets the messages. On failure no
// stream is registered.
MMRESULT midiStreamOpen(HMIDISTRM* stream, UINT* deviceId, DWORD cMidi, DWORD_PTR callback, DWORD_PTR,
                        DWORD flags) {
  if (!stream || !deviceId) return MMSYSERR_INVALPARAM;
  *stream = nullptr;
  if (*deviceId != MIDI_MAPPER && *deviceId != 0) return MMSYSERR_BADDEVICEID;
  if (cMidi != 1) return MMSYSERR_INVALPARAM;
  if (flags != CALLBACK_THREAD && flags != 0) return MMSYSERR_INVALFLAG;
  auto s = std::make_shared<MidiStreamHandle>();
  s->rate = sound::Mixer::Instance().Rate();
  music::MidiSinkFactory factory;
  {
    std::lock_guard<std::mutex> lock(g_RegistryMutex);
    // One synthesiser, one stream on it at a time.
    if (!g_Streams.empty()) return MMSYSERR_ALLOCATED;
    factory = Factory();
  }
  // Not under the registry's lock: the first song may wait for the
  // SoundFont, and every other stream call would wait with it.
  std::shared_ptr<music::IMidiSink> sink = factory ? factory(s->rate) : music::MakeSoundFontSink(s->rate);
  if (!sink) return MMSYSERR_NODRIVER;
  {
    std::lock_guard<std::mutex> lock(g_RegistryMutex);
    // Asked again because another open may have finished while the lock was released.
    if (!g_Streams.empty()) return MMSYSERR_ALLOCATED;
    s->sink = std::move(sink);
    s->sink->Reset();
    if (flags == CALLBACK_THREAD) s->callbackThread = static_cast<DWORD>(callback);
    g_Streams[s.get()] = s;
  }
  // From here on the audio thread may call Render, so the sink and the callback thread have to be
  // in place by now.
  s->mixerId = sound::Mixer::Instance().AddStream(s);
  *stream = s.get();
  s->Post(MM_MOM_OPEN, nullptr);
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamClose(HMIDISTRM stream) {
  auto s = Find(stream);
  if (!s) return MMSYSERR_INVALHANDLE;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    // Queued buffers still belong to playback; the owner must stop or reset the stream first, or
    // let them finish.
    if (!s->queue.empty()) return MIDIERR_STILLPLAYING;
    s->sink->AllNotesOff();
  }
  {
    std::lock_guard<std::mutex> lock(g_RegistryMutex);
    // Later calls with this handle now fail, while the local `s` keeps the object alive until the
    // mixer has let go of it.
    g_Streams.erase(s.get());
  }
  // Not under the stream's lock: the render takes it.
  sound::Mixer::Instance().RemoveStream(s->mixerId);
  // The message carries the old handle only as a number; it can be compared but no longer used in
  // a call.
  s->Post(MM_MOM_CLOSE, nullptr);
  return MMSYSERR_NOERROR;
}

// `data` is a pair of DWORDs, the structure's size (8) and the value. The size must be filled in
// for a get as well.
MMRESULT midiStreamProperty(HMIDISTRM stream, BYTE* data, DWORD property) {
  auto s = Find(stream);
  if (!s) return MMSYSERR_INVALHANDLE;
  if (!data) return MMSYSERR_INVALPARAM;
  const bool set = property & MIDIPROP_SET;
  const bool get = property & MIDIPROP_GET;
  // Exactly one of the two must be given; both or neither is refused.
  if (set == get) return MMSYSERR_INVALFLAG;
  const DWORD which = property & ~(MIDIPROP_SET | MIDIPROP_GET);
  if (which != MIDIPROP_TIMEDIV && which != MIDIPROP_TEMPO) return MMSYSERR_INVALFLAG;
  DWORD words[2];
  std::memcpy(words, data, sizeof words);
  if (words[0] != sizeof words) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(s->mutex);
  DWORD& field = which == MIDIPROP_TIMEDIV ? s->division : s->tempo;
  if (get) {
    words[1] = field;
    std::memcpy(data, words, sizeof words);
    return MMSYSERR_NOERROR;
  }
  // The division is a 16-bit word, so 1 to 0xFFFF is accepted.
  if (which == MIDIPROP_TIMEDIV && (words[1] == 0 || words[1] > 0xFFFF)) return MMSYSERR_INVALPARAM;
  field = words[1];
  // The head record's time was worked out with the old value; the next Render does it again.
  s->haveTarget = false;
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutPrepareHeader(HMIDISTRM stream, MIDIHDR* header, UINT headerSize) {
  auto s = Find(stream);
  if (!s) return MMSYSERR_INVALHANDLE;
  if (!HeaderUsable(header, headerSize) || !header->lpData) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(s->mutex);
  StoreHeaderWord(header->dwFlags, LoadHeaderWord(header->dwFlags) | MHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutUnprepareHeader(HMIDISTRM stream, MIDIHDR* header, UINT headerSize) {
  auto s = Find(stream);
  if (!s) return MMSYSERR_INVALHANDLE;
  if (!HeaderUsable(header, headerSize)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(s->mutex);
  const DWORD flags = LoadHeaderWord(header->dwFlags);
  // A buffer in the queue is still read by the render, so it cannot be given up yet.
  if (flags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
  StoreHeaderWord(header->dwFlags, flags & ~MHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

// Appends a prepared buffer; it may be queued before the restart and waits until then. Deltas run
// on across buffers, the first record of one counting from the last record of the one before.
MMRESULT midiStreamOut(HMIDISTRM stream, MIDIHDR* header, UINT headerSize) {
  auto s = Find(stream);
  if (!s) return MMSYSERR_INVALHANDLE;
  if (!HeaderUsable(header, headerSize) || !header->lpData) return MMSYSERR_INVALPARAM;
  // The recorded bytes must lie within the buffer and be whole DWORDs, as the records are.
  if (header->dwBytesRecorded > header->dwBufferLength || header->dwBytesRecorded % 4 != 0)
    return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(s->mutex);
  const DWORD flags = LoadHeaderWord(header->dwFlags);
  if (!(flags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
  if (flags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
  StoreHeaderWord(header->dwOffset, 0);
  StoreHeaderWord(header->dwFlags, (flags & ~MHDR_DONE) | MHDR_INQUEUE | MHDR_ISSTRM);
  s->queue.push_back({header, 0});
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamRestart(HMIDISTRM stream) {
  auto s = Find(stream);
  if (!s) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> lock(s->mutex);
  s->running = true;
  return MMSYSERR_NOERROR;
}

// The queue, clock and carried fraction stay as they are, so a restart goes on from the same
// point; notes that were sounding are not struck again.
MMRESULT midiStreamPause(HMIDISTRM stream) {
  auto s = Find(stream);
  if (!s) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> lock(s->mutex);
  if (s->running) s->sink->AllNotesOff();
  s->running = false;
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamStop(HMIDISTRM stream) {
  auto s = Find(stream);
  if (!s) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> lock(s->mutex);
  s->Flush();
  return MMSYSERR_NOERROR;
}

// As midiStreamStop, and the sink is reset too.
MMRESULT midiOutReset(HMIDISTRM stream) {
  auto s = Find(stream);
  if (!s) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> lock(s->mutex);
  s->Flush();
  s->sink->Reset();
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutShortMsg(HMIDISTRM stream, DWORD message) {
  auto s = Find(stream);
  if (!s) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> lock(s->mutex);
  const BYTE status = static_cast<BYTE>(message);
  // Goes straight to the sink, past the queue and the timing, so it needs a full channel status of
  // 80 to EF; running status is not accepted.
  if (status < 0x80 || status >= 0xF0) return MMSYSERR_INVALPARAM;
  s->sink->ShortMsg(message & 0xFFFFFF);
  return MMSYSERR_NOERROR;
}

namespace {

struct ErrorTextRow {
  DWORD error;
  const char* text;
};

const ErrorTextRow kErrorTexts[] = {
    {MMSYSERR_NOERROR, "エラーはありません。"},
    {MMSYSERR_ERROR, "原因不明のエラーです。"},
    {MMSYSERR_BADDEVICEID, "デバイス番号が範囲外です。"},
    {MMSYSERR_ALLOCATED, "MIDI 出力は別のストリームが使用中です。"},
    {MMSYSERR_INVALHANDLE, "ストリームのハンドルが無効です。"},
    {MMSYSERR_NODRIVER, "MIDI 音源がありません (/usr/share/sounds/sf2 に SoundFont が見つかりません)。"},
    {MMSYSERR_NOMEM, "メモリが足りません。"},
    {MMSYSERR_INVALFLAG, "フラグが無効です。"},
    {MMSYSERR_INVALPARAM, "パラメータが無効です。"},
    {MIDIERR_UNPREPARED, "ヘッダーが準備されていません。"},
    {MIDIERR_STILLPLAYING, "バッファがまだ再生中です。"},
};

}  // namespace

// `size` counts bytes including the closing zero; a longer text is cut and still returns 1. An
// unlisted error returns 0 with an empty text.
BOOL mciGetErrorStringA(DWORD error, char* text, UINT size) {
  if (!text || size == 0) return 0;
  text[0] = '\0';
  for (const ErrorTextRow& row : kErrorTexts) {
    if (row.error != error) continue;
    const size_t n = std::min<size_t>(std::strlen(row.text), size - 1);
    std::memcpy(text, row.text, n);
    text[n] = '\0';
    return 1;
  }
  return 0;
}

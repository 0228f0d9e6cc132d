/*
 * Packs the events of a merged song image into stream records and keeps two buffers of them in
 * rotation. Opening starts the callback thread, opens the stream and queues the first buffer while
 * the stream is paused; playing restarts the stream and queues the second. A full buffer has the
 * callback flag on its last record, so playing that record wakes the thread, which fills the next
 * buffer. The end-of-song record carries the same flag and makes the thread stop, rewind and
 * perhaps play again. Functions ending in Locked expect m_Mutex to be held.
 */
#include "platform/music/midi_stream.h"

#include <cstring>
#include <thread>

#include "core/checked.h"
#include "core/log.h"
#include "core/paths.h"
#include "os/messages.h"
#include "platform/music/midi_out.h"

namespace {

constexpr UINT kHeaderSize = 64;
// A record is three words: the delta at 0, a zero at 4 and the event at 8. The data of a long
// event follows from 12.
constexpr DWORD kRecordSize = 12;
// Cannot be a real record offset, since those stay below the buffer size.
constexpr DWORD kNoRecord = 0xFFFFFFFFu;

void PutWord(char* at, DWORD v) { std::memcpy(at, &v, sizeof v); }
DWORD GetWord(const char* at) {
  DWORD v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// Saturates instead of wrapping, so a huge delay cannot turn into a short one: 0xFFFFFFF0 plus
// 0x20 gives 0xFFFFFFFF, not 0x10.
DWORD AddTicks(DWORD a, DWORD b) { return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b; }

// Size of the record a long event makes: 12 and its status and data bytes,
// padded to four.
size_t LongRecordSize(const BYTE* event, size_t size) {
  DWORD count;
  if (ReadVarLenBounded(event + 1, size - 1, &count) == 0) return 0;
  // Must agree with the sum in PackLong. With 5 data bytes, 5 + 1 + 3 = 9 rounds down to 8, giving
  // 20. In a buffer of 24000, 23987 data bytes just fit and 23988 need 24004.
  return kRecordSize + ((static_cast<size_t>(count) + 1 + 3) & ~static_cast<size_t>(3));
}

}  // namespace

// Without an image no thread or stream is made; Usable() then stays false and Play and Stop do
// nothing.
cMidiStream::cMidiStream(const std::string& fileName) : cMidiData(fileName) {
  if (m_pImage) Open();
}

cMidiStream::~cMidiStream() {
  // The callback thread ends before anything it could touch goes away.
  if (m_Thread.m_hThread) {
    PostThreadMessage(m_Thread.m_dwThreadId, WM_QUIT, 0, 0);
    // Waited for before the lock is taken: the thread may be inside OnPositionCallback waiting for
    // m_Mutex, and holding it here would deadlock.
    m_Thread.WaitEnd();
  }
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!m_hStream) return;
  const char* name = m_szFileName.c_str();
  // The reset marks the queued headers done, so the unprepare calls below meet none that is still
  // in the queue.
  MMRESULT r = midiOutReset(m_hStream);
  if (r != MMSYSERR_NOERROR) LogPrintfBoth("Midi %s Reset %s", name, ErrorText(r));
  for (MIDIHDR& h : m_Headers) {
    r = midiOutUnprepareHeader(m_hStream, &h, kHeaderSize);
    if (r != MMSYSERR_NOERROR) LogPrintfBoth("Midi %s Unprepare %s", name, ErrorText(r));
  }
  r = midiStreamClose(m_hStream);
  if (r != MMSYSERR_NOERROR) LogPrintfBoth("Midi %s Close %s", name, ErrorText(r));
  m_hStream = nullptr;
}

void cMidiStream::Open() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  const char* name = m_szFileName.c_str();
  m_nNextBuffer = 0;
  m_nBufferCount = kMidiBufferCount;
  m_nBufferSize = kMidiBufferSize;
  for (int i = 0; i < kMidiBufferCount; ++i) {
    // The storage is made of DWORDs so that the records start on a four-byte boundary: 24000 bytes
    // are 6000 elements.
    m_Buffers[i].assign(m_nBufferSize / sizeof(DWORD), 0);
    m_Headers[i] = MIDIHDR{};
    m_Headers[i].lpData = reinterpret_cast<char*>(m_Buffers[i].data());
    m_Headers[i].dwBufferLength = m_nBufferSize;
    m_Headers[i].dwUser = static_cast<DWORD_PTR>(i);
  }
  if (m_Thread.Start(MidiCallbackThread, this)) {
    // Posting to a thread fails until it has a message queue. The probe is repeated, up to 1000
    // times with 1 ms between, so that the stream's callbacks find a queue; the thread's loop
    // ignores WM_APP.
    for (int tries = 0; tries < 1000 && !PostThreadMessage(m_Thread.m_dwThreadId, WM_APP, 0, 0); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  UINT device = MIDI_MAPPER;
  MMRESULT r = midiStreamOpen(&m_hStream, &device, 1, m_Thread.m_dwThreadId, 0, CALLBACK_THREAD);
  if (r != MMSYSERR_NOERROR) {
    // Nothing more can work without a stream: the player stays silent.
    LogPrintfBoth("Midi %s Open %s", name, ErrorText(r));
    m_hStream = nullptr;
    return;
  }
  const std::vector<BYTE>& image = *m_pImage;
  // The division is stored high byte first in the image header: 01 E0 becomes 480. The 8 is the
  // size of the property structure, two DWORDs.
  MIDIPROPTIMEDIV prop{8, static_cast<DWORD>(image[12] << 8 | image[13])};
  r = midiStreamProperty(m_hStream, reinterpret_cast<BYTE*>(&prop), MIDIPROP_SET | MIDIPROP_TIMEDIV);
  if (r != MMSYSERR_NOERROR) LogPrintfBoth("Midi %s Property %s", name, ErrorText(r));
  m_nPosition = kMidiImageHeaderSize;
  m_nState = kMidiStopped;
  // Queued while the stream is still paused, so that Play has something to sound at once.
  OutNextLocked();
}

void cMidiStream::Play(int loop) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  PlayLocked(loop);
}

void cMidiStream::PlayLocked(int loop) {
  if (!Usable()) return;
  // Set before the state is checked, so a Play during playback changes just the looping.
  m_bLoop = loop;
  if (m_nState == kMidiPlaying) return;
  MMRESULT r = midiStreamRestart(m_hStream);
  if (r != MMSYSERR_NOERROR) LogPrintfBoth("Midi %s Restart %s", m_szFileName.c_str(), ErrorText(r));
  const int was = m_nState.exchange(kMidiPlaying);
  // A pause leaves the queued buffers where they were, so resuming needs no refill.
  if (was == kMidiPaused) return;
  // From a stop just one buffer is queued, by Open or StopLocked. This adds the second, unless the
  // first already took in the whole song.
  if (m_nPosition < m_pImage->size()) OutNextLocked();
}

void cMidiStream::Stop(int pause) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  StopLocked(pause);
}

void cMidiStream::StopLocked(int pause) {
  if (!Usable()) return;
  if (pause == 0) {
    // Stopping hands the queued headers back as done; otherwise OutNextLocked below could find its
    // header in the queue and leave the rewound song without a buffer.
    MMRESULT r = midiStreamStop(m_hStream);
    if (r != MMSYSERR_NOERROR) LogPrintfBoth("Midi %s Stop %s", m_szFileName.c_str(), ErrorText(r));
    m_nState = kMidiStopped;
    m_nPosition = kMidiImageHeaderSize;
    // Ticks carried from the abandoned pass would otherwise delay the first record of the next
    // one.
    m_nPendingDelta = 0;
    OutNextLocked();
  } else if (m_nState == kMidiPlaying) {
    MMRESULT r = midiStreamPause(m_hStream);
    if (r != MMSYSERR_NOERROR) LogPrintfBoth("Midi %s Pause %s", m_szFileName.c_str(), ErrorText(r));
    m_nState = kMidiPaused;
  }
}

void cMidiStream::OutNext() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  OutNextLocked();
}

void cMidiStream::OutNextLocked() {
  if (!Usable()) return;
  if (m_nPosition >= m_pImage->size()) return;
  MIDIHDR* h = &m_Headers[m_nNextBuffer];
  // The buffer whose turn it is has not been played out yet. Position and turn stay unchanged, so
  // a later callback can try again.
  if (LoadHeaderWord(h->dwFlags) & MHDR_INQUEUE) return;
  // Advances by image bytes used, not by record bytes written; the two differ, as skipped events
  // write nothing.
  m_nPosition += FillBuffer(m_nPosition, h);
  const char* name = m_szFileName.c_str();
  // FillBuffer has cleared the header's flags, so it is prepared anew on each turn.
  MMRESULT r = midiOutPrepareHeader(m_hStream, h, kHeaderSize);
  if (r != MMSYSERR_NOERROR) LogPrintfBoth("Midi %s Prepare %s", name, ErrorText(r));
  r = midiStreamOut(m_hStream, h, kHeaderSize);
  if (r != MMSYSERR_NOERROR) LogPrintfBoth("Midi %s Out %s", name, ErrorText(r));
  m_nNextBuffer = (m_nNextBuffer + 1) % m_nBufferCount;
}

// Fills the buffer from `position` until an event does not fit, the song ends or the image does,
// and returns the image bytes used up. Ticks of unwritten events stay in m_nPendingDelta, so
// buffers have to be filled in song order.
DWORD cMidiStream::FillBuffer(size_t position, MIDIHDR* header) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  std::memset(header->lpData, 0, m_nBufferSize);
  DWORD used = 0;
  DWORD consumed = 0;
  DWORD lastRecord = kNoRecord;
  const BYTE* image = m_pImage ? m_pImage->data() : nullptr;
  const size_t size = m_pImage ? m_pImage->size() : 0;
  size_t p = position;
  while (p < size) {
    DWORD delta;
    const int n = ReadVarLenBounded(image + p, size - p, &delta);
    const size_t eventSize = n ? MidiImageEventSize(image + p + n, size - p - n) : 0;
    if (eventSize == 0) {
      // Claiming the whole remainder moves the position to the end of the image, so no later
      // refill trips over the same bytes.
      consumed = static_cast<DWORD>(size - position);  // not an image of ours: give up on the rest
      break;
    }
    const BYTE* event = image + p + n;
    // Compared with `used` afterwards to tell whether a record was written; most meta events write
    // none.
    const DWORD before = used;
    DWORD took;
    bool endOfSong = false;
    if (event[0] == 0xF0 || event[0] == 0xF7) {
      // A message larger than a whole buffer would never fit and stall the
      // song at every refill: it is left out, its time kept.
      if (LongRecordSize(event, eventSize) > m_nBufferSize) {
        LogPrintfBoth("Midi %s Fill %u バイトのイベントはバッファに入らないので飛ばします",
                      m_szFileName.c_str(), static_cast<unsigned>(eventSize));
        m_nPendingDelta = AddTicks(m_nPendingDelta, delta);
        consumed += static_cast<DWORD>(n + eventSize);
        p += n + eventSize;
        continue;
      }
      took = PackLong(delta, event, header, &used);
    } else if (eventSize == 3 && event[0] == 0xFF && event[1] == 0x2F && event[2] == 0x00) {
      // Tested before the other meta events, because PackMeta would write no record for it and the
      // end would go unnoticed.
      took = PackEndOfSong(delta, event, header, &used);
      endOfSong = true;
    } else if (event[0] == 0xFF) {
      took = PackMeta(delta, event, header, &used);
    } else {
      took = PackShort(delta, event, header, &used);
    }
    if (took == 0) {
      // The event that did not fit stays for the next buffer, and the last record written gets the
      // callback flag that will ask for it. With short events only, 2000 records fill 24000 bytes
      // and the one at 23988 is flagged.
      if (lastRecord != kNoRecord) {
        char* ev = header->lpData + lastRecord + 8;
        PutWord(ev, GetWord(ev) | MEVT_F_CALLBACK);
      }
      break;
    }
    if (used != before) lastRecord = before;
    consumed += static_cast<DWORD>(n) + took;
    p += static_cast<size_t>(n) + took;
    // No flag is added here: the end-of-song event already contains it.
    if (endOfSong) break;
  }
  header->dwBytesRecorded = used;
  header->dwFlags = 0;
  header->lpNext = nullptr;
  header->reserved = 0;
  header->dwOffset = 0;
  std::memset(header->dwReserved, 0, sizeof header->dwReserved);
  return consumed;
}

DWORD cMidiStream::PackShort(DWORD delta, const BYTE* event, MIDIHDR* header, DWORD* used) {
  if (*used + kRecordSize > m_nBufferSize) return 0;
  const BYTE s = event[0];
  DWORD message;
  DWORD took;
  // Program change and channel pressure have one data byte, the other channel messages two: C5 07
  // becomes 0x000007C5, and 90 3C 64 becomes 0x00643C90.
  if (s >= 0xC0 && s <= 0xDF) {
    message = static_cast<DWORD>(event[1]) << 8 | s;
    took = 2;
  } else {
    message = static_cast<DWORD>(event[2]) << 16 | static_cast<DWORD>(event[1]) << 8 | s;
    took = 3;
  }
  char* rec = header->lpData + *used;
  PutWord(rec, AddTicks(delta, m_nPendingDelta));
  PutWord(rec + 4, 0);
  PutWord(rec + 8, message);
  m_nPendingDelta = 0;
  *used += kRecordSize;
  return took;
}

DWORD cMidiStream::PackLong(DWORD delta, const BYTE* event, MIDIHDR* header, DWORD* used) {
  DWORD count;
  const int n = ReadVarLen(event + 1, &count);
  // The status byte counts as data. The event word holds this unpadded length while `used` grows
  // by the padded one: 5 data bytes give a length of 6 and a record of 12 + 8 = 20.
  const DWORD params = count + 1;
  const DWORD padded = (params + 3) & ~3u;
  if (*used + kRecordSize + padded > m_nBufferSize) return 0;
  char* rec = header->lpData + *used;
  PutWord(rec, AddTicks(delta, m_nPendingDelta));
  PutWord(rec + 4, 0);
  PutWord(rec + 8, MEVT_F_LONG | params);
  rec[kRecordSize] = static_cast<char>(event[0]);
  std::memcpy(rec + kRecordSize + 1, event + 1 + n, count);  // the rest is zero from the fill
  m_nPendingDelta = 0;
  *used += kRecordSize + padded;
  return 1 + static_cast<DWORD>(n) + count;
}

DWORD cMidiStream::PackMeta(DWORD delta, const BYTE* event, MIDIHDR* header, DWORD* used) {
  DWORD length;
  const int n = ReadVarLen(event + 2, &length);
  const DWORD took = 2 + static_cast<DWORD>(n) + length;
  // Tempo is the one meta event written here. Its three bytes go high byte first into the low 24
  // bits: 07 A1 20 is 500000 microseconds per quarter note.
  if (event[1] == 0x51 && length == 3) {
    if (*used + kRecordSize > m_nBufferSize) return 0;
    const BYTE* t = event + 2 + n;
    char* rec = header->lpData + *used;
    PutWord(rec, AddTicks(delta, m_nPendingDelta));
    PutWord(rec + 4, 0);
    PutWord(rec + 8, static_cast<DWORD>(MEVT_TEMPO) << 24 | static_cast<DWORD>(t[0]) << 16 |
                         static_cast<DWORD>(t[1]) << 8 | t[2]);
    m_nPendingDelta = 0;
    *used += kRecordSize;
    return took;
  }
  // Nothing to play: its time goes to the next record written.
  m_nPendingDelta = AddTicks(m_nPendingDelta, delta);
  return took;
}

DWORD cMidiStream::PackEndOfSong(DWORD delta, const BYTE*, MIDIHDR* header, DWORD* used) {
  if (*used + kRecordSize > m_nBufferSize) return 0;
  char* rec = header->lpData + *used;
  PutWord(rec, AddTicks(delta, m_nPendingDelta));
  PutWord(rec + 4, 0);
  PutWord(rec + 8, kMidiEndOfSongEvent);
  m_nPendingDelta = 0;
  *used += kRecordSize;
  // The image bytes FF 2F 00.
  return 3;
}

const char* cMidiStream::ErrorText(MMRESULT error) {
  // One text per thread: the callback thread logs as well.
  thread_local char text[512];
  // The text lasts until the next failing code is looked up on the same thread. For 0 the buffer
  // is returned as it was.
  if (error != 0) mciGetErrorStringA(error, text, sizeof text);
  return text;
}

void cMidiStream::OnPositionCallback(const MIDIHDR* header) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!Usable() || !header || !header->lpData) return;
  const DWORD offset = LoadHeaderWord(header->dwOffset);
  // The header may have been refilled since the message was posted, so the offset is checked
  // against its present contents. Comparing by subtraction cannot wrap: with 24000 bytes recorded,
  // 23988 is the last offset accepted.
  if (offset > header->dwBytesRecorded || header->dwBytesRecorded - offset < kRecordSize) return;
  // The whole word decides: a flagged long record of 0x2FFF bytes or a tempo
  // of 0x2FFF shares the low three bytes with the end of the song.
  if (GetWord(header->lpData + offset + 8) == kMidiEndOfSongEvent) {
    // A stop that came first has the last word: the song stays stopped.
    if (m_nState != kMidiPlaying) return;
    StopLocked(0);
    // StopLocked has already rewound and queued the first buffer, so this restarts the stream and
    // adds the second. A song with an end time of 0 is not repeated.
    if (m_bLoop && m_nEndTime > 0) PlayLocked(1);
    return;
  }
  if (m_nPosition < m_pImage->size()) OutNextLocked();
}

unsigned MidiCallbackThread(void* stream) {
  auto* s = static_cast<cMidiStream*>(stream);
  MSG msg;
  // Ends on WM_QUIT, which gives 0, and on an error, which gives -1.
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    if (msg.message != MM_MOM_POSITIONCB) continue;
    s->OnPositionCallback(reinterpret_cast<const MIDIHDR*>(msg.lParam));
    // Counted after the handling, so whoever sees the new count also sees its effects.
    s->m_nCallbacksHandled.fetch_add(1);
  }
  return 0;
}

cMidiList::~cMidiList() { Resize(0); }

bool cMidiList::Load(int slot, const std::string& fileName, int loop) {
  // The old players go before the name and slot are checked, so a failed load also ends the
  // previous music. Pausing avoids the rewind and refill of a full stop.
  StopAll(1);
  DeleteAll();
  std::string extension;
  if (!GetExtensionStr(extension, fileName) || extension != "mid") return false;
  if (slot < 0 || static_cast<size_t>(slot) >= m_List.size()) {
    CheckedAt(m_List, slot);  // logs the bad slot; no player is made for it
    return false;
  }
  cMidiStream* stream = new cMidiStream(fileName);
  m_List[static_cast<size_t>(slot)] = stream;
  // The player without an image stays in its slot, where Play and Stop do nothing, until it is
  // deleted.
  if (!stream->m_pImage) return false;
  stream->Play(loop);
  return true;
}

void cMidiList::StopAll(int pause) {
  for (cMidiStream* s : m_List)
    if (s) s->Stop(pause);
}

void cMidiList::DeleteAll() {
  // Taken by reference so that the slot itself becomes null and is not deleted twice.
  for (cMidiStream*& s : m_List) {
    delete s;
    s = nullptr;
  }
}

void cMidiList::Resize(int slots) {
  const size_t n = static_cast<size_t>(std::max(slots, 0));
  // Players in the slots that remain are kept: going from 4 slots to 2 deletes those in 2 and 3.
  // New slots start null, and a negative count is taken as 0.
  for (size_t i = n; i < m_List.size(); ++i) delete m_List[i];
  m_List.resize(n, nullptr);
}

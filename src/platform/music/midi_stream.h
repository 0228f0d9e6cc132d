// The MIDI stream player: the merged image played through a MIDI stream in
// two buffers that take turns, refilled by the player's callback thread when
// the last event of a buffer has been played; at the end of the song it
// stops and, when looping, starts again.
//
// The main thread (music requests) and the callback thread both drive a
// player; one lock per player keeps them apart, and an end-of-song callback
// that arrives after a stop leaves the player stopped.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/thread.h"
#include "platform/music/midi_data.h"
#include "platform/music/midi_defs.h"

constexpr int kMidiBufferCount = 2;
constexpr DWORD kMidiBufferSize = 24000;
// The end-of-song record's dwEvent: the callback flag on a short message
// FF 2F 00.
constexpr DWORD kMidiEndOfSongEvent = MEVT_F_CALLBACK | 0x002FFF;

enum eMidiState { kMidiStopped = 0, kMidiPlaying = 1, kMidiPaused = 2 };

class cMidiStream : public cMidiData {
 public:
  explicit cMidiStream(const std::string& fileName);
  ~cMidiStream() override;

  void Open();
  void Play(int loop);
  void Stop(int pause);
  void OutNext();
  DWORD FillBuffer(size_t position, MIDIHDR* header);
  // Each writes one record at *used when it fits into the buffer and returns
  // the image bytes the event takes; 0 when it does not fit.
  DWORD PackShort(DWORD delta, const BYTE* event, MIDIHDR* header, DWORD* used);
  DWORD PackLong(DWORD delta, const BYTE* event, MIDIHDR* header, DWORD* used);
  DWORD PackMeta(DWORD delta, const BYTE* event, MIDIHDR* header, DWORD* used);
  DWORD PackEndOfSong(DWORD delta, const BYTE* event, MIDIHDR* header, DWORD* used);
  static const char* ErrorText(MMRESULT error);

  // The callback thread's handling of one position callback.
  void OnPositionCallback(const MIDIHDR* header);

  int m_nNextBuffer = 0;
  HMIDISTRM m_hStream = nullptr;
  MIDIHDR m_Headers[kMidiBufferCount];
  int m_nBufferCount = kMidiBufferCount;
  DWORD m_nBufferSize = kMidiBufferSize;
  size_t m_nPosition = kMidiImageHeaderSize;
  std::atomic<int> m_nState{kMidiStopped};
  cThread m_Thread;
  int m_bLoop = 0;
  // Delta ticks of meta events not written, carried to the next record
  // written, also into the next buffer.
  DWORD m_nPendingDelta = 0;
  // Position callbacks the thread has finished with (tests compare it with
  // what the stream posted).
  std::atomic<int> m_nCallbacksHandled{0};

 private:
  void PlayLocked(int loop);
  void StopLocked(int pause);
  void OutNextLocked();
  bool Usable() const { return m_pImage && m_hStream; }

  std::recursive_mutex m_Mutex;
  std::vector<DWORD> m_Buffers[kMidiBufferCount];
};

unsigned MidiCallbackThread(void* stream);

// The music player's MIDI players, one slot per player (null when empty).
class cMidiList {
 public:
  ~cMidiList();
  bool Load(int slot, const std::string& fileName, int loop);
  void StopAll(int pause);
  // Deletes every player; the slots stay, empty.
  void DeleteAll();
  // Deletes every player and sets the number of slots.
  void Resize(int slots);

  std::vector<cMidiStream*> m_List;
};

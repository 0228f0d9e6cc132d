// The MIDI stream calls, played by a synthesiser that renders into the
// program's mixer.
//
// A stream starts paused. Queued buffers are played in order from the
// mixer's render: each record's delta is turned into samples at the current
// tempo and division (an exact running fraction, so long songs do not
// drift); the render block is split at every event. A record flagged with
// MEVT_F_CALLBACK sets the header's dwOffset to it and posts
// MM_MOM_POSITIONCB (wParam the stream, lParam the header) to the callback
// thread. When it is the header's last record the header is marked done
// before the post, so the owner may refill it at once. A header played out
// gets MHDR_DONE and MM_MOM_DONE. With nothing queued the stream's clock
// holds.
//
// midiStreamStop and midiOutReset act before they return: notes off, every
// queued header done, clock back to 0.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/music/midi_defs.h"

namespace music {

// What the streams play on: channel messages, system-exclusive messages and
// the sound they make. Called with the stream's lock held, from the mixer's
// render or from the stream calls.
class IMidiSink {
 public:
  virtual ~IMidiSink() = default;
  // Status byte in the low byte, then the data bytes.
  virtual void ShortMsg(DWORD message) = 0;
  // A whole message, F0 ... F7.
  virtual void SysEx(const BYTE* data, size_t size) = 0;
  virtual void AllNotesOff() = 0;
  // Back to the power-on state (a stream was opened on it).
  virtual void Reset() {}
  // Writes `frames` interleaved stereo frames at the rate it was made for.
  virtual void Render(int16_t* out, size_t frames) = 0;
};

// Makes the synthesiser for a stream at the mixer's rate; null when there is
// none (the stream cannot be opened).
using MidiSinkFactory = std::function<std::shared_ptr<IMidiSink>(int rate)>;
// Tests put their own in; an empty one brings back the SoundFont synthesiser.
void SetMidiSinkFactory(MidiSinkFactory factory);
// Begins loading the synthesiser the streams will play on (nothing while a
// factory of the tests is in).
void PrepareMidiSink();

// Messages posted to the callback threads of the stream so far (tests wait
// until the thread has handled them all).
int MidiStreamCallbacksPosted(HMIDISTRM stream);

}  // namespace music

MMRESULT midiStreamOpen(HMIDISTRM* stream, UINT* deviceId, DWORD cMidi, DWORD_PTR callback,
                        DWORD_PTR instance, DWORD flags);
MMRESULT midiStreamClose(HMIDISTRM stream);
MMRESULT midiStreamProperty(HMIDISTRM stream, BYTE* data, DWORD property);
MMRESULT midiStreamOut(HMIDISTRM stream, MIDIHDR* header, UINT headerSize);
MMRESULT midiStreamRestart(HMIDISTRM stream);
MMRESULT midiStreamPause(HMIDISTRM stream);
MMRESULT midiStreamStop(HMIDISTRM stream);
MMRESULT midiOutReset(HMIDISTRM stream);
MMRESULT midiOutPrepareHeader(HMIDISTRM stream, MIDIHDR* header, UINT headerSize);
MMRESULT midiOutUnprepareHeader(HMIDISTRM stream, MIDIHDR* header, UINT headerSize);
MMRESULT midiOutShortMsg(HMIDISTRM stream, DWORD message);
// The text of an error number; false (text emptied) for an unknown one.
BOOL mciGetErrorStringA(DWORD error, char* text, UINT size);

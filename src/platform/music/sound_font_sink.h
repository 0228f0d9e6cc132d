// The synthesiser the MIDI streams play on: FluidSynth with a General MIDI
// SoundFont from the system's standard place.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/music/midi_out.h"

namespace music {

// The SoundFonts tried, best first.
std::vector<std::string> SoundFontCandidates();
// Tests point the search elsewhere; an empty list brings back the standard one.
void SetSoundFontCandidates(std::vector<std::string> paths);
// The first candidate that exists; empty when none does.
std::string FindSoundFont();

// A synthesiser at the given rate with the first SoundFont that loads; null
// when none does. One is made and kept for the run (a large SoundFont takes a
// while to load); a new rate makes a new one.
// Waits for a load that StartSoundFontLoad began.
std::shared_ptr<IMidiSink> MakeSoundFontSink(int rate);

// Begins loading the synthesiser for the audio device's rate on a thread of
// its own, so that start-up and the first song do not stall on a large
// SoundFont; nothing when one is loaded or loading.
void StartSoundFontLoad();

// Told the path of every SoundFont loaded, on the loading thread (tests).
using SoundFontLoadObserver = std::function<void(const std::string& path)>;
void SetSoundFontLoadObserver(SoundFontLoadObserver observer);

}  // namespace music

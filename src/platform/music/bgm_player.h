// The background music: a fixed number of music slots, each naming a file
// that plays as Ogg Vorbis or as MIDI by its extension (neither: Ogg is
// tried first, then MIDI). Only one kind sounds at a time. While the music
// option is off the player is not initialised and every call does nothing.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "platform/music/midi_stream.h"
#include "platform/music/ogg_player.h"

constexpr int kBgmOggNameSize = 260;
constexpr int kBgmMidiNameSize = 264;

enum eBgmKind { kBgmUndecided = 0, kBgmOgg = 1, kBgmMidi = 2 };

// Where the Ogg players come from: the built-in factory, or null when there
// are none. Tests put in a loader of their own (null: the built-in one).
using OggPlayerFactory = cOggPlayer* (*)();
using OggLoader = OggPlayerFactory (*)();
void SetOggLoader(OggLoader loader);

// The Ogg players, one per music player, and the one sounding.
class cOggPlayers {
 public:
  ~cOggPlayers();
  bool Init();
  bool CreatePlayers(int count);
  bool Play(int player, const char* file, int loop);
  void Stop();
  void Release();

  std::vector<cOggPlayer*> m_Players;
  int m_nPlayerCount = 0;
  int m_nPlaying = -1;
  OggPlayerFactory m_pCreate = nullptr;

 private:
  void DestroyPlayers();
};

class cBgmPlayer {
 public:
  cBgmPlayer();
  ~cBgmPlayer();
  cBgmPlayer(const cBgmPlayer&) = delete;
  cBgmPlayer& operator=(const cBgmPlayer&) = delete;

  bool Init(int players, char (*oggNames)[kBgmOggNameSize], char (*midiNames)[kBgmMidiNameSize], int slots);
  bool SetFile(int slot, const char* fileName);
  bool Play(int player, int slot, int loop, int pause, int force);
  void Stop();
  void Release();
  bool SetPlayerCount(int players);

  int m_bInit = 0;
  cOggPlayers m_Ogg;
  char (*m_pOggNames)[kBgmOggNameSize] = nullptr;
  cMidiList m_MidiList;
  char (*m_pMidiNames)[kBgmMidiNameSize] = nullptr;
  int m_nCurrentSlot = -1;
  std::vector<int> m_SlotKinds;

 private:
  // Music requests come on the main thread, the options scene's Init and
  // Release on the game thread.
  std::recursive_mutex m_Mutex;
};

extern cBgmPlayer g_BgmPlayer;

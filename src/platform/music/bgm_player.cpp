/*
 * Chooses, for a music slot, between a set of Ogg players and a list of MIDI players, and silences
 * the kind not chosen. SetFile writes a slot's file name into arrays the caller owns and its kind
 * into a list kept here; Play reads both back, starts the matching player and stops the other
 * side. Init must come first: until it succeeds, and again after Release, the calls return early.
 * One recursive mutex covers them, since Init calls SetPlayerCount while holding it.
 */
#include "platform/music/bgm_player.h"

#include <cstring>

#include "core/checked.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "platform/music/midi_out.h"

cBgmPlayer g_BgmPlayer;

namespace {

OggPlayerFactory BuiltInOggLoader() { return CreateOggPlayer; }

OggLoader g_OggLoader = BuiltInOggLoader;

// A name too long for the entry is cut to entrySize - 1 bytes so that the closing zero still fits:
// 259 bytes in a 260-byte entry.
void StoreName(char* entry, size_t entrySize, const std::string& name) {
  const size_t n = std::min(name.size(), entrySize - 1);
  std::memcpy(entry, name.data(), n);
  entry[n] = '\0';
}

}  // namespace

// The loader is asked in cOggPlayers::Init, so a change takes effect at the next Init; players
// already made stay.
void SetOggLoader(OggLoader loader) { g_OggLoader = loader ? loader : BuiltInOggLoader; }

cOggPlayers::~cOggPlayers() { Release(); }

bool cOggPlayers::Init() {
  m_pCreate = g_OggLoader();
  if (!m_pCreate) {
    ErrorBoxPrintf("oggの初期化に失敗！");
    return false;
  }
  return true;
}

void cOggPlayers::DestroyPlayers() {
  for (cOggPlayer*& p : m_Players) {
    if (p) p->Destroy();
    p = nullptr;
  }
  m_Players.clear();
  m_nPlaying = -1;
}

// Needs the factory that Init fetched: with a count above 0 and no factory it ends in
// OutOfMemoryExit. The old players are gone before the first new one is made.
bool cOggPlayers::CreatePlayers(int count) {
  m_nPlayerCount = count;
  DestroyPlayers();
  for (int i = 0; i < count; ++i) {
    cOggPlayer* p = m_pCreate ? m_pCreate() : nullptr;
    if (!p) {
      OutOfMemoryExit();
      return false;
    }
    m_Players.push_back(p);
  }
  return true;
}

// A missing or empty name returns before Stop, so an Ogg song that is sounding goes on; past that
// point the old song is stopped even when the new one fails to open.
bool cOggPlayers::Play(int player, const char* file, int loop) {
  if (!file || !*file) return false;
  Stop();
  cOggPlayer* p = CheckedAt(m_Players, player);
  if (!p || static_cast<size_t>(player) >= m_Players.size()) return false;
  p->Prepare();
  if (!p->Open(file)) {
    m_nPlaying = -1;
    return false;
  }
  p->SetLoopCount(loop ? kOggLoopForever : 0);
  p->Play();
  m_nPlaying = player;
  return true;
}

void cOggPlayers::Stop() {
  if (m_nPlaying >= 0 && static_cast<size_t>(m_nPlaying) < m_Players.size() && m_Players[m_nPlaying])
    m_Players[m_nPlaying]->Stop();
  m_nPlaying = -1;
}

void cOggPlayers::Release() {
  DestroyPlayers();
  m_pCreate = nullptr;
}

cBgmPlayer::cBgmPlayer() = default;

cBgmPlayer::~cBgmPlayer() { Release(); }

bool cBgmPlayer::Init(int players, char (*oggNames)[kBgmOggNameSize], char (*midiNames)[kBgmMidiNameSize],
                      int slots) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  m_MidiList.Resize(0);
  if (!m_Ogg.Init()) {
    DebugLogPrintf("m_Ogg.Init失敗！");
    return false;
  }
  // Set before SetPlayerCount, which would otherwise return early and make no players.
  m_bInit = 1;
  // The SoundFont loads while start-up goes on; the first song waits for it.
  music::PrepareMidiSink();
  SetPlayerCount(players);
  // Only the pointers are kept: both arrays must stay valid while the player uses them and hold at
  // least `slots` entries. The size of m_SlotKinds is the bound SetFile and Play check a slot
  // against.
  m_pOggNames = oggNames;
  m_pMidiNames = midiNames;
  m_SlotKinds.assign(static_cast<size_t>(std::max(slots, 0)), kBgmUndecided);
  return true;
}

bool cBgmPlayer::SetPlayerCount(int players) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!m_bInit) return true;
  m_MidiList.Resize(players);
  m_Ogg.CreatePlayers(players);
  return true;
}

bool cBgmPlayer::SetFile(int slot, const char* fileName) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!m_bInit) return true;
  int& kind = CheckedAt(m_SlotKinds, slot);
  if (slot < 0 || static_cast<size_t>(slot) >= m_SlotKinds.size()) return false;
  char* ogg = m_pOggNames[slot];
  char* midi = m_pMidiNames[slot];
  const std::string file = fileName ? fileName : "";
  std::string extension;
  if (!GetExtensionStr(extension, file)) {
    ogg[0] = '\0';
    midi[0] = '\0';
    kind = kBgmUndecided;
    return false;
  }
  if (extension == "mid" || extension == "MID") {
    std::string name;
    ChangeExtensionStr(name, file, "mid");
    StoreName(midi, kBgmMidiNameSize, name);
    kind = kBgmMidi;
    return true;
  }
  if (extension == "ogg" || extension == "OGG") {
    StoreName(ogg, kBgmOggNameSize, file);
    kind = kBgmOgg;
    return true;
  }
  // Any other extension goes into both entries so that Play can try the file both ways. The result
  // is false although the slot has been filled.
  StoreName(ogg, kBgmOggNameSize, file);
  StoreName(midi, kBgmMidiNameSize, file);
  kind = kBgmUndecided;
  return false;
}

bool cBgmPlayer::Play(int player, int slot, int loop, int pause, int force) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!m_bInit || (slot == m_nCurrentSlot && !force)) return true;
  m_nCurrentSlot = slot;
  const int kind = CheckedAt(m_SlotKinds, slot);
  if (slot >= 0 && static_cast<size_t>(slot) < m_SlotKinds.size()) {
    const char* ogg = m_pOggNames[slot];
    const std::string midi = m_pMidiNames[slot];
    switch (kind) {
      case kBgmUndecided:
        // The other kind is stopped only once the new song has started; a failed Ogg try goes on
        // to MIDI with the slot's second name.
        if (m_Ogg.Play(player, ogg, loop)) {
          m_MidiList.StopAll(pause);
          return true;
        }
        if (m_MidiList.Load(player, midi, loop)) {
          m_Ogg.Stop();
          return true;
        }
        break;
      case kBgmOgg:
        if (m_Ogg.Play(player, ogg, loop)) {
          m_MidiList.StopAll(0);
          return true;
        }
        break;
      case kBgmMidi:
        if (m_MidiList.Load(player, midi, loop)) {
          m_Ogg.Stop();
          return true;
        }
        break;
      default:
        break;
    }
  }
  // Nothing could be started: both kinds are stopped, and -1 lets the same slot be tried again
  // without `force`.
  m_nCurrentSlot = -1;
  m_Ogg.Stop();
  m_MidiList.StopAll(0);
  return false;
}

void cBgmPlayer::Stop() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!m_bInit) return;
  m_MidiList.StopAll(0);
  m_Ogg.Stop();
}

void cBgmPlayer::Release() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!m_bInit) return;
  m_Ogg.Release();
  m_MidiList.Resize(0);
  m_bInit = 0;
}

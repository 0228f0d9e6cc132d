#include "platform/sound/sound_effects.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "core/checked.h"
#include "core/log.h"
#include "platform/sound/mixer.h"

const LONG g_SoundVolumeTable[kSoundVolumeLevels] = {-10000, -3000, -2000, -1300, -800, -500,
                                                     -300,   -150,  -80,   -30,   0};

LONG SoundVolumeForLevel(int level) {
  return g_SoundVolumeTable[std::clamp(level, 0, kSoundVolumeLevels - 1)];
}

// ---- cSoundBuffer ----

cSoundBuffer::cSoundBuffer(std::shared_ptr<const sound::PcmData> pcm, int blockAlign)
    : m_Pcm(std::move(pcm)), m_nBlockAlign(blockAlign > 0 ? blockAlign : 1) {
  m_nVoice = sound::Mixer::Instance().AddVoice(m_Pcm);
}

cSoundBuffer::~cSoundBuffer() { sound::Mixer::Instance().RemoveVoice(m_nVoice); }

std::unique_ptr<cSoundBuffer> cSoundBuffer::Duplicate() const {
  auto copy = std::make_unique<cSoundBuffer>(m_Pcm, m_nBlockAlign);
  copy->SetVolume(m_lVolume);
  return copy;
}

void cSoundBuffer::Play(DWORD flags) {
  sound::Mixer::Instance().PlayVoice(m_nVoice, (flags & DSBPLAY_LOOPING) != 0);
}

void cSoundBuffer::Stop() { sound::Mixer::Instance().StopVoice(m_nVoice); }

void cSoundBuffer::SetCurrentPosition(DWORD bytes) {
  sound::Mixer::Instance().SetVoicePosition(m_nVoice, bytes / static_cast<DWORD>(m_nBlockAlign));
}

void cSoundBuffer::SetVolume(LONG volume) {
  m_lVolume = std::clamp(volume, DSBVOLUME_MIN, DSBVOLUME_MAX);
  sound::Mixer::Instance().SetVoiceVolume(m_nVoice, m_lVolume);
}

bool cSoundBuffer::IsPlaying() const { return sound::Mixer::Instance().VoicePlaying(m_nVoice); }

// ---- module state ----

namespace {

// One lock over every call on a loaded sound: plays come from the main
// thread (window requests) and the game thread (cursor sounds), volume
// changes from the game thread.
std::mutex g_DsLock;
std::atomic<bool> g_bDsOpen{false};
HWND g_hDsWnd = nullptr;
std::vector<DSSOUNDDATA>* g_pDsSounds = nullptr;
std::vector<cSoundEntry>* g_pDsDefs = nullptr;

// More copies than any sound needs is a broken definition, not a wish.
constexpr int32_t kMaxCopies = 256;

void CopyName(char (&dst)[MAX_PATH], const char* src) {
  size_t n = src ? strnlen(src, MAX_PATH - 1) : 0;
  std::memcpy(dst, src ? src : "", n);
  std::memset(dst + n, 0, MAX_PATH - n);
}

void ReleaseSoundLocked(DSSOUNDDATA* sound) {
  if (!sound) return;
  for (size_t i = 1; i < sound->lpBuffers.size(); ++i) sound->lpBuffers[i].reset();
  if (!sound->lpBuffers.empty()) sound->lpBuffers[0].reset();
  std::vector<std::unique_ptr<cSoundBuffer>> none;
  sound->lpBuffers.swap(none);
  sound->nCount = 0;
  sound->nNext = 0;
}

cSoundBuffer* CopyAt(DSSOUNDDATA* sound, int32_t copy) {
  if (!sound || copy < 0 || static_cast<size_t>(copy) >= sound->lpBuffers.size()) return nullptr;
  return sound->lpBuffers[static_cast<size_t>(copy)].get();
}

LONG SetVolumeLocked(DSSOUNDDATA* sound, int32_t copy, LONG volume, int32_t relative) {
  if (!g_bDsOpen) return 0;
  cSoundBuffer* b = CopyAt(sound, copy);
  if (!b) return 0;
  int64_t v = volume;
  if (relative == 1) v += b->GetVolume();
  LONG set = static_cast<LONG>(std::clamp<int64_t>(v, DSBVOLUME_MIN, DSBVOLUME_MAX));
  b->SetVolume(set);
  return set;
}

void PlayLocked(DSSOUNDDATA* sound, DWORD flags) {
  if (!g_bDsOpen || !sound) return;
  cSoundBuffer* b = CopyAt(sound, sound->nNext);
  if (!b) return;
  b->Stop();
  b->SetCurrentPosition(0);
  b->Play(flags);
  // The successor is settled before it is stored; >= also wraps a count
  // that a broken load left below the copies.
  int32_t next = sound->nNext + 1;
  if (next >= sound->nCount || static_cast<size_t>(next) >= sound->lpBuffers.size()) next = 0;
  sound->nNext = next;
}

bool CreateBufferLocked(std::unique_ptr<cSoundBuffer>* buffer, const char* fileName) {
  cWaveData wave;
  if (!LoadWaveFile(fileName ? fileName : "", &wave)) {
    DebugLogPrintf("%s読み込み失敗！", fileName ? fileName : "");
    return false;
  }
  // What the mixer cannot play is refused here, as creating the buffer
  // would refuse it; an empty data chunk has nothing to play.
  std::shared_ptr<const sound::PcmData> pcm = ConvertWaveToPcm(wave);
  const int blockAlign = wave.wfx.nBlockAlign;
  FreeWaveData(&wave);
  if (!pcm || pcm->Frames() == 0) {
    DebugLogPrintf("%s生成失敗！", fileName ? fileName : "");
    return false;
  }
  *buffer = std::make_unique<cSoundBuffer>(std::move(pcm), blockAlign);
  return true;
}

bool LoadSoundLocked(DSSOUNDDATA* sound, const char* fileName, int32_t count, LONG volume) {
  if (!g_bDsOpen) return true;
  if (!sound) return false;
  ReleaseSoundLocked(sound);
  CopyName(sound->szFileName, "");
  const char* name = fileName ? fileName : "";
  // A count below 1 still needs copy 0.
  if (count < 1) count = 1;
  try {
    if (count > kMaxCopies) throw std::bad_alloc();
    sound->lpBuffers.resize(static_cast<size_t>(count));
  } catch (const std::exception&) {
    std::vector<std::unique_ptr<cSoundBuffer>> none;
    sound->lpBuffers.swap(none);
    DebugLogPrintf("%sのメモリ確保失敗！", name);
    return false;
  }
  if (!CreateBufferLocked(&sound->lpBuffers[0], name)) return false;
  // The count goes in before the duplicates, so a failed one leaves a sound
  // that still plays round robin over what exists.
  sound->nCount = count;
  for (int32_t i = 1; i < count; ++i) {
    if (!DS_DuplicateBuffer(&sound->lpBuffers[static_cast<size_t>(i)], sound->lpBuffers[0].get())) {
      DebugLogPrintf("%sのメモリ共用バッファの生成失敗！", name);
      return false;
    }
  }
  CopyName(sound->szFileName, name);
  sound->nNext = 0;
  if (volume != 0) {
    for (int32_t i = 0; i < count; ++i) SetVolumeLocked(sound, i, volume, 0);
  }
  return true;
}

}  // namespace

// ---- DS_* ----

bool DS_Init(HWND hwnd, DWORD frequency, DWORD bits, DWORD channels) {
  (void)frequency;
  (void)bits;
  (void)channels;
  std::lock_guard<std::mutex> lock(g_DsLock);
  // No device is no failure: the mixer logs it once and the program runs
  // silent, with every sound still loaded and played into the mixer.
  sound::Mixer::Instance().Open();
  g_bDsOpen = true;
  g_hDsWnd = hwnd;
  g_pDsSounds = nullptr;
  g_pDsDefs = nullptr;
  return true;
}

void DS_UnInit() {
  std::lock_guard<std::mutex> lock(g_DsLock);
  if (!g_bDsOpen) return;
  if (g_pDsSounds) {
    for (DSSOUNDDATA& s : *g_pDsSounds) ReleaseSoundLocked(&s);
  }
  g_pDsSounds = nullptr;
  g_pDsDefs = nullptr;
  g_hDsWnd = nullptr;
  g_bDsOpen = false;
  sound::Mixer::Instance().Close();
}

bool DS_IsOpen() { return g_bDsOpen; }

bool DS_LoadAllSounds(std::vector<DSSOUNDDATA>* sounds, std::vector<cSoundEntry>* defs, LONG volume) {
  size_t n = 0;
  {
    std::lock_guard<std::mutex> lock(g_DsLock);
    g_pDsSounds = sounds;
    g_pDsDefs = defs;
    if (!g_bDsOpen || !sounds || !defs) return true;
    n = sounds->size();
  }
  // One lock per sound, so plays from the other thread are not held up for
  // the whole table.
  for (size_t i = 0; i < n; ++i) {
    std::lock_guard<std::mutex> lock(g_DsLock);
    if (!g_bDsOpen || g_pDsSounds != sounds || i >= sounds->size()) break;
    DSSOUNDDATA& s = (*sounds)[i];
    if (s.IsLoaded()) continue;
    // The two tables have one length; a short definition table loads nothing
    // beyond its end.
    if (i >= defs->size()) break;
    const cSoundEntry& d = (*defs)[i];
    char name[MAX_PATH];
    CopyName(name, d.szFileName);
    LoadSoundLocked(&s, name, d.nBufferCount, volume != 0 ? volume : d.nVolume);
  }
  return true;
}

bool DS_LoadSound(DSSOUNDDATA* sound, const char* fileName, int32_t count, LONG volume) {
  std::lock_guard<std::mutex> lock(g_DsLock);
  return LoadSoundLocked(sound, fileName, count, volume);
}

void DS_ReleaseSound(DSSOUNDDATA* sound) {
  std::lock_guard<std::mutex> lock(g_DsLock);
  ReleaseSoundLocked(sound);
}

bool DS_CreateBuffer(std::unique_ptr<cSoundBuffer>* buffer, const char* fileName) {
  if (!buffer) return false;
  std::lock_guard<std::mutex> lock(g_DsLock);
  if (!g_bDsOpen) return false;
  return CreateBufferLocked(buffer, fileName);
}

bool DS_DuplicateBuffer(std::unique_ptr<cSoundBuffer>* buffer, const cSoundBuffer* source) {
  if (!buffer || !source) return false;
  *buffer = source->Duplicate();
  return *buffer != nullptr;
}

void DS_Play(DSSOUNDDATA* sound, DWORD flags) {
  std::lock_guard<std::mutex> lock(g_DsLock);
  PlayLocked(sound, flags);
}

LONG DS_SetVolume(DSSOUNDDATA* sound, int32_t copy, LONG volume, int32_t relative) {
  std::lock_guard<std::mutex> lock(g_DsLock);
  return SetVolumeLocked(sound, copy, volume, relative);
}

LONG DS_GetVolume(DSSOUNDDATA* sound, int32_t copy) {
  std::lock_guard<std::mutex> lock(g_DsLock);
  if (!g_bDsOpen) return 0;
  cSoundBuffer* b = CopyAt(sound, copy);
  return b ? b->GetVolume() : 0;
}

std::vector<DSSOUNDDATA>* DS_SoundTable() {
  std::lock_guard<std::mutex> lock(g_DsLock);
  return g_pDsSounds;
}

void PlayCursorSoundForDirection(uint16_t direction, int32_t mode, int32_t slot) {
  constexpr uint16_t kLeftRight = 1 | 2;
  constexpr uint16_t kUpDown = 4 | 8;
  int plays = 0;
  if ((mode & 1) && (direction & kLeftRight)) ++plays;
  if ((mode & 2) && (direction & kUpDown)) ++plays;
  if (plays == 0) return;
  std::lock_guard<std::mutex> lock(g_DsLock);
  if (!g_bDsOpen || !g_pDsSounds) return;
  DSSOUNDDATA& s = CheckedAt(*g_pDsSounds, slot);
  for (int i = 0; i < plays; ++i) PlayLocked(&s, 0);
}

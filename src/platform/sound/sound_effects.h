// Sound effects: wave files loaded into buffers of several copies each,
// played round robin, volumes in hundredths of a decibel. The buffers are
// voices of the program's mixer.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/win32_defs.h"
#include "platform/sound/wave_file.h"

// Play flag of a buffer: start again from the beginning at the end.
constexpr DWORD DSBPLAY_LOOPING = 0x00000001;
// Volume range of a buffer, in hundredths of a decibel.
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;

// The player's sound-effect level (0..10) as a volume.
constexpr int kSoundVolumeLevels = 11;
extern const LONG g_SoundVolumeTable[kSoundVolumeLevels];
// Levels outside 0..10 are taken as the nearest end.
LONG SoundVolumeForLevel(int level);

// One playing copy of a sound: a mixer voice over the sound's shared
// samples, with its own position, volume and play state.
class cSoundBuffer {
 public:
  // `blockAlign`: bytes per frame in the file, for byte positions.
  cSoundBuffer(std::shared_ptr<const sound::PcmData> pcm, int blockAlign);
  ~cSoundBuffer();
  cSoundBuffer(const cSoundBuffer&) = delete;
  cSoundBuffer& operator=(const cSoundBuffer&) = delete;

  // A new copy sharing the samples, stopped at the start, same volume.
  std::unique_ptr<cSoundBuffer> Duplicate() const;
  void Play(DWORD flags);
  void Stop();
  // Position in bytes of the file's sample data.
  void SetCurrentPosition(DWORD bytes);
  void SetVolume(LONG volume);
  LONG GetVolume() const { return m_lVolume; }
  bool IsPlaying() const;
  int VoiceId() const { return m_nVoice; }
  const std::shared_ptr<const sound::PcmData>& Samples() const { return m_Pcm; }

 private:
  std::shared_ptr<const sound::PcmData> m_Pcm;
  int m_nVoice = 0;
  int m_nBlockAlign = 1;
  LONG m_lVolume = 0;
};

// One sound definition: the file and how its buffers are to be built.
struct cSoundEntry {
  char szFileName[MAX_PATH] = {};
  int32_t nBufferCount = 1;
  // Hundredths of a decibel; 0 leaves the buffers at full volume.
  int32_t nVolume = 0;
  // Start-up sets it to 1; nothing in the sound module reads it.
  int32_t nUse = 0;
};

// One loaded sound: copy 0 is made from the file, the others share its
// samples. A sound whose copy array is present counts as loaded, even when
// copy 0 could not be made (it then plays as silence).
struct DSSOUNDDATA {
  char szFileName[MAX_PATH] = {};
  std::vector<std::unique_ptr<cSoundBuffer>> lpBuffers;
  int32_t nCount = 0;
  int32_t nNext = 0;

  bool IsLoaded() const { return !lpBuffers.empty(); }
};

// Opens the sound module over the mixer (the requested primary format is
// only a wish: the mixer plays every wave at the device's rate). True even
// without an audio device: the program then runs silent.
bool DS_Init(HWND hwnd, DWORD frequency, DWORD bits, DWORD channels);
// Releases every sound of the table last given to DS_LoadAllSounds; then
// every operation is a no-op until DS_Init.
void DS_UnInit();
bool DS_IsOpen();

bool DS_LoadAllSounds(std::vector<DSSOUNDDATA>* sounds, std::vector<cSoundEntry>* defs, LONG volume);
bool DS_LoadSound(DSSOUNDDATA* sound, const char* fileName, int32_t count, LONG volume);
void DS_ReleaseSound(DSSOUNDDATA* sound);
bool DS_CreateBuffer(std::unique_ptr<cSoundBuffer>* buffer, const char* fileName);
bool DS_DuplicateBuffer(std::unique_ptr<cSoundBuffer>* buffer, const cSoundBuffer* source);
void DS_Play(DSSOUNDDATA* sound, DWORD flags);
LONG DS_SetVolume(DSSOUNDDATA* sound, int32_t copy, LONG volume, int32_t relative);
LONG DS_GetVolume(DSSOUNDDATA* sound, int32_t copy);

// The loaded-sound table last given to DS_LoadAllSounds (null before).
std::vector<DSSOUNDDATA>* DS_SoundTable();

// The cursor sound of menus: slot `slot` of the remembered table once when
// mode bit 1 is set and `direction` holds left or right, and once more when
// mode bit 2 is set and it holds up or down. PlayCursorSound (cursor_sound.h)
// reads the direction from an input record.
void PlayCursorSoundForDirection(uint16_t direction, int32_t mode, int32_t slot);

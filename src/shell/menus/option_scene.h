// The options scene (scene 5): the player's options — palette variant,
// music, sound-effect volume, ranking-registration mode and name — edited in
// place. The palette and the volume act at once, music when the scene is
// left; leaving writes "user_data\Option.dat" and returns to the title.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/surface_data.h"
#include "scene/scene_base.h"

// Option menu items (numbers of the project's option menu table).
enum eOptionItem {
  kOptionPalette = 0,
  kOptionMusic = 1,
  kOptionVolume = 2,
  kOptionRankingMode = 3,
  kOptionName = 4,
  kOptionBack = 5,
};

class cOptionData;

class cOptionScene : public cSceneBase {
 public:
  cOptionScene();
  ~cOptionScene() override;
  cOptionScene(const cOptionScene&) = delete;
  cOptionScene& operator=(const cOptionScene&) = delete;

  void Frame() override;
  void Enter() override;
  void FadeIn() override;
  void FadeOut() override;

  int32_t m_nItemCount = 0;
  std::vector<int32_t> m_Items;
  int32_t m_nEditItem = 0;
  int32_t m_nSavedValue = 0;
  int32_t* m_pValue = nullptr;
  int32_t m_nMin = 0;
  int32_t m_nMax = 0;

 private:
  void StepFadeIn();
  void StepOptions();
  void StepFadeOut();

  void SubStepMenu();
  void SubStepEdit();
  void DrawPicture();
  void DrawScreen();
  void LeaveToTitle();

  DDSURFACEDATA* m_pPicture = nullptr;
};

// The value shown beside an option item ("" for the back item).
std::string OptionValueText(const cOptionData& options, int32_t item);
// The option an item edits, with its largest value (null for items 4 and 5).
int32_t* OptionValueOf(cOptionData& options, int32_t item, int32_t* max);
// A value stepped past either end comes back at the other.
int32_t WrapOptionValue(int32_t value, int32_t min, int32_t max);
// What a changed option does at once: the palette variant (8-bit drawing
// only) and the volume of every copy of every loaded sound.
void ApplyOptionChange(int32_t item, const cOptionData& options);
// Music on or off as the options now say: the music player set up or
// released on the main thread; the next scene asks for its music again.
void ApplyMusicOption();

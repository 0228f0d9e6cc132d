// Scene 2, opened with X on the world map: save the story to a slot, switch
// auto-save, back to the map, quit to the title.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/scene_base.h"

constexpr int kPictureSymbol = 50;

class cWorldMapMenuScene : public cSceneBase {
 public:
  cWorldMapMenuScene();
  ~cWorldMapMenuScene() override;

  void Frame() override;
  void Enter() override;
  void FadeIn() override;
  void FadeOut() override;

  int32_t m_nItemCount = 0;
  std::vector<int32_t> m_Items;
  int32_t m_nSlotTop = 0;
  int32_t m_nSlotVisible = 0;

 private:
  void StepFadeIn() { FadeIn(); }
  void StepMenu();
  void StepSave();
  void StepAutoSave();
  void StepBack();
  void StepQuit();
  void StepFadeOut() { FadeOut(); }

  void DrawMenuScreen();
  void DrawSlotList();
};

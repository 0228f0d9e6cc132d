// Scene 3, the challenge: the list of challenge stages with their clears and
// best scores, the ranking of the stage under the cursor, and the start of
// the chosen stage.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/scene_base.h"

// "data\stg4\c07-1.stg4" for stage number 7.
std::string ChallengeStageName(int stageNumber);

class cStageSelectScene : public cSceneBase {
 public:
  cStageSelectScene();
  ~cStageSelectScene() override;

  void Frame() override;
  void Enter() override;
  void FadeIn() override;
  void FadeOut() override;

  // The stages that can be chosen and the rows shown.
  void RecountStages();
  void DrawScreenPicture();

  int32_t m_nListTop = 0;
  int32_t m_nStageCount = 0;
  int32_t m_nListVisible = 0;

 private:
  void StepFadeIn() { FadeIn(); }
  void StepList();
  void StepFadeOut() { FadeOut(); }

  void SetStageUnderCursor();
  void DrawScreen();
};

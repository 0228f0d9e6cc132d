#pragma once
#include "scene/scene_base.h"

// A stand-in for the scenes a test does not look at: it runs the step
// protocol over a table of nothing but its fade-in and fade-out, and draws
// nothing.
class cEmptyScene : public cSceneBase {
 public:
  explicit cEmptyScene(int id) : m_nId(id) { SetStepTable<cEmptyScene>({&cEmptyScene::StepIdle}); }
  void Frame() override {
    EnterIfPending();
    RunStep();
  }
  int m_nId;

 private:
  void StepIdle() {}
};

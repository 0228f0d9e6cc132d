// The base of the six scenes the scene manager steps: the title, the world
// map, the world-map menu, the stage select, the game play and the options.
//
// The manager calls only the destructor and Frame; a scene calls its own
// Enter, FadeIn and FadeOut from its Frame. m_nStep is -1 until Enter ran,
// then the index of the current entry of the scene's step table, whose first
// entry forwards to FadeIn and whose last to FadeOut.
//
// Kept below the scenes (the game play lives with the play objects, the menus
// in the shell), so that every scene can derive from it.
#pragma once
#include <initializer_list>
#include <vector>

// Scene ids, the index the manager keeps in m_nScene.
enum : int {
  kSceneTitle = 0,
  kSceneWorldMap = 1,
  kSceneWorldMapMenu = 2,
  kSceneStageSelect = 3,
  kSceneGame = 4,
  kSceneOption = 5,
  kSceneCount = 6,
};

class cSceneBase {
 public:
  // A step of the table, a member function of the scene itself.
  using StepFunc = void (cSceneBase::*)();

  virtual ~cSceneBase() = default;
  // One frame of the scene.
  virtual void Frame() {}
  // Entry, run once before the first step.
  virtual void Enter() {}
  virtual void FadeIn() {}
  virtual void FadeOut() {}

  // The frame rate measured by the manager, handed to the scene each frame
  // (only the game scene keeps it).
  virtual void SetMeasuredFps(int /*fps*/) {}

  int m_nStep = -1;
  int m_nSubStep = 0;
  std::vector<StepFunc> m_StepTable;

 protected:
  // Fills the step table from member functions of the derived scene.
  template <class Scene>
  void SetStepTable(std::initializer_list<void (Scene::*)()> steps) {
    m_StepTable.clear();
    for (auto step : steps) m_StepTable.push_back(static_cast<StepFunc>(step));
  }
  // When Enter has not run: runs it and makes step 0 current.
  void EnterIfPending() {
    if (m_nStep != -1) return;
    Enter();
    m_nStep = 0;
  }
  // Runs the step m_nStep selects; false (nothing run) outside the table.
  bool RunStep() {
    if (m_nStep < 0 || size_t(m_nStep) >= m_StepTable.size()) return false;
    (this->*m_StepTable[size_t(m_nStep)])();
    return true;
  }
  // Index of the fade-out entry (the last one); -1 with an empty table.
  int FadeOutStep() const { return int(m_StepTable.size()) - 1; }
};

/*
 * Builds a small flat stage in the play globals and steps one hero through it. The constructor
 * points g_PlayField and the hero at members of HeroRigState, so that state must outlive both, and
 * a second rig would overwrite the first. Frame fires the hero's flows before each sub-step, and
 * the queries read the results back.
 */
#include "hero_rig.h"

#include "chara_fixture.h"
#include "flows/flow_owner.h"
#include "mkproject/project_records.h"
#include "play/objects/chara_base.h"
#include "support/recording_play_host.h"

// The hero plays in a context whose requests are only kept.
class HeroRigContext : public cPlayContext {
 public:
  cPlayHost& Host() override { return m_Host; }
  RecordingPlayHost m_Host;
};

struct HeroRigState {
  cScrollAxis m_X;
  cScrollAxis m_Y;
  cBlockMap m_Map;
  HeroRigContext m_Context;
};

namespace {

constexpr int kGroundRow = 20;

}  // namespace

HeroRig::HeroRig(int subSteps) : m_p(new HeroRigState) {
  g_PlayField = cPlayField{};
  m_p->m_X.SetStageGeometry(0, 40);
  m_p->m_Y.SetStageGeometry(1, 30);
  m_p->m_Map.Resize(40, 30);
  // Stage cells sit 10 further on in the map, so stage row 20 is written at map row 30.
  for (int c = 0; c < 40; ++c) m_p->m_Map.Write(c + 10, kGroundRow + 10).m_Block.m_nHit = 1;
  g_PlayField.m_pScrollX = &m_p->m_X;
  g_PlayField.m_pScrollY = &m_p->m_Y;
  g_PlayField.m_pBlockMap = &m_p->m_Map;
  g_PlayField.m_nSubSteps = subSteps;
  g_PlayField.m_dSubSteps = subSteps;
  g_PlayField.m_dStageGravity = 0.4;
  // Speeds are per sub-step, so they scale by 1/n and gravity by 1/n²: 4 sub-steps give 15 and
  // 0.025.
  g_PlayField.m_dGravity = 0.4 / (subSteps * subSteps);
  g_PlayField.m_dMaxSpeed = 60.0 / subSteps;
  g_DatabaseSet.SetDefaults();
  g_DatabaseSet.AnimeSets().front().SetDefaults();
  g_StageData.Reset();

  g_Players.assign(1, cPlayer{});
  g_Players.front().m_pContext = &m_p->m_Context;
  cCharaData d;
  d.m_nRole = 0;
  d.m_nPictureIndex = 1;
  d.m_nSide = 0;
  d.m_bFixedFacing = 0;
  // The flows of the generated projects' hero walk, run and jump it.
  mkproject::AddHeroFlows(d);
  cPlayer& hero = g_Players.front();
  hero.Init(1, d, 0, 0, 0);
  hero.SetBlockPosition(15, kGroundRow - 1);
  hero.m_pInput = InputRecordOf(0);
  for (int i = 0; i < 10; ++i) Frame();
}

HeroRig::~HeroRig() {
  g_Players.clear();
  // Drops the pointers into m_p before it is deleted.
  g_PlayField = cPlayField{};
  delete m_p;
}

void HeroRig::Frame() {
  cPlayer& hero = g_Players.front();
  hero.LatchDirection();
  hero.ResetTriggerMarks();
  for (int32_t i = 1; i <= g_PlayField.m_nSubSteps; ++i) {
    g_PlayField.m_nSubStepIndex = i;
    hero.TriggerFlows(kTriggerAlways);
    // A non-empty result ends the frame, skipping its remaining sub-steps.
    if (!HeroSubStep(hero).empty()) return;
  }
}

double HeroRig::X() const { return g_Players.front().m_dX; }
double HeroRig::Y() const { return g_Players.front().m_dY; }
double HeroRig::ViewX() const { return m_p->m_X.m_dPosition; }
bool HeroRig::FacingRight() const { return g_Players.front().m_bFacingRight != 0; }

bool HeroRig::Standing() const {
  const cPlayer& hero = g_Players.front();
  // Map row 30 starts at dot 960, so feet resting on it truncate to 959.
  return !hero.m_bFalling && TruncToInt(hero.m_dBottom) == (kGroundRow + 10) * 32 - 1;
}

// The hash of a run's simulation state: what a trace compares frame by frame.
// Only values go in, never addresses, so equal runs hash equal wherever the
// objects were allocated.
#include <cstring>
#include <type_traits>

#include "core/random.h"
#include "play/block_map.h"
#include "play/game_scene.h"
#include "play/objects/chara.h"
#include "play/objects/player.h"
#include "play/stage_run.h"
#include "project/save_data.h"

namespace {

class Fnv {
 public:
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
      h_ ^= p[i];
      h_ *= 1099511628211ull;
    }
  }
  template <class T>
  void Value(T v) {
    static_assert(std::is_arithmetic_v<T>);
    Bytes(&v, sizeof v);
  }
  void Text(const std::string& s) {
    Value(static_cast<uint64_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  template <class T>
  void Values(const std::vector<T>& v) {
    Value(static_cast<uint64_t>(v.size()));
    for (const T& x : v) Value(x);
  }
  void Axis(const cScrollAxis& a) {
    Value(a.m_dPosition);
    Value(a.m_bHeld);
    Value(a.m_nScrollMin);
    Value(a.m_nScrollMax);
    Value(a.m_dSpeed);
    Value(a.m_nAuto);
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

// A character's place, speeds, state and the run-time state of its flows.
void Chara(Fnv& f, const cCharaBase& c) {
  f.Value(c.m_nKey);
  f.Value(c.m_dX);
  f.Value(c.m_dY);
  f.Value(c.m_dRight);
  f.Value(c.m_dBottom);
  f.Value(c.m_dVX);
  f.Value(c.m_dVY);
  f.Value(c.m_dMoveVX);
  f.Value(c.m_dMoveVY);
  f.Value(c.m_dExtSpeedX);
  f.Value(c.m_dExtSpeedY);
  f.Value(c.m_bFacingRight);
  f.Value(c.m_bFloating);
  f.Value(c.m_bFalling);
  f.Value(c.m_bJumping);
  f.Value(c.m_bJumpRise);
  f.Value(c.m_bDead);
  f.Value(c.m_nHp);
  f.Value(c.m_nSp);
  f.Value(c.m_nCountdown);
  f.Value(c.m_bHitLeft);
  f.Value(c.m_bHitRight);
  f.Value(c.m_bHitTop);
  f.Value(c.m_bHitBottom);
  f.Value(c.m_bAppeared);
  f.Value(c.m_bInView);
  f.Values(c.m_Vars);
  f.Value(c.m_nFlowSerial);
  f.Values(c.m_GroupBusy);
  f.Values(c.m_GroupEnded);
  f.Values(c.m_GroupStarted);
  f.Value(static_cast<uint64_t>(c.m_Flows.size()));
  for (const cFlowInstance& flow : c.m_Flows) {
    f.Value(flow.m_bRunning);
    f.Value(flow.m_bPaused);
    f.Value(flow.m_bStopped);
    f.Value(flow.m_bCondMet);
    f.Value(flow.m_bKeyHeld);
    f.Value(flow.m_nCurrent);
    f.Value(flow.m_nTicks);
    f.Value(flow.m_nInputDir);
    f.Value(flow.m_bTriggered);
    f.Value(flow.m_bStarted);
    f.Value(flow.m_nRuns);
    f.Value(static_cast<uint64_t>(flow.m_Commands.size()));
    for (const cCommandInstance& command : flow.m_Commands) {
      f.Value(command.m_bDone);
      f.Value(command.m_nTime);
      f.Value(command.m_nRemain);
      f.Value(command.m_dSpeed);
      f.Value(command.m_nTickCount);
      f.Value(command.m_bBegun);
      f.Value(command.m_dVelocityX);
      f.Value(command.m_dVelocityY);
    }
  }
}

}  // namespace

uint64_t PlayStateHash(const cGameScene& s) {
  const cStageRun& run = s.m_Run;
  Fnv f;
  f.Value(s.m_nStep);
  f.Value(s.m_nSubStep);
  f.Value(run.m_nSavedStep);
  f.Value(run.m_nSavedSubStep);
  f.Value(s.m_nEndCode);
  f.Axis(run.m_ScrollX);
  f.Axis(run.m_ScrollY);
  for (const auto& group : run.m_CharaGroups) f.Value(static_cast<uint64_t>(group.size()));
  for (const auto& group : run.m_ShotGroups) f.Value(static_cast<uint64_t>(group.size()));
  f.Value(s.m_GameWait.m_nKind);
  f.Value(s.m_GameWait.m_nKeyDelay);
  f.Value(s.m_GameWait.m_bWaitKey);
  f.Value(s.m_GameWait.m_nFrames);
  f.Value(s.m_bItemMessage);
  f.Value(run.m_nSubStepIndex);
  f.Value(run.m_nSubStepCount);
  f.Values(run.m_CharaSubSteps);
  f.Value(run.m_nTimeLeft);
  f.Value(run.m_bClockStopped);
  f.Value(run.m_nElapsedFrames);
  f.Value(run.m_nElapsedTime);
  f.Value(run.m_nBannerCount);
  f.Value(run.m_nBannerCount2);
  f.Value(run.m_nSeed);
  f.Value(run.m_bKeyLatch.load());
  f.Value(run.m_bCheckDeaths);
  f.Values(run.m_StageVars);
  f.Values(run.m_GroupActive);
  f.Value(run.m_nNextCharaId);
  f.Value(run.m_nNextItemId);
  f.Value(run.m_nNextShotId);
  for (int32_t v : run.m_bOffscreenRemove) f.Value(v);
  f.Values(run.m_SummonedCells);
  f.Value(run.m_nFrame);
  f.Value(run.m_nNextStage);
  f.Text(s.m_strNextStage);
  f.Value(s.m_bRankingDue);
  f.Values(s.m_RankPlaces);
  f.Values(s.m_RankValues);
  f.Value(s.m_bRanked);
  f.Value(run.m_bShowStatus);
  f.Value(s.m_nCursorRow);
  f.Value(s.m_nFadeLevel);
  f.Value(RandomState());

  f.Value(g_BlockMap.m_nShift);
  f.Value(static_cast<uint64_t>(g_BlockMap.m_Cells.size()));
  for (const cMapCell& cell : g_BlockMap.m_Cells) {
    f.Value(cell.m_Block.m_nPictureIndex);
    f.Value(cell.m_Block.m_nPictureKind);
    f.Value(cell.m_Block.m_nHit);
    f.Value(cell.m_bMet);
  }

  f.Value(static_cast<uint64_t>(g_Players.size()));
  for (const cPlayer& hero : g_Players) {
    Chara(f, hero);
    f.Value(hero.m_nJumpHold);
    f.Value(hero.m_bJumpReady);
    f.Value(hero.m_nPassCount);
  }
  f.Value(run.m_bHeroDying);
  f.Value(static_cast<uint64_t>(g_CharaList.size()));
  for (const cChara& c : g_CharaList) {
    f.Value(c.m_nDef);
    f.Value(c.m_bActivated);
    Chara(f, c);
  }

  f.Value(g_SaveData.m_nLives);
  f.Value(g_SaveData.m_nStageScore);
  f.Value(g_SaveData.m_nTotalScore);
  f.Value(g_SaveData.m_nSubStage);
  f.Value(g_SaveData.m_bBgmLoop);
  f.Values(g_SaveData.m_Variables);
  return f.value();
}

// The hash of a run's simulation state: what a trace compares frame by frame.
// Only values go in, never addresses, so equal runs hash equal wherever the
// objects were allocated.
#include <cstring>
#include <type_traits>

#include "core/random.h"
#include "play/block_map.h"
#include "play/game_scene.h"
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

}  // namespace

uint64_t PlayStateHash(const cGameScene& s) {
  Fnv f;
  f.Value(s.m_nStep);
  f.Value(s.m_nSubStep);
  f.Value(s.m_nSavedStep);
  f.Value(s.m_nSavedSubStep);
  f.Value(s.m_nEndCode);
  f.Axis(s.m_ScrollX);
  f.Axis(s.m_ScrollY);
  for (const auto& group : s.m_CharaGroups) f.Value(static_cast<uint64_t>(group.size()));
  for (const auto& group : s.m_ShotGroups) f.Value(static_cast<uint64_t>(group.size()));
  f.Value(s.m_GameWait.m_nKind);
  f.Value(s.m_GameWait.m_nKeyDelay);
  f.Value(s.m_GameWait.m_bWaitKey);
  f.Value(s.m_GameWait.m_nFrames);
  f.Value(s.m_bItemMessage);
  f.Value(s.m_nSubStepIndex);
  f.Value(s.m_nSubStepCount);
  f.Values(s.m_CharaSubSteps);
  f.Value(s.m_nTimeLeft);
  f.Value(s.m_bClockStopped);
  f.Value(s.m_nElapsedFrames);
  f.Value(s.m_nElapsedTime);
  f.Value(s.m_nBannerCount);
  f.Value(s.m_nBannerCount2);
  f.Value(s.m_nSeed);
  f.Value(s.m_bKeyLatch.load());
  f.Value(s.m_bCheckDeaths);
  f.Values(s.m_StageVars);
  f.Values(s.m_GroupActive);
  f.Value(s.m_nNextCharaId);
  f.Value(s.m_nNextItemId);
  f.Value(s.m_nNextShotId);
  for (int32_t v : s.m_bOffscreenRemove) f.Value(v);
  f.Values(s.m_SummonedCells);
  f.Value(s.m_nFrame);
  f.Value(s.m_nNextStage);
  f.Text(s.m_strNextStage);
  f.Value(s.m_bRankingDue);
  f.Values(s.m_RankPlaces);
  f.Values(s.m_RankValues);
  f.Value(s.m_bRanked);
  f.Value(s.m_bShowStatus);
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

  f.Value(g_SaveData.m_nLives);
  f.Value(g_SaveData.m_nStageScore);
  f.Value(g_SaveData.m_nTotalScore);
  f.Value(g_SaveData.m_nSubStage);
  f.Value(g_SaveData.m_bBgmLoop);
  f.Values(g_SaveData.m_Variables);
  return f.value();
}

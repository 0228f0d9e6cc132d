// A shot in play, and a sword: a shot flies by its movement, its acceleration
// and the view's scroll until its lifetime or range is used up or it meets a
// block; a sword follows its owner through the frames of its sword type.
// Every shot keeps its own copy of its definition.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "play/objects/chara_base.h"
#include "play/objects/game_object.h"
#include "play/objects/object_list.h"
#include "project/command_data.h"

class cSwordTypeData;
class cSwordFrameData;
struct cStageRun;
struct DDSURFACEDATA;

// What a formation fills for each shot it emits.
struct cShotLaunch {
  int32_t m_nIndex = 0;     // volley
  double m_dSpeed = 0.0;    // dots per frame
  int32_t m_nAngle = 0;     // degrees from the direction's base angle
  int32_t m_nRange = 0;     // half blocks
  int32_t m_nLifetime = 0;  // tenths of a second
  double m_dVX = 0.0;       // dots per frame
  double m_dVY = 0.0;
  int32_t m_nX = 0;  // world dots
  int32_t m_nY = 0;
  int32_t m_nFirstX = 0;
  int32_t m_nFirstY = 0;
  int32_t m_nStepX = 0;
  int32_t m_nStepY = 0;
  int32_t m_nRowStepX = 0;
  int32_t m_nRowStepY = 0;
  int32_t m_nW = 0;  // shot size
  int32_t m_nH = 0;
  int32_t m_nOffX = 0;
  int32_t m_nOffY = 0;
  int32_t m_nDir = 0;  // direction code
};

// Command kinds that make shots.
constexpr int32_t kShotKindShot = 11;
constexpr int32_t kShotKindSword = 12;

class cShot final : public cGameObject {
 public:
  cShot();
  cShot(const cShot& other) = default;
  cShot& operator=(const cShot& other) = default;
  // Leaves the homing list of its target.
  ~cShot() override;

  void Init(int32_t key, const cCharaBase& owner, int32_t kind, const cEdShot& definition,
            const cShotLaunch& launch);
  // One sub-step of movement, lifetime and range; true to remove the shot.
  bool Update();
  int32_t StepX();
  int32_t StepY();
  bool HitsBlock() const;
  // The same for a shot wider than 32 dots: every 32 dots, and the far edges.
  bool HitsBlockWide() const;
  void Draw(DDSURFACEDATA* target, bool advance);

  void ScaleHitBoxes(int32_t zoom) override;
  void AdjustYForZoom(int32_t newZoom, int32_t oldZoom) override;
  void OnMovedX() override;
  void OnMovedY() override;

  void SetAccelVector(double& ax, double& ay, double vx, double vy) const;
  int32_t ClampXToMap();
  bool IsSword() const { return m_bIsShot == 0; }
  int32_t ZLayer() const;
  // The sword's type and current frame; null for a shot or a missing type.
  const cSwordTypeData* SwordType() const;
  const cSwordFrameData* SwordFrame() const;
  cRectD HitRect() const { return m_rcHit; }

  int32_t m_nOwnerKey = 0;
  int32_t m_bIsShot = 1;
  int32_t m_nRangeLeft = 0;
  int32_t m_nLifeLeft = 0;
  int32_t m_nStepCount = 0;
  int32_t m_nSwordFrame = 0;
  double m_dAccel = 0.0;
  double m_dSpeed = 0.0;
  double m_dOwnVX = 0.0;
  double m_dOwnVY = 0.0;
  int32_t m_bAccelerating = 0;
  int32_t m_nTurnStep = 0;
  int32_t m_nHomingEnd = 0;
  int32_t m_bMoveDone = 0;
  double m_dWavePhase = 0.0;
  double m_dWaveWork = 0.0;
  double m_dWaveSin = 0.0;
  double m_dWaveCos = 0.0;
  cRectD m_rcHit;
  int32_t m_nHitOffX = 0;
  int32_t m_nHitOffY = 0;
  int32_t m_nHitW = 0;
  int32_t m_nHitH = 0;
  int32_t m_nBaseHitOffX = 0;
  int32_t m_nBaseHitOffY = 0;
  int32_t m_nBaseHitW = 0;
  int32_t m_nBaseHitH = 0;
  std::vector<cCharaBase*> m_HitCharas;
  cEdShot m_Def;
  cCharaBase* m_pTarget = nullptr;
  // The pass that walks the shots flags it instead of removing it at once.
  int32_t m_bVanish = 0;
  // Taken out of the list; still there until the pass that walks it ends.
  int32_t m_bGone = 0;
  // The last corner test of a box whose four corner cells were all plain (in
  // the map, without conditions): the same cells, side and row shift over
  // the same state of the map's cells (its change mark, never drawn twice)
  // give the same answer, with nothing else done. A shot moves a fraction of
  // a cell a sub-step, so most sub-steps ask the cells of the one before.
  struct cCornerMemo {
    int32_t col = 0, row = 0, rightCol = 0, bottomRow = 0;
    int32_t side = 0, shift = 0;
    uint64_t generation = 0;  // 0: nothing kept (no map's mark is 0)
    bool hit = false;
  };
  mutable cCornerMemo m_CornerMemo;

  // The state a run's hash covers.
  template <class H>
  void HashState(H& h) const {
    cGameObjectFields::HashState(h);
    h(m_nOwnerKey, m_bIsShot, m_nRangeLeft, m_nLifeLeft, m_nStepCount, m_nSwordFrame, m_dAccel, m_dSpeed,
      m_dOwnVX, m_dOwnVY, m_bAccelerating, m_nTurnStep, m_nHomingEnd, m_bMoveDone, m_dWavePhase, m_dWaveSin,
      m_dWaveCos, m_rcHit.m_dLeft, m_rcHit.m_dTop, m_rcHit.m_dRight, m_rcHit.m_dBottom, m_bVanish,
      static_cast<uint64_t>(m_HitCharas.size()), m_pTarget ? m_pTarget->m_nKey : -1);
  }

 private:
  void RunMovement();
  bool UpdateSword();
  void ApplyScrollBase(bool stopped);
  void AimAt(const cGameObject& target);
  void HomeOn(const cGameObject& target);
  int32_t StepsFor(int32_t halfBlocks) const;
  void StartCommon();
  void Wave();
};

// The shots of the running stage.
extern cObjectList<cShot> g_ShotList;

// Appends `shot` to the shot list and to the group of its side; the shot in the list.
cShot& AddShotToList(cStageRun& run, std::unique_ptr<cShot> shot);
// Takes the shot out of its group and the shot list (destroyed when no pass walks the list).
void RemoveShot(cStageRun& run, cShot& shot);
// Every shot homing on `chara` loses its target; its homing list is emptied.
void ForgetHomingShots(cCharaBase& chara);
// Every shot gone, with its groups (a new set-up, the scene's end).
void ClearShots(cStageRun& run);
// One sub-step of every shot: movement, gravity, steps, the off-screen rule
// (first sub-step only) and the block test.
void StepShots(cStageRun& run);
// The movement labels, for the arrangement and the harness.
extern const char* const kShotMovementLabels[11];

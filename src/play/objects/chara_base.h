// Base of every character in play, the computer characters and the hero: its
// own copy of its definition, HP and SP with their gauges, variables, the
// contact and riding state the collision keeps, anime layers, the running
// character effect, two hit boxes, and the movement arithmetic of jumps,
// gravity and knock-back. Drawing is in chara_base_draw.cpp.
#pragma once
#include <cstdint>
#include <list>
#include <vector>

#include "flows/flow_owner.h"
#include "play/display/anim_sequencer.h"
#include "play/objects/block_collision.h"
#include "play/objects/game_object.h"
#include "play/play_field.h"
#include "project/chara_data.h"
#include "project/effect_anim.h"

class cCharaBase;
class cShot;
class cItem;
class cInputState;
class cKeyConditionData;
class cCommandInstance;
class cEdMove;
struct cMapCell;
struct DDSURFACEDATA;

// The part of a jump command's instance that the jumps read and write. The
// jump command's start handler fills the time and the speed.
struct cJumpControl {
  // Fills the parameters from the command and the last key from the flow
  // below, each where it is given; a character whose jump reads them asks
  // for them (the computer characters' jump reads neither, and the
  // command's parameters lie apart).
  void ReadSettings();
  const cCommandData* m_pCommand = nullptr;
  const cFlowInstance* m_pFlow = nullptr;
  int32_t m_Params[5] = {};  // 0 mode, then the mode-2 speed and height pairs
  int32_t m_nTime = 0;       // sub-steps the hold may last
  double m_dSpeed = 0.0;     // initial vertical speed of the full jump
  int32_t m_bStarted = 0;
  int32_t m_nRemaining = 1;  // 0 ends the command
  int32_t m_nSound = 0;      // Sound database entry, 0 none
  // The running flow's last key condition; null for a flow without keys.
  const cKeyConditionData* m_pLastKey = nullptr;
};

// A character's hit box: the doubles in stage dots, then the current and
// the unzoomed offsets and sizes.
struct cHitBox {
  double m_dLeft = 0.0;
  double m_dTop = 0.0;
  double m_dRight = 0.0;
  double m_dBottom = 0.0;
  int32_t m_nOffX = 0;
  int32_t m_nOffY = 0;
  int32_t m_nW = 0;
  int32_t m_nH = 0;
  int32_t m_nBaseOffX = 0;
  int32_t m_nBaseOffY = 0;
  int32_t m_nBaseW = 0;
  int32_t m_nBaseH = 0;

  // Inline: every move of a character places both its boxes.
  void PlaceX(double x) { PlaceXAt(TruncToInt(x)); }
  void PlaceY(double y) { PlaceYAt(TruncToInt(y)); }
  // The same given TruncToInt of the position. The far edge is worked out
  // in 64-bit integers: the double sum of the whole numbers (m_dLeft + m_nW
  // - 1) is exact, so it is the same.
  void PlaceXAt(int32_t x) {
    const int32_t left = x + m_nOffX;
    m_dLeft = left;
    m_dRight = static_cast<double>(int64_t{left} + m_nW - 1);
  }
  void PlaceYAt(int32_t y) {
    const int32_t top = y + m_nOffY;
    m_dTop = top;
    m_dBottom = static_cast<double>(int64_t{top} + m_nH - 1);
  }
  void Scale(int32_t zoom);
  cRectD Rect() const { return {m_dLeft, m_dTop, m_dRight, m_dBottom}; }
};

struct cGaugeState {
  int32_t m_nTimer = 0;       // frames
  double m_dRemainder = 0.0;  // bar dots still animating
  double m_dStep = 0.0;       // per frame
  int32_t m_nBarWidth = 0;    // dots
};

struct cAnimeLayer {
  cAnimSequencer m_Anim;
  int32_t m_bOverride = 0;
  int32_t m_nCounter = 0;
  int32_t m_nRepeat = 0;
  int32_t m_nFlowKey = 0;
  int32_t m_bEnding = 0;
};

struct cImmunity {
  int32_t m_nAttacker = 0;
  int32_t m_nRemaining = 0;  // sub-steps
};

// What the collision and contact passes report: nothing, the stage was
// cleared, the character must die. The characters' own steps also report
// leaving the stage across x or y (remove) and falling out of it.
constexpr int32_t kPassNothing = 0;
constexpr int32_t kPassCleared = 1;
constexpr int32_t kPassDies = 2;
constexpr int32_t kMoveLeftStageX = 4;
constexpr int32_t kMoveFell = 7;
constexpr int32_t kMoveLeftStageY = 8;

// A colour change of the drawing: on, and the colour number whose pair of
// colours the colour-change table gives.
struct cColourChange {
  bool m_bOn = false;
  int32_t m_nColour = 0;
};

constexpr int32_t kCharaVarCount = 9;
// Item lists run inside item lists no deeper than this.
constexpr int32_t kMaxItemListDepth = 16;
constexpr int32_t kGaugeTimer = 120;
constexpr int32_t kGaugeBarDots = 50;

// Every field of the character base, copied as one by CopyState; the flows
// and their group flags are the flow owner's.
struct cCharaBaseFields {
  // The fields every sub-step reads of every character come first, in as
  // few lines as they fit: what the activity
  // walk, its upkeep and the skip test of the characters' pass read, then
  // the moves' and contacts' fields, the boxes and the probes' memos. The
  // rest, read by a few commands, hits or the drawing, lies past them.
  int32_t m_bDead = 0;
  int32_t m_bRemoved = 0;
  int32_t m_bActivated = 0;
  int32_t m_bOnScreen = 0;
  int32_t m_bJumping = 0;
  int32_t m_bFalling = 0;
  int32_t m_nInvincible = 0;  // sub-steps
  int32_t m_bRiding = 0;
  int32_t m_bHitLeft = 0;
  int32_t m_bHitRight = 0;
  int32_t m_bHitTop = 0;
  int32_t m_bHitBottom = 0;
  int32_t m_bPushed = 0;
  int32_t m_nHp = 0;
  std::list<cImmunity> m_Immunities;
  int32_t m_bMoved = 0;
  int32_t m_bGravityOff = 0;
  int32_t m_bJumpRise = 0;
  int32_t m_bJumpBlocked = 0;
  cRectD m_SavedBox;
  double m_dExtSpeedX = 0.0;
  double m_dExtSpeedY = 0.0;
  double m_dExtSpeedYAdded = 0.0;  // the share of m_dExtSpeedY already in the y speed
  const cMapCell* m_pFootCell = nullptr;
  const cMapCell* m_pLastHitCell = nullptr;
  int32_t m_bImpact = 0;
  int32_t m_nLastBlockSide = -1;  // 0 left, 1 right
  int32_t m_nFallCount = 0;
  int32_t m_nCountdown = 0;  // lowered by every flow pass; the hero's crush grace
  int32_t m_bHiddenNow = 0;
  int32_t m_nRiddenKey = 0;
  int32_t m_bFixedScreenX = 0;
  int32_t m_bFixedScreenY = 0;
  // A few colder fields fill the line up to the boxes, so that each box
  // (which the hit passes read) lies on a line of its own.
  cCharaBase* m_pTarget = nullptr;
  int32_t m_nFixedScreenX = 0;
  int32_t m_nFixedScreenY = 0;
  int32_t m_nDeathTicks = 0;
  int32_t m_nSightDots = 0;
  cHitBox m_CharaBox;  // body against body
  cHitBox m_ShotBox;   // shots against the character
  cAxisProbeStamp m_AxisStamps[kAxisStampCount];
  cEdgeProbeMemo m_EdgeMemos[kEdgeMemoCount];

  std::vector<cCharaBase*> m_Targeters;
  std::vector<cShot*> m_HomingShots;
  cCharaData m_CharaData;
  double m_dSpawnX = 0.0;
  double m_dSpawnY = 0.0;
  cRectD m_RiddenBox;
  cGaugeState m_HpGauge;
  int32_t m_nSp = 0;
  cGaugeState m_SpGauge;
  std::vector<int32_t> m_Vars = std::vector<int32_t>(kCharaVarCount, 0);
  std::list<cAnimeLayer> m_AnimeLayers;
  cCharaEffectAnim m_CharaEffect;  // the running character effect

  // The state a run's hash covers.
  template <class H>
  void HashState(H& h) const {
    h(m_dExtSpeedX, m_dExtSpeedY, m_bFalling, m_bJumping, m_bJumpRise, m_bDead, m_nDeathTicks, m_nHp, m_nSp,
      m_nCountdown, m_bHitLeft, m_bHitRight, m_bHitTop, m_bHitBottom, m_Vars, m_bActivated, m_bRemoved,
      m_CharaEffect);
    // The statuses of the definition copy that the status operation changes.
    const cCharaData& d = m_CharaData;
    h(d.m_nHitPoints, d.m_nSkillPoints, d.m_nGroup6Value, d.m_nGroup11Value, d.m_nOverlayChip,
      d.m_nViewRadius, d.m_nAttack, d.m_nImpact, d.m_nDefence, d.m_nImpactResist, d.m_nSpeed, d.m_nScore,
      m_nSightDots);
    h(m_bImpact, m_nInvincible, static_cast<uint64_t>(m_Immunities.size()));
    for (const cImmunity& i : m_Immunities) h(i.m_nAttacker, i.m_nRemaining);
  }
};

class cCharaBase : public cGameObject, public cFlowOwner, public cCharaBaseFields {
 public:
  // The object's, the character's and the flows' state, in that order.
  template <class H>
  void HashState(H& h) const {
    cGameObjectFields::HashState(h);
    cCharaBaseFields::HashState(h);
    cFlowOwner::HashState(h);
  }
  cCharaBase() = default;
  // Copies link their flows to their own definition copy.
  cCharaBase(const cCharaBase& other);
  cCharaBase& operator=(const cCharaBase& other);
  ~cCharaBase() override = default;

  // What the flows read of the character.
  std::vector<cFlowData>& FlowDefinitions() override { return m_CharaData.m_Flows; }
  int32_t FlowCloneIndex() const override { return m_nCloneIndex; }
  bool FlowFacingRight() const override { return m_bFacingRight != 0; }
  int32_t FlowInputPlayer() const override { return m_nController == 0 ? m_nPlayerNo : 0; }
  void RemoveAnimeLayers(int32_t flowKey) override;
  void RemoveAllAnimeLayers() override { m_AnimeLayers.clear(); }
  void StartCueAnime(const cFlowAnimeCue& cue, int32_t serial) override;
  bool FlowPassShouldEnd() override { return m_nHp <= 0; }
  cCharaBase* AsChara() override { return this; }
  // Start conditions of a flow, and the character's own condition tests
  // (kinds 5, 6 and 7); flows/conditions.cpp.
  bool CheckFlowConditions(cFlowInstance& flow) override;
  bool CheckStatusCondition(const cConditionData& condition);
  bool CheckStateCondition(const cConditionData& condition);
  bool CheckRangeCondition(const cConditionData& condition);
  // The z layer the frame draws it in (the definition's group 11 value, 0..7).
  int32_t ZLayer() const { return m_CharaData.m_nGroup11Value & 7; }

  void AdjustYForZoom(int32_t newZoom, int32_t oldZoom) override { AdjustYForSizeChange(newZoom, oldZoom); }
  void SetCenter(double x, double y) override;
  void ArriveAt(int32_t x, int32_t y, cCommandInstance* instance) override;
  void SetCenterX(double x) override;
  void ArriveAtX(int32_t x, cCommandInstance* instance) override;
  void SetCenterY(double y) override;
  void ArriveAtY(int32_t y, cCommandInstance* instance) override;

  virtual void AdjustYForSizeChange(int32_t newZoom, int32_t oldZoom);
  virtual void CopyState(const cCharaBase& other);
  virtual cItem* GetDropItem() { return nullptr; }
  virtual int32_t ClampPosX() { return 0; }
  virtual int32_t ClampPosY() { return 0; }
  virtual int32_t MoveX() { return 0; }
  virtual int32_t MoveY() { return 0; }
  virtual int32_t RunFlows(bool deathOnly) {
    (void)deathOnly;
    return 0;
  }
  virtual void StartJump(cJumpControl& jump) { (void)jump; }
  // True when StartJump would leave the jump and the character as they are,
  // whatever the jump's settings: the jump command then need not gather
  // them (a computer character's jump mostly waits for its landing).
  virtual bool JumpRefused() const { return false; }
  // A computer character that stands in as blocks; the passes ask every
  // character every sub-step, so this is cheaper than a cast.
  virtual bool IsBlockChara() const { return false; }

  void Setup(const cCharaData* definition, double spawnX, double spawnY, int16_t copyIndex);
  void SetCollisionBox(bool bottomAlign, int32_t w, int32_t h);
  void SetAnimeSet(int16_t set, bool force);

  // The hero (controller 0) reads heights through its own factor.
  double JumpSpeedForHeight(double dots) const;
  double JumpSpeedForHbl(int8_t halfBlocks) const;
  int32_t FramesFromValue(int8_t halfBlocks) const;

  void SetBlockPosition(int32_t col, int32_t row);
  void SetBlockX(int32_t col);
  void SetBlockY(int32_t row);

  // The movement commands' arithmetic (chara_moves.cpp). A facing result is
  // 0 unchanged, 1 left, 2 right; velocities are per sub-step.
  // Movements do not change a fixed facing; only turns and forced moves do.
  bool FacingFixed() const { return m_CharaData.m_bFixedFacing != 0; }
  // Set up with the facing byte 1: the movements' mirror settings apply.
  bool MirroredStart() const { return m_CharaData.m_nFacing == 1; }
  void ClearScreenFix() { m_bFixedScreenX = m_bFixedScreenY = 0; }
  // The instance's angle from its definition and this copy, within 0..359
  // unless negative.
  int32_t MoveAngle(const cCommandInstance& instance) const;
  void MoveTargetOffset(cCommandInstance& instance) const;
  // A direction choice (0 forward .. 12 the input direction) as a direction code.
  int32_t ResolveDirection(int32_t choice, bool live, bool verticalAllowed) const;
  void DirectionVelocity(double& vx, double& vy, int32_t& facing, double speed, int32_t choice) const;
  void AngleVelocity(double& vx, double& vy, int32_t& facing, double speed, int32_t choice,
                     int32_t angle) const;
  // Toward the offset (x, y) read by the definition's point reference;
  // `remaining` becomes the ticks to arrive when the time follows the distance.
  void PointVelocity(double& vx, double& vy, int32_t& facing, double speed, double x, double y,
                     const cEdMove& move, int32_t& remaining) const;
  void TurnBackVelocity(cCommandInstance& instance);
  void MoveTowardObject(cCommandInstance& instance, const cEdMove& move, const cGameObject* object, double x,
                        double y);
  void ScreenAvoidVelocity(cCommandInstance& instance, const cEdMove& move) const;
  // Facing, velocity (or acceleration under inertia) and the walking pattern.
  void ApplyMoveVelocity(double vx, double vy, int32_t facing, const cCommandInstance& instance,
                         const cEdMove& move, bool force);

  // Inline, as every character asks them every sub-step.
  void ApplyGravity() {
    if (m_bFloating || m_bRiding || m_bGravityOff || m_dExtSpeedY < 0) return;
    m_dVY += g_PlayField.m_dGravity;
  }
  // Most characters have no external speed: only that test is inline.
  void ApplyExternalSpeed() {
    if (m_dExtSpeedY != 0) ApplyExternalSpeedY();
    m_dExtSpeedYAdded = m_dExtSpeedY;
  }
  void ApplyExternalSpeedY();
  // Inline: every character asks them every sub-step, and most of their
  // speeds are 0 already.
  void DecayExternalSpeedX() {
    if (m_dExtSpeedX != 0) DecayTowardZero(m_dExtSpeedX);
  }
  void DecayExternalSpeedY() {
    if (m_dExtSpeedY != 0) DecayTowardZero(m_dExtSpeedY);
  }
  // A speed one sub-step's share nearer 0, not past it.
  static void DecayTowardZero(double& speed);

  // An item's command list run on the character: 0 it ran through, 1 a
  // stage clear ended it, 2 the character has no HP left.
  int32_t RunCommandList(std::vector<cCommandData>& list);

  // The character loses its life: its death flows, its score, its drop
  // item, the end of its targets and its death effect. 1 when the death
  // cleared the stage.
  int32_t Die();

  // Hits (chara_hits.cpp). A body hit by `attacker`: its power less the
  // defence (a negative power heals), its hit effect, its knock-back and
  // triggers; 1 when the HP reached 0.
  int32_t TakeCharaHit(cCharaBase& attacker);
  // Knock-back of `strength` half blocks along the direction (x, y).
  void ApplyImpact(int8_t strength, double x, double y);
  void ApplyImpactFromChara(const cCharaBase& attacker);
  // The stage's invincibility after damage; with an immunity to one
  // attacker's key besides. Both count sub-steps and tick once in each.
  void StartInvincibility();
  void AddHitImmunity(int32_t attackerKey);
  // Inline: every sub-step ticks every character, and most hold no immunity.
  void TickInvincibility() {
    if (m_nInvincible > 0) --m_nInvincible;
    if (m_nInvincible < 0) m_nInvincible = 0;
    if (!m_Immunities.empty()) TickImmunities();
  }
  void TickImmunities();
  bool IsInvincible() const { return m_nInvincible > 0; }
  bool IsImmuneTo(int32_t attackerKey) const;

  int32_t ChangeHp(int32_t delta, bool force, bool showGauge);
  int32_t ChangeSp(int32_t delta, bool showGauge);
  void ShowHpGauge(int32_t delta);
  void ShowSpGauge(int32_t delta);

  bool CheckKeyCondition(const cInputState& input, const cKeyConditionData& condition) const;

  void FinishAnimeLayers(int32_t flowKey);
  void KeepAnimeLayers(int32_t flowKey);
  int32_t SelectAnimeLayer(bool advance);

  // Block-map responses and per sub-step bookkeeping (block_collision.cpp).
  void OnLand();
  void OnHitCeiling();
  bool IsOnSolidBlock() const;
  // Inline: every sub-step asks them of every character.
  void ClearContactFlags() { m_bHitLeft = m_bHitRight = m_bHitTop = m_bHitBottom = 0; }
  // Whether the contacts with block characters have a ride or a contact
  // flag to look after, even where no block character is met.
  bool HasContactsToKeep() const {
    return (m_bRiding | m_bHitLeft | m_bHitRight | m_bHitTop | m_bHitBottom) != 0;
  }
  void SavePosition() { m_SavedBox = {m_dX, m_dY, m_dRight, m_dBottom}; }
  void RestorePosition();
  // Leaves the block character it rides (block_contacts.cpp).
  void StopRiding(bool setPushed);

  // Drawing (chara_base_draw.cpp).
  int32_t GraphicIndexOffset(cColourChange& change) const;
  void Draw(DDSURFACEDATA* target, bool noAdvance);
  bool DrawEffectOnly(DDSURFACEDATA* target, bool noAdvance);
  bool TickEffect(bool noAdvance);
  void DrawHpGauge(DDSURFACEDATA* target);
  void DrawSpGauge(DDSURFACEDATA* target);

  bool IsHero() const { return m_nController != 1; }
  bool PassesThroughBlocks() const { return m_bFloating && m_nBlockMode == 0; }
  bool DiesOnBlocks() const { return m_bFloating && m_nBlockMode == 2; }
  int32_t Zoom() const { return m_CharaData.m_nSize < 1 ? 1 : m_CharaData.m_nSize; }
};

int32_t HblToDot(int8_t halfBlocks);
double PercentToSpeedFactor(int16_t percent);
int32_t FramesToApex(double speed);
// Heroes first, then the computer characters in list order.
cCharaBase* FindCharaByKey(int32_t key);

// What the characters read of an input record.
// Entries 0..9 read the direction histories, 10..18 the button histories, each
// by its newest run; mode 0 all, 1 one or more, 2 exactly one.
bool KeyConditionMatches(const cInputState& input, const cKeyConditionData& condition);

// The input record of a player number; null when there is none.
cInputState* InputRecordOf(int32_t playerNo);
// The frame's direction word (1 left, 2 right, 4 up, 8 down) and button word
// (bit n is button n + 1); 0 without a record.
uint16_t InputDirections(const cInputState* input);
uint16_t InputButtons(const cInputState* input);

// A trigger of what the character touches, told to its context too.
void FireTrigger(cCharaBase& chara, int32_t trigger);
// User sound `sound` (Sound database entry, 0 none) for the character.
void RequestCharaSe(cCharaBase& chara, int32_t sound);

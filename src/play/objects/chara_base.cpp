/*
 * Carries a character from set-up to death and does the arithmetic in between. Setup copies the
 * definition into the character and derives sight, friction and animation from that copy; ChangeHp
 * reports when the HP is used up but leaves the call of Die to its caller. Positions arrive as
 * screen points or map cells, become stage dots and then pass through virtual clamps. Jump and
 * speed conversions read g_PlayField, so their results hold only for its current gravity and
 * sub-steps. Anime layers lie over the base animation under their flow's key, and SelectAnimeLayer
 * settles which one shows. Targets are linked both ways, m_pTarget on one side and m_Targeters on
 * the other, and both sides have to change together.
 */
#include "play/objects/chara_base.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/checked.h"
#include "core/log.h"
#include "flows/flow_instance.h"
#include "play/block_map.h"
#include "play/group_hits.h"
#include "play/item_apply.h"
#include "play/objects/chara.h"
#include "play/objects/player.h"
#include "play/objects/shot.h"
#include "play/play_context.h"
#include "play/play_field.h"
#include "play/play_host.h"
#include "play/scroll_axis.h"
#include "project/anime_data.h"
#include "project/database_set.h"
#include "project/flow_data.h"
#include "project/save_data.h"

// The character's own flows get the trigger before the context does, so the context sees whatever
// they changed. A character without a context still triggers its flows.
void FireTrigger(cCharaBase& chara, int32_t trigger) {
  chara.TriggerFlows(trigger);
  if (chara.m_pContext) chara.Context().OnTrigger(chara, trigger);
}

void RequestCharaSe(cCharaBase& chara, int32_t sound) {
  // User sound n is sound n + 16, after the system sounds.
  if (sound > 0 && chara.m_pContext) chara.Context().Host().RequestSe(16 + sound);
}

// Works from the unzoomed values, so repeated calls do not build on each other. The edges in stage
// dots stay as they were until PlaceX and PlaceY run again.
void cHitBox::Scale(int32_t zoom) {
  m_nOffX = zoom * m_nBaseOffX;
  m_nOffY = zoom * m_nBaseOffY;
  m_nW = zoom * m_nBaseW;
  m_nH = zoom * m_nBaseH;
}

int32_t HblToDot(int8_t halfBlocks) { return halfBlocks * 16; }

double PercentToSpeedFactor(int16_t percent) { return percent * 0.01 / g_PlayField.SubStepsSquared(); }

// Upward speeds are negative, so the quotient adds to the count: 4 sub-steps, speed -8 and gravity
// 0.5 give 4 + 16 = 20. The result counts sub-steps; FramesFromValue divides it down.
int32_t FramesToApex(double speed) {
  // No gravity never turns a jump: the count saturates instead of being undefined.
  return TruncToInt(g_PlayField.m_dSubSteps - speed / g_PlayField.m_dGravity);
}

cCharaBase* FindCharaByKey(int32_t key) {
  for (cPlayer& player : g_Players)
    if (player.m_nKey == key) return &player;
  for (cChara& chara : g_CharaList)
    if (chara.m_nKey == key) return &chara;
  return nullptr;
}

namespace {

// Arrival at a point ends the movement: the command's velocity is cleared.
void ClearMoveVelocity(cCommandInstance* instance) {
  if (!instance) return;
  instance->m_dVelocityX = 0.0;
  instance->m_dVelocityY = 0.0;
}

}  // namespace

cCharaBase::cCharaBase(const cCharaBase& other)
    : cGameObject(other), cFlowOwner(other), cCharaBaseFields(other) {
  RelinkFlows();
}

// Goes through the virtual CopyState, so assigning through a base reference still reaches a
// derived class's override.
cCharaBase& cCharaBase::operator=(const cCharaBase& other) {
  CopyState(other);
  return *this;
}

void cCharaBase::CopyState(const cCharaBase& other) {
  if (&other == this) return;
  AssignCommon(other);
  static_cast<cFlowOwner&>(*this) = static_cast<const cFlowOwner&>(other);
  static_cast<cCharaBaseFields&>(*this) = static_cast<const cCharaBaseFields&>(other);
  // The flows were copied while linked to the other character's definition; this has to follow the
  // field copy, which brings in the definition they are linked to now.
  RelinkFlows();
}

void cCharaBase::Setup(const cCharaData* definition, double spawnX, double spawnY, int16_t copyIndex) {
  m_nCloneIndex = copyIndex;
  m_Targeters.clear();
  m_HomingShots.clear();
  m_pTarget = nullptr;
  // The first player becomes the target, and this character enters its m_Targeters so that the
  // player's death can clear the pointer. The search keeps a second Setup from adding the same
  // entry twice.
  if (!g_Players.empty()) {
    cPlayer& first = g_Players.front();
    m_pTarget = &first;
    if (std::find(first.m_Targeters.begin(), first.m_Targeters.end(), this) == first.m_Targeters.end())
      first.m_Targeters.push_back(this);
  }
  m_nFlowSerial = 0;
  m_GroupBusy.assign(kFlowGroupSlots, 0);
  m_GroupEnded.assign(kFlowGroupSlots, 0);
  m_GroupStarted.assign(kFlowGroupSlots, 0);

  m_dSpawnX = spawnX;
  m_dSpawnY = spawnY;
  m_dExtSpeedX = m_dExtSpeedY = 0.0;
  m_dExtSpeedYAdded = 0.0;
  m_bImpact = 0;
  m_bGravityOff = 0;
  m_nLastBlockSide = -1;
  m_bFalling = 1;
  m_bJumpRise = m_bJumping = m_bJumpBlocked = 0;
  m_nFallCount = 0;
  m_pFootCell = m_pLastHitCell = nullptr;
  m_bFixedScreenX = m_bFixedScreenY = 0;
  m_nFixedScreenX = m_nFixedScreenY = 0;
  m_bDead = 0;
  m_nDeathTicks = 0;
  ClearContactFlags();
  m_bPushed = m_bRiding = 0;
  m_nRiddenKey = 0;
  m_nHp = m_nSp = 0;
  m_HpGauge = cGaugeState{};
  m_SpGauge = cGaugeState{};
  m_Vars.assign(kCharaVarCount, 0);

  // Without a definition m_CharaData keeps its present contents, and HP and SP stay 0. Everything
  // below reads the copy, so it has to be filled first.
  if (definition) {
    m_CharaData = *definition;
    m_nHp = m_CharaData.m_nHitPoints;
    m_nSp = m_CharaData.m_nSkillPoints;
  }

  m_bScreenLocked = m_CharaData.m_bAutoScrollSync;
  m_bRemoved = 0;
  m_bHiddenNow = 0;
  m_nSightDots = HblToDot(m_CharaData.m_nViewRadius);
  m_dFriction = PercentToSpeedFactor(m_CharaData.m_nSpeed);

  m_CharaEffect.Clear();
  if (m_CharaData.m_nStartEffect != 0)
    m_CharaEffect.Start(m_CharaData.m_nStartEffect, m_CharaData.m_nStartEffectDir,
                        m_CharaData.m_bStartEffectRepeat);

  m_nInvincible = 0;
  m_Immunities.clear();
  // Forced, because the set passed is the one already stored in m_CharaData and an unforced call
  // would return without loading any patterns.
  SetAnimeSet(m_CharaData.m_nAnimeSet, true);
  m_AnimeLayers.clear();
}

// The death flows, score and drop item come first, while the target links still stand. If one of
// them clears the stage, the method returns 1 before the links are cut and before m_bDead is set.
int32_t cCharaBase::Die() {
  FireTrigger(*this, kTriggerDeath);
  RunFlows(true);
  constexpr int64_t kScoreCap = 999999;
  // Summed in 64 bits so the clamp sees the true total: 999990 + 50 ends as 999999, and a negative
  // score cannot take the total below 0.
  const int64_t score = int64_t(g_SaveData.m_nStageScore) + m_CharaData.m_nScore;
  g_SaveData.m_nStageScore = static_cast<int32_t>(std::clamp<int64_t>(score, 0, kScoreCap));
  int32_t itemResult = 0;
  if (cItem* drop = GetDropItem()) {
    cGameScene* scene = SceneOf(*this);
    // The drop takes effect at once on the first player, whoever caused the death.
    if (scene && !g_Players.empty()) itemResult = ApplyHitEffect(*scene, drop, &g_Players.front());
  }
  if ((m_pContext && Context().m_nEndCode == 1) || itemResult == 1) return 1;

  // The test spares a character that is still listed here but has since taken another target.
  for (cCharaBase* t : m_Targeters)
    if (t->m_pTarget == this) t->m_pTarget = nullptr;
  m_Targeters.clear();
  if (m_pTarget) {
    auto& others = m_pTarget->m_Targeters;
    others.erase(std::remove(others.begin(), others.end(), this), others.end());
    m_pTarget = nullptr;
  }
  ForgetHomingShots(*this);

  m_bDead = 1;
  m_nDeathTicks = 0;
  m_CharaEffect.Start(m_CharaData.m_nDeathEffect, m_CharaData.m_nDeathEffectDir, 0);
  return 0;
}

// Places the box within a 32-dot cell, centred across it and either standing on its bottom or
// centred in height. With draw offsets of 0, a box 20 wide and 24 high gets x offset 16 - 10 = 6
// and y offset 32 - 24 = 8, or 16 - 12 = 4 when centred. Current and base values are set alike,
// which is zoom 1; a larger zoom needs Scale afterwards.
void cCharaBase::SetCollisionBox(bool bottomAlign, int32_t w, int32_t h) {
  cHitBox& box = m_CharaBox;
  box.m_nOffX = box.m_nBaseOffX = 16 - m_nDrawOffX - w / 2;
  box.m_nOffY = box.m_nBaseOffY = bottomAlign ? 32 - m_nDrawOffY - h : 16 - m_nDrawOffY - h / 2;
  box.m_nW = box.m_nBaseW = w;
  box.m_nH = box.m_nBaseH = h;
}

// Growing moves the character up so that its bottom edge stays put. By picture, going from zoom 1
// to 2 with base height 48 and base offset 8 changes y by -48 + 8 = -40.
void cCharaBase::AdjustYForSizeChange(int32_t newZoom, int32_t oldZoom) {
  if (newZoom == oldZoom) return;
  const int32_t d = newZoom - oldZoom;
  if (g_PlayField.m_bSizeChangeByBox)
    m_dY -= d * m_nBaseH;
  else
    m_dY = m_dY - d * m_nBaseDrawH + d * m_nBaseDrawOffY;
  ClampPosY();
}

void cCharaBase::SetAnimeSet(int16_t set, bool force) {
  if (!force && set == m_CharaData.m_nAnimeSet) return;
  m_CharaData.m_nAnimeSet = set;
  const cAnimeSetData& entry = CheckedAt(g_DatabaseSet.AnimeSets(), set);
  std::vector<cAnimPattern> patterns;
  patterns.reserve(entry.m_Animes.size());
  for (const cAnimeData& anime : entry.m_Animes) {
    cAnimPattern pattern;
    pattern.reserve(anime.m_Frames.size() + 1);
    for (const cAnimeFrameData& frame : anime.m_Frames)
      pattern.push_back({frame.m_nPattern, frame.m_nDuration * 6, 1});
    // The closing loop entry makes the pattern repeat; it is the extra place reserved above.
    pattern.push_back({kAnimLoop, 0, 1});
    patterns.push_back(std::move(pattern));
  }
  m_Anim.SetPatterns(std::move(patterns));
  // The new set may have fewer patterns or frames, so the old position cannot be kept.
  m_Anim.m_nPattern = 0;
  m_Anim.m_nFrame = 0;
  m_Anim.m_nTick = 0;
}

// Gives the negative (upward) speed whose steps, each shortened by gravity, add up to the height.
// With gravity 1 and 10 dots the root is 9 and the speed -5, and steps of 4, 3, 2 and 1 dots make
// the 10.
double cCharaBase::JumpSpeedForHeight(double dots) const {
  const double g = g_PlayField.m_dGravity;
  // A height below what gravity alone covers (a negative one) jumps by
  // gravity alone instead of producing a speed that is not a number.
  double radicand = g * (g + 8 * dots);
  // Written as a negated test so that a radicand that is not a number also becomes 0.
  if (!(radicand >= 0)) radicand = 0;
  double v = (-g - std::sqrt(radicand)) / 2;
  // The hero jumps a little lower, and lower still as stage gravity rises: at a stage gravity of 2
  // the factor is 0.94, so -5 becomes -4.7.
  if (m_nController == 0) v *= (0.99 - g_PlayField.m_dStageGravity * 0.025);
  return v;
}

double cCharaBase::JumpSpeedForHbl(int8_t halfBlocks) const { return JumpSpeedForHeight(halfBlocks * 16); }

// Both divisions drop their remainders and the 1 keeps a short jump from giving 0: 100 sub-steps
// at 4 per frame are 25, then 4, then 5. The lower bound on the divisor avoids a division by zero.
int32_t cCharaBase::FramesFromValue(int8_t halfBlocks) const {
  const int32_t b = g_PlayField.m_nSubSteps > 0 ? g_PlayField.m_nSubSteps : 1;
  return FramesToApex(JumpSpeedForHbl(halfBlocks)) / b / 6 + 1;
}

void cCharaBase::SetCenter(double x, double y) {
  SetCenterX(x);
  SetCenterY(y);
}

void cCharaBase::ArriveAt(int32_t x, int32_t y, cCommandInstance* instance) {
  SetCenter(x, y);
  ClearMoveVelocity(instance);
}

// Takes a screen position and adds the scroll to reach stage dots. For x 320, draw width 48, draw
// offset 8 and scroll 100, m_dX is 320 - 24 + 8 + 100 = 404.
void cCharaBase::SetCenterX(double x) {
  m_dX = x - m_nDrawW / 2 + m_nDrawOffX + TruncToInt(g_PlayField.ScrollX().m_dPosition);
  ClampPosX();
}

void cCharaBase::ArriveAtX(int32_t x, cCommandInstance* instance) {
  SetCenterX(x);
  ClearMoveVelocity(instance);
}

void cCharaBase::SetCenterY(double y) {
  m_dY = y - m_nDrawH / 2 + m_nDrawOffY + TruncToInt(g_PlayField.ScrollY().m_dPosition);
  ClampPosY();
}

void cCharaBase::ArriveAtY(int32_t y, cCommandInstance* instance) {
  SetCenterY(y);
  ClearMoveVelocity(instance);
}

void cCharaBase::SetBlockPosition(int32_t col, int32_t row) {
  SetBlockX(col);
  SetBlockY(row);
}

// Places the character as if at zoom 1, then recentres it for its real zoom. Columns count from
// the map proper, so the margin cells are added.
void cCharaBase::SetBlockX(int32_t col) {
  m_dX = (col + kMapMarginCells) * kCellDots + m_nBaseDrawOffX + 0.5;
  RecentreX(Zoom(), 1);
  ClampPosX();
}

void cCharaBase::SetBlockY(int32_t row) {
  m_dY = (row + kMapMarginCells) * kCellDots + m_nBaseDrawOffY;
  AdjustYForSizeChange(Zoom(), 1);
  // AdjustYForSizeChange returns early at zoom 1, before its own clamp, so the clamp is needed
  // here as well.
  ClampPosY();
}

// A floating character gains the external speed anew on each call. Otherwise a downward push is
// dropped when a solid block or a ridden character is underfoot, and in the remaining case only
// the change counts: y speed 3 with 2 already added and an external speed now of 1.5 gives 3 - 2 +
// 1.5 = 2.5. ApplyExternalSpeed records the new share afterwards.
void cCharaBase::ApplyExternalSpeedY() {
  if (m_bFloating) {
    m_dVY += m_dExtSpeedY;
  } else if (m_dExtSpeedY > 0 &&
             ((m_pFootCell && g_PlayField.BlockMap().HitFor(*m_pFootCell, m_nSide) != 0) || m_bRiding)) {
    m_dExtSpeedY = 0;
  } else {
    m_dVY = m_dVY - m_dExtSpeedYAdded + m_dExtSpeedY;
  }
}

namespace {

int32_t ClampToInt(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Adds a change to a value kept within 0..maximum; a gain is first limited to
// what is missing.
int32_t AddWithin(int32_t value, int32_t& delta, int32_t maximum) {
  // The trimmed gain goes back through the reference, so the gauge animates only what was really
  // gained: 90 of 100 plus 25 leaves a delta of 10. A loss is not trimmed: 5 minus 20 gives 0 and
  // the delta stays -20.
  if (delta > 0 && static_cast<int64_t>(delta) > static_cast<int64_t>(maximum) - value)
    delta = ClampToInt(static_cast<int64_t>(maximum) - value);
  int64_t v = static_cast<int64_t>(value) + delta;
  if (v > maximum) v = maximum;
  if (v < 0) v = 0;
  return static_cast<int32_t>(v);
}

// The bar width is already the new value; the remainder holds the change still to animate, spread
// over 60 steps. For 80 of 200 after losing 40, the width is 20, the remainder -10 and the step
// -1/6.
void ShowGauge(cGaugeState& gauge, int32_t value, int32_t maximum, int32_t delta) {
  // A maximum of 0 or less has no bar to show (the definition's data decides it).
  if (delta == 0 || maximum <= 0) return;
  gauge.m_nTimer = kGaugeTimer;
  gauge.m_nBarWidth = static_cast<int32_t>(static_cast<int64_t>(value) * kGaugeBarDots / maximum);
  gauge.m_dRemainder = static_cast<double>(delta) * kGaugeBarDots / maximum;
  gauge.m_dStep = gauge.m_dRemainder / 60;
}

}  // namespace

void cCharaBase::DecayTowardZero(double& speed) { StepTowardZero(speed, 1.0 / g_PlayField.m_dSubSteps); }

// Returns 1 when no HP is left, and then shows no gauge. The invincibility tested here is the
// definition's setting, not the timed m_nInvincible of the character, and it stops losses and zero
// changes but lets healing through.
int32_t cCharaBase::ChangeHp(int32_t delta, bool force, bool showGauge) {
  if (delta <= 0 && m_CharaData.m_nInvincible != 0 && !force) return 0;
  m_nHp = AddWithin(m_nHp, delta, m_CharaData.m_nHitPoints);
  if (m_nHp <= 0) {
    m_nHp = 0;
    return 1;
  }
  if (showGauge) ShowHpGauge(delta);
  return 0;
}

int32_t cCharaBase::ChangeSp(int32_t delta, bool showGauge) {
  m_nSp = AddWithin(m_nSp, delta, m_CharaData.m_nSkillPoints);
  // Here 1 means the character has no SP maximum, in which case the SP has just become 0. Running
  // out of SP returns 0, unlike ChangeHp.
  if (m_CharaData.m_nSkillPoints <= 0) return 1;
  if (showGauge) ShowSpGauge(delta);
  return 0;
}

void cCharaBase::ShowHpGauge(int32_t delta) { ShowGauge(m_HpGauge, m_nHp, m_CharaData.m_nHitPoints, delta); }
void cCharaBase::ShowSpGauge(int32_t delta) {
  ShowGauge(m_SpGauge, m_nSp, m_CharaData.m_nSkillPoints, delta);
}

bool cCharaBase::CheckKeyCondition(const cInputState& input, const cKeyConditionData& condition) const {
  return KeyConditionMatches(input, condition);
}

void cCharaBase::RemoveAnimeLayers(int32_t flowKey) {
  m_AnimeLayers.remove_if([flowKey](const cAnimeLayer& layer) { return layer.m_nFlowKey == flowKey; });
}

// Builds a layer from the cue's timing table, tagged with the flow's serial so that the other
// layer methods can find it.
void cCharaBase::StartCueAnime(const cFlowAnimeCue& cue, int32_t serial) {
  const cFrameTimingTable& table = CheckedAt(g_AnimeFrameTables, cue.m_nAnime);
  // The pose a command holds lasts as long as the command.
  const bool extend = cue.m_bExtend && cue.m_nHold > 1;
  bool extended = false;
  cAnimPattern frames;
  for (const cFrameTimingEntry& entry : table) {
    cAnimFrame frame{entry.m_nPattern, entry.m_nDuration, 0};
    // Only the first flagged frame is lengthened, by the hold less one: a duration of 6 with a
    // hold of 10 becomes 15. Later flagged frames keep their own durations.
    if (extend && !extended && entry.m_nPattern >= 0 && entry.m_nFlag) {
      frame.m_nDuration =
          static_cast<int32_t>(std::min<int64_t>(int64_t(frame.m_nDuration) + cue.m_nHold - 1, INT32_MAX));
      extended = true;
    }
    frames.push_back(frame);
    // A negative pattern is a control entry that closes the sequence; it is pushed before the loop
    // stops so that the sequencer meets it.
    if (entry.m_nPattern < 0) break;
  }
  cAnimeLayer layer;
  layer.m_Anim.SetPatterns({std::move(frames)});
  layer.m_bOverride = 1;
  layer.m_nCounter = cue.m_nFrames;
  layer.m_nRepeat = cue.m_nHold;
  layer.m_nFlowKey = serial;
  // Runs the animation ahead by the skipped steps. The layer's counter is not lowered for them.
  for (int32_t i = 0; i < cue.m_nSkip; ++i) layer.m_Anim.Step();
  m_AnimeLayers.push_back(std::move(layer));
}

// A layer whose counter has run past its repeat goes at once: repeat 1 with counter -3 gives -3.
// Repeat 5 with counter -2 gives 2, so it is only marked as ending, which freezes and hides it
// until KeepAnimeLayers takes the mark back or the layer is removed.
void cCharaBase::FinishAnimeLayers(int32_t flowKey) {
  for (auto it = m_AnimeLayers.begin(); it != m_AnimeLayers.end();) {
    if (it->m_nFlowKey != flowKey) {
      ++it;
    } else if (static_cast<int64_t>(it->m_nRepeat) + it->m_nCounter - 1 < 0) {
      it = m_AnimeLayers.erase(it);
    } else {
      it->m_bEnding = 1;
      ++it;
    }
  }
}

void cCharaBase::KeepAnimeLayers(int32_t flowKey) {
  for (cAnimeLayer& layer : m_AnimeLayers)
    if (layer.m_nFlowKey == flowKey) layer.m_bEnding = 0;
}

int32_t cCharaBase::SelectAnimeLayer(bool advance) {
  if (advance) {
    // The base animation advances even while a layer covers it, so it does not resume from an old
    // frame.
    m_Anim.Step();
    for (auto it = m_AnimeLayers.begin(); it != m_AnimeLayers.end();) {
      if (it->m_bEnding) {
        ++it;
      } else if (it->m_Anim.Step() == kAnimEnd) {
        it = m_AnimeLayers.erase(it);
      } else {
        --it->m_nCounter;
        ++it;
      }
    }
  }
  int32_t best = INT32_MAX;
  const cAnimeLayer* chosen = nullptr;
  bool settled = false;
  // Among override layers the lowest counter leads until a second one at 0 or below turns up. That
  // one is taken whatever its value, and from then on only a higher counter still at 0 or below
  // replaces it. Counters 5, 3, -2, -6, -1 choose each in turn and end with -1.
  for (const cAnimeLayer& layer : m_AnimeLayers) {
    if (layer.m_bEnding) continue;
    const int32_t c = layer.m_nCounter;
    if (settled) {
      if (c <= 0 && best <= 0 && best < c) {
        chosen = &layer;
        best = c;
      }
    } else if (layer.m_bOverride) {
      if (c <= 0 && best <= 0) {
        chosen = &layer;
        best = c;
        settled = true;
      } else if (c < best) {
        chosen = &layer;
        best = c;
      }
    } else if (!chosen) {
      chosen = &layer;
      best = INT32_MAX;
    }
  }
  return chosen ? chosen->m_Anim.Current() : m_Anim.Current();
}

// ---- input records

namespace {

constexpr size_t kKeyEntries = kDirectionHistories + kButtonHistories;

// The newest run is at the front. A missing or empty history counts as not pressed, so it
// satisfies a condition that asks for a released key.
bool NewestPressed(const std::vector<cKeyHistory>& histories, size_t i) {
  if (i >= histories.size() || histories[i].empty()) return false;
  return histories[i].front().bPressed != 0;
}

}  // namespace

// A state of 1 asks for a pressed key and 2 for a released one; other values are passed over and
// count neither as match nor as failure. A condition that asks for nothing therefore holds in mode
// 0 but fails in modes 1 and 2.
bool KeyConditionMatches(const cInputState& input, const cKeyConditionData& condition) {
  int32_t matches = 0;
  bool failed = false;
  const size_t count =
      condition.m_KeyStates.size() < kKeyEntries ? condition.m_KeyStates.size() : kKeyEntries;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t want = condition.m_KeyStates[i];
    if (want != 1 && want != 2) continue;
    const bool pressed = i < kDirectionHistories
                             ? NewestPressed(input.m_DirHistories, i)
                             : NewestPressed(input.m_ButtonHistories, i - kDirectionHistories);
    const bool match = (want == 1) == pressed;
    if (match) {
      if (condition.m_nMode == 1) return true;
      ++matches;
    } else {
      failed = true;
    }
  }
  switch (condition.m_nMode) {
    case 1:
      return false;
    case 2:
      return matches == 1;
    default:
      return !failed;
  }
}

// The pointer leads to the shared record itself, not a copy, so a change made through it is seen
// by every other reader.
cInputState* InputRecordOf(int32_t playerNo) {
  if (playerNo < 0 || static_cast<size_t>(playerNo) >= g_InputRecords.size()) return nullptr;
  return &g_InputRecords[static_cast<size_t>(playerNo)];
}

uint16_t InputDirections(const cInputState* input) { return input ? input->m_wDirection : 0; }
uint16_t InputButtons(const cInputState* input) { return input ? input->m_wButtons : 0; }

// What play reads of a shot definition, by meaning. The stored record names
// most of its members only by their place; this is the one place that says
// which member holds which setting.
#pragma once
#include <cstdint>

#include "project/command_data.h"

namespace shotdef {

// The cast reads the stored byte as unsigned: -56 comes out as 200.
inline int32_t ShotsPerFormation(const cEdShot& d) { return static_cast<uint8_t>(d.m_nShot01); }
inline int32_t Formation(const cEdShot& d) { return d.m_nFormation; }
// Parameters 0..2 of the formation.
inline int32_t FormationParam(const cEdShot& d, int32_t i) {
  // Any index other than 0 and 1 gives the third parameter. The first is not cast and keeps its
  // sign.
  return i == 0 ? d.m_nShot03
                : (i == 1 ? static_cast<uint8_t>(d.m_nShot24) : static_cast<uint8_t>(d.m_nShot26));
}
inline int32_t TargetKind(const cEdShot& d) { return d.m_nShot04; }
inline int32_t DirectionChoice(const cEdShot& d) { return d.m_nAnimChoice; }
inline bool AimsAtTarget(const cEdShot& d) { return d.m_nShot06 != 0; }
inline bool LineTurns(const cEdShot& d) { return d.m_nShot11 != 0; }
inline int32_t VolleyCount(const cEdShot& d) { return static_cast<uint8_t>(d.m_nShotCount); }
inline int32_t OffsetX(const cEdShot& d) { return d.m_nShot13; }
inline int32_t OffsetXStep(const cEdShot& d) { return d.m_nShot14; }
inline int32_t OffsetY(const cEdShot& d) { return d.m_nShot15; }
inline int32_t OffsetYStep(const cEdShot& d) { return d.m_nShot16; }
inline bool MirrorOffsetX(const cEdShot& d) { return d.m_nShot17 != 0; }
inline bool MirrorOffsetY(const cEdShot& d) { return d.m_nShot18 != 0; }
// The mask keeps the layer within 0 to 7, so a stored 9 reads as 1.
inline int32_t ZLayer(const cEdShot& d) { return d.m_nShot20 & 7; }
inline bool Hidden(const cEdShot& d) { return d.m_nShot21 != 0; }
// When set, Init overwrites the stored side with the owner's.
inline bool UserSide(const cEdShot& d) { return d.m_nShot22 != 0; }
inline void SetSide(cEdShot& d, int32_t side) { d.m_nShot23 = static_cast<int8_t>(side); }
inline int32_t Side(const cEdShot& d) { return d.m_nShot23; }
// For a sword this is the index of its sword type instead.
inline int32_t Movement(const cEdShot& d) { return d.m_nMoveKind; }
// Parameters 0..2 of the movement; the wave scales its first in place.
inline int32_t MoveParam(const cEdShot& d, int32_t i) {
  // The meaning depends on the movement. Aiming takes the delay and, for the nearest character,
  // the side to search; homing takes its start, its end and that side; the wave takes its size,
  // speed and starting angle.
  return i == 0 ? d.m_nShot28 : (i == 1 ? d.m_nShot48 : static_cast<uint8_t>(d.m_bHoming));
}
// Narrowed to 16 bits: the wave stores its value times 16, which fits up to 2047.
inline void SetMoveParam0(cEdShot& d, int32_t v) { d.m_nShot28 = static_cast<int16_t>(v); }
inline bool ScreenLocked(const cEdShot& d) { return d.m_nShot60 != 0; }
inline bool Accelerates(const cEdShot& d) { return d.m_nShot32 != 0; }
// In tenths of a dot; Init adds AccelStep for each clone index.
inline int32_t Accel(const cEdShot& d) { return d.m_nShot33; }
inline int32_t AccelStep(const cEdShot& d) { return d.m_nShot34; }
// Read from m_nOffsetX, which is not the launch offset: OffsetX takes that from m_nShot13.
// Lifetime and m_nOffsetY are paired the same way.
inline int32_t Range(const cEdShot& d) { return d.m_nOffsetX; }
inline bool HasRange(const cEdShot& d) { return d.m_nShot36 != 0; }
inline int32_t RangeStep(const cEdShot& d) { return d.m_nOffsetXStep; }
// Matters only with HasRange: at the end of the range the shot stays in place instead of being
// removed.
inline bool StopsAtRange(const cEdShot& d) { return d.m_nShot38 != 0; }
// Without this flag Init sets no countdown and Update checks none.
inline bool HasLifetime(const cEdShot& d) { return d.m_nShot39 != 0; }
inline int32_t Lifetime(const cEdShot& d) { return d.m_nOffsetY; }
inline int32_t LifetimeStep(const cEdShot& d) { return d.m_nOffsetYStep; }
// Asked before any map lookup, so such a shot skips the block test entirely.
inline bool PassesBlocks(const cEdShot& d) { return d.m_nShot42 != 0; }
inline bool PiercesCharas(const cEdShot& d) { return d.m_nShot43 != 0; }
inline bool PiercesBlockCharas(const cEdShot& d) { return d.m_nShot44 != 0; }
inline bool Clashes(const cEdShot& d) { return d.m_nShot45 != 0; }
inline int8_t ClashStrength(const cEdShot& d) { return d.m_nShot46; }
inline int32_t Power(const cEdShot& d) { return d.m_nShot47; }
inline int8_t Impact(const cEdShot& d) { return d.m_nShot49; }
inline int32_t HitEffect(const cEdShot& d) { return d.m_nEffect; }
inline int32_t ItemPalette(const cEdShot& d) { return static_cast<uint8_t>(d.m_nItemPalette); }
inline int32_t ItemEntry(const cEdShot& d) { return d.m_nItemEntry; }
inline int32_t BlockSummonMode(const cEdShot& d) { return d.m_nShot53; }
inline int32_t SummonPalette(const cEdShot& d) { return d.m_nSummonPalette; }
inline int32_t SummonEntry(const cEdShot& d) { return d.m_nSummonEntry; }
inline int32_t SideSource(const cEdShot& d) { return d.m_nShot58; }
inline bool OppositeFacing(const cEdShot& d) { return d.m_nShot59 != 0; }

}  // namespace shotdef

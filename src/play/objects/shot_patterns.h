// Fire patterns: volleys of a shot definition, each laid out by one of six
// formations; the summon commands place what they summon the same way.
#pragma once
#include <cstdint>

#include "play/objects/shot.h"

class cCharaBase;
class cEdShot;
struct cStageRun;

// The formations lay shots out edge to edge in "落雷" (a project switch).
extern bool g_bLightningGapless;

// The direction code of a definition's direction choice; `inputDir` is the
// running flow's input direction.
int32_t ShotDirectionCode(int32_t choice, bool facingRight, int32_t inputDir);
// Volleys of shots from `shooter` (kind 11).
void FireShotPattern(cStageRun& run, cCharaBase& shooter, const cEdShot& definition, int32_t inputDir);
// The summon patterns (summon_patterns.h) place their entries through the
// same formations.

// One formation call: the launch record filled for its shots, then emitted.
void RunFormation(cStageRun& run, int32_t kind, cCharaBase& shooter, const cEdShot& definition,
                  cShotLaunch& launch);
// The first position of a line turned to `angle` around the shooter.
void RotatePlacement(cShotLaunch& launch, const cCharaBase& shooter, double angle);
// Degrees toward the shooter's target from (x, y); may set the launch speed
// to meet a target that rides a scrolling view.
int32_t AngleToTarget(double x, double y, const cCharaBase& shooter, const cEdShot& definition,
                      cShotLaunch& launch);
// A shot (kind 11) or a summon (13..15) at the launch position.
void EmitOne(cStageRun& run, const cShotLaunch& launch, cCharaBase& shooter, int32_t kind,
             const cEdShot& definition);

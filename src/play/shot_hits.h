// Shots against the characters of other groups, and shots of other groups
// against each other: the two shot passes of the group hits.
#pragma once
#include <cstdint>

class cGameScene;
class cCharaBase;
class cShot;

// 0, 1 the stage was cleared, 2 the hero died.
int32_t CheckShotHits(cGameScene& scene);
void CheckShotClashes(cGameScene& scene);
// The shot's damage, hit effect and knock-back on `chara`; 1 when its HP reached 0.
int32_t TakeShotHit(cGameScene& scene, cCharaBase& chara, cShot& shot);
// The knock-back of a shot: a sword's along its facing, a flying shot's along its flight.
void ApplyImpactFromShot(cCharaBase& chara, const cShot& shot);

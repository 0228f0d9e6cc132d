// An item applied to a character: picked up, carried by a shot, dropped by a
// defeated character or given by a block.
#pragma once
#include <cstdint>

class cGameScene;
class cItem;
class cCharaBase;

// 0 when nothing ended, 1 the stage was cleared, 2 the hero was lost. Null
// item or character: 0.
int32_t ApplyHitEffect(cGameScene& scene, cItem* item, cCharaBase* chara);

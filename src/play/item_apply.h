// An item applied to a character: picked up, carried by a shot, dropped by a
// defeated character or given by a block; and the hero's pick-up of the
// items it touches.
#pragma once
#include <cstdint>

class cGameScene;
class cItem;
class cCharaBase;
class cPlayer;

// The trigger the hero's flows get for every item it touches.
constexpr int32_t kTriggerItemTouch = 8;

// 0 when nothing ended, 1 the stage was cleared, 2 the hero was lost. Null
// item or character, no item (graphic 0), an item never picked up or one
// that has not appeared: 0, nothing done.
int32_t ApplyHitEffect(cGameScene& scene, cItem* item, cCharaBase* chara);

// The items of the list that the hero's item box touches, once per
// sub-step: mode 0 applied and removed, mode 1 applied once per touch (the
// hero keeps the keys it touches), mode 2 left alone. The first non-zero
// result of an application ends the pass and is returned.
int32_t PickUpItems(cGameScene& scene, cPlayer& hero);

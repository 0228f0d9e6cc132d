/*
 * Runs an item's command list on the character that takes it, and walks the item list for whatever
 * the hero's item box touches.
 */
#include "play/item_apply.h"

#include "play/game_scene.h"
#include "play/objects/item.h"
#include "play/objects/player.h"

int32_t ApplyHitEffect(cGameScene&, cItem* item, cCharaBase* chara) {
  if (!item || !chara || item->IsNoItem() || !item->m_bAppeared) return 0;
  cItemData& d = item->m_ItemData;
  if (d.m_nTakeMode == kPickUpNever) return 0;
  if (d.m_bShowWhenTaken) {
    if (auto* hero = dynamic_cast<cPlayer*>(chara))
      hero->ShowItemMessage(d.m_nPictureKind, item->m_nGraphic, d.m_nPictureFrame);
  }
  RequestCharaSe(*chara, d.m_nTakeSound);
  return chara->RunCommandList(d.m_Commands);
}

int32_t PickUpItems(cGameScene& scene, cPlayer& hero) {
  cPlayer* first = g_Players.empty() ? nullptr : &g_Players.front();
  cObjectList<cItem>::cPass pass(g_ItemList);
  for (cItem& item : g_ItemList) {
    const int32_t mode = item.m_ItemData.m_nTakeMode;
    if (!item.m_bAppeared || item.m_bHeld || mode == kPickUpNever) continue;
    const cRectD box{item.m_dX, item.m_dY, item.m_dRight, item.m_dBottom};
    if (!hero.m_rcItemBox.m_Rect.Overlaps(box)) {
      if (mode == kPickUpOnce) hero.RemoveFromContactList(item.m_nKey);
      continue;
    }
    // Comes before the contact check, so a kPickUpOnce item fires this on every call while
    // touched, though its commands run once per touch.
    FireTrigger(hero, kTriggerItemTouch);
    if (mode == kPickUpOnce) {
      if (!hero.IsNotInContactList(item.m_nKey)) continue;
      hero.m_Contacts.push_back(item.m_nKey);
    }
    // The effect goes to the first player, whichever hero touched the item.
    const int32_t r = ApplyHitEffect(scene, &item, first);
    // Done before the result is returned, so an item that ends the pass is removed too.
    if (mode == kPickUpTaken) g_ItemList.Remove(item, [](cItem&) {});
    if (r != 0) return r;
  }
  return 0;
}

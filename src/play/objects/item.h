// An item of the running stage: an object with its own copy of an item
// definition. Items lie in the item list where the hero picks them up; a
// character holds one as its drop item and a shot may carry one.
#pragma once
#include <cstdint>

#include "play/objects/game_object.h"
#include "play/objects/object_list.h"
#include "project/item_data.h"

struct DDSURFACEDATA;

// Pick-up modes of an item definition.
constexpr int32_t kPickUpTaken = 0;  // applied and removed on touch
constexpr int32_t kPickUpOnce = 1;   // applied once per touch, kept
constexpr int32_t kPickUpNever = 2;  // touched, nothing happens

class cItem : public cGameObject {
 public:
  int32_t m_nDef = -1;  // index in the stage's placement list; -1 summoned or held
  int32_t m_bHidden = 0;
  uint8_t m_bMet = 0;  // once-only appearance conditions were met
  cItemData m_ItemData;
  // Held by a character or carried by a shot: it counts as appeared and is
  // never picked up from the list.
  int32_t m_bHeld = 0;

  cItem();
  cItem(const cItem& other) = default;
  cItem& operator=(const cItem& other) = default;
  ~cItem() override = default;

  void ScaleHitBoxes(int32_t) override {}
  void AdjustYForZoom(int32_t newZoom, int32_t oldZoom) override;
  void OnMovedX() override {}
  void OnMovedY() override {}

  void Init(int32_t key, const cItemData& definition, bool held);
  void SetBlockPosition(int32_t col, int32_t row);
  void Draw(DDSURFACEDATA* target, bool noAdvance);

  int32_t Zoom() const { return m_ItemData.m_nSize < 1 ? 1 : m_ItemData.m_nSize; }
  // Graphic 0 stands for no item.
  bool IsNoItem() const { return m_nGraphic == 0; }

  // The placement, then the object's state.
  template <class H>
  void HashState(H& h) const {
    h(m_nDef, m_bHidden, m_bMet, m_bHeld, m_ItemData.m_nTakeMode);
    cGameObjectFields::HashState(h);
  }
};

// The items of the running stage, in placement order.
extern cObjectList<cItem> g_ItemList;

// An item of the running stage on the object base.
#pragma once
#include <cstdint>

#include "play/objects/game_object.h"
#include "play/objects/object_list.h"

class cItem : public cGameObject {
 public:
  int32_t m_nDef = 0;  // index in the stage's placement list
  int32_t m_bHidden = 0;
  uint8_t m_bMet = 0;  // once-only appearance conditions were met

  // The placement, then the object's state.
  template <class H>
  void HashState(H& h) const {
    h(m_nDef, m_bHidden, m_bMet);
    cGameObjectFields::HashState(h);
  }
};

// The items of the running stage, in placement order.
extern cObjectList<cItem> g_ItemList;

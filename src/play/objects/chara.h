// A computer character of the running stage: the character base with what
// the stage's placement gives it.
#pragma once
#include <cstdint>

#include "play/objects/chara_base.h"
#include "play/objects/object_list.h"

class cChara : public cCharaBase {
 public:
  int32_t m_nDef = 0;        // index in the stage's placement list
  int32_t m_nGroup = 0;      // object group 0..7
  int32_t m_nDropItem = -1;  // item id held as the drop item
  int32_t m_bBlockChara = 0;
  uint8_t m_bMet = 0;  // once-only appearance conditions were met

  // The placement, then the character's state.
  template <class H>
  void HashState(H& h) const {
    h(m_nDef, m_nGroup, m_nDropItem, m_bBlockChara, m_bMet);
    cCharaBase::HashState(h);
  }
};

// The computer characters of the running stage, in placement order.
extern cObjectList<cChara> g_CharaList;

#include "play/play_field.h"

#include "play/block_map.h"
#include "play/scroll_axis.h"

namespace {

cScrollAxis& EmptyAxis() {
  static cScrollAxis axis;
  axis = cScrollAxis{};
  return axis;
}

}  // namespace

cScrollAxis& cPlayField::ScrollX() const { return m_pScrollX ? *m_pScrollX : EmptyAxis(); }
cScrollAxis& cPlayField::ScrollY() const { return m_pScrollY ? *m_pScrollY : EmptyAxis(); }

cBlockMap& cPlayField::BlockMap() const { return m_pBlockMap ? *m_pBlockMap : g_BlockMap; }

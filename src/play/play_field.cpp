#include "play/play_field.h"

#include "play/block_map.h"
#include "play/scroll_axis.h"

cScrollAxis& cPlayField::EmptyAxis() {
  static cScrollAxis axis;
  axis = cScrollAxis{};
  return axis;
}

/*
 * Serves the rare cases of the play field's inline helpers: an unset scroll axis and a double
 * outside the int range.
 */
#include "play/play_field.h"

#include "play/block_map.h"
#include "play/scroll_axis.h"

cScrollAxis& cPlayField::EmptyAxis() {
  static cScrollAxis axis;
  axis = cScrollAxis{};
  return axis;
}

int32_t TruncToIntOutside(double v) {
  // Tested first, as NaN fails both comparisons below and would reach the cast.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

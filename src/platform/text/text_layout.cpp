/*
 * Measures Shift-JIS text on a fixed grid by walking it in place one line at a time, and expands
 * printf-style formats; a null text or format counts as empty.
 */
#include "platform/text/text_layout.h"

#include <algorithm>

namespace text {

int LineLength(const char* text) {
  if (!text) return 0;
  int n = 0;
  while (text[n] && text[n] != '\n') ++n;
  return n;
}

int CountLineChars(const char* line, int bytes) {
  int count = 0;
  for (int i = 0; i < bytes; ++count) {
    auto b = uint8_t(line[i]);
    i += i + 1 < bytes && IsSjisLeadByte(b) && IsSjisTrailByte(uint8_t(line[i + 1])) ? 2 : 1;
  }
  return count;
}

Extent GridTextExtent(const char* text, int advance, int lineHeight) {
  if (!text) text = "";
  int lines = 0, most = 0;
  for (const char* p = text;; ++lines) {
    int n = LineLength(p);
    most = std::max(most, CountLineChars(p, n));
    p += n;
    // For "AB\n" the feed is stepped over and the empty rest is measured too, giving two lines.
    if (*p != '\n') {
      ++lines;
      break;
    }
    ++p;
  }
  return {most * advance, lines * lineHeight};
}

std::string FormatText(const char* format, va_list ap) { return FormatUnboundedV(format ? format : "", ap); }

}  // namespace text

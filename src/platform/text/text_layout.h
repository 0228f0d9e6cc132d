// The grid arithmetic of the fonts: every character, half- or full-width,
// takes one advance; every line one line height. Texts are Shift-JIS and
// measured in place, whatever their length.
#pragma once
#include <cstdarg>
#include <string>

#include "core/str_format.h"

namespace text {

// Bytes before the first line feed or the terminating zero.
int LineLength(const char* text);

// Characters in the first `bytes` bytes of a line: a double-byte pair counts
// one, any other byte one.
int CountLineChars(const char* line, int bytes);

struct Extent {
  int width = 0, height = 0;
};
// Width = the most characters on a line × advance, height = lines × line
// height; an empty text is one line, and so is the empty line after a
// final line feed.
Extent GridTextExtent(const char* text, int advance, int lineHeight);

// The centring of the framed boxes: a coordinate of 10000 places the box in
// the middle of the frame picture, halvings as arithmetic shifts.
constexpr int kCentred = 10000;
inline int CentredCoordinate(int pos, int pictureSize, int boxSize) {
  return pos == kCentred ? (pictureSize >> 1) - (boxSize >> 1) : pos;
}

// The box of a text drawn in a frame: a zero width becomes margin + text
// width, a zero height the text height.
struct BoxSize {
  int width = 0, height = 0;
};
inline BoxSize InBoxSize(int width, int height, int margin, Extent text) {
  return {width == 0 ? margin + text.width : width, height == 0 ? text.height : height};
}

// Formats the way the fonts' printf forms do, without any length limit: a
// text from project data can never overflow a buffer.
std::string FormatText(const char* format, va_list ap);

}  // namespace text

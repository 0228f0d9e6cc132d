// printf-style formatting into strings and the Shift-JIS string operations.
// Every text of the program is a Shift-JIS byte string; lengths count bytes.
#pragma once
#include <cstdarg>
#include <string>

#define KV_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

// Size of the formatting buffer: formatted texts are cut to 5119 bytes.
constexpr int kFormatBufferSize = 5120;

// Replaces `s` with the formatted text (cut at 5119 bytes).
void StrFormat(std::string& s, const char* format, ...) KV_PRINTF(2, 3);
void StrFormatV(std::string& s, const char* format, va_list ap);
// Appends the formatted text (same cut) to `s`.
void AppendFormat(std::string& s, const char* format, ...) KV_PRINTF(2, 3);

// Formats without any cut; for texts the program builds for itself.
std::string FormatUnbounded(const char* format, ...) KV_PRINTF(1, 2);
std::string FormatUnboundedV(const char* format, va_list ap);

// Cuts `s` at its first zero byte and returns its length.
int TrimmedLength(std::string& s);
// A piece of `s` (cut at its first zero byte on the way); a negative count
// runs to the end, a negative start shortens the count.
std::string SubString(std::string& s, int start, int count);

inline bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool IsSjisTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }
// True when the byte at `p` is a lead byte and the next one a trail byte.
bool IsDoubleByteAt(const char* p);
// Characters up to the terminating zero: a double-byte pair counts one, a
// line feed none, every other byte one.
int CountChars(const char* text);

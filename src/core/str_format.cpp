/*
 * Formats printf-style text either through a fixed stack buffer, with a cut, or by measuring first
 * and then allocating, and cuts and counts byte strings. The variadic forms forward to their
 * va_list forms, and AppendFormat builds a separate piece first. SubString relies on
 * TrimmedLength, so it may shorten the caller's string, and CountChars steps by what
 * IsDoubleByteAt reports.
 */
#include "core/str_format.h"

#include <cstdio>
#include <cstring>
#include <vector>

void StrFormatV(std::string& s, const char* format, va_list ap) {
  char buffer[kFormatBufferSize];
  int n = std::vsnprintf(buffer, sizeof buffer, format, ap);
  // After a failed conversion the buffer contents are not defined; the zero gives strlen an end
  // and the result is empty.
  if (n < 0) buffer[0] = 0;
  s.assign(buffer, std::strlen(buffer));
}

void StrFormat(std::string& s, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  StrFormatV(s, format, ap);
  va_end(ap);
}

void AppendFormat(std::string& s, const char* format, ...) {
  std::string piece;
  va_list ap;
  va_start(ap, format);
  StrFormatV(piece, format, ap);
  va_end(ap);
  s += piece;
}

std::string FormatUnboundedV(const char* format, va_list ap) {
  va_list copy;
  // The measuring pass uses up its va_list, so it runs on a copy and ap stays fresh for the second
  // pass.
  va_copy(copy, ap);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (n < static_cast<int>(sizeof small)) return std::string(small, n);
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), format, ap);
  return std::string(big.data(), n);
}

std::string FormatUnbounded(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string out = FormatUnboundedV(format, ap);
  va_end(ap);
  return out;
}

int TrimmedLength(std::string& s) {
  size_t z = s.find('\0');
  if (z != std::string::npos) s.resize(z);
  return static_cast<int>(s.size());
}

std::string SubString(std::string& s, int start, int count) {
  if (start < 0) {
    // Start -2 with count 5 becomes start 0 with count 3.
    count += start;
    start = 0;
  } else {
    TrimmedLength(s);
    if (start > static_cast<int>(s.size())) return std::string();
  }
  if (count == 0) return std::string();
  int len = TrimmedLength(s);
  if (start >= len) return std::string();
  // The sum is formed in 64 bits, since start plus a huge count would overflow an int.
  if (count < 0 || static_cast<long long>(start) + count > len) count = len - start;
  return s.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

bool IsDoubleByteAt(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return IsSjisLeadByte(u[0]) && u[1] != 0 && IsSjisTrailByte(u[1]);
}

int CountChars(const char* text) {
  int count = 0;
  for (const char* p = text; *p;) {
    if (IsDoubleByteAt(p)) {
      ++count;
      p += 2;
    } else {
      if (*p != '\n') ++count;
      ++p;
    }
  }
  return count;
}

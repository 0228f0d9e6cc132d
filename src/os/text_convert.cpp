#include "os/text_convert.h"

#include <iconv.h>

#include <cerrno>

namespace os {
namespace {

// "CP932", not "SHIFT_JIS": the latter maps 0x5C to the yen sign and 0x7E to
// the overline, and differs for several symbols the project files use.
struct Converter {
  iconv_t cd;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (Open()) iconv_close(cd);
  }
  bool Open() const { return cd != reinterpret_cast<iconv_t>(-1); }
  // Converts as far as possible; returns false at the first bad sequence,
  // leaving `pos` there.
  bool Run(const std::string& in, size_t& pos, std::string& out) {
    if (!Open()) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buf[1024];
    while (pos < in.size()) {
      char* src = const_cast<char*>(in.data()) + pos;
      size_t srcLeft = in.size() - pos;
      char* dst = buf;
      size_t dstLeft = sizeof buf;
      size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
      out.append(buf, dst - buf);
      pos = in.size() - srcLeft;
      if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }
};

Converter& ToUtf8() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}
Converter& FromUtf8() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

// Bytes 0 to 127 are the same characters in CP932 and UTF-8, and each
// converter gives them back as they are: text of nothing else needs no
// conversion.
bool IsAscii(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

bool Cp932ToUtf8(const std::string& in, std::string* out) {
  if (IsAscii(in) && ToUtf8().Open()) {
    *out = in;
    return true;
  }
  size_t pos = 0;
  std::string s;
  if (!ToUtf8().Run(in, pos, s)) return false;
  *out = std::move(s);
  return true;
}

bool Utf8ToCp932(const std::string& in, std::string* out) {
  if (IsAscii(in) && FromUtf8().Open()) {
    *out = in;
    return true;
  }
  size_t pos = 0;
  std::string s;
  if (!FromUtf8().Run(in, pos, s)) return false;
  *out = std::move(s);
  return true;
}

std::string Cp932ToUtf8Lossy(const std::string& in) {
  std::string out;
  size_t pos = 0;
  while (!ToUtf8().Run(in, pos, out)) {
    out += '?';
    ++pos;
  }
  return out;
}

}  // namespace os

// Shift-JIS (code page 932) and UTF-8: texts leave the program as UTF-8.
#pragma once
#include <string>

namespace os {

// Strict conversions: false (and `out` untouched) on a byte sequence that has
// no counterpart.
bool Cp932ToUtf8(const std::string& in, std::string* out);
bool Utf8ToCp932(const std::string& in, std::string* out);
// For display: a byte that cannot be converted becomes '?'.
std::string Cp932ToUtf8Lossy(const std::string& in);

}  // namespace os

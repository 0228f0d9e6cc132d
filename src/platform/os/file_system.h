// Files by the program's stored path form (Shift-JIS, backslash separators,
// relative to the current directory).
#pragma once
#include <cstdio>
#include <string>

namespace os {

// Opens a stored-form path with an fopen mode. A directory never opens as a
// file. Null on failure.
FILE* OpenFile(const std::string& path, const char* mode);

// The Linux path a stored-form path names (existing components matched).
std::string ResolvePath(const std::string& path);
// The Linux path to create a file at: an existing case-variant of the name is
// reused, a missing name is taken as it is given.
std::string ResolvePathForCreate(const std::string& path);

}  // namespace os

/*
 * Turns stored paths into Linux ones by changing backslashes to slashes, then opens them.
 */
#include "platform/os/file_system.h"

#include <sys/stat.h>

namespace os {

std::string ResolvePath(const std::string& path) {
  std::string out = path;
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string ResolvePathForCreate(const std::string& path) { return ResolvePath(path); }

FILE* OpenFile(const std::string& path, const char* mode) {
  std::string real = ResolvePath(path);
  struct stat st;
  // On Linux fopen can open a directory for reading, so directories are turned away first.
  if (stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
  return std::fopen(real.c_str(), mode);
}

}  // namespace os

/*
 * Turns paths absolute or relative to the current directory, takes off directories and extensions,
 * and builds or looks up numbered file names. The work is done by the functions on std::string;
 * the char-buffer variants run those on a std::string and copy the result back, nearly all through
 * Store, which refuses what does not fit. Nothing is kept between calls: the current directory is
 * asked for anew whenever a conversion needs it, so the same path can give another result after a
 * directory change.
 */
#include "core/paths.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "core/str_format.h"
#include "os/file_system.h"

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

bool HasDrive(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// Components of a path, read from the start so that a trail byte 0x5C stays
// inside its character.
std::vector<std::string> Split(const std::string& p) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < p.size(); ++i) {
    if (IsDoubleByteAt(p.c_str() + i)) {
      cur += p[i];
      cur += p[++i];
    } else if (IsSep(p[i])) {
      // Empty components are dropped, so leading, doubled and trailing separators leave no trace
      // in the list.
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += p[i];
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The components of a path one after the other, as Split gives them, without
// a string or a list for them.
class cComponents {
 public:
  // Keeps a reference, and the views from Next point into that string: it must outlive them and
  // stay unchanged while they are in use.
  explicit cComponents(const std::string& p) : p_(p) {}
  // The next component into `*out`; false after the last.
  bool Next(std::string_view* out) {
    const size_t n = p_.size();
    const char* s = p_.c_str();
    while (at_ < n && IsSep(s[at_])) ++at_;
    if (at_ >= n) return false;
    const size_t start = at_;
    while (at_ < n) {
      // Only a byte from 0x81 up may lead a double-byte character; a
      // separator never does.
      if (static_cast<unsigned char>(s[at_]) > 0x80 && IsDoubleByteAt(s + at_))
        at_ += 2;
      else if (IsSep(s[at_]))
        break;
      else
        ++at_;
    }
    *out = std::string_view(s + start, std::min(at_, n) - start);
    return true;
  }

 private:
  const std::string& p_;
  size_t at_ = 0;
};

bool SameName(std::string_view a, std::string_view b) {
  // Equal lengths are settled first, which keeps b[i] in range below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool Store(char* buffer, const std::string& s) {
  // The terminator needs a byte too, so the longest text that fits is kPathBufferSize - 1 bytes.
  // On false the buffer is untouched; on true it must really have kPathBufferSize bytes, as no
  // size is passed in.
  if (s.size() >= static_cast<size_t>(kPathBufferSize)) return false;
  std::memcpy(buffer, s.c_str(), s.size() + 1);
  return true;
}

template <class F>
bool InPlace(char* path, F op) {
  // The operation works on a copy, so when it fails or its result is too long the caller's buffer
  // still holds the old path.
  std::string s = path;
  if (!op(s)) return false;
  return Store(path, s);
}

}  // namespace

bool IsAbsolutePath(const std::string& path) { return (!path.empty() && IsSep(path[0])) || HasDrive(path); }

bool MakeAbsolutePathStr(std::string& path) {
  // A path that is already absolute is returned as it stands, with its "." and ".." components
  // unresolved.
  if (IsAbsolutePath(path)) return true;
  std::string cwd;
  if (!os::GetCurrentDirectoryStored(&cwd)) return false;
  std::vector<std::string> parts = Split(cwd);
  for (const std::string& c : Split(path)) {
    if (c == ".") continue;
    // Each ".." takes back one component, and at the root it is ignored. From \game\data,
    // "..\save" becomes \game\save.
    if (c == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(c);
  }
  std::string out;
  for (const std::string& c : parts) {
    out += '\\';
    out += c;
  }
  // When every component was taken back, the result is the root itself, not an empty string.
  if (out.empty()) out.push_back('\\');
  if (!path.empty() && IsSep(path.back()) && out.back() != '\\') out += '\\';
  path = out;
  return true;
}

bool MakeAbsolutePath(char* path) {
  return InPlace(path, [](std::string& s) { return MakeAbsolutePathStr(s); });
}

bool MakeRelativePathStr(std::string& path) {
  if (!IsAbsolutePath(path)) return true;
  if (HasDrive(path)) return false;  // no drives here: always another one
  std::string cwd;
  if (!os::GetCurrentDirectoryStored(&cwd)) return false;
  // The components both share from the root, then one ".." for each of the
  // directory's left and the path's own.
  cComponents from(cwd);
  cComponents to(path);
  std::string_view f;
  std::string_view t;
  bool inFrom = from.Next(&f);
  bool inTo = to.Next(&t);
  while (inFrom && inTo && SameName(f, t)) {
    inFrom = from.Next(&f);
    inTo = to.Next(&t);
  }
  // The first dot starts either "." or "..". From \a\b\c to \a\d\e, "a" is shared, b makes "..", c
  // adds "\..", and the rest gives "..\..\d\e". A path below the directory starts with ".\", and
  // the directory itself gives ".".
  std::string out(1, '.');
  if (inFrom) {
    out.push_back('.');
    while (from.Next(&f)) out.append("\\..");
  }
  for (; inTo; inTo = to.Next(&t)) {
    out += '\\';
    out += t;
  }
  // Assigned only now, because t points into the old text of path until the loop ends.
  path = std::move(out);
  return true;
}

bool MakeRelativePath(char* path) {
  return InPlace(path, [](std::string& s) { return MakeRelativePathStr(s); });
}

void StripDirectoryStr(std::string& path) {
  size_t cut = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '\\') continue;
    // The look-back of one byte is what the stored names were cut with.
    if (i > 0 && IsDoubleByteAt(path.c_str() + i - 1)) continue;
    cut = i;
  }
  if (cut != std::string::npos) path.erase(0, cut + 1);
}

void StripDirectory(char* path) {
  std::string s = path;
  StripDirectoryStr(s);
  // Needs no size check: the name left over is never longer than the path that was in the buffer.
  std::memmove(path, s.c_str(), s.size() + 1);
}

bool ChangeExtensionStr(std::string& target, const std::string& source, const char* extension) {
  // Working on a copy lets target and source be the same string.
  std::string out = source;
  size_t dot = out.rfind('.');
  if (dot == std::string::npos) {
    target = out;
    return false;
  }
  // The extension is given without its dot: "a.txt" with "bmp" gives "a.bmp". Null removes the dot
  // as well and gives "a", while an empty extension keeps it and gives "a.".
  out.erase(extension ? dot + 1 : dot);
  if (extension) out += extension;
  target = out;
  return true;
}

bool ChangeExtension(char* target, const char* source, const char* extension) {
  std::string out;
  bool found = ChangeExtensionStr(out, source, extension);
  // False has two meanings here: the result did not fit and target is unchanged, or source had no
  // dot and target now holds a plain copy of it.
  if (!Store(target, out)) return false;
  return found;
}

bool StripExtensionStr(std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  path.erase(dot);
  return true;
}

bool StripExtension(char* path) {
  return InPlace(path, [](std::string& s) { return StripExtensionStr(s); });
}

bool GetExtensionStr(std::string& target, const std::string& path) {
  size_t dot = path.rfind('.');
  // Without a dot target keeps its old value, unlike in ChangeExtensionStr, which copies the
  // source.
  if (dot == std::string::npos) return false;
  target = path.substr(dot + 1);
  return true;
}

bool GetExtension(char* target, const char* path) {
  std::string out;
  if (!GetExtensionStr(out, path)) return false;
  return Store(target, out);
}

bool MakeNumberedNameStr(std::string& target, const std::string& path, int a, int b) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) {
    target = path;
    return false;
  }
  // The numbers go before the last dot with nothing between them: "shot.bmp" with 1 and 2 becomes
  // "shot_12.bmp".
  target = path.substr(0, dot) + FormatUnbounded("_%d%d", a, b) + path.substr(dot);
  return true;
}

bool MakeNumberedName(char* target, const char* path, int a, int b) {
  std::string out;
  bool found = MakeNumberedNameStr(out, path, a, b);
  if (!Store(target, out)) return false;
  return found;
}

bool FindLatestNumberedFileStr(std::string& target, const std::string& path, const char* extension) {
  std::string base;
  ChangeExtensionStr(base, path, extension);  // without a dot: the path as it is
  // Counts down, so the first hit is the highest number and gaps below it do not matter. When
  // nothing exists, all 1000 names are tried.
  for (int n = 999; n >= 0; --n) {
    // One digit at a time keeps the zeros in front: 42 gives "_042". The number follows the new
    // extension, if one was given.
    std::string candidate = FormatUnbounded("%s_%d%d%d", base.c_str(), n / 100, n / 10 % 10, n % 10);
    if (os::PathExists(candidate)) {
      target = candidate;
      return true;
    }
  }
  return false;
}

bool FindLatestNumberedFile(char* target, const char* path, const char* extension) {
  std::string out;
  if (!FindLatestNumberedFileStr(out, path, extension)) return false;
  return Store(target, out);
}

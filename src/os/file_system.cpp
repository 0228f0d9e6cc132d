#include "os/file_system.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "os/text_convert.h"

namespace os {
namespace {

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Scans from the start, so a trail byte 0x5C is never taken for a separator.
std::vector<std::string> SplitStored(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsLead(c) && i + 1 < path.size() && IsTrail(static_cast<unsigned char>(path[i + 1]))) {
      cur += path[i];
      cur += path[++i];
    } else if (IsSeparator(path[i])) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += path[i];
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

std::string Fold(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  std::string out;
  out.reserve(dir.size() + 1 + name.size());
  out.append(dir);
  if (dir.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

bool Exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Listing of one directory, keyed by the folded name. Trusted while the
// directory's change time is what it was and the listing was read clearly
// after that change: a change within the time stamps' granularity would not
// move the time again. Linux stamps with the kernel's coarse clock (a tick of
// 10 ms at most); a file system that stamps whole seconds needs two.
struct Listing {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  bool settled = false;
  std::unordered_map<std::string, std::string> byFolded;
};

std::mutex& CacheMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::unordered_map<std::string, Listing>& Cache() {
  static auto* c = new std::unordered_map<std::string, Listing>;
  return *c;
}

bool ReadListing(const std::string& dir, Listing* out) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  // Several case-variants: the first in byte order wins, every time.
  std::sort(names.begin(), names.end());
  out->byFolded.clear();
  for (auto& n : names) out->byFolded.emplace(Fold(n), n);
  return true;
}

// The entry of `dir` that equals `name` but for ASCII case; empty when none.
std::string FindFolded(const std::string& dir, const std::string& name) {
  struct stat st;
  if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  std::string key = dir.empty() ? std::string(".") : dir;
  std::lock_guard<std::mutex> lock(CacheMutex());
  Listing& l = Cache()[key];
  bool valid = l.settled && l.dev == st.st_dev && l.ino == st.st_ino && SameTime(l.mtime, st.st_mtim);
  if (!valid) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (!ReadListing(dir, &l)) {
      Cache().erase(key);
      return {};
    }
    l.dev = st.st_dev;
    l.ino = st.st_ino;
    l.mtime = st.st_mtim;
    long long margin = st.st_mtim.tv_nsec == 0 ? 2000000000LL : 20000000LL;
    long long age = (static_cast<long long>(now.tv_sec) - st.st_mtim.tv_sec) * 1000000000LL +
                    (now.tv_nsec - st.st_mtim.tv_nsec);
    l.settled = age > margin;
  }
  auto it = l.byFolded.find(Fold(name));
  return it == l.byFolded.end() ? std::string() : it->second;
}

// Finds `name` inside the Linux directory `dir`; empty when it is not there.
std::string Lookup(const std::string& dir, const std::string& name) {
  if (name == "." || name == "..") return name;
  std::string utf8;
  bool converted = Cp932ToUtf8(name, &utf8);
  if (converted && Exists(Join(dir, utf8))) return utf8;
  if (converted) {
    std::string hit = FindFolded(dir, utf8);
    if (!hit.empty()) return hit;
  }
  if (Exists(Join(dir, name))) return name;
  return FindFolded(dir, name);
}

std::string ConvertedOrRaw(const std::string& name) {
  std::string utf8;
  return Cp932ToUtf8(name, &utf8) ? utf8 : name;
}

// A path of plain ASCII names (bytes 1 to 127, which every conversion
// leaves as they are), its components joined with '/' as Resolve joins
// them. False for any other path.
bool JoinPlain(const std::string& path, std::string* out) {
  // Written through a pointer into room made once: the joined path is never
  // longer than the path and its leading separator.
  const char* s = path.data();
  const size_t n = path.size();
  std::string joined(n + 1, '\0');
  char* const first = joined.data();
  char* to = first;
  size_t i = 0;
  if (n && IsSeparator(s[0])) *to++ = '/';
  char* const names = to;
  for (;;) {
    while (i < n && IsSeparator(s[i])) ++i;
    if (i == n) break;
    if (to != names) *to++ = '/';
    for (; i < n && !IsSeparator(s[i]); ++i) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (b == 0 || b >= 0x80) return false;
      *to++ = s[i];
    }
  }
  if (to == names) return false;
  joined.resize(static_cast<size_t>(to - first));
  *out = std::move(joined);
  return true;
}

// A plain path that is there as written: each leading part of it is then
// there too, under the name as written, which is what Resolve finds for every
// component; so the joined path is Resolve's answer. False (nothing found)
// for any other path; `st` is the path's.
bool ResolvePlain(const std::string& path, std::string* out, struct stat* st) {
  std::string joined;
  if (!JoinPlain(path, &joined) || stat(joined.c_str(), st) != 0) return false;
  *out = std::move(joined);
  return true;
}

// Resolves every component; from the first missing one on, the names are
// taken as given (a new file or folder).
std::string ResolveComponents(const std::string& path) {
  std::vector<std::string> parts = SplitStored(path);
  std::string cur = (!path.empty() && IsSeparator(path[0])) ? "/" : "";
  size_t i = 0;
  for (; i < parts.size(); ++i) {
    std::string found = Lookup(cur, parts[i]);
    if (found.empty()) break;
    cur = Join(cur, found);
  }
  for (; i < parts.size(); ++i) cur = Join(cur, ConvertedOrRaw(parts[i]));
  if (cur.empty()) return std::string(1, '.');
  return cur;
}

// Resolve, with the resolved path's stat when it was taken on the way.
std::string ResolveAndStat(const std::string& path, struct stat* st, bool* statted) {
  std::string plain;
  *statted = ResolvePlain(path, &plain, st);
  return *statted ? plain : ResolveComponents(path);
}

std::string Resolve(const std::string& path) {
  struct stat st;
  bool statted = false;
  return ResolveAndStat(path, &st, &statted);
}

}  // namespace

std::string ResolvePath(const std::string& path) { return Resolve(path); }
std::string ResolvePathForCreate(const std::string& path) { return Resolve(path); }

namespace {

struct MemoryFile {
  std::mutex mutex;
  std::string real;  // the Linux path it stands for; empty: none
  std::string bytes;
};

MemoryFile& Memory() {
  static MemoryFile m;
  return m;
}

}  // namespace

void SetMemoryFileContents(const std::string& path, const std::string& bytes) {
  MemoryFile& m = Memory();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.real = path.empty() ? std::string() : ResolvePath(path);
  m.bytes = bytes;
}

namespace {

bool MemoryFileSet() {
  MemoryFile& m = Memory();
  std::lock_guard<std::mutex> lock(m.mutex);
  return !m.real.empty();
}

}  // namespace

namespace {

// OpenFile; `st`, when given, receives the open stream's status (all zero
// for a memory file's).
FILE* Open(const std::string& path, const char* mode, struct stat* st) {
  std::string writing = mode ? mode : "";
  bool creates = writing.find_first_of("wa") != std::string::npos;
  // Read only: a plain path that opens as written is there, so it is the
  // resolved path (see ResolvePlain), and a folder is refused as below. Not
  // while a memory file stands for a path: it is matched against the path
  // resolved.
  std::string plain;
  struct stat own;
  if (!st) st = &own;
  if (!creates && writing.find('+') == std::string::npos && !MemoryFileSet() && JoinPlain(path, &plain)) {
    if (FILE* f = std::fopen(plain.c_str(), mode)) {
      if (fstat(fileno(f), st) != 0) {
        *st = {};
      } else if (S_ISDIR(st->st_mode)) {
        std::fclose(f);
        errno = EISDIR;
        return nullptr;
      }
      return f;
    }
  }
  // Both ways resolve alike (ResolvePathForCreate is Resolve).
  bool statted = false;
  const std::string real = ResolveAndStat(path, st, &statted);
  if ((statted || stat(real.c_str(), st) == 0) && S_ISDIR(st->st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  if (!creates && writing.find('+') == std::string::npos) {
    MemoryFile& m = Memory();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (!m.real.empty() && m.real == real) {
      *st = {};
      if (m.bytes.empty()) return std::fopen("/dev/null", "rb");
      return fmemopen(m.bytes.data(), m.bytes.size(), "rb");
    }
  }
  FILE* f = std::fopen(real.c_str(), mode);
  // The status taken before the open may be another file's by now.
  if (f && st != &own && fstat(fileno(f), st) != 0) *st = {};
  return f;
}

}  // namespace

FILE* OpenFile(const std::string& path, const char* mode) { return Open(path, mode, nullptr); }

FILE* OpenFileForRead(const std::string& path, struct stat* st) {
  FILE* f = Open(path, "rb", st);
  if (f) std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

bool PathExists(const std::string& path) { return Exists(ResolvePath(path)); }

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectory(const std::string& path) { return mkdir(ResolvePathForCreate(path).c_str(), 0777) == 0; }

bool GetCurrentDirectoryStored(std::string* out) {
  // Nearly always within a page: asked on the stack first, with no heap
  // block to zero-fill and give back.
  char first[4096];
  std::vector<char> buf;
  const char* cwd = getcwd(first, sizeof first);
  for (size_t size = sizeof first; !cwd;) {
    if (errno != ERANGE || size > (1u << 20)) return false;
    size *= 2;
    buf.resize(size);
    cwd = getcwd(buf.data(), buf.size());
  }
  std::string sjis;
  if (!Utf8ToCp932(cwd, &sjis)) return false;
  for (char& c : sjis)
    if (c == '/') c = '\\';
  *out = sjis;
  return true;
}

void FlushDirectoryCache() {
  std::lock_guard<std::mutex> lock(CacheMutex());
  Cache().clear();
}

}  // namespace os

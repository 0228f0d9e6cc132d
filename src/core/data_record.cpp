#include "core/data_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "core/checked.h"
#include "core/log.h"
#include "core/str_format.h"
#include "os/file_system.h"

int32_t g_DataVersion = kCurrentDataVersion;
thread_local constinit uint32_t g_FileVersion = 0;
int32_t g_bStripCR = 0;

// ---------------------------------------------------------------- files

cDataFile::~cDataFile() {
  if (m_pFile) std::fclose(m_pFile);
  if (m_bWriting && !m_TempPath.empty()) ::unlink(m_TempPath.c_str());
}

bool cDataFile::ReadSlow(void* dst, size_t bytes) {
  if (m_bFailed || m_bWriting) {
    m_bFailed = true;
    return false;
  }
  if (bytes == 0) return true;
  if (bytes > Remaining()) {
    m_bFailed = true;
    return false;
  }
  std::memcpy(dst, m_pData + m_nPos, bytes);
  m_nPos += bytes;
  return true;
}

namespace {
constexpr size_t kWriteChunk = 1 << 20;
}

bool cDataFile::Flush() {
  if (m_Buffer.empty() || m_bMemory) return !m_bFailed;
  if (!m_pFile || std::fwrite(m_Buffer.data(), 1, m_Buffer.size(), m_pFile) != m_Buffer.size())
    m_bFailed = true;
  m_Buffer.clear();
  return !m_bFailed;
}

bool cDataFile::Write(const void* src, size_t bytes) {
  if (m_bFailed || !m_bWriting || (!m_pFile && !m_bMemory)) {
    m_bFailed = true;
    return false;
  }
  if (bytes == 0) return true;
  m_Buffer.append(static_cast<const char*>(src), bytes);
  m_nPos += bytes;
  m_nSize += bytes;
  if (m_Buffer.size() >= kWriteChunk) return Flush();
  return true;
}

bool cDataFile::CheckCountSlow(uint64_t count, uint64_t minBytes) {
  if (m_bFailed) return false;
  if (minBytes == 0) minBytes = 1;
  if (count > Remaining() / minBytes) {
    m_bFailed = true;
    return false;
  }
  return true;
}

namespace {

// A file named by an empty path is the file "err".
const std::string& NameOrErr(const std::string& path) {
  static const std::string err = "err";
  return path.empty() ? err : path;
}

// The file is read whole with one read into a buffer of its own (see
// OpenRawFileRead), so the stream gets no buffer: making one costs a look at
// the file and an allocation, and its refills more reads.
FILE* OpenForRead(const std::string& path) {
  FILE* f = os::OpenFile(NameOrErr(path), "rb");
  if (f) std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

}  // namespace

cDataFile* OpenRawFileRead(const std::string& path) { return OpenRawFileRead(OpenForRead(path), path); }

namespace {

// ReadDescriptorToEnd's loop with `read(to, want)`, which gives the bytes it
// read (0 at the end) or -1 on an error.
template <typename Read>
bool ReadToEnd(Read read, uint64_t expected, LargeBytes* bytes, size_t* capacity, size_t* size) {
  size_t got = 0;
  for (;;) {
    if (got == *capacity) {
      const size_t larger = std::max<size_t>(*capacity * 2, 4096);
      LargeBytes grown = AllocateLargeBytes(larger);
      if (got) std::memcpy(grown.get(), bytes->get(), got);
      *bytes = std::move(grown);
      *capacity = larger;
    }
    const size_t want = *capacity - got;
    const ssize_t n = read(bytes->get() + got, want);
    if (n < 0) {
      *size = got;
      return false;
    }
    got += static_cast<size_t>(n);
    if (n == 0 || (expected > 0 && static_cast<size_t>(n) < want && got >= expected)) break;
  }
  *size = got;
  return true;
}

}  // namespace

bool ReadDescriptorToEnd(int fd, uint64_t expected, LargeBytes* bytes, size_t* capacity, size_t* size) {
  return ReadToEnd(
      [fd](char* to, size_t want) {
        for (;;) {
          const ssize_t n = ::read(fd, to, want);
          if (n >= 0 || errno != EINTR) return n;
        }
      },
      expected, bytes, capacity, size);
}

cDataFile* OpenRawFileRead(FILE* f, const std::string& path) {
  if (!f) return nullptr;
  auto* file = new cDataFile();
  file->m_Path = path;
  // Data files are small next to memory; reading them whole keeps every
  // later read a bounded copy. The buffer is sized from the file so that one
  // read takes it, but the size is only a guess: what the reads return counts.
  const int fd = fileno(f);
  struct stat st;
  bool sized = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0;
  size_t capacity = sized ? static_cast<size_t>(st.st_size) + 1 : size_t{65536};
  LargeBytes buffer = AllocateLargeBytes(capacity);
  size_t size = 0;
  bool read = false;
  if (fd >= 0) {
    // One read(2) for a regular file read whole: the stream's own read goes
    // on asking until the end gives nothing, a second call every time.
    read = ReadDescriptorToEnd(fd, sized ? static_cast<uint64_t>(st.st_size) : 0, &buffer, &capacity, &size);
  } else {
    // A stream with no file under it (a memory file's): read until a read
    // gives nothing.
    read = ReadToEnd(
        [f](char* to, size_t want) -> ssize_t {
          const size_t got = std::fread(to, 1, want, f);
          return got == 0 && std::ferror(f) ? -1 : static_cast<ssize_t>(got);
        },
        0, &buffer, &capacity, &size);
  }
  if (!read) file->m_bFailed = true;
  std::fclose(f);
  file->m_pFileBytes = std::move(buffer);
  file->m_pData = file->m_pFileBytes.get();
  file->m_nSize = size;
  return file;
}

cDataFile* OpenDataFileRead(const std::string& path) { return OpenDataFileRead(OpenForRead(path), path); }

cDataFile* OpenDataFileRead(FILE* stream, const std::string& path) {
  cDataFile* file = OpenRawFileRead(stream, path);
  if (!file) return nullptr;
  uint32_t version = 0;
  // A short head leaves no version from an earlier file behind.
  if (!file->ReadU32(&version)) version = 0;
  g_FileVersion = version;
  return file;
}

cDataFile* OpenDataBytesRead(const char* data, size_t size, const std::string& path) {
  auto* file = new cDataFile();
  file->m_Path = path;
  file->m_pData = data;
  file->m_nSize = size;
  uint32_t version = 0;
  if (!file->ReadU32(&version)) version = 0;
  g_FileVersion = version;
  return file;
}

cDataFile* OpenMemoryFileRead(const void* data, size_t size, bool versionHead) {
  auto* file = new cDataFile();
  file->m_Path = "(memory)";
  file->m_Buffer.assign(static_cast<const char*>(data), size);
  file->m_pData = file->m_Buffer.data();
  file->m_nSize = size;
  if (versionHead) {
    uint32_t version = 0;
    if (!file->ReadU32(&version)) version = 0;
    g_FileVersion = version;
  }
  return file;
}

cDataFile* OpenDataFileWrite(const std::string& path) {
  std::string real = os::ResolvePathForCreate(NameOrErr(path));
  struct stat st;
  if (stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
  std::string temp = real + ".tmp~";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return nullptr;
  auto* file = new cDataFile();
  file->m_pFile = f;
  file->m_bWriting = true;
  file->m_Path = path;
  file->m_RealPath = real;
  file->m_TempPath = temp;
  file->WriteI32(g_DataVersion);
  return file;
}

cDataFile* OpenMemoryFileWrite() {
  auto* file = new cDataFile();
  file->m_bWriting = true;
  file->m_bMemory = true;
  file->m_Path = "(memory)";
  file->WriteI32(g_DataVersion);
  return file;
}

bool CloseMemoryFileWrite(cDataFile* file, std::string* bytes) {
  if (!file) return false;
  const bool ok = !file->m_bFailed;
  if (bytes) bytes->swap(file->m_Buffer);
  delete file;
  return ok;
}

bool cDataFile::Commit() {
  if (m_bMemory) return !m_bFailed;
  bool ok = Flush();
  if (m_pFile) {
    if (std::fflush(m_pFile) != 0) ok = false;
    if (ok && fsync(fileno(m_pFile)) != 0) ok = false;
    if (std::fclose(m_pFile) != 0) ok = false;
    m_pFile = nullptr;
  }
  if (ok && std::rename(m_TempPath.c_str(), m_RealPath.c_str()) != 0) ok = false;
  if (ok) m_TempPath.clear();  // nothing left to remove
  return ok;
}

bool CloseDataFile(cDataFile* file) {
  if (!file) return false;
  bool ok = file->m_bWriting ? file->Commit() : !file->m_bFailed;
  delete file;
  return ok;
}

// ---------------------------------------------------------------- entries

MemberEntry& MemberEntry::operator=(const MemberEntry& source) {
  if (this == &source) return *this;
  std::ptrdiff_t offset =
      reinterpret_cast<const char*>(source.address) - reinterpret_cast<const char*>(source.owner);
  address = reinterpret_cast<char*>(owner) + offset;
  count = source.count;
  width = source.width;
  name = source.name;
  return *this;
}

StringMemberEntry& StringMemberEntry::operator=(const StringMemberEntry& source) {
  if (this == &source) return *this;
  std::ptrdiff_t offset =
      reinterpret_cast<const char*>(source.address) - reinterpret_cast<const char*>(source.owner);
  address = reinterpret_cast<std::string*>(reinterpret_cast<char*>(owner) + offset);
  name = source.name;
  return *this;
}

void AssignMemberTable(std::vector<MemberEntry>& target, const std::vector<MemberEntry>& source,
                       cDataRecord* owner) {
  MemberEntry blank;
  blank.owner = owner;
  target.resize(source.size(), blank);
  for (size_t i = 0; i < source.size(); ++i) {
    target[i].owner = owner;
    target[i] = source[i];
  }
}

void AssignStringMemberTable(std::vector<StringMemberEntry>& target,
                             const std::vector<StringMemberEntry>& source, cDataRecord* owner) {
  StringMemberEntry blank;
  blank.owner = owner;
  target.resize(source.size(), blank);
  for (size_t i = 0; i < source.size(); ++i) {
    target[i].owner = owner;
    target[i] = source[i];
  }
}

void CopyMemberEntries(const MemberEntry* first, const MemberEntry* last, MemberEntry* target) {
  for (; first != last; ++first, ++target) *target = *first;
}

void CopyStringMemberEntries(const StringMemberEntry* first, const StringMemberEntry* last,
                             StringMemberEntry* target) {
  for (; first != last; ++first, ++target) *target = *first;
}

// ---------------------------------------------------------------- shared layouts

namespace record_layout {

extern const Path g_RootPath;
constinit Node g_Root{nullptr, Entry{}, 0, {nullptr}, {&g_RootPath}, {nullptr}};
constinit const Path g_RootPath{&g_Root, 0, nullptr, {}, {}, {}};

namespace {

// Beyond this many nodes and path entries the tree takes no more, and a record
// whose registration leaves the tree keeps its tables itself. Only a record
// that registers something new every time (a count or an address that depends
// on its values) gets near it; the classes of a game need a few thousand.
constexpr size_t kTreeLimit = size_t{1} << 17;
// A path takes three places of the tree a step (see PathTo), so a place on
// one fits a record's 16-bit m_nAt.
static_assert(kTreeLimit / 3 <= UINT16_MAX);

size_t BytesOf(const Entry& e) {
  return static_cast<size_t>(e.width) * static_cast<size_t>(e.count > 0 ? e.count : 0);
}

struct Key {
  const Node* parent;
  Entry entry;
  bool operator==(const Key&) const = default;
};

size_t HashOf(const Node* parent, const Entry& e) {
  uint64_t h = reinterpret_cast<uintptr_t>(parent) * 0x9E3779B97F4A7C15ull;
  h ^= (e.offset + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  h ^= reinterpret_cast<uintptr_t>(e.name) * 0x165667B19E3779F9ull;
  h ^= (static_cast<uint64_t>(static_cast<uint32_t>(e.count)) << 8 | e.width) * 0x27D4EB2F165667C5ull;
  return static_cast<size_t>(h ^ (h >> 31));
}

struct KeyHash {
  size_t operator()(const Key& k) const { return HashOf(k.parent, k.entry); }
};

struct Tree {
  std::mutex lock;
  std::unordered_map<Key, const Node*, KeyHash> children;
  std::deque<Node> nodes;  // never moved: records point into them
  std::deque<Path> paths;
  size_t used = 0;
};

// Never destroyed: records that outlive static destruction still point into it.
Tree& TheTree() {
  static Tree* tree = new Tree;
  return *tree;
}

// Each thread's recent steps that were not a node's first continuation (the
// first entry of every class but one is such a step): taken again without
// the lock.
struct Step {  // trivial, so the thread's copy needs no set-up
  const Node* parent;
  uintptr_t offset;
  const char* name;
  int32_t count;
  uint8_t width;
  const Node* next;
  bool Is(const Node* p, const Entry& e) const {
    return parent == p && offset == e.offset && name == e.name && count == e.count && width == e.width;
  }
};
constexpr size_t kStepCacheSize = 256;
thread_local Step t_Steps[kStepCacheSize];

// The node after `parent` for `e`, made when new; null when the tree is full.
const Node* Next(const Node* parent, const Entry& e) {
  const Node* first = parent->next.load(std::memory_order_acquire);
  if (first && first->entry == e) return first;
  Step& step = t_Steps[HashOf(parent, e) % kStepCacheSize];
  if (step.Is(parent, e)) return step.next;
  Tree& tree = TheTree();
  std::lock_guard<std::mutex> hold(tree.lock);
  const Node* next = nullptr;
  auto it = tree.children.find(Key{parent, e});
  if (it != tree.children.end()) {
    next = it->second;
  } else {
    if (tree.used >= kTreeLimit) return nullptr;
    Node& node = tree.nodes.emplace_back();
    node.parent = parent;
    node.entry = e;
    node.depth = parent->depth + 1;
    ++tree.used;
    tree.children.emplace(Key{parent, e}, &node);
    // Published complete: a reader that sees the node sees its fields.
    if (!parent->next.load(std::memory_order_relaxed))
      const_cast<Node*>(parent)->next.store(&node, std::memory_order_release);
    next = &node;
  }
  step = Step{parent, e.offset, e.name, e.count, e.width, next};
  return next;
}

// The tables of the registration that ends at `end`, from its nodes.
void Collect(const Node* end, Tables& out) {
  out.members.clear();
  out.strings.clear();
  out.memberBytes = 0;
  size_t members = 0, strings = 0;
  for (const Node* n = end; n->parent; n = n->parent) ++(n->entry.width ? members : strings);
  out.members.resize(members);
  out.strings.resize(strings);
  for (const Node* n = end; n->parent; n = n->parent) {
    if (n->entry.width) {
      out.members[--members] = n->entry;
      out.memberBytes += BytesOf(n->entry);
    } else {
      out.strings[--strings] = n->entry;
    }
  }
}

// The path of the registration that ends at `end`, made once; null when the
// tree is full.
const Path* PathTo(const Node* end) {
  if (const Path* p = end->path.load(std::memory_order_acquire)) return p;
  Tree& tree = TheTree();
  std::lock_guard<std::mutex> hold(tree.lock);
  if (const Path* p = end->path.load(std::memory_order_acquire)) return p;
  const size_t depth = end->depth;
  if (tree.used + 3 * depth > kTreeLimit) return nullptr;
  Path& path = tree.paths.emplace_back();
  path.end = end;
  path.depth = static_cast<uint32_t>(depth);
  path.entryStore.resize(depth);
  path.nodes.resize(depth);
  size_t i = depth;
  for (const Node* n = end; n->parent; n = n->parent) {
    --i;
    path.entryStore[i] = n->entry;
    path.nodes[i] = n;
  }
  path.entries = path.entryStore.data();
  Collect(end, path.tables);
  tree.used += 3 * depth;
  for (const Node* n : path.nodes)
    if (!n->via.load(std::memory_order_relaxed))
      const_cast<Node*>(n)->via.store(&path, std::memory_order_release);
  const_cast<Node*>(end)->path.store(&path, std::memory_order_release);
  return &path;
}

void Append(Tables& t, const Entry& e) {
  if (e.width) {
    t.members.push_back(e);
    t.memberBytes += BytesOf(e);
  } else {
    t.strings.push_back(e);
  }
}

}  // namespace
}  // namespace record_layout

using record_layout::BytesOf;
using record_layout::Entry;
using record_layout::Node;
using record_layout::Path;
using record_layout::Tables;

const Node* cDataRecord::CurrentNode() const {
  if (const Path* p = PathAt()) return m_nAt == 0 ? &record_layout::g_Root : p->nodes[m_nAt - 1];
  return NodeAt();
}

cDataRecord::Cold& cDataRecord::ColdPart() const {
  if (!m_pCold) m_pCold = std::make_unique<Cold>();
  return *m_pCold;
}

uint16_t cDataRecord::AddEntrySlow(Entry e) {
  if (const Node* at = CurrentNode()) {
    if (const Node* next = record_layout::Next(at, e)) {
      // On along a known path when there is one, else node by node.
      if (const Path* via = next->via.load(std::memory_order_acquire)) {
        SetPath(via);
        m_nAt = static_cast<uint16_t>(next->depth);
      } else {
        SetNode(next);
      }
      return m_nAt;
    }
    KeepOwnTables();
  }
  record_layout::Append(ColdPart().own, e);
  return m_nAt;
}

void cDataRecord::RestartSlow() {
  // The registration that just ended is the one the next is checked against.
  const Node* node = NodeAt();
  const Path* last = node ? record_layout::PathTo(node) : nullptr;
  SetPath(last ? last : &record_layout::g_RootPath);
  m_nAt = 0;
}

void cDataRecord::KeepOwnTables() const {
  const Node* at = CurrentNode();
  if (!at) return;
  record_layout::Collect(at, ColdPart().own);
  SetPath(nullptr);
}

const Tables& cDataRecord::CurrentTablesSlow() const {
  if (const Node* at = CurrentNode()) {
    if (const Path* p = record_layout::PathTo(at)) {
      SetPath(p);
      m_nAt = static_cast<uint16_t>(p->depth);
      return p->tables;
    }
    KeepOwnTables();
  }
  return ColdPart().own;
}

void cDataRecord::AdoptTables(const cDataRecord& other) {
  // A registration that lies on this record's own path (an empty one always
  // does) is taken as a place on it, which keeps that path to check the next
  // registration against.
  const Node* at = other.CurrentNode();
  const Path* mine = PathAt();
  if (mine && at && at->depth <= mine->depth && (at->depth == 0 || mine->nodes[at->depth - 1] == at)) {
    m_nAt = static_cast<uint16_t>(at->depth);
    return;
  }
  m_nWhere = other.m_nWhere;
  m_nAt = other.m_nAt;
  if (!m_nWhere) ColdPart().own = other.m_pCold->own;
}

// ---------------------------------------------------------------- records

cDataRecord::cDataRecord(const cDataRecord& other) {
  // The entries are relative to the record, so the copy's tables name its own
  // members, never the source's.
  AdoptTables(other);
}

cDataRecord& cDataRecord::operator=(const cDataRecord& other) {
  if (this == &other) return *this;
  if (const record_plan::Plan* p = PlanFor(g_DataVersion)) {
    UsePath(p->path);
    // The usual source (a blank, a record of the same version) is there.
    if (other.PathAt() == p->path && other.m_nAt == p->path->depth) return *this;
  } else {
    RegisterMembers(g_DataVersion);
  }
  AdoptTables(other);
  return *this;
}

void cDataRecord::RegisterMembers(int32_t) { ClearMembers(); }

// ---------------------------------------------------------------- copy plans

std::atomic<bool> record_plan::g_bUsePlans{true};

bool record_plan::Cache::Add(const Plan* plan) {
  for (auto& slot : m_Slots) {
    if (slot.load(std::memory_order_relaxed)) continue;
    slot.store(plan, std::memory_order_release);
    return true;
  }
  return false;
}

namespace {

// The runs of `t`, or false when an entry lies outside a record of `size`
// bytes (an address the class does not hold: it cannot be planned).
bool MakeRuns(const Tables& t, size_t size, std::vector<record_plan::Run>& runs, uint32_t (&wide)[4]) {
  uint64_t from = 0;
  for (const Entry& e : t.members) {
    const uint64_t bytes = BytesOf(e);
    if (e.offset > size || bytes > size - e.offset) return false;
    if (bytes == 0) continue;
    if (!runs.empty()) {
      record_plan::Run& last = runs.back();
      if (last.from + last.bytes == from && uint64_t{last.to} + last.bytes == e.offset) {
        last.bytes += static_cast<uint32_t>(bytes);
        from += bytes;
        continue;
      }
    }
    runs.push_back(
        {static_cast<uint32_t>(from), static_cast<uint32_t>(e.offset), static_cast<uint32_t>(bytes)});
    from += bytes;
  }
  for (const Entry& e : t.strings)
    if (e.offset > size || sizeof(std::string) > size - e.offset) return false;
  // Short runs become copies of 8, 4, 2 and 1 bytes that neither overlap nor
  // need a call, grouped by width; a long one stays one copy, after them.
  std::vector<record_plan::Run> pieces[5];
  for (const record_plan::Run& r : runs) {
    if (r.bytes > 16) {
      pieces[4].push_back(r);
      continue;
    }
    for (uint32_t done = 0, width = 8, group = 0; done < r.bytes; width /= 2, ++group)
      for (; r.bytes - done >= width; done += width)
        pieces[group].push_back({r.from + done, r.to + done, width});
  }
  runs.clear();
  for (size_t group = 0; group < 5; ++group) {
    if (group < 4) wide[group] = static_cast<uint32_t>(pieces[group].size());
    runs.insert(runs.end(), pieces[group].begin(), pieces[group].end());
  }
  return from == t.memberBytes;
}

template <size_t width>
const record_plan::Run* CopyPieces(const record_plan::Run* r, uint32_t count, char* base, const char* all) {
  for (const record_plan::Run* end = r + count; r != end; ++r)
    std::memcpy(base + r->to, all + r->from, width);
  return r;
}

}  // namespace

void record_plan::CopyByPlan(const Plan& plan, char* base, const char* all) {
  const record_plan::Run* r = plan.runs.data();
  r = CopyPieces<8>(r, plan.wide[0], base, all);
  r = CopyPieces<4>(r, plan.wide[1], base, all);
  r = CopyPieces<2>(r, plan.wide[2], base, all);
  r = CopyPieces<1>(r, plan.wide[3], base, all);
  for (const record_plan::Run* end = plan.runs.data() + plan.runs.size(); r != end; ++r)
    std::memcpy(base + r->to, all + r->from, r->bytes);
}

namespace {

template <size_t width>
const record_plan::Run* ZeroPieces(const record_plan::Run* r, uint32_t count, char* base) {
  static constexpr char kZero[8] = {};
  for (const record_plan::Run* end = r + count; r != end; ++r) std::memcpy(base + r->to, kZero, width);
  return r;
}

}  // namespace

void record_plan::ZeroByPlan(const Plan& plan, char* base) {
  const record_plan::Run* r = plan.runs.data();
  r = ZeroPieces<8>(r, plan.wide[0], base);
  r = ZeroPieces<4>(r, plan.wide[1], base);
  r = ZeroPieces<2>(r, plan.wide[2], base);
  r = ZeroPieces<1>(r, plan.wide[3], base);
  for (const record_plan::Run* end = plan.runs.data() + plan.runs.size(); r != end; ++r)
    std::memset(base + r->to, 0, r->bytes);
}

void record_plan::CopyRecordByPlan(const Plan& plan, char* base, const char* from) {
  for (const record_plan::Run& r : plan.runs) std::memcpy(base + r.to, from + r.to, r.bytes);
}

const record_plan::Plan* cDataRecord::MakePlan(record_plan::Cache& cache, int32_t version) {
  std::lock_guard<std::mutex> hold(cache.Lock());
  if (const record_plan::Plan* p = cache.Find(version)) return p;
  auto plan = std::make_unique<record_plan::Plan>();
  plan->version = version;
  RegisterMembers(version);
  const Tables& t = CurrentTables();
  // Only a registration the tree shares can be taken up by other records.
  const Path* path = PathAt();
  if (path && m_nAt == path->depth && &t == &path->tables &&
      MakeRuns(t, cache.RecordSize(), plan->runs, plan->wide))
    plan->path = path;
  else
    *plan = record_plan::Plan{version, nullptr, {}, {}};
  if (!cache.Add(plan.get())) return nullptr;
  return plan.release();
}

const Tables& cDataRecord::CurrentRegistration() {
  if (const record_plan::Plan* p = PlanFor(g_DataVersion)) {
    UsePath(p->path);
    return p->path->tables;
  }
  RegisterMembers(g_DataVersion);
  return CurrentTables();
}

const std::vector<MemberEntry>& cDataRecord::Members() const {
  const Tables& t = CurrentTables();
  TableView& v = ColdPart().view;
  // Own tables change in place, so a view of them is always made again.
  if (v.from != &t || !m_nWhere) {
    auto* self = const_cast<cDataRecord*>(this);
    v.members.clear();
    for (const Entry& e : t.members)
      v.members.emplace_back(self, reinterpret_cast<void*>(Base() + e.offset), e.count, e.width, e.name);
    v.strings.clear();
    for (const Entry& e : t.strings)
      v.strings.emplace_back(self, reinterpret_cast<std::string*>(Base() + e.offset), e.name);
    v.from = &t;
  }
  return v.members;
}

const std::vector<StringMemberEntry>& cDataRecord::Strings() const {
  Members();
  return m_pCold->view.strings;
}

namespace {

// Cuts at the first zero byte and drops every CR, in place.
void StripString(std::string& s, bool cutAtZero) {
  if (cutAtZero) {
    size_t z = s.find('\0');
    if (z != std::string::npos) s.resize(z);
  }
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
}

}  // namespace

void cDataRecord::Load(cDataFile* file) {
  const int32_t version = static_cast<int32_t>(g_FileVersion);
  const record_plan::Plan* plan = PlanFor(version);
  const record_plan::Plan* current = !plan || version == g_DataVersion ? plan : PlanFor(g_DataVersion);
  if (!current) {
    plan = nullptr;
    RegisterMembers(version);
  }
  const Tables& t = plan ? plan->path->tables : CurrentTables();
  int32_t n = 0;
  if (file->ReadI32(&n)) LoadBody(file, n, t, plan);
  if (g_bStripCR)
    for (const Entry& e : t.strings) StripString(*reinterpret_cast<std::string*>(Base() + e.offset), true);
  if (current)
    UsePath(current->path);
  else if (g_DataVersion != version)
    RegisterMembers(g_DataVersion);
}

record_plan::Usual cDataRecord::FindUsual() {
  const int32_t version = static_cast<int32_t>(g_FileVersion);
  const record_plan::Plan* plan = PlanFor(version);
  if (!plan) return {};
  const record_plan::Plan* current = version == g_DataVersion ? plan : PlanFor(g_DataVersion);
  if (!current || current->path != plan->path) return {};
  const Tables& t = plan->path->tables;
  if (t.members.empty()) return {};
  record_plan::Usual u;
  u.plan = plan;
  u.path = plan->path;
  u.strings = t.strings.data();
  u.memberBytes = t.memberBytes;
  u.members = static_cast<uint32_t>(t.members.size());
  u.stringCount = static_cast<uint32_t>(t.strings.size());
  u.body = 8 + t.memberBytes + 4 * uint64_t{u.stringCount};
  return u;
}

void cDataRecord::LoadBody(cDataFile* file, int32_t n, const Tables& t, const record_plan::Plan* plan) {
  const size_t registered = t.members.size();
  // The usual case, every registered member stored and all of them there:
  // one bounds check for the lot.
  const char* all = nullptr;
  if (registered && static_cast<uint32_t>(n) == registered && t.memberBytes <= file->Remaining())
    all = file->ReadSpan(static_cast<size_t>(t.memberBytes));
  if (all) {
    if (plan) {
      record_plan::CopyByPlan(*plan, reinterpret_cast<char*>(Base()), all);
    } else {
      for (const Entry& e : t.members) {
        size_t bytes = BytesOf(e);
        CopySmall(reinterpret_cast<void*>(Base() + e.offset), all, bytes);
        all += bytes;
      }
    }
    n = 0;
  }
  for (int32_t i = 0; i < n && !file->Failed(); ++i) {
    // A bad index is reported as the checked access reports it, once a file.
    if (static_cast<uint32_t>(i) >= registered && file->FirstSurplus())
      ReportBadIndex('V', i, static_cast<int>(registered), static_cast<int>(sizeof(MemberEntry)));
    if (registered == 0) {
      // Nothing registered to read into: stop, since the width of what
      // follows is unknown.
      file->Fail();
      break;
    }
    const Entry& e = t.members[static_cast<uint32_t>(i) < registered ? static_cast<size_t>(i) : 0];
    size_t bytes = BytesOf(e);
    if (bytes > file->Remaining()) {
      file->Fail();
      break;
    }
    file->Read(reinterpret_cast<void*>(Base() + e.offset), bytes);
  }
  if (!file->Failed()) LoadStrings(file, t);
}

void ReadString(cDataFile* file, std::string& s) {
  uint32_t length = 0;
  if (!file->ReadU32(&length)) return;
  if (length <= 1) {
    s.clear();
    return;
  }
  const char* bytes = file->ReadSpan(length);
  if (!bytes) return;
  const void* zero = std::memchr(bytes, 0, length);
  s.assign(bytes, zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : length);
}

void WriteString(cDataFile* file, std::string& s) {
  size_t z = s.find('\0');
  if (z != std::string::npos) s.resize(z);
  file->WriteU32(static_cast<uint32_t>(s.size() + 1));
  if (!s.empty()) file->Write(s.c_str(), s.size() + 1);
}

void cDataRecord::LoadStrings(cDataFile* file) { LoadStrings(file, CurrentTables()); }

void cDataRecord::LoadStrings(cDataFile* file, const Tables& t) {
  int32_t m = 0;
  if (!file->ReadI32(&m)) return;
  const size_t registered = t.strings.size();
  for (int32_t j = 0; j < m && !file->Failed(); ++j) {
    if (static_cast<uint32_t>(j) >= registered && file->FirstSurplus())
      ReportBadIndex('V', j, static_cast<int>(registered), static_cast<int>(sizeof(StringMemberEntry)));
    if (registered == 0) {
      file->Fail();
      break;
    }
    const Entry& e = t.strings[static_cast<uint32_t>(j) < registered ? static_cast<size_t>(j) : 0];
    ReadString(file, *reinterpret_cast<std::string*>(Base() + e.offset));
  }
}

void cDataRecord::Save(cDataFile* file) {
  const Tables& t = CurrentRegistration();
  file->WriteU32(static_cast<uint32_t>(t.members.size()));
  for (const Entry& e : t.members) file->Write(reinterpret_cast<const void*>(Base() + e.offset), BytesOf(e));
  SaveStrings(file);
}

void cDataRecord::SaveStrings(cDataFile* file) {
  const Tables& t = CurrentTables();
  file->WriteU32(static_cast<uint32_t>(t.strings.size()));
  for (const Entry& e : t.strings) WriteString(file, *reinterpret_cast<std::string*>(Base() + e.offset));
}

void cDataRecord::ResetMembers() {
  if (const record_plan::Plan* p = PlanFor(g_DataVersion)) {
    // The plan's pieces cover the members' bytes and nothing else.
    UsePath(p->path);
    record_plan::ZeroByPlan(*p, reinterpret_cast<char*>(Base()));
    for (const Entry& e : p->path->tables.strings) reinterpret_cast<std::string*>(Base() + e.offset)->clear();
    return;
  }
  const Tables& t = CurrentRegistration();
  static constexpr char kZero[8] = {};
  for (const Entry& e : t.members) {
    void* at = reinterpret_cast<void*>(Base() + e.offset);
    size_t bytes = BytesOf(e);
    if (bytes <= 8)
      CopySmall(at, kZero, bytes);
    else
      std::memset(at, 0, bytes);
  }
  for (const Entry& e : t.strings) reinterpret_cast<std::string*>(Base() + e.offset)->clear();
}

void cDataRecord::CopyValues(cDataRecord& other) {
  const Tables& mine = CurrentRegistration();
  const Tables& theirs = other.CurrentRegistration();
  const record_plan::Plan* plan = PlanFor(g_DataVersion);
  if (plan && &mine == &plan->path->tables && &theirs == &mine) {
    // One registration, planned: each member lies at the same place in both,
    // and the plan's pieces cover the members' bytes.
    record_plan::CopyRecordByPlan(*plan, reinterpret_cast<char*>(Base()),
                                  reinterpret_cast<const char*>(other.Base()));
    for (const Entry& e : mine.strings)
      *reinterpret_cast<std::string*>(Base() + e.offset) =
          *reinterpret_cast<const std::string*>(other.Base() + e.offset);
    return;
  }
  size_t n = std::min(mine.members.size(), theirs.members.size());
  for (size_t i = 0; i < n; ++i) {
    const Entry& a = mine.members[i];
    const Entry& b = theirs.members[i];
    std::memcpy(reinterpret_cast<void*>(Base() + a.offset),
                reinterpret_cast<const void*>(other.Base() + b.offset), std::min(BytesOf(a), BytesOf(b)));
  }
  size_t m = std::min(mine.strings.size(), theirs.strings.size());
  for (size_t j = 0; j < m; ++j)
    *reinterpret_cast<std::string*>(Base() + mine.strings[j].offset) =
        *reinterpret_cast<const std::string*>(other.Base() + theirs.strings[j].offset);
}

void cDataRecord::StripCR() {
  for (const Entry& e : CurrentTables().strings)
    StripString(*reinterpret_cast<std::string*>(Base() + e.offset), false);
}

bool cDataRecord::LoadFile(const std::string& path) {
  cDataFile* file = OpenDataFileRead(path);
  if (!file) return false;
  Load(file);
  return CloseDataFile(file);
}

namespace {

// Renames a damaged file of the player's aside and logs it.
void SetAside(const std::string& path) {
  const std::string real = os::ResolvePath(path);
  std::string suffix = ".damaged";
  struct stat st;
  for (int n = 2; ::lstat((real + suffix).c_str(), &st) == 0 && n <= 1000; ++n)
    suffix = ".damaged-" + std::to_string(n);
  if (::rename(real.c_str(), (real + suffix).c_str()) == 0) {
    os::FlushDirectoryCache();
    LogPrintf("%s : damaged, read as absent; kept as %s%s", path.c_str(), path.c_str(), suffix.c_str());
  } else {
    LogPrintf("%s : damaged, read as absent; it could not be renamed", path.c_str());
  }
}

}  // namespace

cDataRecord::eOwnFile cDataRecord::LoadOwnFile(const std::string& path) {
  cDataFile* file = OpenDataFileRead(path);
  if (!file) {
    if (!os::PathExists(path)) return eOwnFile::kMissing;
    // There, but not a file that opens (a folder, no read permission).
    SetAside(path);
    return eOwnFile::kDamaged;
  }
  bool read = false;
  {
    cBadIndexTrap trap;
    Load(file);
    read = trap.Count() == 0;
  }
  read = CloseDataFile(file) && read;
  if (read) return eOwnFile::kLoaded;
  SetAside(path);
  return eOwnFile::kDamaged;
}

bool cDataRecord::SaveFile(const std::string& path) {
  cDataFile* file = OpenDataFileWrite(path);
  if (!file) return false;
  Save(file);
  return CloseDataFile(file);
}

void cDataRecord::DumpMembers(std::string& out) {
  const Tables& t = CurrentRegistration();
  int index = 0;
  for (const Entry& e : t.members) {
    if (e.name)
      AppendFormat(out, "%s=", e.name);
    else
      AppendFormat(out, "member%d=", index);
    for (int32_t k = 0; k < e.count; ++k) {
      const char* p = reinterpret_cast<const char*>(Base() + e.offset) + static_cast<size_t>(k) * e.width;
      long long v = 0;
      switch (e.width) {
        case 1:
          v = *reinterpret_cast<const int8_t*>(p);
          break;
        case 2:
          v = *reinterpret_cast<const int16_t*>(p);
          break;
        case 4:
          v = *reinterpret_cast<const int32_t*>(p);
          break;
        default:
          v = *reinterpret_cast<const int64_t*>(p);
          break;
      }
      AppendFormat(out, k ? ",%lld" : "%lld", v);
    }
    out += '\n';
    ++index;
  }
  index = 0;
  for (const Entry& e : t.strings) {
    if (e.name)
      AppendFormat(out, "%s=\"", e.name);
    else
      AppendFormat(out, "string%d=\"", index);
    out += *reinterpret_cast<const std::string*>(Base() + e.offset);
    out += "\"\n";
    ++index;
  }
}

// Record persistence. A record registers its plain members and strings for a
// file version; the base class reads and writes them in registration order.
//
// Body of one record: u32 N, the N plain members (count values of their width,
// little-endian, no padding), u32 M, then each string as u32 length+1 and,
// unless empty, its bytes and a zero. A data file is a u32 version, then the
// body of the top record.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/large_pages.h"

// Start-up options, the same for every thread.
extern int32_t g_DataVersion;  // 744; the version every file is written in
extern int32_t g_bStripCR;     // carriage returns dropped from loaded strings
// Head of the data file this thread opened for reading last: the stage loader
// reads on its own thread while the caller may read other files.
// Constant-initialised, so that a read is a plain thread-local load with no
// check for an initialiser (it is read for every placed block).
extern thread_local constinit uint32_t g_FileVersion;

constexpr int32_t kCurrentDataVersion = 744;

// A copy of the sizes a record body is made of, without a call for them: up
// to 16 bytes as two copies of a power of two that may overlap.
inline void CopySmall(void* dst, const void* src, size_t bytes) {
  auto* d = static_cast<char*>(dst);
  const auto* s = static_cast<const char*>(src);
  if (bytes >= 8) {
    if (bytes > 16) {
      std::memcpy(d, s, bytes);
      return;
    }
    std::memcpy(d, s, 8);
    std::memcpy(d + bytes - 8, s + bytes - 8, 8);
  } else if (bytes >= 4) {
    std::memcpy(d, s, 4);
    std::memcpy(d + bytes - 4, s + bytes - 4, 4);
  } else if (bytes >= 2) {
    std::memcpy(d, s, 2);
    std::memcpy(d + bytes - 2, s + bytes - 2, 2);
  } else if (bytes == 1) {
    *d = *s;
  }
}

// An open data file. Reads never trust it: a read past the end, or a count
// that the bytes left cannot hold, marks the file damaged and reads nothing
// more. Writes go to a temporary file that replaces the target only when every
// write and the close succeeded.
class cDataFile {
 public:
  ~cDataFile();
  cDataFile(const cDataFile&) = delete;
  cDataFile& operator=(const cDataFile&) = delete;

  bool Read(void* dst, size_t bytes) {
    // Inline for the many small reads of a record body; the rest in ReadSlow.
    if (bytes - 1 < Remaining() && !m_bFailed && !m_bWriting) {
      CopySmall(dst, m_pData + m_nPos, bytes);
      m_nPos += bytes;
      return true;
    }
    return ReadSlow(dst, bytes);
  }
  // The next `bytes` bytes in place, skipped over; null (and the file marked
  // damaged) when they are not all there.
  const char* ReadSpan(size_t bytes) {
    if (m_bFailed || m_bWriting || bytes > Remaining()) {
      m_bFailed = true;
      return nullptr;
    }
    const char* at = m_pData + m_nPos;
    m_nPos += bytes;
    return at;
  }
  // Moves past `bytes` bytes that a Peek has just shown to be there.
  void SkipPeeked(size_t bytes) { m_nPos += bytes; }
  // The next `bytes` bytes in place, not read; null when they are not all
  // there (the file is not marked).
  const char* Peek(uint64_t bytes) const {
    return m_bFailed || m_bWriting || bytes > Remaining() ? nullptr : m_pData + m_nPos;
  }
  bool Write(const void* src, size_t bytes);
  bool ReadU32(uint32_t* v) { return Read(v, 4); }
  bool ReadI32(int32_t* v) { return Read(v, 4); }
  bool WriteU32(uint32_t v) { return Write(&v, 4); }
  bool WriteI32(int32_t v) { return Write(&v, 4); }

  // Bytes between the read position and the end.
  uint64_t Remaining() const { return m_nSize > m_nPos ? m_nSize - m_nPos : 0; }
  // True when `count` elements of at least `minBytes` each can still be read;
  // otherwise the file is marked damaged.
  bool CheckCount(uint64_t count, uint64_t minBytes) {
    // Inline and without a division for the counts of every list read.
    if (!m_bFailed && count <= UINT32_MAX && minBytes - 1 < UINT32_MAX && count * minBytes <= Remaining())
      return true;
    return CheckCountSlow(count, minBytes);
  }
  // Marks the file damaged (a reader found something it cannot accept).
  void Fail() { m_bFailed = true; }
  // True the first time it is asked: a file's surplus members and strings
  // are reported once, however many there are.
  bool FirstSurplus() { return !std::exchange(m_bSurplusReported, true); }
  bool Failed() const { return m_bFailed; }
  bool IsWriting() const { return m_bWriting; }
  uint64_t Position() const { return m_nPos; }
  // Bytes written so far (writing) or the file size (reading).
  uint64_t Size() const { return m_nSize; }
  const std::string& Path() const { return m_Path; }

 private:
  friend cDataFile* OpenDataFileRead(const std::string& path);
  friend cDataFile* OpenDataFileWrite(const std::string& path);
  friend cDataFile* OpenRawFileRead(const std::string& path);
  friend cDataFile* OpenRawFileRead(FILE* stream, const std::string& path);
  friend cDataFile* OpenMemoryFileRead(const void* data, size_t size, bool versionHead);
  friend cDataFile* OpenDataBytesRead(const char* data, size_t size, const std::string& path);
  friend cDataFile* OpenMemoryFileWrite();
  friend bool CloseMemoryFileWrite(cDataFile* file, std::string* bytes);
  friend bool CloseDataFile(cDataFile* file);
  cDataFile() = default;
  bool ReadSlow(void* dst, size_t bytes);
  bool CheckCountSlow(uint64_t count, uint64_t minBytes);
  bool Commit();
  bool Flush();

  FILE* m_pFile = nullptr;  // writing: the temporary file
  std::string m_Buffer;     // reading memory: its bytes; writing: bytes not yet flushed
  // Reading a file: the whole of it, not zero-filled first, since the read
  // fills it (a large stage would be written twice), in large pages when it
  // is large.
  LargeBytes m_pFileBytes;
  const char* m_pData = nullptr;  // reading: the bytes read from
  bool m_bWriting = false;
  bool m_bMemory = false;  // writing into m_Buffer only, for CloseMemoryFileWrite
  bool m_bFailed = false;
  bool m_bSurplusReported = false;
  uint64_t m_nPos = 0;
  uint64_t m_nSize = 0;
  std::string m_Path;      // the stored-form path asked for
  std::string m_RealPath;  // the Linux path written at commit
  std::string m_TempPath;  // writing: the temporary file
};

// Opens "rb" and reads the 4-byte version into g_FileVersion (0 when the head
// is short). A null or empty path opens "err". Null when it does not open.
cDataFile* OpenDataFileRead(const std::string& path);
// The same from a stream already open at the start of the file `path` names,
// for a caller that looked at the file first; the stream is closed. Null when
// `stream` is null. A stream with a descriptor is read through it, so it must
// not have read ahead into a buffer of its own.
cDataFile* OpenDataFileRead(FILE* stream, const std::string& path);
// The same from the bytes of the file `path` names, already read by the
// caller (who keeps them: they must outlive the file, and are not copied).
cDataFile* OpenDataBytesRead(const char* data, size_t size, const std::string& path);
// Reads the descriptor `fd` from where it stands to its end into `*bytes`
// (`*capacity` bytes long; a larger buffer is made as needed, the bytes
// read so far copied into it), the count read into `*size`. `expected` is
// the size the file's status gave: a read that comes back short once that
// many bytes are in is the end of a regular file, so that a file read whole
// takes one read; below that (a file cut meanwhile), or with 0 (a stream
// that is not a regular file, whose reads come back short whenever it has
// no more at hand), the reads go on until one gives nothing. Interrupted
// reads are made again. False on a read error (what was read is kept).
bool ReadDescriptorToEnd(int fd, uint64_t expected, LargeBytes* bytes, size_t* capacity, size_t* size);
// Creates the file (through a temporary) and writes g_DataVersion at its head.
cDataFile* OpenDataFileWrite(const std::string& path);
// Opens a file for bounded reading without a version head.
cDataFile* OpenRawFileRead(const std::string& path);
cDataFile* OpenRawFileRead(FILE* stream, const std::string& path);
// Reads bytes held in memory as a data file (with its version head when
// `versionHead` is set, which then sets g_FileVersion as a file would).
cDataFile* OpenMemoryFileRead(const void* data, size_t size, bool versionHead);
// A data file written into memory (g_DataVersion at its head), for code that
// checks what a save writes without a file (the fuzz targets). Its bytes are
// taken by CloseMemoryFileWrite; CloseDataFile drops them.
cDataFile* OpenMemoryFileWrite();
// Closes a memory file, its bytes into `bytes` (may be null); false when a
// write failed.
bool CloseMemoryFileWrite(cDataFile* file, std::string* bytes);
// Closes (and, when writing, commits) the file; false when anything failed.
// A null file is accepted and gives false.
bool CloseDataFile(cDataFile* file);

class cDataRecord;

struct MemberEntry {
  cDataRecord* owner = nullptr;
  void* address = nullptr;
  int32_t count = 0;
  uint8_t width = 0;
  const char* name = nullptr;  // for dumps; may be null

  MemberEntry() = default;
  MemberEntry(cDataRecord* o, void* a, int32_t c, uint8_t w, const char* n)
      : owner(o), address(a), count(c), width(w), name(n) {}
  MemberEntry(const MemberEntry&) = default;
  // Rebases: the source's offset inside its owner, applied to this owner.
  MemberEntry& operator=(const MemberEntry& source);
};

struct StringMemberEntry {
  cDataRecord* owner = nullptr;
  std::string* address = nullptr;
  const char* name = nullptr;

  StringMemberEntry() = default;
  StringMemberEntry(cDataRecord* o, std::string* a, const char* n) : owner(o), address(a), name(n) {}
  StringMemberEntry(const StringMemberEntry&) = default;
  StringMemberEntry& operator=(const StringMemberEntry& source);
};

void AssignMemberTable(std::vector<MemberEntry>& target, const std::vector<MemberEntry>& source,
                       cDataRecord* owner);
void AssignStringMemberTable(std::vector<StringMemberEntry>& target,
                             const std::vector<StringMemberEntry>& source, cDataRecord* owner);
void CopyMemberEntries(const MemberEntry* first, const MemberEntry* last, MemberEntry* target);
void CopyStringMemberEntries(const StringMemberEntry* first, const StringMemberEntry* last,
                             StringMemberEntry* target);

// Registered tables are shared: every registered prefix is a node of one
// tree, with entries stored relative to the record. Records that register
// alike (most do: the same class at the same version) end at the same node and
// share its immutable tables, so a registration neither allocates nor copies.
// A record checks each entry it registers against the path of its last
// registration, and steps through the tree only where the two part. Nodes and
// paths are made once, under a lock, and never change or go away.
namespace record_layout {

// One registered entry, as its distance from the record. Plain members carry
// their width (1, 2, 4 or 8); strings have width 0.
struct Entry {
  uintptr_t offset = 0;
  const char* name = nullptr;
  int32_t count = 0;
  uint8_t width = 0;
  bool operator==(const Entry&) const = default;
};

// The member and string tables of one registration, in registration order.
struct Tables {
  std::vector<Entry> members;
  std::vector<Entry> strings;
  uint64_t memberBytes = 0;  // of all the plain members together
};

struct Node;

// A registration that ended at `end`: its entries in registration order, the
// node reached after each, and its tables.
struct Path {
  const Node* end = nullptr;
  uint32_t depth = 0;
  const Entry* entries = nullptr;  // depth of them
  std::vector<Entry> entryStore;
  std::vector<const Node*> nodes;
  Tables tables;
};

struct Node {
  const Node* parent = nullptr;
  Entry entry;
  uint32_t depth = 0;
  // The first registration that went on from here; most take the same way.
  std::atomic<const Node*> next{nullptr};
  // The path of the registration that ends here, once one was used.
  std::atomic<const Path*> path{nullptr};
  // Some path through this node, to check the next entries against.
  std::atomic<const Path*> via{nullptr};
};

// The empty registration.
extern Node g_Root;
extern const Path g_RootPath;

}  // namespace record_layout

// Copy plans. A class whose registration follows the file version alone (never
// its values, never an address outside the record) names a cache with
// KV_RECORD_PLAN; each version it meets is registered once, into a plan of
// runs, and every further record of the class at that version loads, saves and
// resets by walking the plan instead of registering again.
namespace record_plan {

// `bytes` bytes at `from` in the stored members go to `to` in the record.
// Members stored and held side by side are copied together: up to 16 bytes
// as pieces of 8, 4, 2 and 1, a longer run at once.
struct Run {
  uint32_t from = 0;
  uint32_t to = 0;
  uint32_t bytes = 0;
};

struct Plan {
  int32_t version = 0;
  // The registration at that version; null when the class cannot be planned
  // at it (it then registers every time, as a class without a cache does).
  const record_layout::Path* path = nullptr;
  // Grouped by width: `wide[0]` pieces of 8 bytes, then `wide[1]` of 4,
  // `wide[2]` of 2 and `wide[3]` of 1, then the long runs. Each group copies
  // in a loop of its own, with no choice to make per piece.
  std::vector<Run> runs;
  uint32_t wide[4] = {};
};

// The plans of one class, made under the lock, found without it, never freed.
class Cache {
 public:
  static constexpr size_t kVersions = 16;  // beyond this, new versions register each time

  constexpr explicit Cache(size_t recordSize) : m_nRecordSize(recordSize) {}
  Cache(const Cache&) = delete;
  Cache& operator=(const Cache&) = delete;

  const Plan* Find(int32_t version) const {
    for (const auto& slot : m_Slots) {
      const Plan* p = slot.load(std::memory_order_acquire);
      if (!p) break;
      if (p->version == version) return p;
    }
    return nullptr;
  }
  size_t RecordSize() const { return m_nRecordSize; }
  std::mutex& Lock() { return m_Lock; }
  // Under Lock(); false when every slot is taken.
  bool Add(const Plan* plan);

 private:
  size_t m_nRecordSize;
  std::mutex m_Lock;
  std::atomic<const Plan*> m_Slots[kVersions] = {};
};

// On unless turned off, which makes every class register for every use: for
// the tests and benches that hold the two ways side by side.
extern std::atomic<bool> g_bUsePlans;

// Copies the stored members at `all` into the record at `base` by `plan`.
void CopyByPlan(const Plan& plan, char* base, const char* all);
// Sets every member of the record at `base` that `plan` copies to zero.
void ZeroByPlan(const Plan& plan, char* base);
// Copies every member that `plan` copies from the record at `from`, of the
// same class and registration, into the record at `base`.
void CopyRecordByPlan(const Plan& plan, char* base, const char* from);

// The usual shape of one class's bodies in the file being read (every member
// stored, every string empty), found once for a list of them.
struct Usual {
  const Plan* plan = nullptr;                     // null: no usual shape, the body is read as Load reads it
  const record_layout::Path* path = nullptr;      // the plan's, taken by every record read
  const record_layout::Entry* strings = nullptr;  // stringCount of them
  uint64_t memberBytes = 0;
  uint64_t body = 0;  // the two counts, the members and the string lengths
  uint32_t members = 0;
  uint32_t stringCount = 0;
  bool fixed = false;  // the class's straight-line copy (Fixed) matches the plan
};

}  // namespace record_plan

class cDataRecord {
 public:
  cDataRecord() = default;
  virtual ~cDataRecord() = default;
  // Copies both tables, rebased onto this record.
  cDataRecord(const cDataRecord& other);
  // Registers for g_DataVersion and rebases other's tables; copies no values.
  cDataRecord& operator=(const cDataRecord& other);

  virtual void RegisterMembers(int32_t version);
  virtual void Load(cDataFile* file);
  virtual void Save(cDataFile* file);

  void LoadStrings(cDataFile* file);
  void SaveStrings(cDataFile* file);

  // Zero-fills every registered member and empties every string.
  void ResetMembers();
  // Copies the registered values (not lists) of a record of the same class.
  void CopyValues(cDataRecord& other);
  // Drops CR bytes from every string of the present registration.
  void StripCR();

  // Opens, loads, closes. False when the file does not open or is damaged.
  bool LoadFile(const std::string& path);
  // The player's own files (options, rankings, save slots, replays,
  // Window.dat, Boot.dat) are read by another rule than the project's: one
  // that cannot be read is as if it were not there. A damaged one (a short or
  // bad body, a bad index met while reading it) closes nothing: it is logged
  // ("<path> : damaged, read as absent; kept as <path>.damaged"), renamed
  // aside to <path>.damaged (-2, -3 ... when that name is taken) and
  // kDamaged returned. The record may then hold part of the file: callers load
  // into a copy, as for LoadFile.
  enum class eOwnFile { kLoaded, kMissing, kDamaged };
  eOwnFile LoadOwnFile(const std::string& path);
  // Writes the whole file; the old file stays until the new one is complete.
  bool SaveFile(const std::string& path);

  // The present registration with the addresses of this record's members.
  // Built on demand: callers that look at the tables are rare next to those
  // that only load and save.
  const std::vector<MemberEntry>& Members() const;
  const std::vector<StringMemberEntry>& Strings() const;
  // One line per registered member at the current version: name=values.
  void DumpMembers(std::string& out);

 protected:
  // Inline: registration runs for every record on every load and save.
  void AddMember1(void* address, int32_t count, const char* name = nullptr) {
    AddEntry(address, count, 1, name);
  }
  void AddMember2(void* address, int32_t count, const char* name = nullptr) {
    AddEntry(address, count, 2, name);
  }
  void AddMember4(void* address, int32_t count, const char* name = nullptr) {
    AddEntry(address, count, 4, name);
  }
  void AddMember8(void* address, int32_t count, const char* name = nullptr) {
    AddEntry(address, count, 8, name);
  }
  void AddStringMember(std::string* address, int32_t count, const char* name = nullptr) {
    for (int32_t i = 0; i < count; ++i) AddEntry(address, 1, 0, name);
  }
  void ClearMembers() {
    if (!PathAt()) RestartSlow();
    m_nAt = 0;  // also after RestartSlow: then known here without a load
  }
  // RegisterMembers(g_DataVersion), from the plan when the class has one.
  void RegisterCurrent() { CurrentRegistration(); }
  // The usual shape of this class's bodies at the file's version: one only
  // for a class with a plan whose file version registers as the current one
  // does (so that every member is read and none keeps what it held).
  record_plan::Usual FindUsual();
  // When the body at the read position has the usual shape `u` and
  // `tail(at, left)` finds the bytes after it in the shape the class expects
  // (their count; 0: not), reads the body as Load would, the members by
  // `copy(stored members)`, skips the tail and gives its bytes. Null, with
  // nothing read, otherwise: the caller then loads the usual way.
  template <typename Tail, typename Copy>
  const char* ReadUsual(cDataFile* file, const record_plan::Usual& u, Tail tail, Copy copy) {
    if (!u.plan) return nullptr;
    const char* p = file->Peek(u.body);
    if (!p) return nullptr;
    uint32_t count = 0;
    std::memcpy(&count, p, 4);
    if (count != u.members) return nullptr;
    const char* at = p + 4 + u.memberBytes;
    std::memcpy(&count, at, 4);
    if (count != u.stringCount) return nullptr;
    for (uint32_t j = 0; j < u.stringCount; ++j) {
      uint32_t length = 0;
      std::memcpy(&length, at + 4 + 4 * j, 4);
      if (length > 1) return nullptr;
    }
    const size_t rest = tail(p + u.body, file->Remaining() - u.body);
    if (rest == 0 || !file->ReadSpan(static_cast<size_t>(u.body + rest))) return nullptr;
    copy(p + 4);
    // Read as empty; no CR to strip. Most are empty already (a blank, the
    // last stage's block): then only looked at, not written.
    for (uint32_t j = 0; j < u.stringCount; ++j) {
      auto* s = reinterpret_cast<std::string*>(Base() + u.strings[j].offset);
      if (!s->empty()) s->clear();
    }
    UsePath(u.path);
    return p + u.body;
  }
  // Takes the registration of a body read in the usual shape `u` by a
  // class's own reader (as ReadUsual does).
  void TakeUsualPath(const record_plan::Usual& u) { UsePath(u.path); }
  // The same with the path's depth already at hand, for a loop over many
  // records of one shape.
  void TakeUsualPath(const record_layout::Path* path, uint16_t depth) {
    SetPath(path);
    m_nAt = depth;
  }
  // The members by the plan's runs, for ReadUsual.
  void CopyByPlan(const record_plan::Usual& u, const char* all) {
    record_plan::CopyByPlan(*u.plan, reinterpret_cast<char*>(Base()), all);
  }
  // The class's plan cache (KV_RECORD_PLAN); null: registered for every use.
  virtual record_plan::Cache* PlanCache() const { return nullptr; }

 private:
  // Members() and Strings() as absolute entries.
  struct TableView {
    const record_layout::Tables* from = nullptr;  // the tables it was made from
    std::vector<MemberEntry> members;
    std::vector<StringMemberEntry> strings;
  };
  // What few records need, kept apart so that the many others stay small.
  struct Cold {
    record_layout::Tables own;  // the tables of its own, when it has them
    TableView view;
  };

  void AddEntry(const void* address, int32_t count, uint8_t width, const char* name) {
    // Compared field by field, so the fast way keeps the entry in registers.
    const uintptr_t offset = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(this);
    const record_layout::Path* p = PathAt();
    const uint32_t at = m_nAt;
    if (p && at < p->depth) {
      const record_layout::Entry& x = p->entries[at];
      if (x.offset == offset && x.name == name && x.count == count && x.width == width) {
        m_nAt = static_cast<uint16_t>(at + 1);
        return;
      }
    }
    // Stored here again from the result, so that the next entry's check
    // takes the place from a register on either way rather than loading it
    // back (a 16-bit load right after its store waits for the store).
    m_nAt = AddEntrySlow(record_layout::Entry{offset, name, count, width});
  }
  // Gives the place on the path afterwards (m_nAt).
  uint16_t AddEntrySlow(record_layout::Entry e);
  void RestartSlow();
  // The usable plan for `version`, made on first use by registering this
  // record at it; null for a class without plans or a version without one.
  const record_plan::Plan* PlanFor(int32_t version) {
    record_plan::Cache* cache = PlanCache();
    if (!cache || !record_plan::g_bUsePlans.load(std::memory_order_relaxed)) return nullptr;
    const record_plan::Plan* p = cache->Find(version);
    if (!p) p = MakePlan(*cache, version);
    return p && p->path ? p : nullptr;
  }
  const record_plan::Plan* MakePlan(record_plan::Cache& cache, int32_t version);
  // Registers for g_DataVersion and gives the tables.
  const record_layout::Tables& CurrentRegistration();
  void UsePath(const record_layout::Path* path) {
    SetPath(path);
    m_nAt = static_cast<uint16_t>(path->depth);
  }
  // The plain members after the count `n` read, then the strings; `plan` (may
  // be null) has the runs of `t`.
  void LoadBody(cDataFile* file, int32_t n, const record_layout::Tables& t, const record_plan::Plan* plan);
  void LoadStrings(cDataFile* file, const record_layout::Tables& t);
  // The tables of the present registration.
  const record_layout::Tables& CurrentTables() const {
    const record_layout::Path* p = PathAt();
    if (p && m_nAt == p->depth) return p->tables;
    return CurrentTablesSlow();
  }
  const record_layout::Tables& CurrentTablesSlow() const;
  // The node where the present registration ends; null with own tables.
  const record_layout::Node* CurrentNode() const;
  // Moves the present registration into tables of this record's own.
  void KeepOwnTables() const;
  void AdoptTables(const cDataRecord& other);
  uintptr_t Base() const { return reinterpret_cast<uintptr_t>(this); }

  // The present registration is one of three: the first m_nAt entries of a
  // path; or the whole way to a node; or, with neither (the tree is full),
  // the own tables. m_nWhere holds the path, or the node with its low bit
  // set (both are aligned), or 0.
  const record_layout::Path* PathAt() const {
    return m_nWhere & 1 ? nullptr : reinterpret_cast<const record_layout::Path*>(m_nWhere);
  }
  const record_layout::Node* NodeAt() const {
    return m_nWhere & 1 ? reinterpret_cast<const record_layout::Node*>(m_nWhere & ~uintptr_t{1}) : nullptr;
  }
  void SetPath(const record_layout::Path* path) const { m_nWhere = reinterpret_cast<uintptr_t>(path); }
  void SetNode(const record_layout::Node* node) const { m_nWhere = reinterpret_cast<uintptr_t>(node) | 1; }
  Cold& ColdPart() const;

  // Every record carries these, so they are few and small: a large stage
  // holds hundreds of thousands of records. The derived class's first
  // members take the room after m_nAt. A place on a path fits 16 bits, since
  // the tree holds no path longer than that (see PathTo).
  mutable uintptr_t m_nWhere = reinterpret_cast<uintptr_t>(&record_layout::g_RootPath);
  mutable std::unique_ptr<Cold> m_pCold;
  mutable uint16_t m_nAt = 0;
};

namespace record_plan {

// A class's stored members at the current version, in file order, as member
// pointers of count 1. When a plan's tables are exactly these (looked at once
// for a list), the members are copied by straight-line code instead of by
// walking the plan's runs.
template <typename C, typename T>
constexpr size_t MemberBytes(T C::*) {
  return sizeof(T);
}

template <auto A, auto B>
constexpr bool Same() {
  if constexpr (std::is_same_v<decltype(A), decltype(B)>)
    return A == B;
  else
    return false;
}

template <auto... Members>
struct Fixed {
  static constexpr size_t kCount = sizeof...(Members);
  // Where member `M` (one of them) lies in the stored bytes.
  template <auto M>
  static constexpr size_t At() {
    size_t at = 0;
    bool found = false;
    ((found = found || Same<M, Members>(), at += found ? 0 : MemberBytes(Members)), ...);
    return at;
  }
  // The stored bytes of them all.
  static constexpr size_t kBytes = (MemberBytes(Members) + ...);
  template <typename T>
  static bool Matches(const T& record, const record_layout::Tables& t) {
    if (t.members.size() != sizeof...(Members)) return false;
    const char* base = reinterpret_cast<const char*>(static_cast<const cDataRecord*>(&record));
    const record_layout::Entry* e = t.members.data();
    bool same = true;
    ((same = same && e->count == 1 && e->width == sizeof(record.*Members) &&
             e->offset == static_cast<uintptr_t>(reinterpret_cast<const char*>(&(record.*Members)) - base),
      ++e),
     ...);
    return same;
  }
  template <typename T>
  static void Copy(T& record, const char* from) {
    size_t at = 0;
    ((std::memcpy(&(record.*Members), from + at, sizeof(record.*Members)), at += sizeof(record.*Members)),
     ...);
  }
};

}  // namespace record_plan

// In a class whose RegisterMembers depends on the version alone: loads, saves
// and resets by a plan per version. A class derived from it registers as
// usual unless it names a cache of its own.
#define KV_RECORD_PLAN(Class)                                 \
  record_plan::Cache* PlanCache() const override {            \
    static constinit record_plan::Cache cache(sizeof(Class)); \
    return typeid(*this) == typeid(Class) ? &cache : nullptr; \
  }

// Registration helpers that name the member after itself.
#define KV_REG1(m) AddMember1(&(m), 1, #m)
#define KV_REG2(m) AddMember2(&(m), 1, #m)
#define KV_REG4(m) AddMember4(&(m), 1, #m)
#define KV_REG8(m) AddMember8(&(m), 1, #m)
#define KV_REGN1(m, n) AddMember1(&(m)[0], (n), #m)
#define KV_REGN2(m, n) AddMember2(&(m)[0], (n), #m)
#define KV_REGN4(m, n) AddMember4(&(m)[0], (n), #m)
#define KV_REGSTR(m) AddStringMember(&(m), 1, #m)

// Lists. A reader bounds every count by the bytes left and marks the file
// damaged (reading nothing) when it cannot hold them.
void ReadString(cDataFile* file, std::string& s);
void WriteString(cDataFile* file, std::string& s);

// `v` is a vector of plain values, or a list that holds them side by side as
// one does (value_type, size, data, resize).
template <typename List>
void ReadValueList(cDataFile* file, List& v) {
  using T = typename List::value_type;
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
  uint32_t count = 0;
  if (!file->ReadU32(&count)) return;
  if (!file->CheckCount(count, sizeof(T))) return;
  v.resize(count);
  if (count) file->Read(v.data(), sizeof(T) * count);
}

template <typename List>
void WriteValueList(cDataFile* file, const List& v) {
  file->WriteU32(static_cast<uint32_t>(v.size()));
  if (v.size()) file->Write(v.data(), sizeof(typename List::value_type) * v.size());
}

// Each element's body is at least its two counts (8 bytes).
constexpr uint64_t kMinRecordBody = 8;

template <typename T>
void ReadRecordList(cDataFile* file, std::vector<T>& v) {
  uint32_t count = 0;
  if (!file->ReadU32(&count)) return;
  if (!file->CheckCount(count, kMinRecordBody)) return;
  if (v.size() != count) v.resize(count, T());
  for (auto& e : v) {
    if (file->Failed()) return;
    e.Load(file);
  }
}

template <typename T>
void WriteRecordList(cDataFile* file, std::vector<T>& v) {
  file->WriteU32(static_cast<uint32_t>(v.size()));
  for (auto& e : v) e.Save(file);
}

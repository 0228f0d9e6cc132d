#include "core/data_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/checked.h"
#include "core/str_format.h"
#include "platform/os/file_system.h"

int32_t g_DataVersion = kCurrentDataVersion;
uint32_t g_FileVersion = 0;
int32_t g_bStripCR = 0;

// ---------------------------------------------------------------- files

cDataFile::~cDataFile() {
  if (m_pFile) std::fclose(m_pFile);
  if (m_bWriting && !m_TempPath.empty()) ::unlink(m_TempPath.c_str());
}

bool cDataFile::Read(void* dst, size_t bytes) {
  if (m_bFailed || m_bWriting) {
    m_bFailed = true;
    return false;
  }
  if (bytes == 0) return true;
  if (bytes > Remaining()) {
    m_bFailed = true;
    return false;
  }
  std::memcpy(dst, m_Buffer.data() + m_nPos, bytes);
  m_nPos += bytes;
  return true;
}

namespace {
constexpr size_t kWriteChunk = 1 << 20;
}

bool cDataFile::Flush() {
  if (m_Buffer.empty()) return !m_bFailed;
  if (!m_pFile || std::fwrite(m_Buffer.data(), 1, m_Buffer.size(), m_pFile) != m_Buffer.size())
    m_bFailed = true;
  m_Buffer.clear();
  return !m_bFailed;
}

bool cDataFile::Write(const void* src, size_t bytes) {
  if (m_bFailed || !m_bWriting || !m_pFile) {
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

uint64_t cDataFile::Remaining() const { return m_nSize > m_nPos ? m_nSize - m_nPos : 0; }

bool cDataFile::CheckCount(uint64_t count, uint64_t minBytes) {
  if (m_bFailed) return false;
  if (minBytes == 0) minBytes = 1;
  if (count > Remaining() / minBytes) {
    m_bFailed = true;
    return false;
  }
  return true;
}


cDataFile* OpenRawFileRead(const std::string& path) {
  FILE* f = os::OpenFile(path.empty() ? std::string("err") : path, "rb");
  if (!f) return nullptr;
  auto* file = new cDataFile();
  file->m_Path = path;
  // Data files are small next to memory; reading them whole keeps every
  // later read a bounded copy.
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) file->m_Buffer.append(chunk, got);
  if (std::ferror(f)) file->m_bFailed = true;
  std::fclose(f);
  file->m_nSize = file->m_Buffer.size();
  return file;
}

cDataFile* OpenDataFileRead(const std::string& path) {
  cDataFile* file = OpenRawFileRead(path);
  if (!file) return nullptr;
  uint32_t version = 0;
  // A short head leaves no version from an earlier file behind.
  if (!file->ReadU32(&version)) version = 0;
  g_FileVersion = version;
  return file;
}

cDataFile* OpenMemoryFileRead(const void* data, size_t size, bool versionHead) {
  auto* file = new cDataFile();
  file->m_Path = "(memory)";
  file->m_Buffer.assign(static_cast<const char*>(data), size);
  file->m_nSize = size;
  if (versionHead) {
    uint32_t version = 0;
    if (!file->ReadU32(&version)) version = 0;
    g_FileVersion = version;
  }
  return file;
}

cDataFile* OpenDataFileWrite(const std::string& path) {
  std::string real = os::ResolvePathForCreate(path.empty() ? std::string("err") : path);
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

bool cDataFile::Commit() {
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
  std::ptrdiff_t offset = reinterpret_cast<const char*>(source.address) -
                          reinterpret_cast<const char*>(source.owner);
  address = reinterpret_cast<char*>(owner) + offset;
  count = source.count;
  width = source.width;
  name = source.name;
  return *this;
}

StringMemberEntry& StringMemberEntry::operator=(const StringMemberEntry& source) {
  if (this == &source) return *this;
  std::ptrdiff_t offset = reinterpret_cast<const char*>(source.address) -
                          reinterpret_cast<const char*>(source.owner);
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

// ---------------------------------------------------------------- records

cDataRecord::cDataRecord(const cDataRecord& other) {
  // Entries that named the source's members would let a copy write into the
  // source; the copy's entries name its own members instead.
  AssignMemberTable(m_Members, other.m_Members, this);
  AssignStringMemberTable(m_Strings, other.m_Strings, this);
}

cDataRecord& cDataRecord::operator=(const cDataRecord& other) {
  if (this == &other) return *this;
  RegisterMembers(g_DataVersion);
  AssignMemberTable(m_Members, other.m_Members, this);
  AssignStringMemberTable(m_Strings, other.m_Strings, this);
  return *this;
}

void cDataRecord::RegisterMembers(int32_t) { ClearMembers(); }

void cDataRecord::Load(cDataFile* file) {
  RegisterMembers(static_cast<int32_t>(g_FileVersion));
  int32_t n = 0;
  if (file->ReadI32(&n)) {
    for (int32_t i = 0; i < n && !file->Failed(); ++i) {
      if (m_Members.empty()) {
        // Nothing registered to read into: report as a bad index would and
        // stop, since the width of what follows is unknown.
        CheckedAt(m_Members, i);
        file->Fail();
        break;
      }
      MemberEntry& e = CheckedAt(m_Members, i);
      uint64_t bytes = static_cast<uint64_t>(e.width) * static_cast<uint64_t>(e.count > 0 ? e.count : 0);
      if (bytes > file->Remaining()) {
        file->Fail();
        break;
      }
      file->Read(e.address, static_cast<size_t>(bytes));
    }
    if (!file->Failed()) LoadStrings(file);
  }
  if (g_bStripCR) {
    for (auto& e : m_Strings) {
      std::string& s = *e.address;
      size_t z = s.find('\0');
      if (z != std::string::npos) s.resize(z);
      std::string out;
      out.reserve(s.size());
      for (char c : s)
        if (c != '\r') out += c;
      s.swap(out);
    }
  }
  if (g_DataVersion != static_cast<int32_t>(g_FileVersion)) RegisterMembers(g_DataVersion);
}

void ReadString(cDataFile* file, std::string& s) {
  uint32_t length = 0;
  if (!file->ReadU32(&length)) return;
  if (length <= 1) {
    s.clear();
    return;
  }
  if (length > file->Remaining()) {
    file->Fail();
    return;
  }
  std::string bytes(length, '\0');
  if (!file->Read(bytes.data(), length)) return;
  size_t z = bytes.find('\0');
  if (z != std::string::npos) bytes.resize(z);
  s.swap(bytes);
}

void WriteString(cDataFile* file, std::string& s) {
  size_t z = s.find('\0');
  if (z != std::string::npos) s.resize(z);
  file->WriteU32(static_cast<uint32_t>(s.size() + 1));
  if (!s.empty()) file->Write(s.c_str(), s.size() + 1);
}

void cDataRecord::LoadStrings(cDataFile* file) {
  int32_t m = 0;
  if (!file->ReadI32(&m)) return;
  for (int32_t j = 0; j < m && !file->Failed(); ++j) {
    if (m_Strings.empty()) {
      CheckedAt(m_Strings, j);
      file->Fail();
      break;
    }
    StringMemberEntry& e = CheckedAt(m_Strings, j);
    ReadString(file, *e.address);
  }
}

void cDataRecord::Save(cDataFile* file) {
  RegisterMembers(g_DataVersion);
  file->WriteU32(static_cast<uint32_t>(m_Members.size()));
  for (auto& e : m_Members)
    file->Write(e.address, static_cast<size_t>(e.width) * static_cast<size_t>(e.count > 0 ? e.count : 0));
  SaveStrings(file);
}

void cDataRecord::SaveStrings(cDataFile* file) {
  file->WriteU32(static_cast<uint32_t>(m_Strings.size()));
  for (auto& e : m_Strings) WriteString(file, *e.address);
}

void cDataRecord::ResetMembers() {
  RegisterMembers(g_DataVersion);
  for (auto& e : m_Members)
    std::memset(e.address, 0, static_cast<size_t>(e.width) * static_cast<size_t>(e.count > 0 ? e.count : 0));
  for (auto& e : m_Strings) e.address->clear();
}

void cDataRecord::CopyValues(cDataRecord& other) {
  RegisterMembers(g_DataVersion);
  other.RegisterMembers(g_DataVersion);
  size_t n = std::min(m_Members.size(), other.m_Members.size());
  for (size_t i = 0; i < n; ++i) {
    const MemberEntry& mine = m_Members[i];
    const MemberEntry& theirs = other.m_Members[i];
    size_t bytes = static_cast<size_t>(mine.width) * static_cast<size_t>(mine.count > 0 ? mine.count : 0);
    size_t theirBytes =
        static_cast<size_t>(theirs.width) * static_cast<size_t>(theirs.count > 0 ? theirs.count : 0);
    std::memcpy(mine.address, theirs.address, std::min(bytes, theirBytes));
  }
  size_t m = std::min(m_Strings.size(), other.m_Strings.size());
  for (size_t j = 0; j < m; ++j) *m_Strings[j].address = *other.m_Strings[j].address;
}

void cDataRecord::StripCR() {
  for (auto& e : m_Strings) {
    std::string& s = *e.address;
    std::string out;
    out.reserve(s.size());
    for (char c : s)
      if (c != '\r') out += c;
    s.swap(out);
  }
}

bool cDataRecord::LoadFile(const std::string& path) {
  cDataFile* file = OpenDataFileRead(path);
  if (!file) return false;
  Load(file);
  return CloseDataFile(file);
}

bool cDataRecord::SaveFile(const std::string& path) {
  cDataFile* file = OpenDataFileWrite(path);
  if (!file) return false;
  Save(file);
  return CloseDataFile(file);
}

void cDataRecord::DumpMembers(std::string& out) {
  RegisterMembers(g_DataVersion);
  int index = 0;
  for (auto& e : m_Members) {
    if (e.name)
      AppendFormat(out, "%s=", e.name);
    else
      AppendFormat(out, "member%d=", index);
    for (int32_t k = 0; k < e.count; ++k) {
      const char* p = static_cast<const char*>(e.address) + static_cast<size_t>(k) * e.width;
      long long v = 0;
      switch (e.width) {
        case 1: v = *reinterpret_cast<const int8_t*>(p); break;
        case 2: v = *reinterpret_cast<const int16_t*>(p); break;
        case 4: v = *reinterpret_cast<const int32_t*>(p); break;
        default: v = *reinterpret_cast<const int64_t*>(p); break;
      }
      AppendFormat(out, k ? ",%lld" : "%lld", v);
    }
    out += '\n';
    ++index;
  }
  index = 0;
  for (auto& e : m_Strings) {
    if (e.name)
      AppendFormat(out, "%s=\"", e.name);
    else
      AppendFormat(out, "string%d=\"", index);
    out += *e.address;
    out += "\"\n";
    ++index;
  }
}

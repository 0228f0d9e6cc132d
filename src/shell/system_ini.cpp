#include "shell/system_ini.h"

#include <climits>
#include <cstring>

#include "core/checked.h"
#include "os/file_system.h"

cSystemIni g_SystemIni;

namespace {

// Logical lines read before the file counts as complete.
constexpr int kMaxIniLines = 10000;
// Bytes a key or a value may hold; a longer one makes the file unreadable.
constexpr size_t kIniFieldMax = 2047;

// atoi's reading: blanks, an optional sign, the leading digits; no digits
// give 0. Out-of-range values stop at the int limits.
int32_t IniInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > int64_t(INT_MAX) + 1) value = int64_t(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int32_t>(value);
}

void ApplySetting(const std::string& key, const std::string& value, cSystemIni* ini,
                  const std::vector<cIniKeyData>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].m_strName != key) continue;
    if (i == kIniFreeStage) {
      if (value.size() >= 2 && value.size() <= kFreeStageMax) ini->SetFreeStage(value);
    } else if (int32_t* member = ini->IntMember(static_cast<int>(i))) {
      *member = IniInt(value);
    }
    return;  // the first entry of that name decides
  }
}

}  // namespace

int32_t* cSystemIni::IntMember(int entry) {
  switch (entry) {
    case kIniDirect3D:
      return &m_nDirect3D;
    case kIniWindowMode:
      return &m_nWindowMode;
    case kIniBpp:
      return &m_nBpp;
    case kIniVSync:
      return &m_nVSync;
    case kIniD3DFontCache:
      return &m_nD3DFontCache;
    case kIniDDFontCache:
      return &m_nDDFontCache;
    case kIniDDVideoStretch:
      return &m_nDDVideoStretch;
    case kIniShowFps:
      return &m_nShowFps;
    case kIniEnglish:
      return &m_nEnglish;
    default:
      return nullptr;
  }
}

const int32_t* cSystemIni::IntMember(int entry) const {
  return const_cast<cSystemIni*>(this)->IntMember(entry);
}

bool cSystemIni::SetFreeStage(std::string_view path) {
  if (path.size() > kFreeStageMax) return false;
  std::memcpy(m_szFreeStage, path.data(), path.size());
  m_szFreeStage[path.size()] = 0;
  return true;
}

void SetSystemIniDefaults(cSystemIni* ini, const std::vector<cIniKeyData>& keys) {
  for (int i = kIniDirect3D; i <= kIniShowFps; ++i) *ini->IntMember(i) = CheckedAt(keys, i).m_nDefault;
  ini->m_szFreeStage[0] = 0;
  // A default longer than the record holds would name another file: left empty.
  ini->SetFreeStage(CheckedAt(keys, kIniFreeStage).m_strDefault);
  ini->m_nEnglish = 0;
}

bool ReadSystemIniStream(std::FILE* file, cSystemIni* ini, const std::vector<cIniKeyData>& keys) {
  if (!file) return false;
  std::string key, value;
  for (int line = 0; line < kMaxIniLines; ++line) {
    key.clear();
    value.clear();
    bool haveValue = false;
    // Key phase.
    for (;;) {
      int c = std::getc(file);
      if (c == EOF) return key == "Exit";  // a last line "Exit" without its line feed counts
      if (c == 0) return true;
      if (c == '\r' || c == ' ' || c == '\t') continue;
      if (c == '\n') {
        if (key == "Exit") return true;
        break;
      }
      if (c == '=') {
        haveValue = true;
        break;
      }
      if (key.size() >= kIniFieldMax) return false;
      key.push_back(static_cast<char>(c));
    }
    if (!haveValue) continue;
    // Value phase: the byte that ends it is consumed; what follows on the
    // same line is read as the next logical line.
    for (;;) {
      int c = std::getc(file);
      if (c == EOF) return false;
      if (c == ' ' || c == '\t' || c == '/' || c == '\n' || c == 0) break;
      // A file saved with CR LF would otherwise end every path with a CR,
      // which names no file.
      if (c == '\r') continue;
      if (value.size() >= kIniFieldMax) return false;
      value.push_back(static_cast<char>(c));
    }
    ApplySetting(key, value, ini, keys);
  }
  return true;
}

bool ReadSystemIni(const std::string& fileName, cSystemIni* ini, const std::vector<cIniKeyData>& keys) {
  std::FILE* file = os::OpenFile(fileName, "rb");
  if (!file) return false;
  bool ok = ReadSystemIniStream(file, ini, keys);
  std::fclose(file);
  return ok;
}

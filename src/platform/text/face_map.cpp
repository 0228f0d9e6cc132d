/*
 * Turns a requested face name into font files on disk by asking fontconfig. ResolveFace and
 * DescribeFaceLookup convert the Shift-JIS name to UTF-8, get an ordered candidate list from
 * StandInFamilies, try MatchFontFile on each candidate and end with MatchJapaneseFontFile. The two
 * match functions build a pattern and leave the query and its cleanup to MatchPattern.
 * Fontconfig's state is shared by the whole process, so the calls into it run under g_fcMutex.
 */
#include "platform/text/face_map.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <cstdlib>
#include <mutex>

#include "os/text_convert.h"

namespace text {

namespace {

// Narrow literals are compiled to Shift-JIS; names handed to fontconfig are
// UTF-8, so they are written as u8 literals.
const char* U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool Contains(const std::string& s, const char* p) { return s.find(p) != std::string::npos; }

const char* const kGothic = "IPAGothic";
const char* const kPGothic = "IPAPGothic";
const char* const kMincho = "IPAMincho";
const char* const kPMincho = "IPAPMincho";

std::mutex g_fcMutex;

// Initialises fontconfig on the first call and keeps the answer, so a failure lasts for the rest
// of the run. Callers already hold g_fcMutex; the exit handler runs later and takes the lock
// itself.
bool FcReady() {
  static bool ok = [] {
    if (FcInit() != FcTrue) return false;
    // Fonts are looked up while the program runs; its configuration goes at
    // exit, so leak checkers see a clean end.
    std::atexit([] {
      std::lock_guard<std::mutex> lock(g_fcMutex);
      FcFini();
    });
    return true;
  }();
  return ok;
}

// Takes over pat and destroys it whether or not a font is found. out is written only on success.
bool MatchPattern(FcPattern* pat, const char* wantFamily, FontFile* out) {
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  bool ok = false;
  if (match) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      // A font lists several family names (the Latin one and the Japanese
      // one): an exact request is met by any of them.
      std::string first;
      // FcFontMatch answers with its nearest font even when the family is not installed, so an
      // exact request has to compare names. Without wantFamily the nearest font is accepted.
      bool familyOk = wantFamily == nullptr;
      FcChar8* fam = nullptr;
      for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
        if (i == 0) first = reinterpret_cast<const char*>(fam);
        if (wantFamily && strcasecmp(reinterpret_cast<const char*>(fam), wantFamily) == 0) familyOk = true;
      }
      if (familyOk) {
        // file and fam point into match, so their text is copied before the pattern is destroyed.
        out->path = reinterpret_cast<const char*>(file);
        out->index = index;
        out->family = first;
        ok = true;
      }
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return ok;
}

}  // namespace

std::vector<FamilyCandidate> StandInFamilies(const std::string& face) {
  std::vector<FamilyCandidate> out;
  bool vendorJapanese = StartsWith(face, U8(u8"ＭＳ")) || StartsWith(face, "MS ") || StartsWith(face, "HG");
  bool gothic = Contains(face, U8(u8"ゴシック")) || Contains(face, U8(u8"ｺﾞｼｯｸ")) ||
                Contains(face, "Gothic") || Contains(face, U8(u8"ﾎﾟｯﾌﾟ"));
  bool mincho = Contains(face, U8(u8"明朝")) || Contains(face, "Mincho") || Contains(face, U8(u8"書体")) ||
                Contains(face, U8(u8"ﾌﾟﾚｾﾞﾝｽ"));
  bool meiryo = face == U8(u8"メイリオ") || face == "Meiryo";
  bool proportional = Contains(face, U8(u8"Ｐ")) || StartsWith(face, "HGP") || StartsWith(face, "MS P") ||
                      StartsWith(face, "MS UI") || meiryo;
  // For example, "ＭＳ Ｐ明朝" gives IPAPMincho, IPAMincho, IPAPGothic, IPAGothic, all exact, while
  // "Arial" gives itself as a loose match and then IPAGothic. An empty name leaves just IPAGothic.
  if (meiryo || (vendorJapanese && (gothic || mincho))) {
    if (mincho) {
      if (proportional) out.push_back({kPMincho, true});
      out.push_back({kMincho, true});
    }
    if (proportional) out.push_back({kPGothic, true});
  } else if (!face.empty()) {
    out.push_back({face, false});
  }
  out.push_back({kGothic, true});
  return out;
}

bool MatchFontFile(const FamilyCandidate& c, FontFile* out) {
  std::lock_guard<std::mutex> lock(g_fcMutex);
  if (!FcReady()) return false;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(c.family.c_str()));
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  return MatchPattern(pat, c.exact ? c.family.c_str() : nullptr, out);
}

bool MatchJapaneseFontFile(FontFile* out) {
  std::lock_guard<std::mutex> lock(g_fcMutex);
  if (!FcReady()) return false;
  FcPattern* pat = FcPatternCreate();
  // The language is a preference that fontconfig weighs, not a filter, and no family is checked
  // afterwards.
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
  return MatchPattern(pat, nullptr, out);
}

std::vector<std::string> DescribeFaceLookup(const std::string& sjisFace) {
  std::string utf8;
  // When the strict conversion fails, the lossy result is used, so the lookup still goes ahead.
  if (!os::Cp932ToUtf8(sjisFace, &utf8)) utf8 = os::Cp932ToUtf8Lossy(sjisFace);
  auto toLog = [](const std::string& text) {
    std::string sjis;
    return os::Utf8ToCp932(text, &sjis) ? sjis : std::string("?");
  };
  std::vector<std::string> lines;
  auto line = [&](const std::string& family, bool found, const FontFile& f) {
    std::string text = "Font face : " + sjisFace + " : " + toLog(family) + " -> ";
    if (found)
      text += toLog(f.family) + " (" + toLog(f.path) + " #" + std::to_string(f.index) + ")";
    else
      text += "missed";
    lines.push_back(text);
  };
  for (const FamilyCandidate& c : StandInFamilies(utf8)) {
    FontFile f;
    // f is passed by reference, so the lambda sees what MatchFontFile wrote, whatever order the
    // arguments are evaluated in.
    line(c.exact ? c.family : c.family + " (any match)", MatchFontFile(c, &f), f);
  }
  FontFile any;
  line("the last resort (Japanese preferred)", MatchJapaneseFontFile(&any), any);
  return lines;
}

std::vector<FontFile> ResolveFace(const std::string& sjisFace) {
  std::string utf8;
  if (!os::Cp932ToUtf8(sjisFace, &utf8)) utf8 = os::Cp932ToUtf8Lossy(sjisFace);
  std::vector<FontFile> files;
  auto add = [&](const FontFile& f) {
    // Several candidates can lead to the same face; the first keeps its place. The same path with
    // another index is a different face and stays.
    for (const FontFile& g : files)
      if (g.path == f.path && g.index == f.index) return;
    files.push_back(f);
  };
  for (const FamilyCandidate& c : StandInFamilies(utf8)) {
    FontFile f;
    if (MatchFontFile(c, &f)) add(f);
  }
  FontFile any;
  if (MatchJapaneseFontFile(&any)) add(any);
  return files;
}

}  // namespace text

// Which installed font stands in for a face name a project asks for. The
// projects were made with the Japanese faces of another platform; those map
// to the Japanese Gothic (or Mincho) faces installed here, anything else to
// what fontconfig matches for the name.
#pragma once
#include <string>
#include <vector>

namespace text {

struct FamilyCandidate {
  std::string family;  // UTF-8
  // True: use only a font of exactly this family (a stand-in that may not be
  // installed); false: take whatever fontconfig matches for the name.
  bool exact = true;
  bool operator==(const FamilyCandidate& o) const { return family == o.family && exact == o.exact; }
};

// Families to try, best first, for a face name in UTF-8. A known Japanese
// face gives its stand-ins (a proportional face its proportional one first);
// any other name gives fontconfig's match for itself. The Japanese Gothic
// always closes the list, so a face without Japanese glyphs still draws
// Japanese text.
std::vector<FamilyCandidate> StandInFamilies(const std::string& utf8Face);

// A font file found for a face: path and face index inside the file.
struct FontFile {
  std::string path;
  int index = 0;
  std::string family;  // as fontconfig names it
};

// Asks fontconfig for a file of one candidate (the Japanese language
// preferred). False when nothing fits.
bool MatchFontFile(const FamilyCandidate& candidate, FontFile* out);

// Any installed font that covers Japanese: the last resort.
bool MatchJapaneseFontFile(FontFile* out);

// The files to draw a Shift-JIS face name with, primary first, duplicates
// removed. Empty when no font is installed at all.
std::vector<FontFile> ResolveFace(const std::string& sjisFace);

// The lookup of ResolveFace told for the log, one line a family tried, in
// Shift-JIS: "Font face : <face> : <family> -> <found family> (<file> #<n>)",
// or "... -> missed"; the last line is the last resort, a Japanese font preferred.
std::vector<std::string> DescribeFaceLookup(const std::string& sjisFace);

}  // namespace text

/*
 * Applies up to three changes to a generated project, so that it looks copied from Windows. The
 * command line switches set flags in a WindowsCopy, and stored names, record references and text
 * contents then pass through the functions here, which hand their input back unchanged when their
 * flag is off. Upper-casing works on the disk instead, so FinishWindowsCopy has to run last, in
 * the project folder.
 */
#include "mkproject/windows_copy.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "mkproject/make_project.h"
#include "mkproject/project_art.h"
#include "project/database_set.h"
#include "project/world_map_data.h"

namespace mkproject {

const char kWindowsCopyUsage[] =
    "As copied from a Windows machine:\n"
    "  --crlf                text files with CR LF line ends\n"
    "  --upper-case-names    every file and folder name in upper case\n"
    "  --sjis-5c-names       the stages and the effect picture under Shift-JIS names whose\n"
    "                        trail byte is 0x5C, the records naming them so\n";

namespace {

// Both are stored paths without a revision suffix; WindowsCopyName carries the suffix over.
struct Rename {
  const char* from;
  const char* to;
};
constexpr Rename kRenames[] = {
    {kTestStage, kSjisTestStage},
    {kSecondStage, kSjisSecondStage},
};

}  // namespace

bool ParseWindowsCopySwitch(const std::string& arg, WindowsCopy* copy) {
  if (arg == "--crlf") {
    copy->crlf = true;
  } else if (arg == "--upper-case-names") {
    copy->upperCaseNames = true;
  } else if (arg == "--sjis-5c-names") {
    copy->sjis5cNames = true;
  } else {
    return false;
  }
  return true;
}

std::string WindowsCopyName(const std::string& stored, const WindowsCopy& copy) {
  if (!copy.sjis5cNames) return stored;
  if (stored == kEffectPicture) return kSjisEffectPicture;
  // A stage by its name or by one of its revisions ("x.stg4_001").
  for (const Rename& r : kRenames) {
    const std::string from = r.from;
    // The underscore belongs to the match, so a longer name that merely starts alike is left
    // alone. For `from` + "_001" the substr gives "_001", which goes behind the new name; for
    // `from` alone it gives nothing.
    if (stored == from || (stored.rfind(from + "_", 0) == 0)) return r.to + stored.substr(from.size());
  }
  return stored;
}

void RenameWindowsCopyReferences(const WindowsCopy& copy, cDatabaseSet& databases, cWorldMapData& map) {
  if (!copy.sjis5cNames) return;
  // The same mapping as for the file names, so a record and the file it names stay in step.
  for (auto& effect : databases.Effects()) effect.m_sPicture = WindowsCopyName(effect.m_sPicture, copy);
  for (auto& area : map.m_Areas)
    for (auto& entry : area.m_Stages) entry.m_strStage = WindowsCopyName(entry.m_strStage, copy);
}

std::string WindowsCopyText(const std::string& text, const WindowsCopy& copy) {
  if (!copy.crlf) return text;
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    // A line end that has its CR gets no second one: "a\nb\r\n" becomes "a\r\nb\r\n", and another
    // pass changes nothing.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

bool FinishWindowsCopy(const WindowsCopy& copy, std::string* error) {
  if (!copy.upperCaseNames) return true;
  namespace fs = std::filesystem;
  std::error_code ec;
  // The tree is listed in full before the first rename, since renaming under a running directory
  // iterator would upset the walk.
  std::vector<fs::path> paths;
  for (auto it = fs::recursive_directory_iterator(".", ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    paths.push_back(it->path());
  if (ec) {
    *error = "cannot list the project: " + ec.message();
    return false;
  }
  // Deepest first, so a folder is renamed after everything in it.
  std::sort(paths.begin(), paths.end(), [](const fs::path& a, const fs::path& b) {
    const auto depth = [](const fs::path& p) { return std::distance(p.begin(), p.end()); };
    return depth(a) != depth(b) ? depth(a) > depth(b) : a < b;
  });
  for (const fs::path& p : paths) {
    std::string name = p.filename().string();
    // Only ASCII letters: the bytes of a UTF-8 name past 0x7F stay as they are.
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (name == p.filename().string()) continue;
    const fs::path to = p.parent_path() / name;
    // A rename could replace an existing file of that name, so a clash stops the run here. Names
    // changed before it stay changed.
    if (fs::exists(to, ec)) {
      *error = "two names differ only in case: " + p.string();
      return false;
    }
    fs::rename(p, to, ec);
    if (ec) {
      *error = "cannot rename " + p.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace mkproject

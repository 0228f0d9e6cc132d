// Reads a game project, or one of its files, through the player's own readers
// and reports what they made of it: the canonical dump of every record, what
// a reader refused (and where), what it repaired (a re-save that differs from
// the file), and the boxes and log lines the loaders produced.
#pragma once
#include <string>

namespace projcheck {

struct CheckCounts {
  int files = 0;     // files looked at
  int refused = 0;   // missing where required, or not read whole
  int repaired = 0;  // read, but the re-saved bytes differ
};

enum class FileKind {
  kUnknown,
  kSystem,
  kWorldMap,
  kCommonPalette,
  kDatabase,
  kStage,
  kOption,
  kSave,
  kRanking,
  kPicture,
  kSound,
  kIni,
};

// The kind a file name tells (the name without its folder, any case).
FileKind KindOfFile(const std::string& path);

// A project folder in start-up order: databases, project settings,
// "System.ini", the pictures, the sounds, the player's files, the world map, the common
// palette, every stage file, then every stage the game names loaded for play.
// True when everything the player needs was there and read whole.
bool CheckProject(const std::string& dir, std::string* out, CheckCounts* counts = nullptr);
// One file (a Linux path); its kind from its name.
bool CheckFile(const std::string& path, std::string* out, CheckCounts* counts = nullptr);
// A folder is checked as a project, anything else as one file.
bool CheckPath(const std::string& path, std::string* out, CheckCounts* counts = nullptr);

}  // namespace projcheck

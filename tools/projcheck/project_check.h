// Reads a game project, or one of its files, through the player's own readers
// and reports what they made of it: the canonical dump of every record, what
// a reader refused (and where), what it repaired (a re-save that differs from
// the file), and the boxes and log lines the loaders produced.
#pragma once
#include <functional>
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
  kMidi,       // *.mid
  kKeyConfig,  // KeyConfig.dat
  kReplay,     // *.rpl4_*
  kBoot,       // Boot.dat
  kWindow,     // Window.dat
};

// The shell reads "System.ini", "user_data\Boot.dat" and "user_data\Window.dat";
// its readers plug in here and append their dump to *text (UTF-8 lines),
// returning false when they refuse the file. Without one, "System.ini" gets
// the built-in line check and the other two only their size.
using SettingsReader = std::function<bool(const std::string& path, std::string* text)>;
// kIni, kBoot or kWindow; an empty reader takes the built-in one back.
void SetSettingsReader(FileKind kind, SettingsReader reader);

// The kind a file name tells (the name without its folder, any case).
FileKind KindOfFile(const std::string& path);

// A project folder in start-up order: databases, project settings,
// "System.ini", the pictures, the sounds, the music, the player's files (key
// configuration, boot and window settings, options, saves, rankings,
// replays), the world map, the common palette, every stage file, then every
// stage the game names loaded for play.
// True when everything the player needs was there and read whole.
bool CheckProject(const std::string& dir, std::string* out, CheckCounts* counts = nullptr);
// One file (a Linux path); its kind from its name.
bool CheckFile(const std::string& path, std::string* out, CheckCounts* counts = nullptr);
// A folder is checked as a project, anything else as one file.
bool CheckPath(const std::string& path, std::string* out, CheckCounts* counts = nullptr);

}  // namespace projcheck

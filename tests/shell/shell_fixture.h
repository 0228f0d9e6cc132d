// Shared by the shell tests: a generated game project in a temporary folder,
// and the player run there on the headless host.
#pragma once
#include <string>
#include <vector>

#include "core/thread.h"
#include "mkproject/make_project.h"
#include "platform/host/headless_host.h"
#include "shell/run_player.h"
#include "support/temp_dir.h"

namespace kvtest {

// Text compiled as UTF-8 whatever the narrow execution character set is.
inline std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

inline std::string ReadText(const std::string& path) {
  std::vector<unsigned char> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

inline void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

struct PlayerRun {
  int rc = -1;
  std::vector<uint64_t> hashes;
  DWORD clockMs = 0;
  std::string log;
  std::vector<os::RecordingMessageBoxProvider::Box> boxes;
};

// The player in `dir` (a project made there already, or not), with the
// command-line words given.
inline PlayerRun RunPlayerIn(const TempDir& dir, platform::HeadlessHost& host,
                             std::vector<std::string> args = {}) {
  ScopedChdir cwd(dir.path());
  std::vector<std::string> words = {"player"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  PlayerRun run;
  run.rc = RunPlayer(int(words.size()), argv.data(), host);
  run.hashes = host.frames().hashes();
  run.clockMs = host.frameClock().NowMs();
  run.log = ReadText(dir.File("Report_Game.txt"));
  run.boxes = host.boxes().Boxes();
  return run;
}

// The demo project with a few changes, written into dir.
inline bool MakeProjectIn(const TempDir& dir, const mkproject::ProjectOptions& options = {}) {
  mkproject::ProjectReport report;
  return mkproject::MakeProject(dir.path(), options, &report);
}

}  // namespace kvtest

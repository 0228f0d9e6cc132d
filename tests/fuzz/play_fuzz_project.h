// The project of the play-level fuzz target and of its seed writer: the demo
// game kv_mkproject writes, in a folder of its own under /tmp, and the three
// files of it an input may stand for. An input is one byte that picks the
// file (taken modulo the count), then the file's bytes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mkproject/make_project.h"
#include "project/common_palette.h"
#include "project/data_paths.h"

namespace kvfuzz_play {

enum eInputFile : uint8_t { kStageInput, kSystemInput, kPaletteInput, kInputFiles };

// The stage played, as the player names it, and the numbered file it is.
constexpr const char kStage[] = "data\\stg4\\Test.stg4";
constexpr const char kStageFile[] = "data\\stg4\\Test.stg4_001";

inline std::string StoredPath(int file) {
  switch (file) {
    case kStageInput:
      return kStageFile;
    case kSystemInput:
      return g_DataPaths[kPathSystem];
    default:
      return kCommonPaletteFile;
  }
}

// Writes the demo project into a new folder; its path, or empty.
inline std::string MakeProjectFolder() {
  char dir[] = "/tmp/kvfuzz-play-XXXXXX";
  if (!::mkdtemp(dir)) return {};
  mkproject::ProjectReport report;
  if (!mkproject::MakeProject(dir, {}, &report)) {
    std::fprintf(stderr, "fuzz_play: the project: %s\n", report.error.c_str());
    return {};
  }
  return dir;
}

}  // namespace kvfuzz_play

// The player's own files of the generated project.
#include <memory>

#include "mkproject/project_records.h"
#include "os/file_system.h"
#include "project/data_paths.h"
#include "project/option_data.h"
#include "project/ranking_data.h"
#include "project/save_data.h"

namespace mkproject {

bool WriteUserData(const UserSink& sink) {
  for (const char* folder : {"user_data\\story", "user_data\\challenge", "user_data\\free"})
    if (!os::IsDirectory(folder) && !os::CreateDirectory(folder)) return false;
  // Music off: no music player at start-up.
  const bool option = sink(g_DataPaths[kPathOption], [](const std::string& path) {
    cOptionData data;
    data.SetDefaults();
    data.m_bMusic = 0;
    return data.SaveFile(path);
  });
  // A new game in slot 1 and in the challenge file, with a fixed save time
  // so that the files are the same every run.
  auto newGame = [](const std::string& path) {
    auto data = std::make_unique<cSaveData>();
    data->ResetProgress();
    data->m_SaveTime = cSaveTime{2026, 1, 4, 1, 12, 0, 0, 0};
    return data->SaveFile(path);
  };
  const bool slot = sink(g_DataPaths[kPathStorySlot] + "01.dat", newGame);
  const bool challenge = sink(g_DataPaths[kPathChallengeSave], newGame);
  // The empty rankings of the test stage in story play.
  std::string ranking;
  MakeRankingPath(ranking, 0, "data\\stg4\\Test.");
  const bool rankings = sink(ranking, [](const std::string& path) {
    cRankingData data;
    data.SetDefaults();
    return data.SaveFile(path);
  });
  return option && slot && challenge && rankings;
}

}  // namespace mkproject

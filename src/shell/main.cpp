// Entry of the player. For now it starts, writes its log and ends.
#include <cstdio>
#include <string>

#include "core/data_record.h"
#include "core/log.h"
#include "core/paths.h"
#include "platform/report/system_report.h"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  SetDebugLog(0, "DA_Dere.txt");
  std::string logPath = "Report_Game.txt";
  MakeAbsolutePathStr(logPath);
  // Without a log the player ends at once, without a message.
  if (!CreateLogFile(logPath)) return 1;
  LogPrintf("App : ver %s", "744");
  WriteSystemReport();
  g_DataVersion = kCurrentDataVersion;
  g_bStripCR = 1;
  std::printf("player: log written to Report_Game.txt; the game itself is not playable yet\n");
  return 0;
}

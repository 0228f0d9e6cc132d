/*
 * Moves replays between files and the play globals, and picks the name a new one is saved under.
 * The save dialog starts from the first free numbered name for the stage. Reading and writing work
 * on the shared stage, its copy and the save data, and turn a failure into an error box and a
 * false result.
 */
#include "shell/replay_files.h"

#include <cstring>

#include "core/data_record.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "os/file_system.h"
#include "os/messages.h"
#include "platform/gfx/dd_device.h"
#include "platform/ui/file_dialog.h"
#include "project/replay_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "shell/global_objects.h"
#include "shell/system_ini.h"

namespace {

constexpr char kReplayFolder[] = "user_data\\rpl4";
constexpr int kNameDigits = 9;  // i and j run from 0 to 8

}  // namespace

std::string ReplayExtension() { return "rpl4_" + std::to_string(g_DataVersion); }

std::string ProposeReplayName(const std::string& stageKey) {
  if (stageKey.empty()) return "";
  std::string name;
  ChangeExtensionStr(name, stageKey, ReplayExtension().c_str());
  StripDirectoryStr(name);
  const std::string placed = std::string(kReplayFolder) + "\\" + name;
  std::string candidate = placed;
  for (int i = 0; i < kNameDigits; ++i)
    for (int j = 0; j < kNameDigits; ++j) {
      // Numbered from the unchanged `placed` each time, so suffixes do not pile up; j runs
      // fastest: _00 to _08, then _10.
      MakeNumberedNameStr(candidate, placed, i, j);
      if (!os::PathExists(candidate)) {
        StripDirectoryStr(candidate);
        return candidate;
      }
    }
  // All taken: the last one is offered (the dialog asks before replacing it).
  StripDirectoryStr(candidate);
  return candidate;
}

bool AskReplaySaveName(char* buffer, int size, const char* stageKey) {
  if (!buffer || size < 1) return false;
  // Zeroed first, so a cancel leaves an empty string and the final copy of at most size - 1 bytes
  // stays terminated.
  std::memset(buffer, 0, static_cast<size_t>(size));
  const std::string ext = ReplayExtension();
  const std::string proposed = ProposeReplayName(stageKey ? stageKey : "");
  // The dialog takes a 260-byte buffer.
  char file[260] = {};
  std::strncpy(file, proposed.c_str(), sizeof file - 1);
  const std::string filterText = "ReplayFile ( *." + ext + " )";
  const std::string pattern = "*." + ext;
  // Text, zero, pattern, zero; c_str() adds the second closing zero that ends the list.
  std::string filter = filterText;
  filter.push_back('\0');
  filter += pattern;
  filter.push_back('\0');
  const char* title = g_SystemIni.m_nEnglish ? "Save replay file" : "リプレイファイルの保存";
  DDSetDialogMode(1);
  const bool chosen = SaveFileDialog(g_hWnd.load(), file, "user_data\\rpl4\\", title, filter.c_str(),
                                     ext.c_str(), !proposed.empty());
  // Switched back before the result is tested, so a cancel leaves dialog mode too.
  DDSetDialogMode(0);
  if (!chosen) return false;
  std::strncpy(buffer, file, static_cast<size_t>(size) - 1);
  return true;
}

bool ReadReplayForPlay(const char* path) {
  std::string why;
  if (!g_Replay.ReadReplayFile(path ? path : "", g_StageData, g_StageDataCopy, g_SaveData, &why)) {
    // The reason goes only to the log; the box names just the path.
    LogLine(std::string("ReadReplayFile ") + (path ? path : "") + ": " + why);
    ErrorBoxPrintf("リプレイファイル %s の読み込みに失敗しました！", path ? path : "");
    return false;
  }
  return true;
}

bool WriteReplayOfPlay(const char* path, int previous) {
  // Replay and save data are chosen by the same flag, so both belong to one attempt.
  cReplayData& replay = previous ? g_ReplayAlt : g_Replay;
  cSaveData& save = previous ? g_ReplayAltSaveData : g_ReplaySaveData;
  if (!replay.WriteReplayFile(path ? path : "", g_StageData, g_StageDataCopy, save)) {
    ErrorBoxPrintf("リプレイファイル %s の保存に失敗しました！", path ? path : "");
    return false;
  }
  return true;
}

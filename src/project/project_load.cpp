/*
 * Reads the project's files in one chain that stops at the first failure, with a message naming
 * what could not be read. Each step fills globals that later steps use, so the order matters.
 */
#include "project/project_load.h"

#include "core/log.h"
#include "project/common_palette.h"
#include "project/data_paths.h"
#include "project/database_set.h"
#include "project/flow_data.h"
#include "project/system_data.h"
#include "project/world_map_data.h"

void SetFlowLoadOptions(const cSystemData& system, int32_t launchedByEditor) {
  g_FlowLoadOptions.m_bLaunchedByEditor = launchedByEditor ? 1 : 0;
  g_FlowLoadOptions.m_bKeepDroppedFlows = system.m_bKeepDroppedFlows ? 1 : 0;
}

bool LoadProjectSettings(int32_t launchedByEditor) {
  const std::string& path = g_DataPaths[kPathSystem];
  const bool ok = g_SystemData.LoadFile(path);
  // Runs before the result is tested, so a failed read still leaves options that match
  // g_SystemData and the editor flag.
  SetFlowLoadOptions(g_SystemData, launchedByEditor);
  if (!ok) LogPrintfBox("%s の読み込みに失敗…", path.c_str());
  return ok;
}

bool LoadWorldMapAndCommonPalette() {
  const std::string& map = g_DataPaths[kPathWorldMap];
  if (!g_WorldMapData.LoadFile(map)) {
    LogPrintfBox("%s のロードに失敗！", map.c_str());
    return false;
  }
  if (!g_CommonPalette.LoadFile(kCommonPaletteFile)) {
    LogPrintfBox("%s のロードに失敗！", kCommonPaletteFile);
    return false;
  }
  return true;
}

bool LoadProjectFiles(int32_t launchedByEditor) {
  if (!LoadDatabases()) {
    LogPrintfBox("データベースの読み込みに失敗…");
    return false;
  }
  g_DatabaseSet.MakeEffectWorkingCopies();
  // The && keeps the world map and palette unread when the settings fail, so only one message
  // appears.
  return LoadProjectSettings(launchedByEditor) && LoadWorldMapAndCommonPalette();
}

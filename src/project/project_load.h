// The project's files in start-up's order. The databases come first: the
// project settings clamp their music numbers to the Bgm database. The project
// settings come next, because their keep-dropped-flows switch decides what
// the character and command loaders of the common palette and of every stage
// do with dropped flows. The world map and the common palette come last.
#pragma once
#include <cstdint>

class cSystemData;

// The step after "data\System.dat" is read: the flow load options taken from
// the settings as they stand and from the editor flag (the player was
// started by the editor for a test play).
void SetFlowLoadOptions(const cSystemData& system, int32_t launchedByEditor);

// "data\System.dat" into g_SystemData, then SetFlowLoadOptions. False, after
// "%s の読み込みに失敗…" with the path (log and box), when it cannot be read;
// the options are set either way.
bool LoadProjectSettings(int32_t launchedByEditor);

// "data\WorldMap.dat" into g_WorldMapData, then "data\CommonPalette.cplt4"
// into g_CommonPalette. False, after "%s のロードに失敗！" with the path, at
// the first that cannot be read.
bool LoadWorldMapAndCommonPalette();

// The project reads of start-up without what lies between them: the
// databases with the working copies of the effect lists, the settings with
// the flow load options, the world map and the common palette. False at the
// first failure, after its message.
bool LoadProjectFiles(int32_t launchedByEditor);

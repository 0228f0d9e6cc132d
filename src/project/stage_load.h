// Loading a stage file for play: the newest numbered file, the trailer check,
// the read on the loader thread while the calling thread keeps serving its
// messages, the hero check and the copy of the settings kept for restarts.
#pragma once
#include <string>

#include "core/thread.h"
#include "project/stage_data.h"

extern cThread thStageLoad;

// Reads the stage `name` into g_StageData (with useNewest, the highest
// "name_NNN" with the stage extension). When `copy` is given it receives the
// settings of the loaded stage without palettes and placements. 1 on success;
// 0 after the failure box, or at once when no numbered file exists or a quit
// arrived; 0 at once, touching nothing, when asked while a load runs (from a
// message served during the wait). Does not return before the loader has
// finished the read. The loader thread stays, waiting for the next load,
// until a quit or thStageLoad.Exit ends it (the close, or the end of the
// program); the next load then starts another.
int LoadStageForPlay(const std::string& name, int useNewest, cStageData* copy);

// The settings of `stage` into `copy`, without palettes and placements.
void CopySettings(cStageData& copy, cStageData& stage);

// The loader thread's body: for each load asked of it, reads g_StageData
// from its g_StagePath; returns at its quit.
unsigned StageLoadThreadProc(void* unused);

// The largest stage file the caller of LoadStageForPlay reads whole itself,
// checks in memory and hands to the loader as bytes; a larger one is checked
// through its head and last word and read by the loader, so that the caller
// serves its messages during the long read.
constexpr uint64_t kStageWholeReadBytes = uint64_t{1} << 20;

// 1 when the file may be read, 0 (after the box, WM_CLOSE posted to the main
// window) when it is damaged: shorter than a version and a trailer, or, from
// the version the trailer is checked, not ending in it. A file that does not
// open gives 1; the read reports it.
int CheckStageTrailer(const std::string& path);

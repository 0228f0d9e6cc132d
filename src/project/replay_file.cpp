// Replay files: the stage as it was played, the input log and the save data
// of the attempt's start, in one data file.
#include <memory>
#include <string>

#include "core/data_record.h"
#include "project/replay_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/stage_load.h"

namespace {

// Files from this version on hold the save data after the log.
constexpr uint32_t kReplaySaveDataAfter = 172;

// The file's bytes, read once, so that checking and taking read the same.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
  cDataFile* file = OpenRawFileRead(path);
  if (!file) return false;
  const uint64_t size = file->Remaining();
  const char* span = file->ReadSpan(size);
  if (span) bytes.assign(span, size);
  const bool ok = CloseDataFile(file) && span;
  return ok;
}

// One pass over the bytes into the given records; false when anything in
// them failed to read.
bool ReadInto(const std::string& bytes, cStageData& stage, cReplayData& replay, cSaveData& save) {
  cDataFile* file = OpenMemoryFileRead(bytes.data(), bytes.size(), true);
  if (!file) return false;
  const uint32_t version = g_FileVersion;
  stage.Load(file);
  if (!file->Failed()) replay.Load(file);
  if (!file->Failed() && version > kReplaySaveDataAfter) save.Load(file);
  return CloseDataFile(file);
}

}  // namespace

bool cReplayData::WriteReplayFile(const std::string& path, cStageData& stage, cStageData& settings,
                                  cSaveData& save) {
  cDataFile* file = OpenDataFileWrite(path);
  if (!file) return false;
  stage.SaveForReplay(file, settings);
  Save(file);
  save.Save(file);
  return CloseDataFile(file);
}

bool cReplayData::ReadReplayFile(const std::string& path, cStageData& stage, cStageData& settings,
                                 cSaveData& save, std::string* why) {
  auto fail = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return fail("the file does not open");
  {
    // A first pass into records of its own: nothing of a damaged file is taken.
    auto checkStage = std::make_unique<cStageData>();
    cReplayData checkReplay;
    cSaveData checkSave;
    if (!ReadInto(bytes, *checkStage, checkReplay, checkSave)) return fail("the file is damaged");
    if (!checkStage->HasHero()) return fail("its stage has no hero");
  }
  if (!ReadInto(bytes, stage, *this, save)) return fail("the file is damaged");
  stage.m_bLoaded = 1;
  CopySettings(settings, stage);
  return true;
}

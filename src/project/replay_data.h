// The input log of one play attempt: the random seed play starts from and the
// direction and button words of every frame, each kept as runs of equal words
// (the two logs change at different frames, so each has its own runs).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_record.h"

class cStageData;
class cSaveData;

class cReplayData : public cDataRecord {
 public:
  cReplayData();
  cReplayData(const cReplayData&) = default;
  cReplayData& operator=(const cReplayData&) = default;
  ~cReplayData() override = default;
  void RegisterMembers(int32_t version) override;
  // A log whose runs do not pair up with its words, or that holds a run of 0
  // frames, is refused (the file fails) and the record is left empty.
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;

  // Seed 0, the logs emptied (their storage kept), playback back at the
  // start. Returns 0.
  int Clear();
  // Appends one frame of input.
  void RecordFrame(uint16_t directions, uint16_t buttons);
  // The next frame of input: 0 with both words, or 1 once either log has
  // ended (the words are then left alone).
  int PlayFrame(uint16_t* directions, uint16_t* buttons);
  // True when every run pairs with a word and none is empty.
  bool IsConsistent() const;

  // A replay file (replay_file.cpp): the stage as played (the settings of
  // `settings` with the palettes and placements of `stage`), this log and
  // the save data of the attempt's start. False when it was not written.
  bool WriteReplayFile(const std::string& path, cStageData& stage, cStageData& settings, cSaveData& save);
  // Reads a replay file into `stage`, `settings` (its settings, no palettes
  // or placements), this log and `save` (files of version 172 and older hold
  // no save data: `save` is left alone). The whole file is checked before
  // anything is taken: a file that does not open, is damaged anywhere, or
  // holds a stage without a hero changes nothing and gives false, with the
  // reason in `why` when given.
  bool ReadReplayFile(const std::string& path, cStageData& stage, cStageData& settings, cSaveData& save,
                      std::string* why = nullptr);

  int32_t m_nSeed = 0;
  std::vector<uint16_t> m_DirectionWords;
  std::vector<uint16_t> m_ButtonWords;
  std::vector<int32_t> m_DirectionRuns;
  std::vector<int32_t> m_ButtonRuns;
  // Playback position, never stored.
  int32_t m_nDirectionCursor = 0;
  int32_t m_nButtonCursor = 0;
  int32_t m_nDirectionUsed = 0;
  int32_t m_nButtonUsed = 0;
};

extern cReplayData g_Replay;     // the attempt being recorded or played back
extern cReplayData g_ReplayAlt;  // the previous attempt

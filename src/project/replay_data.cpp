/*
 * Records a play attempt's input frame by frame as run-length logs and plays it back. RecordFrame
 * extends the last run or opens a new one, and PlayFrame walks both logs with a cursor and a count
 * of frames used in the current run. Words and runs are parallel lists, and Load refuses a file
 * where they do not pair up.
 */
#include "project/replay_data.h"

#include <limits>

cReplayData g_Replay;
cReplayData g_ReplayAlt;

namespace {

// Frames A, A, B give words {A, B} and runs {2, 1}.
void Append(std::vector<uint16_t>& words, std::vector<int32_t>& runs, uint16_t word) {
  // A run at its limit starts a new one with the same word.
  if (!words.empty() && words.back() == word && runs.size() == words.size() &&
      runs.back() < std::numeric_limits<int32_t>::max()) {
    ++runs.back();
    return;
  }
  words.push_back(word);
  // Brings the runs level with the older words first, so the 1 pushed next lands at the new word's
  // index.
  runs.resize(words.size() - 1);
  runs.push_back(1);
}

// One step along a log; false once it has ended.
bool Step(const std::vector<uint16_t>& words, const std::vector<int32_t>& runs, int32_t& cursor,
          int32_t& used, uint16_t* word) {
  if (cursor < 0 || static_cast<size_t>(cursor) >= words.size() || static_cast<size_t>(cursor) >= runs.size())
    return false;
  *word = words[static_cast<size_t>(cursor)];
  // At or past the run's count: a run of 0 cannot hold playback on one word.
  if (++used >= runs[static_cast<size_t>(cursor)]) {
    // With a run of 2, the first call leaves used at 1 and the second reaches 2, which moves the
    // cursor to the next word.
    used = 0;
    ++cursor;
  }
  return true;
}

bool RunsFit(const std::vector<uint16_t>& words, const std::vector<int32_t>& runs) {
  if (words.size() != runs.size()) return false;
  for (int32_t r : runs)
    if (r <= 0) return false;
  return true;
}

}  // namespace

cReplayData::cReplayData() {
  RegisterMembers(g_DataVersion);
  Clear();
}

void cReplayData::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_nSeed);
}

int cReplayData::Clear() {
  ResetMembers();
  m_DirectionWords.clear();
  m_ButtonWords.clear();
  m_DirectionRuns.clear();
  m_ButtonRuns.clear();
  m_nDirectionCursor = m_nButtonCursor = 0;
  m_nDirectionUsed = m_nButtonUsed = 0;
  return 0;
}

void cReplayData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  ReadValueList(file, m_DirectionWords);
  ReadValueList(file, m_ButtonWords);
  ReadValueList(file, m_DirectionRuns);
  ReadValueList(file, m_ButtonRuns);
  m_nDirectionCursor = m_nButtonCursor = 0;
  m_nDirectionUsed = m_nButtonUsed = 0;
  // Failing the file here lets the caller see an inconsistent log the same way as a short read.
  if (!file->Failed() && !IsConsistent()) file->Fail();
  if (file->Failed()) {
    // Half a log would play back wrongly: keep none of it.
    m_DirectionWords.clear();
    m_ButtonWords.clear();
    m_DirectionRuns.clear();
    m_ButtonRuns.clear();
  }
}

void cReplayData::Save(cDataFile* file) {
  cDataRecord::Save(file);
  WriteValueList(file, m_DirectionWords);
  WriteValueList(file, m_ButtonWords);
  WriteValueList(file, m_DirectionRuns);
  WriteValueList(file, m_ButtonRuns);
}

bool cReplayData::IsConsistent() const {
  return RunsFit(m_DirectionWords, m_DirectionRuns) && RunsFit(m_ButtonWords, m_ButtonRuns);
}

void cReplayData::RecordFrame(uint16_t directions, uint16_t buttons) {
  Append(m_DirectionWords, m_DirectionRuns, directions);
  Append(m_ButtonWords, m_ButtonRuns, buttons);
}

int cReplayData::PlayFrame(uint16_t* directions, uint16_t* buttons) {
  auto ended = [](const std::vector<uint16_t>& w, const std::vector<int32_t>& r, int32_t c) {
    return c < 0 || static_cast<size_t>(c) >= w.size() || static_cast<size_t>(c) >= r.size();
  };
  // Both logs are tested before either is stepped. Otherwise one cursor could advance, and one
  // word be written, in a call that reports the end.
  if (ended(m_DirectionWords, m_DirectionRuns, m_nDirectionCursor) ||
      ended(m_ButtonWords, m_ButtonRuns, m_nButtonCursor))
    return 1;
  Step(m_DirectionWords, m_DirectionRuns, m_nDirectionCursor, m_nDirectionUsed, directions);
  Step(m_ButtonWords, m_ButtonRuns, m_nButtonCursor, m_nButtonUsed, buttons);
  return 0;
}

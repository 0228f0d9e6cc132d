/*
 * Builds, reads and writes three nested records: a set holds animations and an animation holds
 * frames. A set or animation loads or saves its own registered members first and its list after
 * them, so both directions walk the file in the same order. Loading a set ends by fitting lists
 * from old files to the present basic slots.
 */
#include "project/anime_data.h"

#include "project/database_list_reader.h"

const char* const kBasicAnimeNames[kBasicAnimeCount] = {"立ち", "立ち移動", "飛行", "飛行移動"};

namespace {
// Versions at which the animation layouts changed.
constexpr int32_t kAnimeMembersVersion = 55;      // value a, flag, value b stored
constexpr int32_t kAnimeSetOffsetCVersion = 119;  // offset c stored
constexpr int32_t kAnimeSetNamesVersion = 128;    // flying slots renamed before this
}  // namespace

// ---------------------------------------------------------------- frames

cAnimeFrameData::cAnimeFrameData() { RegisterMembers(kCurrentDataVersion); }

void cAnimeFrameData::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_nPattern);
  KV_REG4(m_nDuration);
  KV_REG4(m_nRepeat);
}

cAnimeFrameData MakeDefaultAnimeFrame() {
  cAnimeFrameData frame;
  frame.ResetMembers();
  frame.m_nDuration = 1;
  return frame;
}

// ---------------------------------------------------------------- animations

cAnimeData::cAnimeData() {
  RegisterMembers(kCurrentDataVersion);
  Reset();
}

// Only members the given version stores are registered, so the record matches that layout. At
// version 54 that is the name alone; from 55 the two values and the flag come with it.
void cAnimeData::RegisterMembers(int32_t version) {
  ClearMembers();
  if (version >= kAnimeMembersVersion) {
    KV_REG2(m_nValueA);
    KV_REG1(m_bFlag);
    KV_REG2(m_nValueB);
  }
  KV_REGSTR(m_sName);
}

void cAnimeData::Reset() {
  ResetMembers();
  m_Frames.assign(1, MakeDefaultAnimeFrame());
  // Set after ResetMembers, which would zero it.
  m_bFlag = 1;
}

void cAnimeData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  ReadOwnedList(m_Frames, MakeDefaultAnimeFrame(), file);
}

void cAnimeData::Save(cDataFile* file) {
  cDataRecord::Save(file);
  WriteRecordList(file, m_Frames);
}

// ---------------------------------------------------------------- sets

cAnimeSetData::cAnimeSetData() {
  RegisterMembers(kCurrentDataVersion);
  SetDefaults();
}

void cAnimeSetData::RegisterMembers(int32_t version) {
  ClearMembers();
  KV_REG4(m_nOffsetA);
  KV_REG4(m_nOffsetB);
  if (version >= kAnimeSetOffsetCVersion) KV_REG4(m_nOffsetC);
  KV_REGSTR(m_sName);
}

void cAnimeSetData::SetDefaults() {
  ResetMembers();
  m_nOffsetA = 4;
  m_nOffsetB = 8;
  m_nOffsetC = 0;
  m_Animes.resize(kBasicAnimeCount);
  for (int i = 0; i < kBasicAnimeCount; ++i) m_Animes[static_cast<size_t>(i)].m_sName = kBasicAnimeNames[i];
}

void cAnimeSetData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  ReadOwnedList(m_Animes, cAnimeData(), file);
  const int32_t version = static_cast<int32_t>(g_FileVersion);
  // Older sets had exactly the basic animations; the flying slots got their
  // present names only later.
  if (version < kAnimeSetOffsetCVersion) m_Animes.resize(kBasicAnimeCount);
  if (version < kAnimeSetNamesVersion) {
    // Version 100 passes both tests and 120 only this one, so the resize is repeated to make sure
    // slots 2 and 3 exist. Entries past the fourth are dropped, and slots 0 and 1 keep their
    // stored names. From 128 the list keeps the length read.
    m_Animes.resize(kBasicAnimeCount);
    m_Animes[2].m_sName = kBasicAnimeNames[2];
    m_Animes[3].m_sName = kBasicAnimeNames[3];
  }
}

void cAnimeSetData::Save(cDataFile* file) {
  cDataRecord::Save(file);
  WriteRecordList(file, m_Animes);
}

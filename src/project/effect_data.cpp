/*
 * Reads and writes effects: the registered members come first, then the list of frames. The member
 * table depends on the file version, so it decides which fields are taken from an older file.
 */
#include "project/effect_data.h"

#include "project/chara_exc_data.h"
#include "project/database_list_reader.h"

namespace {
constexpr int32_t kEffectValueVersion = 151;
}

cEffectFrameData::cEffectFrameData() { RegisterMembers(kCurrentDataVersion); }

void cEffectFrameData::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_nPattern);
  KV_REG4(m_nDuration);
}

cEffectFrameData MakeDefaultEffectFrame() {
  cEffectFrameData frame;
  frame.ResetMembers();
  frame.m_nDuration = 1;
  return frame;
}

cEffectData::cEffectData() {
  RegisterMembers(kCurrentDataVersion);
  SetDefaults();
}

void cEffectData::RegisterMembers(int32_t version) {
  ClearMembers();
  // Stored ahead of the cell size, so registering it for an older file would shift every field
  // after it.
  if (version >= kEffectValueVersion) KV_REG4(m_nValue);
  KV_REG4(m_nCellWidth);
  KV_REG4(m_nCellHeight);
  KV_REG4(m_nValue4);
  KV_REGSTR(m_sName);
  KV_REGSTR(m_sPicture);
}

void cEffectData::SetDefaults() {
  ResetMembers();
  m_nValue4 = 0;
  // Set after ResetMembers, which would zero them.
  m_nCellWidth = 32;
  m_nCellHeight = 32;
}

void cEffectData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  ReadOwnedList(m_Frames, MakeDefaultEffectFrame(), file);
  // Files between the two versions do store a value; it is read to keep the position, then
  // dropped.
  if (static_cast<int32_t>(g_FileVersion) < kEntryValueVersion) m_nValue = 0;
}

void cEffectData::Save(cDataFile* file) {
  cDataRecord::Save(file);
  WriteRecordList(file, m_Frames);
}

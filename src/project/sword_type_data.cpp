/*
 * Stores a sword type as its registered members followed by its list of frames. RegisterMembers
 * fixes which members a version stores and in what order, and Load and Save handle the frames
 * after them, so both must keep the same sequence.
 */
#include "project/sword_type_data.h"

#include "project/chara_exc_data.h"
#include "project/database_list_reader.h"

const char* const kSwordPositionLabels[4] = {"前", "後", "上", "下"};

namespace {
constexpr int32_t kSwordFrameValuesVersion = 138;  // values 3 and 4 stored
constexpr int32_t kSwordTypeValueVersion = 151;
}  // namespace

cSwordFrameData::cSwordFrameData() { RegisterMembers(kCurrentDataVersion); }

void cSwordFrameData::RegisterMembers(int32_t version) {
  ClearMembers();
  KV_REG4(m_nValue1);
  KV_REG4(m_nValue2);
  if (version >= kSwordFrameValuesVersion) {
    KV_REG4(m_nValue3);
    KV_REG4(m_nValue4);
  }
  KV_REG4(m_nPosition);
  KV_REG4(m_nValue6);
  KV_REG4(m_nValue7);
  KV_REG4(m_nWidth);
  KV_REG4(m_nHeight);
  KV_REG4(m_nValue10);
}

cSwordFrameData MakeDefaultSwordFrame() {
  cSwordFrameData frame;
  frame.ResetMembers();
  // ResetMembers and the frame list come first, since this sets value 10 on the one frame just
  // made; the prototype Load passes for read frames keeps 0 there.
  frame.m_nValue3 = 1;
  return frame;
}

cSwordTypeData::cSwordTypeData() {
  RegisterMembers(kCurrentDataVersion);
  SetDefaults();
}

void cSwordTypeData::RegisterMembers(int32_t version) {
  ClearMembers();
  if (version >= kSwordTypeValueVersion) KV_REG4(m_nValue);
  KV_REGSTR(m_sName);
  KV_REGSTR(m_sPicture);
  KV_REGSTR(m_sPicture2);
}

void cSwordTypeData::SetDefaults() {
  ResetMembers();
  m_Frames.assign(1, MakeDefaultSwordFrame());
  m_Frames[0].m_nValue10 = 1;
}

void cSwordTypeData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  ReadOwnedList(m_Frames, MakeDefaultSwordFrame(), file);
  // Runs after the base Load, so a value read from a file of version 151 or later is dropped again
  // below this version.
  if (static_cast<int32_t>(g_FileVersion) < kEntryValueVersion) m_nValue = 0;
}

void cSwordTypeData::Save(cDataFile* file) {
  cDataRecord::Save(file);
  WriteRecordList(file, m_Frames);
}

// A record with members of every width, strings and both kinds of list.
#include <vector>

#include "fuzz_support.h"

namespace {

class cFuzzChild : public cDataRecord {
 public:
  int32_t m_nValue = 0;
  std::string m_Name;
  void RegisterMembers(int32_t) override {
    // Clearing first keeps a second registration of the same object from listing its members
    // twice.
    ClearMembers();
    KV_REG4(m_nValue);
    KV_REGSTR(m_Name);
  }
};

class cFuzzRecord : public cDataRecord {
 public:
  int8_t m_nByte = 0;
  int16_t m_Words[3] = {};
  int32_t m_nLong = 0;
  int64_t m_nWide = 0;
  std::string m_Name, m_Text;
  std::vector<int32_t> m_Values;
  std::vector<cFuzzChild> m_Children;

  void RegisterMembers(int32_t version) override {
    ClearMembers();
    KV_REG1(m_nByte);
    KV_REGN2(m_Words, 3);
    // At version 195 m_nWide is registered straight after m_Words; from 196 on m_nLong comes
    // between them.
    if (version > 195) KV_REG4(m_nLong);
    KV_REG8(m_nWide);
    KV_REGSTR(m_Name);
    KV_REGSTR(m_Text);
  }
  // The two lists are not registered members: they follow the base part, values first, then
  // children. Save must keep the same order or its output could not be loaded back.
  void Load(cDataFile* file) override {
    cDataRecord::Load(file);
    ReadValueList(file, m_Values);
    ReadRecordList(file, m_Children);
  }
  void Save(cDataFile* file) override {
    cDataRecord::Save(file);
    WriteValueList(file, m_Values);
    WriteRecordList(file, m_Children);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::Init();
  cFuzzRecord r;
  kvfuzz::LoadFromBytes(r, data, size);
  std::string dump;
  // The text is thrown away; the call is there to walk the members just loaded.
  r.DumpMembers(dump);
  kvfuzz::SaveToMemory(r);
  return 0;
}

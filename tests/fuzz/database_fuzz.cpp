// One database file; KV_FUZZ_DB picks which (an eDatabaseList number).
#include "fuzz_support.h"
#include "project/database_set.h"

namespace {

// T is deduced from the reader passed in, so the list and WriteRecordList take the record type of
// the chosen database without naming it.
template <typename T>
void Run(void (*read)(std::vector<T>&, cDataFile*), const uint8_t* data, size_t size) {
  std::vector<T> list;
  cDataFile* file = OpenMemoryFileRead(data, size, true);
  read(list, file);
  CloseDataFile(file);
  kvfuzz::DrainMessages();
  // Saved again as SaveDatabaseFile writes it, into memory.
  cDataFile* out = OpenMemoryFileWrite();
  // Nothing is compared with the input: the write only has to get through whatever the read left
  // in the list.
  WriteRecordList(out, list);
  CloseMemoryFileWrite(out, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::Init();
  // The choice does not come from the input bytes, so a corpus belongs to one kind of database.
  switch (KV_FUZZ_DB) {
    case kDbAnimeSet:
      Run(ReadAnimeSetList, data, size);
      break;
    case kDbAnime:
      Run(ReadAnimeList, data, size);
      break;
    case kDbCharaExc:
      Run(ReadCharaExcList, data, size);
      break;
    case kDbSwordType:
      Run(ReadSwordTypeList, data, size);
      break;
    case kDbEffect:
      Run(ReadEffectList, data, size);
      break;
    case kDbCharaEffect:
      Run(ReadCharaEffectList, data, size);
      break;
    case kDbScrEffect:
      Run(ReadScrEffectList, data, size);
      break;
    case kDbPicture:
      Run(ReadPictureList, data, size);
      break;
    case kDbSound:
      Run(ReadSoundList, data, size);
      break;
    // Numbers without a case above are read as BGM data.
    default:
      Run(ReadBgmList, data, size);
      break;
  }
  return 0;
}

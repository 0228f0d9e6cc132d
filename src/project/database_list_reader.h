// Reading a stored list of records into a vector. The count is bounded by the
// bytes left, and the vector grows only as entries are actually read, so a
// count that lies costs no more memory than the file holds data for.
#pragma once
#include <cstdint>
#include <vector>

#include "core/data_record.h"

// Reads the u32 count; false (list untouched) when it is missing or the file
// cannot hold that many bodies.
inline bool ReadStoredCount(cDataFile* file, uint32_t* count) {
  *count = 0;
  if (!file->ReadU32(count)) return false;
  return file->CheckCount(*count, kMinRecordBody);
}

// Entries past `count` go; entries already there are loaded over; further
// entries start as copies of `def`. A damaged file stops the reading with the
// entries read so far.
template <typename T>
void LoadStoredEntries(std::vector<T>& list, uint32_t count, const T& def, cDataFile* file) {
  if (list.size() > count) list.resize(count, def);
  for (uint32_t i = 0; i < count; ++i) {
    if (file->Failed()) return;
    if (i >= list.size()) list.push_back(def);
    list[i].Load(file);
  }
}

// The lists inside entries are emptied first and rebuilt from the file.
template <typename T>
void ReadOwnedList(std::vector<T>& list, const T& def, cDataFile* file) {
  uint32_t count = 0;
  if (!ReadStoredCount(file, &count)) return;
  list.clear();
  LoadStoredEntries(list, count, def, file);
}

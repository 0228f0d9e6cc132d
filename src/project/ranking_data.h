// Rankings of one stage: five categories of 20 places, kept per play mode in
// "user_data\<mode folder>\<stage key>rkg".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_record.h"

constexpr int kRankingListCount = 5;    // score, time left, clear time, HP left, SP left
constexpr int kRankingPlaceCount = 20;  // places of every list the program makes
// The last file version whose ranking files may hold fewer categories.
constexpr int32_t kRankingFixUpUpTo = 180;

// One place.
class cRankingEntry : public cDataRecord {
 public:
  cRankingEntry();
  cRankingEntry(const cRankingEntry&) = default;
  cRankingEntry& operator=(const cRankingEntry&) = default;
  ~cRankingEntry() override = default;
  void RegisterMembers(int32_t version) override;

  int32_t m_bUsed = 0;   // 0: an empty place
  int32_t m_nScore = 0;  // points, or 1/100 s for the clear time
  std::string m_strName;
};

// One category: its places, best first.
class cRankingList : public cDataRecord {
 public:
  // 20 empty places, ordered lower-is-better.
  cRankingList();
  // A list with that many empty places.
  explicit cRankingList(size_t places);
  cRankingList(const cRankingList&) = default;
  cRankingList& operator=(const cRankingList&) = default;
  ~cRankingList() override = default;
  void RegisterMembers(int32_t version) override;
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;

  // Members reset (so lower-is-better) and exactly 20 places.
  void ResizeTo20();
  // The place a value earns: the first empty place or the first one it beats
  // strictly (an equal value stays below the older result); -1 for none.
  int FindInsertPos(int32_t value) const;
  // Puts the result at its place; the list keeps its length, so the last
  // place drops out (or the result itself, when it earns none).
  void Insert(const std::string& name, int32_t value);

  int32_t m_bHigherIsBetter = 0;
  std::vector<cRankingEntry> m_Entries;
};

class cRankingData : public cDataRecord {
 public:
  // Five lists of 20 empty places; higher is better except for the clear time.
  cRankingData();
  cRankingData(const cRankingData&) = default;
  cRankingData& operator=(const cRankingData&) = default;
  ~cRankingData() override = default;
  void RegisterMembers(int32_t version) override;  // no members
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;
  void SetDefaults();

  std::vector<cRankingList> m_Lists;
};

extern cRankingData g_RankingData;

// The ranking file of a stage in a play mode (0 story, 1 challenge, 2 stage
// file): the mode's folder, the stage key without its folder, "rkg". False for
// any other mode, which keeps no rankings.
bool MakeRankingPath(std::string& path, int mode, const std::string& stageKey);
// True when the file was read whole; otherwise the defaults, and false.
bool LoadRankingFile(cRankingData& data, int mode, const std::string& stageKey);
bool SaveRankingFile(cRankingData& data, int mode, const std::string& stageKey);

// Decimal digits of v, sign ignored: 1 for 0, at most 10.
int DigitCount(int32_t v);
// The lowest `width` digits of |v| (width raised to the digit count), zero
// padded; without keepZeros the leading zeros but the last become blanks. A
// negative value gets "-", with plusSign a positive one (or 0) "+".
void IntToPaddedText(std::string& out, int32_t v, int width, int keepZeros = 1, int plusSign = 0);
// A time in 1/100 s as minutes, seconds and hundredths, two digits each at
// least ("01:05.43"); a negative part gets its own "-".
void FormatCentiseconds(std::string& out, int32_t t);

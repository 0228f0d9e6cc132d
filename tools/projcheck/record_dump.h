// The canonical text form of what the readers hold: every registered member
// by name, every list with its count, texts as UTF-8. The same data gives the
// same text, line for line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class cDataRecord;
class cSystemData;
class cWorldMapData;
class cCommonPalette;
class cBlockData;
class cCharaData;
class cItemData;
class cFlowData;
class cCommandData;
class cStageData;
class cDatabaseSet;
class cOptionData;
class cSaveData;
class cReplayData;
class cRankingData;

namespace projcheck {

// A Shift-JIS text as a quoted UTF-8 one; quotes, backslashes and control
// bytes escaped, bytes without a counterpart as \xNN.
std::string Quote(const std::string& stored);

class Dump {
 public:
  explicit Dump(std::string& out, int indent = 0) : out_(out), indent_(indent) {}
  Dump Inner() const { return Dump(out_, indent_ + 1); }

  void Line(const std::string& text);
  // Registered members (1-byte ones unsigned, 8-byte ones doubles) and
  // strings, at the program's version.
  void Members(cDataRecord& record);
  void Value(const char* name, long long v);
  void Text(const char* name, const std::string& stored);
  // `v`: a list of numbers (a vector, the inheritance flags).
  template <typename List>
  void Values(const char* name, const List& v) {
    std::string line = std::string(name) + "[" + std::to_string(v.size()) + "]=";
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) line += ',';
      line += std::to_string(static_cast<long long>(v[i]));
    }
    Line(line);
  }
  // "name[count]:" and each element as "[i]" with `each` one level in.
  template <typename T, typename F>
  void List(const char* name, std::vector<T>& v, F each) {
    Line(std::string(name) + "[" + std::to_string(v.size()) + "]:");
    Dump inner = Inner();
    for (size_t i = 0; i < v.size(); ++i) {
      // Built in place: "[" + std::to_string(i) trips a false overlap
      // warning of the compiler's string copy in optimised builds.
      std::string index(1, '[');
      index += std::to_string(i);
      index += ']';
      inner.Line(index);
      Dump element = inner.Inner();
      each(element, v[i]);
    }
  }

 private:
  std::string& out_;
  int indent_;
};

void DumpSystem(Dump d, cSystemData& system);
void DumpWorldMap(Dump d, cWorldMapData& map);
void DumpCommonPalette(Dump d, cCommonPalette& palette);
void DumpBlock(Dump d, cBlockData& block);
void DumpChara(Dump d, cCharaData& chara);
void DumpItem(Dump d, cItemData& item);
void DumpFlow(Dump d, cFlowData& flow);
void DumpCommand(Dump d, cCommandData& command);
void DumpStage(Dump d, cStageData& stage);
// One of the ten lists of the set (eDatabaseList).
void DumpDatabaseList(Dump d, cDatabaseSet& set, int list);
void DumpOption(Dump d, cOptionData& option);
void DumpSave(Dump d, cSaveData& save);
void DumpReplay(Dump d, cReplayData& replay);
void DumpRanking(Dump d, cRankingData& ranking);

}  // namespace projcheck

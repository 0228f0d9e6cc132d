/*
 * Turns loaded records into indented text, one line per value or list. Every function here appends
 * through a Dump, which is passed by value, but its copies refer to one output string and differ
 * only in depth, so the order of calls is the order of lines. A record with registered members
 * prints those first through Dump::Members, then its separately held lists through Values and
 * List, which hands each element back to a function of this kind. Flows and commands contain each
 * other, so DumpFlow and DumpCommand recurse until a list is empty.
 */
#include "projcheck/record_dump.h"

#include <cstring>

#include "core/data_record.h"
#include "core/str_format.h"
#include "os/text_convert.h"
#include "project/common_palette.h"
#include "project/database_set.h"
#include "project/option_data.h"
#include "project/ranking_data.h"
#include "project/replay_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "project/world_map_data.h"

namespace projcheck {

// Tries the whole text as Shift-JIS first and falls back to a byte-by-byte form when that
// conversion refuses it. Backslashes are doubled in both forms, so a text that really contains
// \x41 prints as \\x41 and can't be mistaken for an escaped byte.
std::string Quote(const std::string& stored) {
  std::string utf8;
  std::string out = "\"";
  auto escape = [&](unsigned char c) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Control bytes and DEL become hex, so 0x1B prints as \x1B. With line breaks escaped
        // above, a quoted text stays on one dump line.
        if (c < 0x20 || c == 0x7F)
          out += FormatUnbounded("\\x%02X", c);
        else
          out += static_cast<char>(c);
    }
  };
  if (os::Cp932ToUtf8(stored, &utf8)) {
    for (unsigned char c : utf8) {
      // In UTF-8 each byte of a multi-byte character has its top bit set, so these bytes are
      // copied untouched and the escaping sees real ASCII characters only.
      if (c >= 0x80)
        out += static_cast<char>(c);
      else
        escape(c);
    }
  } else {
    // Not Shift-JIS as a whole: ASCII as it is, every other byte in hex.
    for (unsigned char c : stored) {
      // Double-byte characters are not recognised here. The pair 0x83 0x5C prints as \x83 followed
      // by a doubled backslash, because its second byte lies in the ASCII range.
      if (c >= 0x80)
        out += FormatUnbounded("\\x%02X", c);
      else
        escape(c);
    }
  }
  return out + "\"";
}

void Dump::Line(const std::string& text) {
  // Two spaces per level, so a Dump of depth 3 starts its lines with six.
  out_.append(static_cast<size_t>(indent_) * 2, ' ');
  out_ += text;
  out_ += '\n';
}

void Dump::Value(const char* name, long long v) { Line(std::string(name) + "=" + std::to_string(v)); }

void Dump::Text(const char* name, const std::string& stored) {
  Line(std::string(name) + "=" + Quote(stored));
}

// Registration has to come first, since both loops walk the lists it fills. It is given
// g_DataVersion, so the text can depend on that global as well as on the record.
void Dump::Members(cDataRecord& record) {
  record.RegisterMembers(g_DataVersion);
  int index = 0;
  for (const auto& e : record.Members()) {
    // The fallback number is the position among all members, named ones included: an unnamed entry
    // after three named ones prints as member3.
    std::string line = e.name ? e.name : FormatUnbounded("member%d", index);
    line += '=';
    // An array member is packed elements of e.width bytes. With count 3 and width 2 the reads are
    // at offsets 0, 2 and 4 and give "name=a,b,c"; a count of 0 leaves "name=" with nothing after
    // it.
    for (int32_t k = 0; k < e.count; ++k) {
      const char* p = static_cast<const char*>(e.address) + static_cast<size_t>(k) * e.width;
      if (k) line += ',';
      switch (e.width) {
        case 1: {
          // Unsigned, as the files store them: 255, not -1.
          uint8_t v;
          std::memcpy(&v, p, 1);
          line += std::to_string(v);
          break;
        }
        // Signed, unlike the 1-byte case: the bytes FF FF print as -1. Copying with memcpy keeps
        // the read valid whatever the alignment of the address.
        case 2: {
          int16_t v;
          std::memcpy(&v, p, 2);
          line += std::to_string(v);
          break;
        }
        case 4: {
          int32_t v;
          std::memcpy(&v, p, 4);
          line += std::to_string(v);
          break;
        }
        // Widths other than 1, 2 and 4 all land here and copy 8 bytes, so a member of a new width
        // needs its own case before it is registered.
        default: {
          // Every 8-byte member of the records is a double.
          double v;
          std::memcpy(&v, p, 8);
          // Seventeen significant digits tell any two different doubles apart, so 0.1 prints as
          // 0.10000000000000001.
          line += FormatUnbounded("%.17g", v);
          break;
        }
      }
    }
    Line(line);
    ++index;
  }
  // Strings are numbered from zero again, independently of the members above.
  index = 0;
  for (const auto& s : record.Strings()) {
    Line((s.name ? std::string(s.name) : FormatUnbounded("string%d", index)) + "=" + Quote(*s.address));
    ++index;
  }
}

namespace {

// Adapts Dump::Members to the callback shape List expects, for element types with nothing to print
// beyond their registered members.
template <typename T>
void MembersOnly(Dump d, T& record) {
  d.Members(record);
}

void DumpCondition(Dump d, cConditionData& c) { d.Members(c); }

void DumpKeyCondition(Dump d, cKeyConditionData& k) {
  d.Members(k);
  d.Values("m_KeyStates", k.m_KeyStates);
}

}  // namespace

void DumpCommand(Dump d, cCommandData& command) {
  d.Members(command);
  d.Values("m_Params", command.m_Params);
  // The sub-record is optional. Writing "none" keeps an absent one distinct from one that is
  // present.
  if (command.m_pMove) {
    d.Line("m_pMove:");
    d.Inner().Members(*command.m_pMove);
  } else {
    d.Line("m_pMove=none");
  }
  if (command.m_pShot) {
    d.Line("m_pShot:");
    d.Inner().Members(*command.m_pShot);
  } else {
    d.Line("m_pShot=none");
  }
  // Closes the loop with DumpFlow. Each nested list goes two levels deeper, one for the "[i]" line
  // and one for the element's contents.
  d.List("m_Flows", command.m_Flows, DumpFlow);
}

void DumpFlow(Dump d, cFlowData& flow) {
  d.Members(flow);
  d.List("m_Conditions", flow.m_Conditions, DumpCondition);
  d.List("m_KeyConditions", flow.m_KeyConditions, DumpKeyCondition);
  d.List("m_Commands", flow.m_Commands, DumpCommand);
}

// Serves palette entries and placements alike, so the cell line appears for both.
void DumpBlock(Dump d, cBlockData& block) {
  d.Members(block);
  d.Line(FormatUnbounded("cell=%d,%d", block.m_nCellX, block.m_nCellY));
  d.Values("m_InheritFlags", block.m_InheritFlags);
  d.List("m_Conditions", block.m_Conditions, DumpCondition);
}

void DumpChara(Dump d, cCharaData& chara) {
  d.Members(chara);
  d.Line(FormatUnbounded("cell=%d,%d", chara.m_nCellX, chara.m_nCellY));
  d.Value("m_nCarriedItem", chara.m_nCarriedItem);
  d.Values("m_InheritFlags", chara.m_InheritFlags);
  d.List("m_Conditions", chara.m_Conditions, DumpCondition);
  d.List("m_Flows", chara.m_Flows, DumpFlow);
}

void DumpItem(Dump d, cItemData& item) {
  d.Members(item);
  d.Line(FormatUnbounded("cell=%d,%d", item.m_nCellX, item.m_nCellY));
  d.Values("m_InheritFlags", item.m_InheritFlags);
  d.List("m_Conditions", item.m_Conditions, DumpCondition);
  d.List("m_Commands", item.m_Commands, DumpCommand);
}

void DumpSystem(Dump d, cSystemData& s) {
  d.Members(s);
  d.Values("m_CarryFlags", s.m_CarryFlags);
  d.Values("m_CarryResetFlags", s.m_CarryResetFlags);
  d.List("m_StatusItems", s.m_StatusItems, MembersOnly<cStatusItemData>);
  d.Values("m_Lives", s.m_Lives);
  d.Values("m_UnlimitedLives", s.m_UnlimitedLives);
  d.List("m_Rankings", s.m_Rankings, [](Dump e, cModeRankingData& r) {
    e.Members(r);
    e.Values("m_Categories", r.m_Categories);
  });
  // Each text gets its own quoted line below its index, so commas or line breaks inside a text
  // can't blur where one entry ends.
  auto texts = [&](const char* name, std::vector<std::string>& list) {
    d.List(name, list, [](Dump e, std::string& t) { e.Line(Quote(t)); });
  };
  texts("m_Texts", s.m_Texts);
  texts("m_SoundFiles", s.m_SoundFiles);
  d.Values("m_MenuBgm", s.m_MenuBgm);
  d.Values("m_MenuBgmLoop", s.m_MenuBgmLoop);
  d.List("m_TitleMenu", s.m_TitleMenu, MembersOnly<cMenuItemData>);
  d.List("m_MapMenu", s.m_MapMenu, MembersOnly<cMenuItemData>);
  d.List("m_OptionMenu", s.m_OptionMenu, MembersOnly<cMenuItemData>);
  texts("m_RankingModeTexts", s.m_RankingModeTexts);
  d.List("m_IniKeys", s.m_IniKeys, MembersOnly<cIniKeyData>);
}

void DumpWorldMap(Dump d, cWorldMapData& map) {
  d.Members(map);
  d.List("m_Terrains", map.m_Terrains, MembersOnly<cWorldTerrain>);
  d.Line(FormatUnbounded("m_Cells[%zu]:", map.m_Cells.size()));
  // One line per row of the pitch, so the grid reads as it is laid out.
  const size_t pitch = map.m_nPitch > 0 ? static_cast<size_t>(map.m_nPitch) : map.m_Cells.size();
  Dump rows = d.Inner();
  // A pitch of zero or less was replaced by the cell count, which puts the grid on one row. Twelve
  // cells at pitch 5 give rows starting at 0, 5 and 10; the second bound in the inner loop ends
  // the last row after two cells.
  for (size_t at = 0; pitch && at < map.m_Cells.size(); at += pitch) {
    std::string line;
    for (size_t i = at; i < at + pitch && i < map.m_Cells.size(); ++i) {
      if (i > at) line += ',';
      line += std::to_string(map.m_Cells[i]);
    }
    rows.Line(line);
  }
  auto area = [](Dump e, cWorldArea& a) {
    e.Members(a);
    e.List("m_Stages", a.m_Stages, MembersOnly<cWorldStageEntry>);
  };
  d.List("m_Areas", map.m_Areas, area);
  d.List("m_OtherAreas", map.m_OtherAreas, area);
}

void DumpCommonPalette(Dump d, cCommonPalette& p) {
  d.List("m_Blocks", p.m_Blocks, DumpBlock);
  d.List("m_Charas", p.m_Charas, DumpChara);
  d.List("m_Items", p.m_Items, DumpItem);
}

void DumpStage(Dump d, cStageData& s) {
  d.Members(s);
  d.Values("m_ResultTotals", s.m_ResultTotals);
  // These rules are walked by the fixed count kOffscreenRuleCount instead of through List, which
  // takes a vector. The loop repeats List's layout by hand, so a change to that layout must be
  // made here too.
  d.Line(FormatUnbounded("m_OffscreenRules[%d]:", kOffscreenRuleCount));
  Dump rules = d.Inner();
  for (int i = 0; i < kOffscreenRuleCount; ++i) {
    rules.Line(FormatUnbounded("[%d]", i));
    rules.Inner().Members(s.m_OffscreenRules[i]);
  }
  d.List("m_BlockPalette", s.m_BlockPalette, DumpBlock);
  d.List("m_CharaPalette", s.m_CharaPalette, DumpChara);
  d.List("m_ItemPalette", s.m_ItemPalette, DumpItem);
  d.List("m_BlockPlacements", s.m_BlockPlacements, DumpBlock);
  d.List("m_CharaPlacements", s.m_CharaPlacements, DumpChara);
  d.List("m_ItemPlacements", s.m_ItemPlacements, DumpItem);
  d.List("m_Backgrounds", s.m_Backgrounds, MembersOnly<cBackgroundData>);
  d.List("m_Strings", s.m_Strings, MembersOnly<cStageStringData>);
  // The result of a lookup, printed beside the stored data as the call returns it.
  d.Value("hero", s.FindHeroChara());
}

void DumpDatabaseList(Dump d, cDatabaseSet& set, int list) {
  // Shared by the animations inside each set and by the separate animation list, so both print in
  // the same form.
  auto anime = [](Dump e, cAnimeData& a) {
    e.Members(a);
    e.List("m_Frames", a.m_Frames, MembersOnly<cAnimeFrameData>);
  };
  switch (static_cast<eDatabaseList>(list)) {
    case kDbAnimeSet:
      d.List("AnimeSet", set.AnimeSets(), [&](Dump e, cAnimeSetData& s) {
        e.Members(s);
        e.List("m_Animes", s.m_Animes, anime);
      });
      break;
    case kDbAnime:
      d.List("Anime", set.Animes(), anime);
      break;
    case kDbCharaExc:
      d.List("Bmp_CharaExc", set.CharaExcs(), MembersOnly<cCharaExcData>);
      break;
    case kDbSwordType:
      d.List("SwordType", set.SwordTypes(), [](Dump e, cSwordTypeData& s) {
        e.Members(s);
        e.List("m_Frames", s.m_Frames, MembersOnly<cSwordFrameData>);
      });
      break;
    case kDbEffect:
      d.List("Effect", set.Effects(), [](Dump e, cEffectData& s) {
        e.Members(s);
        e.List("m_Frames", s.m_Frames, MembersOnly<cEffectFrameData>);
      });
      break;
    case kDbCharaEffect:
      d.List("CharaEffect", set.CharaEffects(), MembersOnly<cCharaEffectData>);
      break;
    case kDbScrEffect:
      d.List("ScrEffect", set.ScrEffects(), MembersOnly<cScrEffectData>);
      break;
    case kDbPicture:
      d.List("Picture", set.Pictures(), MembersOnly<cPictureData>);
      break;
    case kDbSound:
      d.List("Sound", set.Sounds(), MembersOnly<cSoundData>);
      break;
    case kDbBgm:
      d.List("Bgm", set.Bgms(), MembersOnly<cBgmData>);
      break;
    // A number outside the cases above writes nothing, not even a heading.
    default:
      break;
  }
}

void DumpOption(Dump d, cOptionData& option) { d.Members(option); }

void DumpSave(Dump d, cSaveData& s) {
  d.Members(s);
  const cSaveTime& t = s.m_SaveTime;
  // The fields are printed as held, weekday included, with no time zone conversion or check that
  // they agree.
  d.Line(FormatUnbounded("m_SaveTime=%u-%02u-%02u %02u:%02u:%02u.%03u weekday %u", t.wYear, t.wMonth, t.wDay,
                         t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, t.wDayOfWeek));
  d.Values("m_SavedFlags", s.m_SavedFlags);
  d.List("m_Carried", s.m_Carried, [](Dump e, cCarriedCharaData& c) {
    e.Members(c);
    e.Line("m_Chara:");
    // The carried character prints in full, conditions and flows included, one level below its
    // heading.
    DumpChara(e.Inner(), c.m_Chara);
  });
  d.List("m_BestScores", s.m_BestScores, MembersOnly<cStageScoreEntry>);
  d.List("m_Challenges", s.m_Challenges, MembersOnly<cSaveIntPair>);
  d.Values("m_Switches", s.m_Switches);
  d.Values("m_Variables", s.m_Variables);
}

// The four lists are printed side by side without being combined, each with its own count, so a
// difference in their lengths shows.
void DumpReplay(Dump d, cReplayData& r) {
  d.Members(r);
  d.Values("m_DirectionWords", r.m_DirectionWords);
  d.Values("m_DirectionRuns", r.m_DirectionRuns);
  d.Values("m_ButtonWords", r.m_ButtonWords);
  d.Values("m_ButtonRuns", r.m_ButtonRuns);
}

void DumpRanking(Dump d, cRankingData& r) {
  d.List("m_Lists", r.m_Lists, [](Dump e, cRankingList& list) {
    e.Members(list);
    e.List("m_Entries", list.m_Entries, MembersOnly<cRankingEntry>);
  });
}

}  // namespace projcheck

/*
 * Runs the files of a game project through the player's loaders and writes down what they read.
 * CheckPath picks a whole project or a single file; both open a Session, which collects the text,
 * the counts and the messages of the loaders, and return true when nothing was refused. Most
 * record checks follow one path: ReadData, Verdict, a dump, Resave, Messages. The loaders work on
 * global records and options, so CheckProject keeps a fixed order: databases and settings first,
 * then the files they name or influence, and last the stages as play loads them.
 */
#include "projcheck/project_check.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "common/current_directory.h"
#include "core/data_record.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/str_format.h"
#include "os/file_system.h"
#include "os/message_box.h"
#include "os/messages.h"
#include "os/text_convert.h"
#include "os/window_queue.h"
#include "platform/gfx/soft/bmp_reader.h"
#include "platform/sound/wave_file.h"
#include "projcheck/media_dump.h"
#include "projcheck/record_dump.h"
#include "project/common_palette.h"
#include "project/data_paths.h"
#include "project/database_set.h"
#include "project/flow_data.h"
#include "project/option_data.h"
#include "project/project_load.h"
#include "project/ranking_data.h"
#include "project/replay_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/stage_load.h"
#include "project/system_data.h"
#include "project/world_map_data.h"

namespace projcheck {

namespace {

std::string Lower(std::string s) {
  // tolower is undefined for negative values, and the bytes of a Shift-JIS name are negative where
  // char is signed, hence the cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Takes either separator, since stored paths use the backslash and paths from the command line
// usually the slash.
std::string BaseName(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Three slots: ini, boot, and the last for whatever else is passed, which is meant for the window
// placement. SetSettingsReader lets only these three kinds in. An empty slot means that no reader
// is installed.
SettingsReader& ReaderFor(FileKind kind) {
  static SettingsReader readers[3];
  return readers[kind == FileKind::kIni ? 0 : kind == FileKind::kBoot ? 1 : 2];
}

// Lower case, to match what DatabaseOfFile compares with, and in the order of eDatabaseList: the
// index found here is cast to that type in CheckDatabase.
const char* const kDatabaseNames[kDatabaseFileCount] = {
    "animeset.dat",    "anime.dat",     "bmp_charaexc.dat", "swordtype.dat", "effect.dat",
    "charaeffect.dat", "screffect.dat", "picture.dat",      "sound.dat",     "bgm.dat"};

int DatabaseOfFile(const std::string& path) {
  const std::string base = Lower(BaseName(path));
  for (int i = 0; i < kDatabaseFileCount; ++i)
    if (base == kDatabaseNames[i]) return i;
  return -1;
}

// What a read of one data file came to.
struct ReadOutcome {
  bool opened = false;
  // Set when the loader ran into an error or when closing the file failed; `opened` is true in
  // both cases.
  bool damaged = false;
  uint32_t version = 0;
  // Where the reader stood when `load` returned. Verdict gives it as the place of the damage, or
  // uses it to find bytes left over behind the record.
  uint64_t position = 0;
  uint64_t size = 0;
};

// Opens a data file, lets `load` read from it and gathers the result. An outcome with `opened`
// false means that `load` was not called, so the record still holds what it held before.
template <typename F>
ReadOutcome ReadData(const std::string& stored, F&& load) {
  ReadOutcome r;
  cDataFile* file = OpenDataFileRead(stored);
  if (!file) return r;
  r.opened = true;
  // g_FileVersion is global and belongs to the file opened last, so it is copied here for the
  // later report.
  r.version = g_FileVersion;
  r.size = file->Size();
  load(file);
  // The state and the position have to be taken before CloseDataFile, after which the file may no
  // longer be used.
  r.damaged = file->Failed();
  r.position = file->Position();
  if (!CloseDataFile(file)) r.damaged = true;
  return r;
}

// The checker's state: output, counts, the boxes and log lines the loaders
// produce, and a scratch folder for re-saved files.
class Session {
 public:
  // The output and the counts stay the caller's and are added to, not reset. From here to the
  // destructor the message boxes of the loaders go to boxes_ instead of the screen.
  Session(std::string* out, CheckCounts* counts) : out_(*out), counts_(*counts) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "projcheck-XXXXXX").string();
    // mkdtemp writes the final name over the X's in tmpl, so tmpl is the folder's path only after
    // the call.
    if (::mkdtemp(tmpl.data())) scratch_ = tmpl;
    previousProvider_ = &os::CurrentMessageBoxProvider();
    os::SetMessageBoxProvider(&boxes_);
    // The loaders' fatal errors post WM_CLOSE to the main window; a stand-in
    // catches them so the dump can show them.
    if (!g_hWnd.load()) {
      // Only made when no main window is set; window_ stays null otherwise, and Messages and the
      // destructor then leave the existing window alone.
      window_ = os::CreateMessageWindow();
      g_hWnd = window_;
    }
    logPath_ = scratch_ + "/loaders.log";
    CreateLogFile(logPath_);
  }
  ~Session() {
    if (window_) {
      HWND expected = window_;
      g_hWnd.compare_exchange_strong(expected, nullptr);
      os::DestroyMessageWindow(window_);
    }
    // boxes_ is a member and goes away with the Session, so the global provider must stop pointing
    // at it first.
    os::SetMessageBoxProvider(previousProvider_);
    std::error_code ec;
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
  }

  std::string& out() { return out_; }
  Dump dump() { return Dump(out_, 1); }

  void Begin(const std::string& label, const std::string& path) {
    ++counts_.files;
    out_ += "== " + label + " " + Quote(path) + "\n";
  }
  void Note(const std::string& text) { out_ += "  " + text + "\n"; }
  // Besides writing the line this makes Ok() false, and with it the result of the whole run. Note
  // only writes.
  void Refuse(const std::string& text) {
    ++counts_.refused;
    out_ += "  REFUSED: " + text + "\n";
  }

  // The read's verdict; true when the record was read whole.
  bool Verdict(const std::string& path, const ReadOutcome& r) {
    if (!r.opened) {
      Refuse("the file does not open: " + path);
      return false;
    }
    Note(FormatUnbounded("version=%u bytes=%llu", r.version, static_cast<unsigned long long>(r.size)));
    // Refused, but the callers still dump the record, so the part read before the damage can be
    // seen.
    if (r.damaged) {
      Refuse(FormatUnbounded("damaged: the read stopped at byte %llu of %llu",
                             static_cast<unsigned long long>(r.position),
                             static_cast<unsigned long long>(r.size)));
      return false;
    }
    // Left-over bytes are no refusal: with position 900 and size 1000 the record counts as whole
    // and 100 bytes are reported.
    if (r.position < r.size)
      Note(FormatUnbounded("%llu bytes after the record were not read",
                           static_cast<unsigned long long>(r.size - r.position)));
    // The version is kept unsigned, so it is cast to be compared with the signed current version.
    if (static_cast<int32_t>(r.version) != kCurrentDataVersion)
      Note(FormatUnbounded("upgraded from version %u to %d", r.version, kCurrentDataVersion));
    return true;
  }

  // Writes the record again with `save` and compares it with the file.
  template <typename F>
  void Resave(const std::string& stored, F&& save) {
    // Callers come here only after a whole read. An older file, or one the loader corrected,
    // usually comes out different, which is counted as repaired and does not make the run fail.
    bool opened = false;
    const std::vector<uint8_t> before = ReadRaw(stored, &opened);
    const std::string again = scratch_ + "/resave.dat";
    if (!save(again)) {
      ++counts_.repaired;
      Note("resave: FAILED to write");
      return;
    }
    const std::vector<uint8_t> after = ReadRaw(again, &opened);
    if (before == after) {
      Note("resave: identical");
      return;
    }
    // Finds the first byte that differs. If one file is the beginning of the other, this is the
    // shorter length: 100 bytes against 104 with the same start gives 100.
    size_t at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
    ++counts_.repaired;
    Note(FormatUnbounded("resave: REPAIRED: the bytes differ from byte %zu (file %zu bytes, re-saved %zu)",
                         at, before.size(), after.size()));
  }

  // The boxes and log lines since the last call.
  void Messages() {
    for (const auto& box : boxes_.Boxes())
      Note("box: " + Quote(box.caption) + " " + Quote(box.text) + FormatUnbounded(" (type 0x%X)", box.type));
    boxes_.Clear();
    if (window_) {
      int closes = 0;
      MSG m;
      while (PeekWindowMessage(window_, &m)) closes += m.message == WM_CLOSE;
      if (closes) Note(FormatUnbounded("posted close: %d (the player would shut down)", closes));
    }
    bool opened = false;
    const std::vector<uint8_t> log = ReadRaw(logPath_, &opened);
    std::string line;
    for (uint8_t c : log) {
      if (c == '\n') {
        // The log is split into lines by hand, without CRs and empty lines, and turned from code
        // page 932 into UTF-8 for the output.
        if (!line.empty()) Note("log: " + os::Cp932ToUtf8Lossy(line));
        line.clear();
      } else if (c != '\r') {
        line += static_cast<char>(c);
      }
    }
    // The last line may have no line end.
    if (!line.empty()) Note("log: " + os::Cp932ToUtf8Lossy(line));
    // The log starts afresh, so the next call shows only what came after this one.
    CreateLogFile(logPath_);
  }

  // Looks at the caller's counts, so refusals already in them count as well.
  bool Ok() const { return counts_.refused == 0; }

 private:
  std::string& out_;
  CheckCounts& counts_;
  std::string scratch_;
  std::string logPath_;
  os::RecordingMessageBoxProvider boxes_;
  os::MessageBoxProvider* previousProvider_ = nullptr;
  HWND window_ = nullptr;
};

// ---------------------------------------------------------------- one file of each kind

bool CheckSystem(Session& s, const std::string& path, cSystemData& system) {
  s.Begin("project settings", path);
  // Defaults first: if the file does not open, the dump shows these and not what an earlier read
  // left in the record.
  system.SetDefaults();
  const ReadOutcome r = ReadData(path, [&](cDataFile* f) { system.Load(f); });
  const bool ok = s.Verdict(path, r);
  DumpSystem(s.dump(), system);
  // Only a record read whole is written again; after a damaged read the comparison would say
  // nothing about the file.
  if (ok) s.Resave(path, [&](const std::string& p) { return system.SaveFile(p); });
  // Called last, so that messages from the load and from the re-save both appear under this file.
  s.Messages();
  return ok;
}

bool CheckWorldMap(Session& s, const std::string& path, cWorldMapData& map) {
  s.Begin("world map", path);
  // The record is the caller's: CheckProject passes the global one and later takes the stages to
  // play from it.
  map.SetDefaults();
  const ReadOutcome r = ReadData(path, [&](cDataFile* f) { map.Load(f); });
  const bool ok = s.Verdict(path, r);
  DumpWorldMap(s.dump(), map);
  if (ok) s.Resave(path, [&](const std::string& p) { return map.SaveFile(p); });
  s.Messages();
  return ok;
}

bool CheckCommonPalette(Session& s, const std::string& path, cCommonPalette& palette) {
  s.Begin("common palette", path);
  // Emptied by hand, so entries of an earlier load do not show up as this file's.
  palette.m_Blocks.clear();
  palette.m_Charas.clear();
  palette.m_Items.clear();
  const ReadOutcome r = ReadData(path, [&](cDataFile* f) { palette.Load(f); });
  const bool ok = s.Verdict(path, r);
  DumpCommonPalette(s.dump(), palette);
  if (ok) s.Resave(path, [&](const std::string& p) { return palette.SaveFile(p); });
  s.Messages();
  return ok;
}

// The common part of the ten database lists. `entries` has to be the vector of `set` that `list`
// stands for, since the read fills `entries` while the dump goes by `set` and `list`.
template <typename T>
bool CheckDatabaseList(Session& s, const std::string& path, cDatabaseSet& set, int list,
                       std::vector<T>& entries, void (*read)(std::vector<T>&, cDataFile*)) {
  const ReadOutcome r = ReadData(path, [&](cDataFile* f) {
    read(entries, f);
    // Done as part of the load, so the dump and the re-saved bytes both show the entries after
    // this step.
    if (g_bStripCR)
      for (auto& e : entries) e.StripCR();
  });
  const bool ok = s.Verdict(path, r);
  // Both effect lists get this before the dump and the re-save, so those show the entries with the
  // change made.
  if (list == kDbCharaEffect || list == kDbScrEffect) set.ZeroEffectEntryKinds();
  DumpDatabaseList(s.dump(), set, list);
  if (ok) s.Resave(path, [&](const std::string& p) { return SaveDatabaseFile(entries, p); });
  s.Messages();
  return ok;
}

// Pairs each list number with its vector and its reader. `list` must be a valid index, as it is
// used on kDatabaseNames before the switch.
bool CheckDatabase(Session& s, const std::string& path, cDatabaseSet& set, int list) {
  s.Begin(std::string("database ") + kDatabaseNames[list], path);
  switch (static_cast<eDatabaseList>(list)) {
    case kDbAnimeSet:
      return CheckDatabaseList(s, path, set, list, set.AnimeSets(), ReadAnimeSetList);
    case kDbAnime:
      return CheckDatabaseList(s, path, set, list, set.Animes(), ReadAnimeList);
    case kDbCharaExc:
      return CheckDatabaseList(s, path, set, list, set.CharaExcs(), ReadCharaExcList);
    case kDbSwordType:
      return CheckDatabaseList(s, path, set, list, set.SwordTypes(), ReadSwordTypeList);
    case kDbEffect:
      return CheckDatabaseList(s, path, set, list, set.Effects(), ReadEffectList);
    case kDbCharaEffect:
      return CheckDatabaseList(s, path, set, list, set.CharaEffects(), ReadCharaEffectList);
    case kDbScrEffect:
      return CheckDatabaseList(s, path, set, list, set.ScrEffects(), ReadScrEffectList);
    case kDbPicture:
      return CheckDatabaseList(s, path, set, list, set.Pictures(), ReadPictureList);
    case kDbSound:
      return CheckDatabaseList(s, path, set, list, set.Sounds(), ReadSoundList);
    case kDbBgm:
      return CheckDatabaseList(s, path, set, list, set.Bgms(), ReadBgmList);
    default:
      return false;
  }
}

bool CheckStageFile(Session& s, const std::string& path) {
  s.Begin("stage", path);
  auto stage = std::make_unique<cStageData>();
  // The player refuses a damaged trailer before it reads anything.
  const bool trailer = CheckStageTrailer(path) != 0;
  // The file is read even if the trailer check failed, so the dump can show its contents. A stage
  // with a bad trailer and damaged data is refused twice, which adds 2 to the refused count for
  // one file.
  const ReadOutcome r = ReadData(path, [&](cDataFile* f) { stage->Load(f); });
  bool ok = s.Verdict(path, r);
  if (!trailer) {
    s.Refuse("the trailer check fails");
    ok = false;
  }
  // A note and not a refusal: the file itself is whole. A file that did not open is left out, as
  // its empty record would always lack a hero.
  if (r.opened && !stage->HasHero()) s.Note("no hero: the stage cannot be played");
  DumpStage(s.dump(), *stage);
  s.dump().Value("m_nSubStepsPerTenth", stage->m_nSubStepsPerTenth);
  if (ok) s.Resave(path, [&](const std::string& p) { return stage->SaveFile(p); });
  s.Messages();
  return ok;
}

bool CheckOption(Session& s, const std::string& path) {
  s.Begin("options", path);
  cOptionData option;
  option.SetDefaults();
  const ReadOutcome r = ReadData(path, [&](cDataFile* f) { option.Load(f); });
  const bool ok = s.Verdict(path, r);
  DumpOption(s.dump(), option);
  if (ok) s.Resave(path, [&](const std::string& p) { return option.SaveFile(p); });
  s.Messages();
  return ok;
}

bool CheckSave(Session& s, const std::string& path) {
  s.Begin("save data", path);
  auto save = std::make_unique<cSaveData>();
  const ReadOutcome r = ReadData(path, [&](cDataFile* f) { save->Load(f); });
  const bool ok = s.Verdict(path, r);
  DumpSave(s.dump(), *save);
  if (ok) s.Resave(path, [&](const std::string& p) { return save->SaveFile(p); });
  s.Messages();
  return ok;
}

bool CheckRanking(Session& s, const std::string& path) {
  s.Begin("ranking", path);
  cRankingData ranking;
  const ReadOutcome r = ReadData(path, [&](cDataFile* f) { ranking.Load(f); });
  const bool ok = s.Verdict(path, r);
  DumpRanking(s.dump(), ranking);
  if (ok) s.Resave(path, [&](const std::string& p) { return ranking.SaveFile(p); });
  s.Messages();
  return ok;
}

bool CheckPicture(Session& s, const std::string& path, bool required) {
  s.Begin("picture", path);
  if (!os::PathExists(path)) {
    if (required)
      s.Refuse("missing");
    else
      s.Note("missing (optional)");
    // A missing optional picture passes. One that is there but cannot be read is refused below,
    // optional or not.
    return !required;
  }
  if (!DumpPictureFile(s.dump(), path)) {
    s.Refuse("not a picture the reader takes");
    return false;
  }
  return true;
}

// A sound that does not load plays as silence: reported, never fatal.
void CheckSound(Session& s, const std::string& path) {
  s.Begin("sound", path);
  if (!os::PathExists(path)) {
    s.Note("missing: plays as silence");
    return;
  }
  bool playable = false;
  // The `playable` result needs no handling here, since DumpWaveFile puts it into its own line.
  if (!DumpWaveFile(s.dump(), path, &playable)) s.Note("not a PCM wave the reader takes: plays as silence");
  s.Messages();
}

// Music that does not load is not played: reported, never fatal.
void CheckMidi(Session& s, const std::string& path) {
  s.Begin("music", path);
  if (!os::PathExists(path)) {
    s.Note("missing: not played");
    return;
  }
  if (!DumpMidiFile(s.dump(), path)) s.Note("not a MIDI file the reader takes: not played");
  s.Messages();
}

// Without the file start-up takes the built-in keys.
void CheckKeyConfig(Session& s, const std::string& path) {
  s.Begin("key configuration", path);
  if (!DumpKeyConfigFile(s.dump(), path)) s.Note("does not open: the built-in keys are used");
}

// The data version, the stage as it was played, the input log, and from
// version 173 on the save data of the run's start.
bool CheckReplay(Session& s, const std::string& path) {
  s.Begin("replay", path);
  auto stage = std::make_unique<cStageData>();
  auto replay = std::make_unique<cReplayData>();
  auto save = std::make_unique<cSaveData>();
  // The three records lie one behind the other in the same file, so each is read only if the one
  // before came through; otherwise the next would start at a wrong position.
  const ReadOutcome r = ReadData(path, [&](cDataFile* f) {
    stage->Load(f);
    if (!f->Failed()) replay->Load(f);
    if (!f->Failed() && g_FileVersion > 172) save->Load(f);
  });
  bool ok = s.Verdict(path, r);
  // A separate check from the damage above: a file can be read to its end and still hold a log
  // that does not fit together. The result is refused either way.
  if (r.opened && !replay->IsConsistent()) {
    s.Refuse("the input log's runs do not pair up with its words");
    ok = false;
  }
  s.Note("stage:");
  DumpStage(Dump(s.out(), 2), *stage);
  s.Note("replay record:");
  DumpReplay(Dump(s.out(), 2), *replay);
  // Uses the version kept in the outcome; it is 0 when the file did not open, so no save data is
  // shown then. A replay is not re-saved.
  if (r.version > 172) {
    s.Note("save data:");
    DumpSave(Dump(s.out(), 2), *save);
  }
  s.Messages();
  return ok;
}

// The boot and window settings: the shell's reader when one is installed.
bool CheckSettingsFile(Session& s, FileKind kind, const std::string& path) {
  s.Begin(kind == FileKind::kBoot ? "boot settings" : "window placement", path);
  bool opened = false;
  const std::vector<uint8_t> bytes = ReadRaw(path, &opened);
  // Absence is normal for these files and passes; only a reader that rejects an existing file
  // leads to a refusal.
  if (!opened) {
    s.Note("missing: start-up keeps the defaults");
    return true;
  }
  s.Note(FormatUnbounded("%zu bytes", bytes.size()));
  const SettingsReader& reader = ReaderFor(kind);
  if (!reader) {
    s.Note("no reader installed: contents not checked");
    return true;
  }
  std::string text;
  const bool ok = reader(path, &text);
  // Added before the verdict, so whatever the reader wrote is shown for a refused file too.
  s.out() += text;
  if (!ok) s.Refuse("the reader refuses it: start-up keeps the defaults");
  s.Messages();
  return ok;
}

// "System.ini": key=value lines closed by "Exit" (or a NUL byte).
bool CheckIni(Session& s, const std::string& path) {
  s.Begin("settings", path);
  // An installed reader replaces the simple scan below completely. The scan only lists the lines
  // and looks for the closing one.
  if (const SettingsReader& reader = ReaderFor(FileKind::kIni)) {
    if (!os::PathExists(path)) {
      s.Note("missing: start-up uses the defaults");
      return true;
    }
    std::string text;
    const bool ok = reader(path, &text);
    s.out() += text;
    if (!ok) s.Refuse("the reader refuses it: start-up drops the file and uses the defaults");
    s.Messages();
    return ok;
  }
  bool opened = false;
  const std::vector<uint8_t> bytes = ReadRaw(path, &opened);
  if (!opened) {
    s.Note("missing: start-up uses the defaults");
    return true;
  }
  std::string line;
  bool closed = false;
  // Runs one step past the last byte, where c is -1, so that a final line without a line end is
  // handled like the others.
  for (size_t i = 0; i <= bytes.size() && !closed; ++i) {
    const int c = i < bytes.size() ? bytes[i] : -1;
    // A NUL closes the file at once; a line begun before it is not listed.
    if (c == 0) {
      closed = true;
    } else if (c == '\n' || c == -1) {
      // The key is the part before '=', or the whole line if there is none, without blanks, tabs
      // and CRs. So " Exit \r" closes the file, while "Exit=1" is listed as an ordinary entry. A
      // line with an empty key is skipped.
      std::string key;
      for (char k : line.substr(0, line.find('=')))
        if (k != ' ' && k != '\t' && k != '\r') key += k;
      if (line.find('=') == std::string::npos && key == "Exit")
        closed = true;
      else if (!key.empty())
        s.dump().Line(os::Cp932ToUtf8Lossy(line.substr(0, line.find_last_not_of("\r") + 1)));
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  // The loop stops at the closing line, so what follows "Exit" is neither shown nor judged.
  if (!closed) s.Refuse("no \"Exit\" line: start-up drops the file and uses the defaults");
  return closed;
}

bool CheckOneFile(Session& s, const std::string& path) {
  switch (KindOfFile(path)) {
    case FileKind::kSystem:
      return CheckSystem(s, path, g_SystemData);
    case FileKind::kWorldMap:
      return CheckWorldMap(s, path, g_WorldMapData);
    case FileKind::kCommonPalette:
      return CheckCommonPalette(s, path, g_CommonPalette);
    case FileKind::kDatabase: {
      // A list read alone starts from no entries: every entry is the
      // reader's default before it is loaded.
      const int list = DatabaseOfFile(path);
      cDatabaseSet& set = g_DatabaseSet;
      // Gives the other nine lists their defaults, then the switch empties only the one about to
      // be read.
      set.SetDefaults();
      switch (static_cast<eDatabaseList>(list)) {
        case kDbAnimeSet:
          set.AnimeSets().clear();
          break;
        case kDbAnime:
          set.Animes().clear();
          break;
        case kDbCharaExc:
          set.CharaExcs().clear();
          break;
        case kDbSwordType:
          set.SwordTypes().clear();
          break;
        case kDbEffect:
          set.Effects().clear();
          break;
        case kDbCharaEffect:
          set.CharaEffects().clear();
          break;
        case kDbScrEffect:
          set.ScrEffects().clear();
          break;
        case kDbPicture:
          set.Pictures().clear();
          break;
        case kDbSound:
          set.Sounds().clear();
          break;
        case kDbBgm:
          set.Bgms().clear();
          break;
        default:
          break;
      }
      return CheckDatabase(s, path, set, list);
    }
    case FileKind::kStage:
      return CheckStageFile(s, path);
    case FileKind::kOption:
      return CheckOption(s, path);
    case FileKind::kSave:
      return CheckSave(s, path);
    case FileKind::kRanking:
      return CheckRanking(s, path);
    case FileKind::kPicture:
      return CheckPicture(s, path, true);
    case FileKind::kSound:
      // Sounds, music and key configurations have no result, because the player goes on without
      // them.
      CheckSound(s, path);
      return true;
    case FileKind::kIni:
      return CheckIni(s, path);
    case FileKind::kMidi:
      CheckMidi(s, path);
      return true;
    case FileKind::kKeyConfig:
      CheckKeyConfig(s, path);
      return true;
    case FileKind::kReplay:
      return CheckReplay(s, path);
    case FileKind::kBoot:
    case FileKind::kWindow:
      return CheckSettingsFile(s, KindOfFile(path), path);
    default:
      // An unknown file still counts as a file and as refused, so naming one on the command line
      // gives a failing result.
      s.Begin("unknown", path);
      s.Refuse("no reader for this kind of file");
      return false;
  }
}

// ---------------------------------------------------------------- the project

// Pictures the player loads without the optional flag: start-up, menus, play.
const char* const kRequiredPictures[] = {
    "bmp\\plt\\Palette.bmp", "bmp\\Debug.bmp",        "bmp\\Block.bmp",        "bmp\\Character1.bmp",
    "bmp\\Shot.bmp",         "bmp\\Item.bmp",         "bmp\\Item_Mini.bmp",    "bmp\\Mark.bmp",
    "bmp\\Window.bmp",       "bmp\\StatusWindow.bmp", "bmp\\Title.bmp",        "bmp\\Accessory.bmp",
    "bmp\\Symbol.bmp",       "bmp\\Word.bmp",         "bmp\\WorldMapChip.bmp", "bmp\\WorldEvent.bmp",
};

// Stored paths of the files in a folder whose names hold `part`, sorted.
std::vector<std::string> FilesIn(const std::string& folder, const char* part) {
  // `part` has to be in lower case, as it is searched for in the lowered name. It may be anywhere
  // in the name, which lets ".stg4_" find every revision.
  std::vector<std::string> names;
  std::error_code ec;
  // With an error code instead of exceptions, a folder that does not exist simply gives an empty
  // list.
  for (const auto& e : std::filesystem::directory_iterator(os::ResolvePath(folder), ec)) {
    if (!e.is_regular_file(ec)) continue;
    std::string stored;
    // Stored paths are in code page 932; a name that cannot be written in it has no stored form
    // and is left out.
    if (!os::Utf8ToCp932(e.path().filename().string(), &stored)) continue;
    if (Lower(stored).find(part) == std::string::npos) continue;
    names.push_back(folder + "\\" + stored);
  }
  // Directory order is not fixed, so the names are sorted to give the same output every run.
  std::sort(names.begin(), names.end());
  return names;
}

// "x.stg4_001" -> "x.stg4".
std::string StageName(const std::string& file) {
  // Lowering keeps the length, so the position also fits the original name. The 5 keeps ".stg4":
  // in "Test.stg4_012" the cut is 4 and the first 9 characters remain.
  const size_t cut = Lower(file).rfind(".stg4_");
  return cut == std::string::npos ? file : file.substr(0, cut + 5);
}

bool PlayStage(Session& s, const std::string& name, const std::string& why) {
  s.Begin("play", name);
  s.Note("named by " + why);
  // Goes by the stage's name, not by one file: the load picks the file, whose path is printed
  // below. It fills g_StageData and the copy, replacing the stage played before.
  const int loaded = LoadStageForPlay(name, 1, &g_StageDataCopy);
  bool ok = loaded == 1;
  if (ok) {
    s.Note("file " + Quote(g_StageData.g_StagePath));
    // Seventeen significant digits identify a double exactly, so even tiny differences between two
    // runs show.
    s.Note(FormatUnbounded(
        "hero placement %d; speed level %d: %d sub-steps, speed limit %.17g, gravity per step %.17g",
        g_StageData.FindHeroChara(), g_StageData.m_nSpeedLevel, g_StageData.m_nSubSteps,
        g_StageData.m_dSpeedLimit, g_StageData.m_dGravityPerStep));
    // Both records as play finds them: the one play changes, and the
    // pristine copy every restart is taken from.
    s.Note("g_StageData:");
    DumpStage(Dump(s.out(), 2), g_StageData);
    s.Note("g_StageDataCopy:");
    DumpStage(Dump(s.out(), 2), g_StageDataCopy);
  } else {
    s.Refuse("the stage cannot be played");
  }
  s.Messages();
  return ok;
}

}  // namespace

// Goes by the name alone, without regard to case or folder, and never opens the file. Fixed names
// come first, then endings, and the database names last.
FileKind KindOfFile(const std::string& path) {
  const std::string base = Lower(BaseName(path));
  auto ends = [&](const char* tail) {
    const size_t n = std::strlen(tail);
    return base.size() >= n && base.compare(base.size() - n, n, tail) == 0;
  };
  if (base == "system.dat") return FileKind::kSystem;
  if (base == "worldmap.dat") return FileKind::kWorldMap;
  if (base == "system.ini") return FileKind::kIni;
  if (base == "keyconfig.dat") return FileKind::kKeyConfig;
  if (base == "boot.dat") return FileKind::kBoot;
  if (base == "window.dat") return FileKind::kWindow;
  if (ends(".mid")) return FileKind::kMidi;
  // Replays and stages carry their revision behind the extension, as in "x.stg4_001", so the
  // middle of the name is searched and not only its end.
  if (base.find(".rpl4_") != std::string::npos) return FileKind::kReplay;
  if (base == "option.dat") return FileKind::kOption;
  if (base == "challenge.dat") return FileKind::kSave;
  // Exactly "story", two digits and ".dat", which makes 5 + 2 + 4 = 11 characters: "story01.dat"
  // fits, "story1.dat" does not.
  if (base.size() == 11 && base.rfind("story", 0) == 0 && ends(".dat") &&
      std::isdigit(static_cast<unsigned char>(base[5])) && std::isdigit(static_cast<unsigned char>(base[6])))
    return FileKind::kSave;
  if (ends(".cplt4")) return FileKind::kCommonPalette;
  if (ends(".rkg")) return FileKind::kRanking;
  if (ends(".bmp")) return FileKind::kPicture;
  if (ends(".wav")) return FileKind::kSound;
  if (ends(".stg4") || base.find(".stg4_") != std::string::npos) return FileKind::kStage;
  if (DatabaseOfFile(path) >= 0) return FileKind::kDatabase;
  return FileKind::kUnknown;
}

bool CheckFile(const std::string& path, std::string* out, CheckCounts* counts) {
  // `counts` may be null; the counting then goes to a local, because Ok() needs it in any case.
  CheckCounts local;
  CheckCounts& c = counts ? *counts : local;
  // The loaders read these globals, and an earlier check may have left other values, so they are
  // set before anything is loaded.
  g_DataVersion = kCurrentDataVersion;
  g_bStripCR = 1;
  // A file read alone is read as without project settings: their defaults.
  g_FlowLoadOptions = cFlowLoadOptions();
  Session s(out, &c);
  // The result can be dropped, since every failure has also been counted as a refusal and Ok()
  // reports that.
  CheckOneFile(s, path);
  return s.Ok();
}

bool CheckProject(const std::string& dir, std::string* out, CheckCounts* counts) {
  CheckCounts local;
  CheckCounts& c = counts ? *counts : local;
  Session s(out, &c);
  // From here on the relative stored paths refer to the project folder. The scratch folder of the
  // Session is not below it by this change.
  kvtools::CurrentDirectory cwd(dir);
  if (!cwd.ok()) {
    s.Begin("project", dir);
    s.Refuse("the folder does not open");
    return false;
  }
  // What start-up sets before any file is read.
  g_DataVersion = kCurrentDataVersion;
  g_bStripCR = 1;

  std::string root = "data";
  if (!os::IsDirectory("data")) {
    if (!os::IsDirectory("default")) {
      s.Begin("project", dir);
      s.Refuse("neither data\\ nor default\\ is a folder");
      return false;
    }
    root = "default";
    s.Begin("project", dir);
    s.Note("no data\\: start-up copies default\\ to data\\ (its files are checked there)");
  }
  auto under = [&](const std::string& path) {
    return root == "data" || path.rfind("data\\", 0) != 0 ? path : root + path.substr(4);
  };

  // The databases come first because the pictures, sounds and music checked below are taken from
  // their entries.
  g_DatabaseSet.SetDefaults();
  for (int i = 0; i < kDatabaseFileCount; ++i)
    CheckDatabase(s, under(DatabaseFilePath(static_cast<eDatabaseList>(i))), g_DatabaseSet, i);
  // These two steps work on the set as a whole, so they follow the loop over all lists.
  g_DatabaseSet.ZeroEffectEntryKinds();
  g_DatabaseSet.MakeEffectWorkingCopies();

  CheckSystem(s, under(g_DataPaths[kPathSystem]), g_SystemData);
  // As start-up: the settings decide what the palette and stage loaders
  // below do with dropped flows. The check runs as a player started by hand.
  SetFlowLoadOptions(g_SystemData, 0);
  s.Note(FormatUnbounded("flow load options: launched by editor %d, keep dropped flows %d",
                         g_FlowLoadOptions.m_bLaunchedByEditor, g_FlowLoadOptions.m_bKeepDroppedFlows));
  CheckIni(s, "System.ini");

  for (const char* picture : kRequiredPictures) CheckPicture(s, picture, true);
  // A set, so a picture named by several entries is checked once, and in sorted order. Entry 0 of
  // the character list is skipped, while the sword types are taken from entry 0 on.
  std::set<std::string> named;
  for (size_t i = 1; i < g_DatabaseSet.CharaExcs().size(); ++i)
    named.insert(g_DatabaseSet.CharaExcs()[i].m_sPicture);
  for (const auto& sword : g_DatabaseSet.SwordTypes()) {
    named.insert(sword.m_sPicture);
    named.insert(sword.m_sPicture2);
  }
  for (const auto& name : named) CheckPicture(s, name, true);
  // Kept apart from the set above because these pictures are optional: a missing one is noted, not
  // refused.
  std::set<std::string> effects;
  for (size_t i = 1; i < g_DatabaseSet.Effects().size(); ++i)
    effects.insert(g_DatabaseSet.Effects()[i].m_sPicture);
  for (const auto& name : effects) CheckPicture(s, name, false);

  // The seventeen system sounds, then the Sound database from entry 1.
  std::set<std::string> sounds;
  // insert(...).second is true only for a name not seen before, so a sound used by both the
  // settings and the database is checked once, at its first place.
  for (const auto& name : g_SystemData.m_SoundFiles)
    if (!name.empty() && sounds.insert(name).second) CheckSound(s, name);
  for (size_t i = 1; i < g_DatabaseSet.Sounds().size(); ++i) {
    const std::string& name = g_DatabaseSet.Sounds()[i].m_sFile;
    if (!name.empty() && sounds.insert(name).second) CheckSound(s, name);
  }

  // The music of the Bgm database; an Ogg file is the Ogg player's.
  std::set<std::string> music;
  for (size_t i = 1; i < g_DatabaseSet.Bgms().size(); ++i) {
    const std::string& name = g_DatabaseSet.Bgms()[i].m_sFile;
    if (!name.empty() && KindOfFile(name) == FileKind::kMidi && music.insert(name).second) CheckMidi(s, name);
  }

  // The player's own files, where there are any.
  CheckKeyConfig(s, g_DataPaths[kPathKeyConfig]);
  CheckSettingsFile(s, FileKind::kBoot, g_DataPaths[kPathBoot]);
  CheckSettingsFile(s, FileKind::kWindow, g_DataPaths[kPathWindow]);
  // Tested for existence first, as CheckOption would refuse a missing file, and a project nobody
  // has played yet has none. The three checks above deal with a missing file themselves.
  if (os::PathExists(g_DataPaths[kPathOption])) CheckOption(s, g_DataPaths[kPathOption]);
  for (int slot = 1; slot <= 99; ++slot) {
    // Two digits with a leading zero, so slot 1 is "01.dat" behind the stored prefix.
    const std::string path = FormatUnbounded("%s%02d.dat", g_DataPaths[kPathStorySlot].c_str(), slot);
    if (os::PathExists(path)) CheckSave(s, path);
  }
  if (os::PathExists(g_DataPaths[kPathChallengeSave])) CheckSave(s, g_DataPaths[kPathChallengeSave]);
  for (int mode = 0; mode < 3; ++mode) {
    // Relies on the three ranking folders having consecutive indexes from kPathRankingStory on.
    std::string folder = g_DataPaths[kPathRankingStory + mode];
    folder.pop_back();  // the trailing separator
    for (const auto& path : FilesIn(folder, ".rkg")) CheckRanking(s, path);
  }
  if (os::IsDirectory("user_data\\rpl4"))
    for (const auto& path : FilesIn("user_data\\rpl4", ".rpl4_")) CheckReplay(s, path);

  // Must be read before the list of plays is made, which takes stage names from g_WorldMapData.
  CheckWorldMap(s, under(g_DataPaths[kPathWorldMap]), g_WorldMapData);
  CheckCommonPalette(s, under(kCommonPaletteFile), g_CommonPalette);

  const std::vector<std::string> files = FilesIn(under("data\\stg4"), ".stg4_");
  for (const auto& f : files) CheckStageFile(s, f);

  if (root != "data") return s.Ok();
  // Every stage the game can start, as play loads it: each stage of the
  // folder, those the world map names, the challenge stages.
  std::vector<std::pair<std::string, std::string>> plays;
  // Keeps a stage named in several places to a single load. The first place to name it gives the
  // reason shown, so the world map goes before the challenges and the folder.
  std::set<std::string> seen;
  auto add = [&](const std::string& name, const std::string& why) {
    if (seen.insert(name).second) plays.emplace_back(name, why);
  };
  for (const auto& area : g_WorldMapData.m_Areas)
    for (const auto& entry : area.m_Stages)
      if (entry.m_nKind == kWorldEntryStage && !entry.m_strStage.empty())
        add(entry.m_strStage, FormatUnbounded("the world map area at %d,%d", area.m_nX, area.m_nY));
  // Only the first stage of each challenge is added: number 3 gives a name ending in "03-1." and
  // the stage extension.
  for (int n = 1; n <= g_SystemData.m_nChallengeCount; ++n)
    add(FormatUnbounded("%s%02d-1.%s", g_DataPaths[kPathChallengeStage].c_str(), n,
                        g_FileExtensions[kExtStage].c_str()),
        FormatUnbounded("challenge %d", n));
  // "x.stg4_001" and "x.stg4_002" both give "x.stg4", so a stage with several revisions is played
  // once.
  for (const auto& f : files) add(StageName(f), "the stage folder");
  for (const auto& p : plays) PlayStage(s, p.first, p.second);
  return s.Ok();
}

void SetSettingsReader(FileKind kind, SettingsReader reader) {
  // Other kinds are ignored; ReaderFor would put them into the window placement's slot. A reader
  // has to be set before the check that should use it.
  if (kind == FileKind::kIni || kind == FileKind::kBoot || kind == FileKind::kWindow)
    ReaderFor(kind) = std::move(reader);
}

bool CheckPath(const std::string& path, std::string* out, CheckCounts* counts) {
  std::error_code ec;
  // A path that does not exist is no folder either and goes to CheckFile, where the check for its
  // kind reports it as missing or unopened.
  if (std::filesystem::is_directory(path, ec)) return CheckProject(path, out, counts);
  return CheckFile(path, out, counts);
}

}  // namespace projcheck

/*
 * Reads the command-line switches into ProjectOptions and writes a game project from them.
 * MakeProject enters the target folder, fills the shared database, settings, palette and map
 * globals, and only then makes the folders and saves the files. The saves go through Writer::Put,
 * which applies the leave-out and cut switches and lists what was written. The first failure stops
 * the later steps, and its message is the one kept in the report.
 */
#include "mkproject/make_project.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/current_directory.h"
#include "core/data_record.h"
#include "core/str_format.h"
#include "mkproject/code_flows.h"
#include "mkproject/counting_flows.h"
#include "mkproject/demo_stages.h"
#include "mkproject/display_flows.h"
#include "mkproject/play_control_flows.h"
#include "mkproject/play_fixtures.h"
#include "mkproject/project_art.h"
#include "mkproject/project_music.h"
#include "mkproject/project_records.h"
#include "mkproject/project_sounds.h"
#include "os/file_system.h"
#include "project/common_palette.h"
#include "project/data_paths.h"
#include "project/database_set.h"
#include "project/system_data.h"
#include "project/world_map_data.h"

namespace mkproject {

// Help text only; the parser does not read it. A new switch needs a line here as well as a branch
// in ParseProjectOptions or in one of the parsers it calls.
const char kMkprojectUsage[] =
    "usage: mkproject DIR [options]\n"
    "  --into default        write the project under default\\ instead of data\\\n"
    "  --user-data           write user_data\\: options (music off), a new game in slot 1\n"
    "                        and the challenge file, the test stage's empty rankings\n"
    "  --no-pictures         leave the bmp\\ pictures out\n"
    "  --no-sounds           leave the wave\\ sound effects out\n"
    "  --no-ini              leave System.ini out\n"
    "  --free-stage          System.ini names the test stage as FreeStage\n"
    "  --small-map           a 6x5 world map for walking tests, three challenge stages\n"
    "  --blend-tables        the blend tables of 8-bit drawing (bmp\\hbt\\hbt00.dat .. hbt23.dat)\n"
    "  --title TEXT          project title (UTF-8 on the command line)\n"
    "  --dropped-flows       the bird and the heart carry flows marked dropped\n"
    "  --keep-dropped-flows  as --dropped-flows, and the project settings keep them\n"
    "  --revisions 001,010   revisions of the test stage (each later one 10 blocks wider)\n"
    "  --stage-version V     write the test stage for file version V\n"
    "  --no-hero             the test stage has no hero\n"
    "  --start-banner        the test stage shows its start banner\n"
    "  --pause-shows-stage   the pause menu shows the stage under it, not only the backgrounds\n"
    "  --flat-stage          the test stage is flat ground with the hero and the goal only\n"
    "  --stage-width W       width of the test stage in blocks (default 40)\n"
    "  --stage-height H      height of the test stage in blocks (default 15)\n"
    "  --pit C               the flat stage has no ground in columns C and C+1\n"
    "  --spikes C            the flat stage has deadly spikes on the ground in column C\n"
    "  --slime C             the flat stage has a slime on the ground in column C\n"
    "  --auto-scroll-y       the view of the test stage scrolls by itself on y, at speed 0\n"
    "  --time-limit S        the test stage has a time limit of S seconds\n"
    "  --hero-index0-first   a role-0 placement without a picture precedes the hero\n"
    "  --bad-trailer         the test stage ends with a wrong trailer\n"
    "  --truncate N          keep only N bytes of every test-stage revision\n"
    "  --count-bomb          the test stage's first list count is 0xFFFFFFF0\n"
    "  --block-outside       a block of the test stage lies below the map (a bad index in play)\n"
    "  --speed L             speed level of the test stage\n"
    "  --hit-test H          hit-test level of the test stage\n"
    "  --two-backgrounds     two picture backgrounds behind the test stage, a marked brick\n"
    "  --counting-flows      the hero counts stage variable 1, and from 10 on stage variable 2\n"
    "  --coin-item           flat stage: a coin in column 6, taken on touch, worth 50\n"
    "  --spring-item         flat stage: a spring in column 6, worth 10 each time it is touched\n"
    "  --toggle-summon       flat stage: a pot in column 12 summons a brick before it, takes it 2.5 s on\n"
    "  --copy-placement      flat stage: a pot in column 31 with three copies, the last off the stage\n"
    "  --spread-shooter      flat stage: a pot in column 10 fires three spread shots of power 3\n"
    "  --sword-swing         flat stage: the second button swings a sword; a pot in column 3\n"
    "  --code-flows          the hero runs code texts, a sound, the music and an arrangement\n"
    "  --display-flow=KIND   the hero shows a picture (picture, missing-picture), the screen colour\n"
    "                        (colour), a background switch (background) or a held effect (effect)\n"
    "  --play-control F      a flow of the hero runs once: game-wait, messages, clear or warp\n"
    "  --system-version V    write System.dat for file version V\n"
    "  --omit PATH           leave one file out (data\\database\\Sound.dat or database\\Sound.dat)\n"
    "  --truncate-file PATH:N  keep only N bytes of one file\n";

// Pads the number to three digits, so revision 1 ends in "_001". The --revisions switch allows 0
// to 999, which fits that width.
std::string StageRevisionPath(const std::string& stage, int revision) {
  return FormatUnbounded("%s_%03d", stage.c_str(), revision);
}

namespace {

std::string Normalise(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// Every file goes through here: left out when asked, cut short when asked,
// and listed in the report.
class Writer {
 public:
  Writer(const ProjectOptions& options, ProjectReport& report) : options_(options), report_(report) {}

  // The project folder's form of a path under data\.
  std::string Data(const std::string& path) const {
    if (options_.root == "data") return path;
    if (path == "data" || path.rfind("data\\", 0) == 0) return options_.root + path.substr(4);
    return path;
  }

  // Paths of the switches name files from the folder the program runs in
  // ("data\\database\\Sound.dat") or from the project folder
  // ("database\\Sound.dat").
  bool Names(const std::string& given, const std::string& path) const {
    const std::string p = Normalise(given);
    // `path` is already in its final form, so the given name is tried as it is, moved to the
    // project root, and with "data\\" put before it. With the root "default", "database/Sound.dat"
    // matches "default\\database\\Sound.dat" on the third try. Upper and lower case must agree.
    return p == path || Data(p) == path || Data("data\\" + p) == path;
  }

  bool Omitted(const std::string& path) const {
    for (const auto& o : options_.omit)
      if (Names(o, path)) return true;
    return false;
  }

  // Runs `write` unless the file is left out; then applies a cut.
  template <typename F>
  bool Put(const std::string& path, F&& write) {
    // Leaving a file out is a success: `write` does not run, the report does not list the file,
    // and a file already there under that name is not touched.
    if (Omitted(path)) return true;
    if (!write()) return Fail("cannot write " + path);
    // Listed only once the write has succeeded, and before the cuts, because a shortened file is
    // still part of the project.
    report_.files.push_back(path);
    // Several cuts may name the same file; they run in the order they were given.
    for (const auto& t : options_.truncate)
      if (Names(t.first, path) && !Cut(path, t.second)) return false;
    return true;
  }

  bool Cut(const std::string& path, int64_t keep) {
    return CutFile(path, keep) ? true : Fail("cannot cut " + path);
  }

  bool Fail(const std::string& why) {
    // Keeps the first reason, so a general message from an outer caller does not hide the precise
    // one. It returns false so that callers can fail and return in one statement.
    if (report_.error.empty()) report_.error = why;
    return false;
  }

 private:
  // Both are references, so the options and the report must outlive the Writer.
  const ProjectOptions& options_;
  ProjectReport& report_;
};

bool MakeFolders(const ProjectOptions& options, Writer& w) {
  // Parents stand before their subfolders in this list, so that each subfolder finds its parent in
  // place. Keep that order when adding one.
  std::vector<std::string> folders = {w.Data("data"), w.Data("data\\database"), w.Data("data\\stg4")};
  if (options.pictures)
    for (const char* f : {"bmp", "bmp\\plt", "bmp\\sword", "bmp\\effect", "bmp\\chara_sp"})
      folders.push_back(f);
  if (options.sounds) folders.push_back("wave");
  folders.push_back("bgm");
  if (options.userData) folders.push_back("user_data");
  // A folder that already exists is accepted, so a project can be written again into the same
  // place.
  for (const auto& f : folders)
    if (!os::IsDirectory(f) && !os::CreateDirectory(f)) return w.Fail("cannot make the folder " + f);
  return true;
}

template <typename T>
bool SaveList(std::vector<T>& list, const std::string& path) {
  return SaveDatabaseFile(list, path);
}

bool WriteDatabases(Writer& w) {
  cDatabaseSet& db = g_DatabaseSet;
  // The path follows from the list number, but each list has its own element type, so the switch
  // has to pick the vector.
  for (int i = 0; i < kDatabaseFileCount; ++i) {
    const auto list = static_cast<eDatabaseList>(i);
    const std::string path = w.Data(DatabaseFilePath(list));
    bool ok = w.Put(path, [&] {
      switch (list) {
        case kDbAnimeSet:
          return SaveList(db.AnimeSets(), path);
        case kDbAnime:
          return SaveList(db.Animes(), path);
        case kDbCharaExc:
          return SaveList(db.CharaExcs(), path);
        case kDbSwordType:
          return SaveList(db.SwordTypes(), path);
        case kDbEffect:
          return SaveList(db.Effects(), path);
        case kDbCharaEffect:
          return SaveList(db.CharaEffects(), path);
        case kDbScrEffect:
          return SaveList(db.ScrEffects(), path);
        case kDbPicture:
          return SaveList(db.Pictures(), path);
        case kDbSound:
          return SaveList(db.Sounds(), path);
        case kDbBgm:
          return SaveList(db.Bgms(), path);
        default:
          // A list number without a case counts as a failed write and stops the run, so a new
          // database list needs its case here.
          return false;
      }
    });
    if (!ok) return false;
  }
  return true;
}

bool WriteIni(const ProjectOptions& options, Writer& w) {
  return w.Put("System.ini", [&] {
    // Windowed software drawing without the boot question; "Exit" closes the
    // file (without it the whole file counts as unreadable).
    std::string text = "Direct3D=1\r\nWindowMode=1\r\nBpp=0\r\nVSync=0\r\nShowFps=0\r\n";
    // Has to come before the "Exit" line that closes the settings. The stage name gets the same
    // renaming as the stage files.
    if (options.freeStage) text += "FreeStage=" + WindowsCopyName(kTestStage, options.windows) + "\r\n";
    text += "Exit\r\n";
    text = WindowsCopyText(text, options.windows);
    // Binary mode keeps the \r\n pairs as they are; text mode on Windows would add a second \r.
    FILE* f = os::OpenFile("System.ini", "wb");
    if (!f) return false;
    const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the condition so that it also runs after a short write; the other way
    // round the handle would stay open.
    return std::fclose(f) == 0 && wrote;
  });
}

bool WritePictures(const ProjectOptions& options, Writer& w) {
  // One palette serves all the pictures, so a colour number means the same colour in each file.
  const Palette palette = MakeProjectPalette();
  std::vector<NamedPicture> pictures = MakeProjectPictures();
  if (options.twoBackgrounds)
    for (auto& p : MakeBackgroundPictures()) pictures.push_back(std::move(p));
  AddDisplayPictures(pictures, options);
  AddDemoPictures(pictures);
  for (const auto& p : pictures) {
    // The renamed path is what Put compares, so --omit and --truncate-file have to give the
    // picture's name after the renaming.
    const std::string path = WindowsCopyName(p.path, options.windows);
    if (!w.Put(path, [&] { return WriteBmp8(path, p.picture, palette); })) return false;
  }
  return true;
}

// One table for every palette variant: entry (a, b) is the palette colour
// nearest to the half-way mix of colours a and b.
bool WriteBlendTables(Writer& w) {
  const Palette palette = MakeProjectPalette();
  // One byte for each pair, 256 * 256 entries.
  std::vector<uint8_t> table(65536);
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      // Integer halves round down: 255 and 0 mix to 127.
      const int r = (palette[size_t(a)].r + palette[size_t(b)].r) / 2;
      const int g = (palette[size_t(a)].g + palette[size_t(b)].g) / 2;
      const int bl = (palette[size_t(a)].b + palette[size_t(b)].b) / 2;
      // The start distance lies above the largest possible one, 3 * 255 * 255 = 195075, so entry 0
      // is always taken first.
      int best = 0, bestDist = 1 << 30;
      for (int i = 0; i < 256; ++i) {
        const int dr = palette[size_t(i)].r - r, dg = palette[size_t(i)].g - g,
                  db = palette[size_t(i)].b - bl;
        const int d = dr * dr + dg * dg + db * db;
        // Only a strictly smaller distance replaces the best, so of several equally near colours
        // the lowest number wins.
        if (d < bestDist) best = i, bestDist = d;
      }
      // Row a, column b. The mix does not depend on the order of the two, so (a, b) and (b, a)
      // hold the same entry.
      table[size_t(a) * 256 + size_t(b)] = uint8_t(best);
    }
  }
  // MakeFolders makes bmp only when pictures are wanted and does not make bmp\hbt, so both are
  // checked here.
  for (const char* folder : {"bmp", "bmp\\hbt"}) {
    if (!os::IsDirectory(folder) && !os::CreateDirectory(folder))
      return w.Fail(std::string("cannot make the folder ") + folder);
  }
  // The files hbt00 to hbt23 get the same bytes, but each goes through Put by itself, so one of
  // them can be left out or cut.
  for (int n = 0; n < 24; ++n) {
    char path[32];
    std::snprintf(path, sizeof path, "bmp\\hbt\\hbt%02d.dat", n);
    const bool ok = w.Put(path, [&] {
      FILE* f = os::OpenFile(path, "wb");
      if (!f) return false;
      const bool wrote = std::fwrite(table.data(), 1, table.size(), f) == table.size();
      return std::fclose(f) == 0 && wrote;
    });
    if (!ok) return false;
  }
  return true;
}

bool WriteSounds(Writer& w) {
  std::vector<NamedSound> sounds = MakeSystemSounds();
  for (auto& s : MakeDatabaseSounds()) sounds.push_back(std::move(s));
  for (const auto& s : sounds)
    if (!w.Put(s.path, [&] { return WriteWav8(s.path, s.samples); })) return false;
  return true;
}

// Accepts the text only when strtoll used all of it: "010" gives 10, since the base is fixed at
// ten, while "12x" and empty text are refused. A minus sign passes, so callers check the range
// where it matters. `out` is set only on success.
bool ParseInt(const std::string& text, int64_t* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end) return false;
  *out = v;
  return true;
}

}  // namespace

bool MakeProject(const std::string& dir, const ProjectOptions& options, ProjectReport* reportOut) {
  ProjectReport local;
  // The caller may pass no report; the steps then write into a local one. A report that is passed
  // in is emptied first, so nothing from an earlier run remains.
  ProjectReport& report = reportOut ? *reportOut : local;
  report = ProjectReport();
  Writer w(options, report);
  // Refused before anything on disk is touched.
  if (options.root != "data" && options.root != "default")
    return w.Fail("the project folder is data or default");

  std::error_code ec;
  // The error code form keeps this call from throwing. Its result is not looked at, because a
  // folder that could not be made shows up when it is entered below.
  std::filesystem::create_directories(dir, ec);
  kvtools::CurrentDirectory cwd(dir);
  // From here on, paths are relative to the project folder.
  if (!cwd.ok()) return w.Fail("cannot enter " + dir);

  // Writers check references against these globals, so they hold what is
  // written before anything is saved.
  const int32_t version = g_DataVersion;
  // The shared version number is put back at the end of the function. That is why the steps from
  // here on chain through `ok`: an early return would leave the changed value behind.
  g_DataVersion = kCurrentDataVersion;
  // The base lists come first because the fixtures build on them: the display fixture resizes the
  // picture list and rewrites effect entry 1, which must exist by then.
  SetProjectDatabases(g_DatabaseSet);
  ApplyPlayFixtureDatabases(g_DatabaseSet, options);
  SetDisplayDatabases(g_DatabaseSet, options);
  SetDemoDatabases(g_DatabaseSet);
  SetProjectSettings(g_SystemData, options);
  SetProjectCommonPalette(g_CommonPalette, options);
  if (options.smallMap)
    SetSmallWorldMap(g_WorldMapData);
  else
    SetProjectWorldMap(g_WorldMapData);
  // Runs after the lists and the map are filled, so that it also sees the entries added by the
  // fixtures and the demo.
  RenameWindowsCopyReferences(options.windows, g_DatabaseSet, g_WorldMapData);

  // Folders come before the first file. Each later step runs only while `ok` holds, so a failure
  // skips the rest but still reaches the version reset.
  bool ok = MakeFolders(options, w) && WriteDatabases(w);
  ok = ok && w.Put(w.Data(g_DataPaths[kPathSystem]), [&] {
    return SaveSystemData(g_SystemData, w.Data(g_DataPaths[kPathSystem]), options.systemVersion);
  });
  ok = ok && w.Put(w.Data(g_DataPaths[kPathWorldMap]),
                   [&] { return g_WorldMapData.SaveFile(w.Data(g_DataPaths[kPathWorldMap])); });
  ok = ok && w.Put(w.Data(kCommonPaletteFile),
                   [&] { return g_CommonPalette.SaveFile(w.Data(kCommonPaletteFile)); });
  // WriteStages supplies the path and the writing step. The name is changed first and then moved
  // to the project root, and both Put and `write` get that final path.
  ok = ok && WriteStages(options, [&](const std::string& path, const FileWrite& write) {
         const std::string stored = w.Data(WindowsCopyName(path, options.windows));
         return w.Put(stored, [&] { return write(stored); });
       });
  if (ok && options.pictures) ok = WritePictures(options, w);
  if (ok && options.sounds) ok = WriteSounds(w);
  // The song does not depend on --no-sounds, just as MakeFolders makes the bgm folder in either
  // case.
  ok = ok && w.Put(kSongFile, [] { return WriteSong(kSongFile); });
  if (ok && options.blendTables) ok = WriteBlendTables(w);
  if (ok && options.iniFile) ok = WriteIni(options, w);
  // These paths skip both the renaming and the move to the project root. The general message at
  // the end is kept only if no earlier step has left a reason, since Fail keeps the first.
  if (ok && options.userData)
    ok = WriteUserData([&](const std::string& path, const FileWrite& write) {
           return w.Put(path, [&] { return write(path); });
         }) ||
         w.Fail("cannot write the user data");
  std::string why;
  // Comes after the other writing steps and runs only if they all succeeded.
  if (ok && !FinishWindowsCopy(options.windows, &why)) ok = w.Fail(why);
  g_DataVersion = version;
  return ok;
}

// Walks the arguments once from left to right and stops at the first mistake with a message in
// `error`; options set before it stay set. For plain value switches given twice, the later value
// replaces the earlier one.
bool ParseProjectOptions(const std::vector<std::string>& args, ProjectOptions* options, std::string* dir,
                         std::string* error) {
  // Takes the argument after the switch and moves the caller's index onto it, so the main loop
  // does not read the value as a switch. A value may therefore begin with a dash.
  auto need = [&](size_t& i, std::string* value) {
    if (i + 1 >= args.size()) {
      *error = args[i] + " needs a value";
      return false;
    }
    *value = args[++i];
    return true;
  };
  // By the time a bad number is noticed, `need` has moved the index to the value, so the switch's
  // own name is at i - 1.
  auto number = [&](size_t& i, int64_t* out) {
    std::string v;
    if (!need(i, &v)) return false;
    if (!ParseInt(v, out)) {
      *error = args[i - 1] + ": not a number: " + v;
      return false;
    }
    return true;
  };
  // An empty `dir` marks that no folder has been given yet; the last branches and the check after
  // the loop rely on it.
  dir->clear();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    int64_t n = 0;
    if (a == "--into") {
      if (!need(i, &v)) return false;
      if (v != "data" && v != "default") {
        *error = "--into takes data or default";
        return false;
      }
      options->root = v;
    } else if (a == "--user-data") {
      options->userData = true;
    } else if (a == "--no-pictures") {
      options->pictures = false;
    } else if (a == "--no-sounds") {
      options->sounds = false;
    } else if (a == "--no-ini") {
      options->iniFile = false;
    } else if (a == "--blend-tables") {
      options->blendTables = true;
    } else if (a == "--free-stage") {
      options->freeStage = true;
    } else if (a == "--flat-stage") {
      options->flatStage = true;
    } else if (a == "--stage-width") {
      if (!need(i, &v)) return false;
      long n = std::strtol(v.c_str(), nullptr, 10);
      if (n < 1 || n > 100000) {
        *error = "--stage-width: 1 to 100000 blocks";
        return false;
      }
      options->stageWidth = static_cast<int32_t>(n);
    } else if (a == "--stage-height") {
      if (!number(i, &n)) return false;
      if (n < 15 || n > 1000) {
        *error = "--stage-height: 15 to 1000 blocks";
        return false;
      }
      options->stageHeight = static_cast<int32_t>(n);
    } else if (a == "--pit") {
      if (!number(i, &n)) return false;
      // One lower than the limit for spikes and slimes because a pit also takes column C + 1:
      // 99998 reaches 99999, the last column of the widest stage allowed.
      if (n < 0 || n > 99998) {
        *error = "--pit: a column from 0";
        return false;
      }
      options->pitColumn = static_cast<int32_t>(n);
    } else if (a == "--spikes") {
      if (!number(i, &n)) return false;
      if (n < 0 || n > 99999) {
        *error = "--spikes: a column from 0";
        return false;
      }
      options->spikeColumn = static_cast<int32_t>(n);
    } else if (a == "--slime") {
      if (!number(i, &n)) return false;
      if (n < 0 || n > 99999) {
        *error = "--slime: a column from 0";
        return false;
      }
      options->slimeColumn = static_cast<int32_t>(n);
    } else if (a == "--auto-scroll-y") {
      options->autoScrollY = true;
    } else if (a == "--time-limit") {
      if (!number(i, &n)) return false;
      if (n < 1 || n > 999) {
        *error = "--time-limit: 1 to 999 seconds";
        return false;
      }
      options->timeLimit = static_cast<int32_t>(n);
    } else if (a == "--title") {
      if (!need(i, &v)) return false;
      // The title is kept in its stored form, so characters without a Shift-JIS form are refused
      // here and not when the settings are saved.
      if (!Utf8ToStored(v, &options->title)) {
        *error = "--title: the text has no Shift-JIS form";
        return false;
      }
    } else if (a == "--revisions") {
      if (!need(i, &v)) return false;
      // The given numbers replace the list that was there instead of adding to it.
      options->revisions.clear();
      size_t start = 0;
      // The <= lets an empty last piece be seen: for "001," the second round starts at 4, the
      // text's length, and ParseInt refuses the empty piece. For "001,010" the start moves from 0
      // to 4 to 8 and the loop ends.
      while (start <= v.size()) {
        size_t comma = v.find(',', start);
        if (comma == std::string::npos) comma = v.size();
        int64_t r = 0;
        if (!ParseInt(v.substr(start, comma - start), &r) || r < 0 || r > 999) {
          *error = "--revisions takes numbers 0 to 999 separated by commas";
          return false;
        }
        options->revisions.push_back(static_cast<int>(r));
        start = comma + 1;
      }
    } else if (a == "--stage-version") {
      if (!number(i, &n)) return false;
      options->stageVersion = static_cast<int32_t>(n);
    } else if (a == "--dropped-flows") {
      options->droppedFlows = true;
    } else if (a == "--keep-dropped-flows") {
      // Keeping dropped flows makes sense only when there are some, so this switch turns both on.
      options->droppedFlows = true;
      options->keepDroppedFlows = true;
    } else if (a == "--small-map") {
      options->smallMap = true;
    } else if (a == "--no-hero") {
      options->noHero = true;
    } else if (a == "--start-banner") {
      options->startBanner = true;
    } else if (a == "--pause-shows-stage") {
      options->pauseShowsStage = true;
    } else if (a == "--hero-index0-first") {
      options->heroIndex0First = true;
    } else if (a == "--bad-trailer") {
      options->badTrailer = true;
    } else if (a == "--truncate") {
      if (!number(i, &n)) return false;
      options->truncateStage = n;
    } else if (a == "--block-outside") {
      options->blockOutside = true;
    } else if (a == "--count-bomb") {
      options->countBomb = true;
    } else if (a == "--speed") {
      if (!number(i, &n)) return false;
      options->speedLevel = static_cast<int32_t>(n);
    } else if (a == "--two-backgrounds") {
      options->twoBackgrounds = true;
    } else if (a == "--hit-test") {
      if (!number(i, &n)) return false;
      options->hitTestLevel = static_cast<int32_t>(n);
    } else if (a == "--system-version") {
      if (!number(i, &n)) return false;
      options->systemVersion = static_cast<int32_t>(n);
    } else if (a == "--omit") {
      if (!need(i, &v)) return false;
      options->omit.push_back(Normalise(v));
    } else if (a == "--truncate-file") {
      if (!need(i, &v)) return false;
      // Splits at the last colon, so the path itself may contain one. "database/Sound.dat:100"
      // gives the path with a backslash and 100 bytes; a count of 0 is allowed too.
      const size_t colon = v.rfind(':');
      if (colon == std::string::npos || !ParseInt(v.substr(colon + 1), &n) || n < 0) {
        *error = "--truncate-file takes PATH:BYTES";
        return false;
      }
      options->truncate.emplace_back(Normalise(v.substr(0, colon)), n);
    } else if (ParseWindowsCopySwitch(a, &options->windows)) {
    } else if (ParseMoveFixtureSwitch(a, &options->moves)) {
    } else if (ParseContactFixtureSwitch(a, &options->contacts)) {
    } else if (ParseCountingOption(a, options) || ParsePlayFixtureOption(a, options)) {
    } else if (ParseCodeOption(a, options)) {
    } else if (ParseDisplayFlowOption(a, options, error)) {
      // The parser also returns true for a kind it does not know, but then leaves displayFlow
      // empty and the message set. That is how a bad value is told from a good one here.
      if (options->displayFlow.empty()) return false;
    } else if (a == "--play-control") {
      // Both calls write their own message into `error`, so nothing is added.
      if (!need(i, &v) || !SetPlayControlFixture(v, options, error)) return false;
    } else if (!a.empty() && a[0] == '-') {
      *error = "unknown option " + a;
      // Reached only after the helper parsers above have refused the argument, so a new one has to
      // be placed before this branch.
      return false;
    } else if (dir->empty()) {
      *dir = a;
    } else {
      *error = "one project folder only";
      return false;
    }
  }
  // Checked after the loop, so a faulty switch is reported before a forgotten folder.
  if (dir->empty()) {
    *error = "no project folder given";
    return false;
  }
  return true;
}

}  // namespace mkproject

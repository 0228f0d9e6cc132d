/*
 * Takes the game from a made main window to the title or a started stage, and takes it down again.
 * InitGame is one chain in which later steps read globals that earlier ones filled: databases and
 * project settings, then System.ini, the screen mode, the graphics device, and last fonts, input,
 * sound and the start file. A step that fails makes it return false at once, and UnInitGame
 * releases what was made by then. After InitGraphics, lpDTCon tells the rest which device is in
 * use: set for Direct3D, null for DirectDraw.
 */
#include "shell/init_game.h"

#include <atomic>
#include <cstring>

#include "core/log.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/random.h"
#include "core/thread.h"
#include "core/timing.h"
#include "flows/commands/param_desc.h"
#include "os/clock.h"
#include "os/file_system.h"
#include "os/messages.h"
#include "os/text_convert.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/dd_surface.h"
#include "platform/gfx/soft/ddraw.h"
#include "platform/input/input_state.h"
#include "platform/music/bgm_player.h"
#include "platform/report/system_report.h"
#include "platform/sound/sound_effects.h"
#include "platform/text/face_map.h"
#include "platform/text/font.h"
#include "platform/text/font_glyph_source.h"
#include "platform/ui/main_window.h"
#include "platform/ui/window_system.h"
#include "project/data_paths.h"
#include "project/database_set.h"
#include "project/default_data.h"
#include "project/effect_anim.h"
#include "project/option_data.h"
#include "project/project_load.h"
#include "project/system_data.h"
#include "scene/game_manager.h"
#include "shell/boot_dialog.h"
#include "shell/global_objects.h"
#include "shell/main_window.h"
#include "shell/menus/start_play.h"
#include "shell/screen_mode.h"
#include "shell/system_ini.h"
#include "shell/window_record.h"

int g_bLaunchedByEditor = 0;
uint8_t g_bGameReady = 0;
int g_bWindowed = 0;
int g_nChosenBpp = 0;
// Decided in InitGame on the path without lpDTCon, once the monitor rate can be asked for.
int g_bBlitPresent = 0;
int g_bFreeStage = 0;
int g_bStageSelectPlay = 0;

char g_BgmOggNames[5][260] = {"bgm\\Title.ogg", "bgm\\WorldMap.ogg", "bgm\\Challenge.ogg", "bgm\\Option.ogg",
                              "bgm\\Stage.ogg"};
// Rows here are 264 bytes and those of the Ogg table 260, so the two cannot be walked with one
// stride.
char g_BgmMidiNames[5][264] = {"bgm\\Title.mid", "bgm\\WorldMap.mid", "bgm\\Challenge.mid", "bgm\\Option.mid",
                               "bgm\\Stage.mid"};

const char kNoJapaneseFontText[] =
    "日本語の文字を表示できるフォントが見つかりません！\nメニューや文章の文字が表示されません。\n"
    "IPAゴシック（fonts-ipafont-gothic）などの日本語フォントを入れてください。";

namespace {

// Borrowed, not owned: whoever installs a link keeps it alive until it is replaced. While it is
// null the notices do nothing.
cEditorLink* g_pEditorLink = nullptr;

// Which installed fonts stand in for the project's face, each family tried
// matched or missed, in the log; when none of them has the Japanese glyphs
// (kana and kanji), a box says so, once a run.
void ReportFontFaces(const char* face) {
  for (const std::string& line : text::DescribeFaceLookup(face)) LogLine(line);
  text::FontGlyphSource& glyphs = text::SystemGlyphSource();
  constexpr uint32_t kKana = 0x82A0, kKanji = 0x8ABF;  // "あ", "漢"
  // One kana and one kanji stand for the whole set; a font with kana alone still counts as a miss.
  if (glyphs.HasGlyph(face, kKana) && glyphs.HasGlyph(face, kKanji)) return;
  LogPrintf("Font face : %s : no installed font has the Japanese glyphs", face);
  static std::atomic<bool> shown{false};
  // exchange returns the old value, so just the first caller sees false and shows the box; the log
  // line above is written on each miss.
  if (!shown.exchange(true)) ErrorBox(kNoJapaneseFontText);
}

const char kTextureErrorText[] =
    "テクスチャの作成に失敗しました！\nビデオカードの性能が十分ではないかもしれません。\nSystem.iniファイルで"
    "「Direct3D=0」に変更してDirect3Dを無効にすれば改善される可能性があります。";

// strncpy adds no terminator when the name fills the buffer, so the last byte is set by hand. A
// size of 4 turns "title" into "tit". The size must be at least 1, as size - 1 would wrap at 0.
void CopyName(char* target, size_t size, const std::string& name) {
  std::strncpy(target, name.c_str(), size - 1);
  target[size - 1] = '\0';
}

// Step 31: system sounds 0..16, then Sound database entry k as 16 + k.
void BuildSoundTable() {
  const std::vector<cSoundData>& sounds = g_DatabaseSet.Sounds();
  const size_t entries = sounds.size();
  // Database entry k lands in slot 16 + k, so the last one needs entries + 16 slots. With 3
  // entries n is 19: slots 17 and 18 hold entries 1 and 2, and slot 16, where entry 0 would fall,
  // holds system sound 16. With no entries n is 16 and the i < n test drops system sound 16.
  const size_t n = entries + 16;
  // resize alone would keep the slots of an earlier run; clearing first makes them all new.
  g_SoundSlots.clear();
  g_SoundSlots.resize(n);
  g_SoundDefs.assign(n, cSoundEntry{});
  for (size_t i = 0; i < 17 && i < n; ++i) {
    // The project may name fewer than 17 system sounds; the rest keep the default entry, so the
    // numbering does not shift.
    if (i < g_SystemData.m_SoundFiles.size()) {
      CopyName(g_SoundDefs[i].szFileName, sizeof g_SoundDefs[i].szFileName, g_SystemData.m_SoundFiles[i]);
    }
  }
  // Entry 0 of the database is never loaded.
  for (size_t k = 1; k < entries; ++k) {
    CopyName(g_SoundDefs[16 + k].szFileName, sizeof g_SoundDefs[16 + k].szFileName, sounds[k].m_sFile);
  }
  for (cSoundEntry& def : g_SoundDefs) {
    def.nBufferCount = 1;
    def.nVolume = 0;
    def.nUse = 1;
  }
}

// Step 22: the palette from picture 0 and the transparent colour.
bool SetPaletteAndTransparentColour() {
  // With neither Direct3D nor a DirectDraw palette there is nothing to set, which counts as
  // success.
  if (!(lpDTCon || (lpDDCon && lpDDPalette))) return true;
  if (!DDLoadPaletteFromFile(g_Palette, g_PictureTable, g_bWindowed)) {
    DebugLogPrintf("DDLoadPaletteFromFile失敗");
    return false;
  }
  std::memcpy(g_PaletteSaved, g_Palette, sizeof g_PaletteSaved);
  const cSystemData& s = g_SystemData;
  // The colour comes from the picture unless the project fixes one. In 16 bits the picture is read
  // even then, and the fixed colour is written over the result below; in other depths a fixed
  // colour goes straight to DDSetTransmit.
  if (!s.m_bFixedTransparent || g_ColorDepth.nBits == 16) {
    if (!DDSetTransmitFromFile(g_PictureTable)) {
      DebugLogPrintf("DDSetTransmit失敗");
      return false;
    }
  }
  if (!s.m_bFixedTransparent) return true;
  if (g_ColorDepth.nBits == 16) {
    RGBTRIPLE* t = lpDTCon ? &lpDTCon->rgbTransmit : lpDDCon ? &lpDDCon->rgbTransmit_32 : nullptr;
    if (t) {
      t->rgbtRed = s.m_nTransRed;
      t->rgbtGreen = s.m_nTransGreen;
      t->rgbtBlue = s.m_nTransBlue;
    }
  } else {
    DDSetTransmit(s.m_nTransRed, s.m_nTransGreen, s.m_nTransBlue);
  }
  return true;
}

// Step 25: the three fonts from the table, then the digit pictures.
bool CreateStartFonts() {
  // Must come first: CreateFonts and the face report both read the table it prepares.
  PrepareStartFontTable(lpDTCon ? 1 : 0);
  if (!CreateFonts(g_Fonts, g_FontTable, kFontCount)) return false;
  ReportFontFaces(g_FontTable[0].szFaceName);
  // These flags concern font 1 alone and are set before CreateNumberSurfaces is handed the fonts.
  g_Fonts[1].m_bPictureFont = g_SystemData.m_nTextFontOption ? 1 : 0;
  g_Fonts[1].m_bCentreGlyphs = g_SystemData.m_nTextFontSetting ? 1 : 0;
  return CreateNumberSurfaces(g_NumberSurfaces, g_NumberPictures, kFontCount, g_Fonts, g_FontTable);
}

// Step 34: the stage file of the command line or of "FreeStage".
bool StartFreeStage() {
  // A copy goes to PlayStartFile and is stored again before the outcome is looked at, so the
  // setting holds the path as it stands after the call, even on failure.
  std::string path(g_SystemIni.FreeStage());
  const eStartFile started = PlayStartFile(path);
  g_SystemIni.SetFreeStage(path);
  // Just kFailed stops start-up. An outcome that is neither kFailed nor kPlaying returns true
  // without entering play.
  if (started == eStartFile::kFailed) return false;
  if (started == eStartFile::kPlaying) EnterStartFilePlay(g_GameManager);
  return true;
}

// Makes the device, then shows the window. showCommand is passed by reference because a restored
// window placement can replace it. False means that no device could be started, after the one
// fallback where it applies.
bool InitGraphics(HWND hwnd, int& showCommand) {
  const int vsync = g_SystemIni.m_nVSync != 0 ? 1 : 0;
  if (!DDInit(g_SystemIni.m_nDirect3D, hwnd, 640, 480, g_nChosenBpp, vsync, g_bWindowed, 1, 60, vsync,
              g_Surfaces, g_PictureTable, kPictureCount)) {
    bool retried = false;
    // The fallback applies to a setting of 1 alone; with another value the first failure is final.
    // What the failed attempt made is released before the second one.
    if (g_SystemIni.m_nDirect3D == 1) {
      // Direct3D could not start: DirectDraw with the depth and VSync chosen for it.
      DDUnInit();
      // Written back so that later readers of the setting see DirectDraw, not the mode that
      // failed.
      g_SystemIni.m_nDirect3D = 0;
      ShowWindow(hwnd, g_SystemIni.m_nWindowMode != 0 ? showCommand : SW_SHOWMAXIMIZED);
      retried = DDInit(0, hwnd, 640, 480, g_nChosenBpp, vsync, g_bWindowed, 1, 60, vsync, g_Surfaces,
                       g_PictureTable, kPictureCount);
    }
    if (!retried) {
      DebugLogPrintf("DDInit失敗");
      return false;
    }
  }
  if (lpDTCon) {
    lpDTCon->szTextureErrorMessage = kTextureErrorText;
    LinkDerivedSurfaces();
  }
  if (g_SystemIni.m_nWindowMode != 0) {
    // Has to precede the ShowWindow below, which uses the command it returns.
    showCommand =
        RestoreWindowPlacement(g_MainWindow, g_SystemIni.m_nWindowMode, lpDTCon ? 1 : 0, showCommand);
  }
  // DirectDraw in full screen ignores the command and is maximised; Direct3D and windowed modes
  // obey it.
  ShowWindow(hwnd, (lpDTCon || g_bWindowed) ? showCommand : SW_SHOWMAXIMIZED);
  // Read once the window is shown; from then on WM_MOVE keeps it current.
  g_rcClientScreen = DisplayHost().clientRectOnScreen(hwnd);
  WriteDisplayReport(1);
  DebugLogPrintf("DDInit成功");
  return true;
}

}  // namespace

void SetEditorLink(cEditorLink* link) { g_pEditorLink = link; }
// The first argument tells the notices apart: 1 for the start, 0 for the close.
void NotifyEditorStarted() {
  if (g_pEditorLink) g_pEditorLink->Notify(1, 1);
}
void NotifyEditorClosed(int ended) {
  if (g_pEditorLink) g_pEditorLink->Notify(0, ended ? 1 : 0);
}

std::string StartFileFromArgs(int argc, char** argv) {
  // Joining lets a path with blanks work without quotes: the words "my" and "stage.dat" become "my
  // stage.dat". Several unquoted blanks in a row come back as one.
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  std::string stored;
  if (joined.empty()) return std::string();
  // A name that is no UTF-8 is taken as the Shift-JIS it then is: a file
  // copied from Windows keeps those bytes in its name.
  std::string utf8;
  if (!os::Utf8ToCp932(joined, &stored)) {
    // The conversion serves as a test that the bytes are valid Shift-JIS. Its output is dropped
    // and the original bytes are stored.
    if (!os::Cp932ToUtf8(joined, &utf8)) {
      LogPrintf("Start file : the command line is neither UTF-8 nor Shift-JIS, ignored");
      return std::string();
    }
    stored = joined;
  }
  // '/' is never the trail byte of a double-byte character, so a byte-wise
  // swap is safe.
  for (char& c : stored) {
    if (c == '/') c = '\\';
  }
  return stored;
}

// g_bWindowed and g_nChosenBpp are left alone, since InitGame writes both before InitGraphics
// reads them.
void ResetRunState() {
  os::ResetMessagingForTests();
  ResetTimingState();
  g_MainWindow.ResetForRun();
  g_GameManager.DestroyAllScenes();
  cGameManager& m = g_GameManager;
  m.m_nScene = m.m_nNextScene = m.m_nPrevScene = 0;
  m.m_nTitleChoice = m.m_nPlayMode = m.m_nSelectRow = m.m_nSelectTop = 0;
  // The frame rate and fade speed stay 0 until InitGame sets them to 60 and 10.
  m.m_bRankingOn = m.m_nFps = m.m_nFadeSpeed = m.m_nBgm = 0;
  // The window procedure hands this flag to the close, so a value left from an earlier run would
  // misreport the state of this one.
  g_bGameReady = 0;
  g_bFreeStage = 0;
  g_bStageSelectPlay = 0;
  g_bAppActive.store(0);
}

bool InitGame(const std::string& commandLine, int showCommand) {
  // Asks for a timer resolution of 1 ms; timeEndPeriod in UnInitGame must be given the same value.
  timeBeginPeriod(1);
  SeedRandom(timeGetTime());
  g_DataVersion = kCurrentDataVersion;
  g_bStripCR = 1;
  BuildParamDescTable();

  HWND hwnd = g_MainWindow.m_hWnd;
  if (!CreateDefaultData(hwnd)) {
    LogPrintfBox("「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。");
    return false;
  }
  for (const std::string& folder : g_StartupFolders) os::CreateDirectory(folder);

  if (!LoadDatabases()) {
    LogPrintfBox("データベースの読み込みに失敗…");
    return false;
  }
  g_DatabaseSet.MakeEffectWorkingCopies();
  BuildAnimeFrameTables(g_AnimeFrameTables);
  BuildEffectFrameTables(g_EffectFrameTables);
  BuildCharaEffectTables(g_CharaEffectAnims, g_CharaEffectAnimsRev);
  BuildScrEffectTables(g_ScreenEffectAnims, g_ScreenEffectAnimsRev);

  if (!LoadProjectSettings(g_bLaunchedByEditor)) return false;

  SetSystemIniDefaults(&g_SystemIni, g_SystemData.m_IniKeys);
  if (!ReadSystemIni("System.ini", &g_SystemIni, g_SystemData.m_IniKeys)) {
    LogPrintfBox("System.ini の読み込みに失敗しました！");
    // A failed read is not fatal. The defaults are set a second time to replace whatever the read
    // had already changed.
    SetSystemIniDefaults(&g_SystemIni, g_SystemData.m_IniKeys);
  }
  if (!ChooseBackEnd(&g_SystemIni, &g_MainWindow)) return false;
  // No quote removal: the line is the path. One too long to store is shown,
  // and the title comes rather than the stage System.ini names.
  if (!commandLine.empty() && !g_SystemIni.SetFreeStage(commandLine)) {
    LogPrintfBox("「%s」の読み込みに失敗しました！", commandLine.c_str());
    g_SystemIni.SetFreeStage("");
  }
  g_GameManager.m_nFps = 60;
  g_GameManager.m_nFadeSpeed = 10;
  // At 60 frames a second a held key first repeats after 18 frames, 0.3 seconds, and then every 6
  // frames, 0.1 seconds.
  for (cInputState& record : g_InputRecords) record.SetKeyRepeat(18, 6);

  const cScreenModeResult mode = DecideScreenMode(
      ScreenModeInputFrom(g_SystemIni, g_SystemData, DisplayHost().desktopBpp(), IsOSAtLeast(6, 0)));
  if (!mode.bValid) {
    ErrorBox(mode.szError ? mode.szError : kScreenModeError);
    return false;
  }
  ApplyScreenMode(&g_SystemIni, mode);
  // InitGraphics takes both values from these globals, so they are set before it runs.
  g_bWindowed = mode.bWindowed;
  g_nChosenBpp = mode.nChosenBpp;
  if (mode.bSizingFrame) g_MainWindow.AddStyle(WS_THICKFRAME);

  // Installs the game's window procedure; the handle is then published in g_hWnd, which the menus
  // use to post their close and music requests.
  g_MainWindow.Init();
  g_hWnd.store(hwnd);
  SetWindowTextA(hwnd, g_SystemData.m_strTitle.c_str());
  // The program file has no icon to take on Linux; the window keeps SDL's.

  if (!InitGraphics(hwnd, showCommand)) return false;
  if (!SetPaletteAndTransparentColour()) return false;
  if (!lpDTCon) {
    // Stays 0 when there is no lpDD to ask, and DecideBlitPresent is then given 0.
    DWORD rate = 0;
    if (lpDD) lpDD->GetMonitorFrequency(&rate);
    g_bBlitPresent = DecideBlitPresent(g_bWindowed, g_SystemIni.m_nVSync, int(rate), g_GameManager.m_nFps);
  }
  static const int kStartPictures[] = {1};
  if (!LoadSurfaceSet(g_Surfaces, kStartPictures, 1)) return false;
  if (!CreateStartFonts()) return false;

  SetUpInput(g_DataPaths[kPathKeyConfig]);
  g_OptionData.LoadOptions(g_DataPaths[kPathOption]);
  // Every option indexes a table: a damaged file must not reach past one.
  g_OptionData.ClampValues();
  // Needs the clamped options, because m_nPalette selects the palette to load.
  if (g_ColorDepth.nBits == 8 && !LoadStagePalette(g_OptionData.m_nPalette)) return false;
  if (g_OptionData.m_bMusic) g_BgmPlayer.Init(1, g_BgmOggNames, g_BgmMidiNames, 5);

  // Fills the two tables that DS_LoadAllSounds receives, so it must run before it.
  BuildSoundTable();
  if (!DS_Init(hwnd, 22050, 8, 1)) {
    DebugLogPrintf("DS_Init失敗！");
    return false;
  }
  DS_LoadAllSounds(&g_SoundSlots, &g_SoundDefs, SoundVolumeForLevel(g_OptionData.m_nVolume));

  if (!LoadWorldMapAndCommonPalette()) return false;
  DebugLogPrintf("4");
  // The result becomes InitGame's own: a start file that fails makes the whole start-up fail.
  return StartFreeStage();
}

void UnInitGame() {
  if (lpDTCon || lpDDCon) {
    // The counts come from the fonts, so they are logged before the fonts are released below.
    if (g_Fonts[0].m_lpFastFont_FullAdd) LogPrintf("Font10 : %d", g_Fonts[0].FullCacheCount());
    if (g_Fonts[1].m_lpFastFont_FullAdd) LogPrintf("Font16 : %d", g_Fonts[1].FullCacheCount());
  }
  timeEndPeriod(1);
  DS_UnInit();
  g_BgmPlayer.Release();
  g_GameManager.DestroyAllScenes();
  // Fonts and digit surfaces are released while the graphics library is still up; DDUnInit comes
  // after them.
  for (cFont& font : g_Fonts) font.Release();
  for (DDSURFACEDATA& sd : g_NumberSurfaces) DDReleaseSurface(&sd);
  DDUnInit();
  RemoveHooks();
  // No icon was taken on Linux.
}

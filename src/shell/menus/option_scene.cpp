/*
 * Runs the options menu as a fade in, an interactive step and a fade out, drawing to an off-screen
 * picture that is copied to the back buffer each frame. The interactive step alternates between
 * choosing a row and changing its value, which it edits in g_OptionData through a pointer. A
 * change therefore counts at once, and cancelling means writing the saved value back. The music
 * player and the option file are dealt with only when the fade out has finished.
 */
#include "shell/menus/option_scene.h"

#include "core/checked.h"
#include "core/str_format.h"
#include "os/messages.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_surface.h"
#include "platform/music/bgm_player.h"
#include "platform/sound/cursor_sound.h"
#include "platform/sound/sound_effects.h"
#include "platform/text/font.h"
#include "project/data_paths.h"
#include "project/option_data.h"
#include "project/ranking_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"
#include "scene/scene_fade.h"
#include "shell/global_objects.h"
#include "shell/init_game.h"
#include "shell/menus/menu_cursor.h"
#include "shell/menus/title_scene.h"
#include "shell/requests.h"

namespace {

constexpr int kOptionPictures[] = {kPictureAccessory, kPictureWindow};
constexpr int kOptionPictureCount = 2;
constexpr int kLabelX = 64;
constexpr int kValueX = 208;
constexpr int kCursorX = 48;
constexpr int kEditCursorX = 192;
constexpr int kFirstRowY = 96;
constexpr int kRowHeight = 16;
constexpr int kHeadingY = 32;

cInputState& MenuInput() { return CheckedAt(g_InputRecords, 0); }

// Returns a reference, so an item outside the table gets a static empty string that outlives the
// call.
const std::string& LabelOf(const std::vector<cMenuItemData>& table, int32_t item) {
  static const std::string kNone;
  if (item < 0 || size_t(item) >= table.size()) return kNone;
  return table[size_t(item)].m_strLabel;
}

}  // namespace

std::string OptionValueText(const cOptionData& options, int32_t item) {
  std::string text;
  switch (item) {
    case kOptionPalette:
      IntToPaddedText(text, options.m_nPalette, 0, 0, 0);
      break;
    case kOptionVolume:
      IntToPaddedText(text, options.m_nVolume, 0, 0, 0);
      break;
    case kOptionMusic:
      text = options.m_bMusic == 1 ? "ON" : "OFF";
      break;
    case kOptionRankingMode: {
      const auto& labels = g_SystemData.m_RankingModeTexts;
      // A mode without a label leaves the text empty instead of indexing past the list.
      const int32_t mode = options.m_nRankingMode;
      if (mode >= 0 && size_t(mode) < labels.size()) text = labels[size_t(mode)];
      break;
    }
    case kOptionName:
      text = options.m_strRankingName;
      break;
    default:
      break;
  }
  return text;
}

// A null result also tells SubStepMenu that the item has no value to step through; max is then
// left untouched.
int32_t* OptionValueOf(cOptionData& options, int32_t item, int32_t* max) {
  switch (item) {
    case kOptionPalette:
      *max = kOptionPaletteMax;
      return &options.m_nPalette;
    case kOptionMusic:
      *max = 1;
      return &options.m_bMusic;
    case kOptionVolume:
      *max = kOptionVolumeMax;
      return &options.m_nVolume;
    case kOptionRankingMode:
      *max = kOptionRankingModeMax;
      return &options.m_nRankingMode;
    default:
      return nullptr;
  }
}

// Jumps to the opposite end whatever the overshoot, which is enough for steps of one. With the
// range 0 to 1, 1 + 1 = 2 gives 0 and 0 - 1 gives 1, so either direction toggles the music option.
int32_t WrapOptionValue(int32_t value, int32_t min, int32_t max) {
  if (value < min) return max;
  if (value > max) return min;
  return value;
}

void ApplyOptionChange(int32_t item, const cOptionData& options) {
  if (item == kOptionPalette) {
    // Only 8-bit drawing has palette variants; a missing blend table keeps
    // the old palette (the player has been told).
    LoadStagePalette(options.m_nPalette);
  } else if (item == kOptionVolume) {
    std::vector<DSSOUNDDATA>* sounds = DS_SoundTable();
    if (!sounds) return;
    const LONG volume = SoundVolumeForLevel(options.m_nVolume);
    // Each copy of a sound is a buffer with its own volume, so all of them have to be set. Sounds
    // that are not loaded are passed over.
    for (DSSOUNDDATA& sound : *sounds) {
      if (!sound.IsLoaded()) continue;
      for (size_t copy = 0; copy < sound.lpBuffers.size(); ++copy)
        DS_SetVolume(&sound, int32_t(copy), volume, 0);
    }
  }
}

void ApplyMusicOption() {
  // The music player is the main thread's, as every music request is: the
  // change runs there while this thread waits, and not at all once the close
  // has begun (the close stops and releases the player itself).
  os::RunOnWindowThread(g_hWnd.load(), [] {
    // The player's state is compared with the option, so leaving the scene without changing the
    // music setting neither stops nor restarts the player.
    if (g_BgmPlayer.m_bInit && !g_OptionData.m_bMusic) {
      g_BgmPlayer.Release();
    } else if (!g_BgmPlayer.m_bInit && g_OptionData.m_bMusic) {
      // A player that cannot be set up leaves the music silent; the option
      // stays on.
      g_BgmPlayer.Release();
      g_BgmPlayer.Init(1, g_BgmOggNames, g_BgmMidiNames, 5);
    }
  });
  g_GameManager.m_nBgm = 0;
}

cOptionScene::cOptionScene() {
  SetStepTable<cOptionScene>(
      {&cOptionScene::StepFadeIn, &cOptionScene::StepOptions, &cOptionScene::StepFadeOut});
}

cOptionScene::~cOptionScene() { ReleaseMenuPictures(kOptionPictures, kOptionPictureCount, &g_MenuSurfaces); }

void cOptionScene::Frame() {
  // Input is taken first, so that the step run below works on this frame's buttons.
  TakeMenuInput(MenuInput(), kMenuLatchPlain);
  EnterIfPending();
  RunStep();
}

void cOptionScene::Enter() {
  cMenuSceneSetup setup;
  setup.slot = kMusicOptions;
  setup.pictures = kOptionPictures;
  setup.pictureCount = kOptionPictureCount;
  setup.table = &g_SystemData.m_OptionMenu;
  setup.maxItems = kOptionMenuCount;
  EnterMenuScene(setup, g_GameManager.m_nBgm, m_Items,
                 [](int slot) { SendMessage(g_hWnd.load(), kRequestMusic, WPARAM(slot), 0); });
  // Read only after EnterMenuScene, which is given m_Items to fill. The rows drawn and the
  // cursor's range both depend on this count.
  m_nItemCount = int32_t(m_Items.size());

  DDReleaseSurfaceVector(g_MenuSurfaces);
  g_MenuSurfaces.clear();
  g_MenuPictures.clear();
  // The pointer refers to an element of g_MenuSurfaces, which has just been emptied, so it must
  // not survive until the new surface exists. The drawing methods accept null and skip the
  // picture.
  m_pPicture = nullptr;
  if (DDAddSurface(g_MenuSurfaces, g_MenuPictures, 640, 480, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0)) {
    m_pPicture = &g_MenuSurfaces.back();
    DrawPicture();
  } else {
    // Without a surface the scene cannot be shown, so the program is asked to close. The message
    // is posted, not sent, so Enter still finishes first.
    PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
  }
  m_nSubStep = 0;
}

void cOptionScene::DrawPicture() {
  DDSURFACEDATA* pic = m_pPicture;
  if (!pic) return;
  g_Fonts[2].DrawFrame(pic, 1, 1, 638, 478);
  const std::string& heading = LabelOf(g_SystemData.m_TitleMenu, kTitleOptions);
  // Centred on x = 320 by taking off half a 32-pixel cell for each character: six characters start
  // at 224 and end at 416.
  g_Fonts[2].Draw(pic, 320 - 16 * CountChars(heading.c_str()), kHeadingY, heading.c_str(), 0);
  for (int i = 0; i < m_nItemCount; ++i) {
    const int32_t item = m_Items[size_t(i)];
    const int y = kFirstRowY + kRowHeight * i;
    g_Fonts[1].Draw(pic, kLabelX, y, LabelOf(g_SystemData.m_OptionMenu, item).c_str(), 0);
    g_Fonts[1].Draw(pic, kValueX, y, OptionValueText(g_OptionData, item).c_str(), 0);
  }
  // Cleared only once everything is painted again; DrawScreen repaints whenever it finds the flag
  // set.
  pic->bLost = 0;
}

void cOptionScene::DrawScreen() {
  if (m_pPicture) {
    if (m_pPicture->bLost) DrawPicture();
    DDBlt(&g_BackBufferSD, 0, 0, 640, 480, m_pPicture, 0, 0, 0);
  }
  AnimateColors();
}

void cOptionScene::FadeIn() {
  if (g_ColorDepth.nBits == 8) DrawPicture();
  DrawScreen();
  if (SceneFadeStep(true, double(g_GameManager.m_nFadeSpeed))) m_nStep = 1;
}

void cOptionScene::FadeOut() {
  // Nothing below runs until the fade reports its end, so the music change and the file write wait
  // for the last fade frame.
  if (!SceneFadeStep(false, double(g_GameManager.m_nFadeSpeed))) return;
  FinishMenuFadeOut(&g_BackBufferSD, kSceneOption, g_GameManager.m_nPrevScene, g_GameManager.m_nScene,
                    g_GameManager.m_nNextScene, true, [] {
                      ApplyMusicOption();
                      // Written on every leave; a file that cannot be written
                      // keeps the options of this run only.
                      g_OptionData.SaveOptions(g_DataPaths[kPathOption]);
                    });
}

void cOptionScene::StepFadeIn() { FadeIn(); }
void cOptionScene::StepFadeOut() { FadeOut(); }

void cOptionScene::StepOptions() {
  // Sub-step 0 resets the cursor, 1 is the menu and 2 the editing of a value. The tests follow one
  // another, so the menu already runs in the frame that did the reset.
  if (m_nSubStep == 0) {
    *g_Cursor.m_pCur = cCursorEntry{};
    m_nSubStep = 1;
  }
  if (m_nSubStep == 1)
    SubStepMenu();
  else if (m_nSubStep == 2)
    SubStepEdit();
}

void cOptionScene::LeaveToTitle() {
  g_GameManager.m_nNextScene = kSceneTitle;
  m_nSubStep = 0;
  m_nStep = FadeOutStep();
}

void cOptionScene::SubStepMenu() {
  cInputState& input = MenuInput();
  g_Cursor.MoveGrid(input.m_wDirection, kCursorX, kFirstRowY, 0, kRowHeight, 1, m_nItemCount);
  PlayCursorSound(input, 2, kMenuSeCursor);
  if (input.m_wButtons & kMenuButtonDecide) {
    RequestSe(kMenuSeDecide);
    const int32_t row = g_Cursor.m_pCur->m_nRow;
    // A row outside the list becomes -1, which matches no option, so the press then does nothing
    // beyond its sound.
    const int32_t item = (row >= 0 && row < m_nItemCount) ? m_Items[size_t(row)] : -1;
    m_nEditItem = item;
    int32_t max = 0;
    if (int32_t* value = OptionValueOf(g_OptionData, item, &max)) {
      m_pValue = value;
      m_nMin = 0;
      m_nMax = max;
      // Kept so that a cancel in SubStepEdit can restore it after any number of steps.
      m_nSavedValue = *value;
      // Keeps the menu row's cursor entry underneath while the value is edited; the Pop calls in
      // SubStepEdit return to it.
      g_Cursor.Push(0);
      m_nSubStep = 2;
    } else if (item == kOptionName) {
      // The dialog stores the name into the options directly (the title
      // choice is the options item).
      RequestNameEntry();
      // The name is painted into the picture, so the picture has to be redrawn for the new one to
      // show.
      DrawPicture();
      DrawScreen();
      DrawAccessoryCell(&g_BackBufferSD, g_Cursor.m_pCur->m_nX, g_Cursor.m_pCur->m_nY, kCellSmallCursor);
    } else if (item == kOptionBack) {
      LeaveToTitle();
    }
    return;
  }
  // Leaves just as the back item does: values already changed stay in g_OptionData and are written
  // at the end of the fade out.
  if (input.m_wButtons & kMenuButtonCancel) {
    RequestSe(kMenuSeCancel);
    LeaveToTitle();
    return;
  }
  DrawScreen();
  DrawAccessoryCell(&g_BackBufferSD, g_Cursor.m_pCur->m_nX, g_Cursor.m_pCur->m_nY, kCellSmallCursor);
}

void cOptionScene::SubStepEdit() {
  cInputState& input = MenuInput();
  if (!m_pValue) {
    g_Cursor.Pop(1);
    m_nSubStep = 1;
    return;
  }
  // The new value is applied before the repaint, so the player hears or sees its effect while
  // still editing. The whole picture is redrawn because the value text is part of it.
  const auto change = [&](int32_t by) {
    *m_pValue = WrapOptionValue(*m_pValue + by, m_nMin, m_nMax);
    ApplyOptionChange(m_nEditItem, g_OptionData);
    DrawPicture();
  };
  if (input.m_wDirection & 4) change(+1);
  if (input.m_wDirection & 8) change(-1);
  PlayCursorSound(input, 2, kMenuSeCursor);
  // Nothing is stored here, since the steps have already written the value into g_OptionData.
  if (input.m_wButtons & kMenuButtonDecide) {
    RequestSe(kMenuSeDecide);
    g_Cursor.Pop(1);
    m_nSubStep = 1;
    return;
  }
  if (input.m_wButtons & kMenuButtonCancel) {
    RequestSe(kMenuSeCancel);
    *m_pValue = m_nSavedValue;
    // Restoring the number is not enough: a palette or volume tried out during editing is already
    // in force and has to be set back too.
    ApplyOptionChange(m_nEditItem, g_OptionData);
    g_Cursor.Pop(1);
    m_nSubStep = 1;
    DrawPicture();
    return;
  }
  DrawScreen();
  // The held entry is the menu row being edited. It keeps a sign at its own place, while the
  // cursor stands at x = 192, just left of the values at 208.
  if (const cCursorEntry* held = g_Cursor.m_pPrev) {
    DrawAccessoryCell(&g_BackBufferSD, held->m_nX, held->m_nY, kCellHeldSign);
    DrawAccessoryCell(&g_BackBufferSD, kEditCursorX, held->m_nY, kCellSmallCursor);
  }
}

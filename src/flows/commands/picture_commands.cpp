// Pictures, the screen colour and the background.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <list>

#include "core/checked.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/stored_ints.h"
#include "flows/commands/command_routines.h"
#include "flows/commands/display_command_support.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_surface.h"
#include "platform/report/system_report.h"
#include "play/display/picture.h"
#include "play/display/stage_drawing.h"
#include "play/game_scene.h"
#include "play/play_context.h"
#include "play/play_field.h"
#include "play/play_host.h"
#include "play/play_pictures.h"
#include "play/stage_run.h"
#include "project/command_data.h"
#include "project/database_set.h"
#include "project/picture_data.h"
#include "project/stage_data.h"

const char kPictureLoadFailed[] = "%s 読み込み失敗！";

namespace {

constexpr int32_t kPictureEndOnKey = 0;
constexpr int32_t kBackgroundShow = 0;
constexpr int32_t kBackgroundHide = 1;
constexpr int32_t kBackgroundToggle = 2;

template <class List>
auto At(List& list, size_t index) {
  return std::next(list.begin(), static_cast<std::ptrdiff_t>(std::min(index, list.size())));
}

// Where the picture's surface goes: video memory, or system memory when
// DirectDraw stretches it without the stretch setting or video memory runs low.
int PictureMemory(int32_t percent) {
  if (!lpDDCon) return 0;
  if (percent != 100 && !g_PlayField.m_bVideoStretch) return 1;
  int freeMB = 0, totalMB = 0;
  GetVideoMemoryMB(&freeMB, &totalMB);
  return totalMB > 0 && int64_t{freeMB} * 100 / totalMB < 20 ? 1 : 0;
}

// Picture `index` of the scene's list and its surface, gone.
void ErasePictureAt(cStageRun& run, size_t index) {
  if (index < g_PictureSurfaces.size())
    DDRemoveSurface(g_PictureSurfaces, g_PictureEntries, &*At(g_PictureSurfaces, index));
  if (index < run.m_Pictures.size()) run.m_Pictures.erase(At(run.m_Pictures, index));
}

// The position of a picture's surface in the list; the list's length when it
// is gone (a timed picture may end while the game waits).
size_t SurfaceIndex(const DDSURFACEDATA* surface) {
  size_t n = 0;
  for (const DDSURFACEDATA& s : g_PictureSurfaces) {
    if (&s == surface) break;
    ++n;
  }
  return n;
}

}  // namespace

int32_t CmdShowPicture(cPlayContext& context, cCharaBase* chara, cCommandData* command) {
  cStageRun* run = context.m_pRun;
  if (!run || !command || run->m_bClosing) return 0;
  const auto p = [&](int32_t n) { return CommandParam(*command, n); };
  const int32_t number = static_cast<int16_t>(p(0));
  const bool numbered = p(12) != 0;
  if (number == 0 && !numbered) {
    ClearPictures();
    run->m_Pictures.clear();
    return 0;
  }
  // Replace mode: the numbered picture's place in the lists.
  size_t index = run->m_Pictures.size();
  bool replace = false;
  if (numbered) {
    size_t i = 0;
    for (const cPicture& shown : run->m_Pictures) {
      if (shown.m_bNumbered && shown.m_nId == p(13)) break;
      ++i;
    }
    const bool found = i < run->m_Pictures.size();
    if (found) ErasePictureAt(*run, i);
    if (number == 0) return 0;
    if (found) {
      replace = true;
      index = i;
    }
  }
  const cPictureData& entry = CheckedAt(g_DatabaseSet.Pictures(), number);
  const int32_t percent = p(7);
  cPictureEntry pictureEntry;
  std::strncpy(pictureEntry.szFileName, entry.m_sFile.c_str(), sizeof pictureEntry.szFileName - 1);
  pictureEntry.bTransmit = 1;
  pictureEntry.nDDMemory = PictureMemory(percent);
  if (!replace) index = g_PictureSurfaces.size();
  const auto surfaceAt = g_PictureSurfaces.emplace(At(g_PictureSurfaces, index));
  g_PictureEntries.insert(At(g_PictureEntries, index), pictureEntry);
  DDSURFACEDATA* surface = &*surfaceAt;
  if (DDCreateSurfaceFromFile(surface, pictureEntry.szFileName, pictureEntry.bTransmit, g_ColorDepth.nBits,
                              pictureEntry.nDDMemory, 0, 0, 0, 0, 0, 0) != 0) {
    // The lists stay in step with the pictures shown: the record goes again.
    DDRemoveSurface(g_PictureSurfaces, g_PictureEntries, surface);
    ErrorBoxPrintf(kPictureLoadFailed, entry.m_sFile.c_str());
    DebugLogPrintf(kPictureLoadFailed, entry.m_sFile.c_str());
    context.Host().PostClose();
    return 0;
  }
  const int32_t w = PercentOf(surface->nWidth, percent);
  const int32_t h = PercentOf(surface->nHeight, percent);
  double x = 0.0, y = 0.0;
  PlaceDisplayObject(*run, x, y, w, h, chara, p(1), p(2), p(3), p(4), p(5));
  const int32_t endMode = p(8);
  const int32_t frames = p(14) ? 1 : WrapMul32(p(9), 6);
  const int32_t hold = p(10) != 0 ? 1 : 0;
  run->m_Pictures.insert(
      replace ? At(run->m_Pictures, index) : run->m_Pictures.end(),
      cPicture(number, x, y, w, h, p(11), p(6), percent, endMode, frames, hold, numbered ? 1 : 0, p(13)));
  // Shown until the stage ends, a held picture would wait for nothing: it
  // stays without holding the game.
  if (!hold || (endMode != kPictureEndOnKey && endMode != kPictureEndTimed)) return 0;
  cGameScene* scene = SceneOf(context);
  if (!scene) return 0;
  if (endMode == kPictureEndOnKey)
    scene->m_GameWait.Set(kGameWaitPicture, 1, 0, 0);
  else
    scene->m_GameWait.Set(kGameWaitPicture, 0, frames, 0);
  scene->RunGameWait(false);
  // Found by its surface: nothing else may have moved while the game waited.
  const size_t shown = SurfaceIndex(surface);
  if (shown < g_PictureSurfaces.size()) ErasePictureAt(*run, shown);
  return 0;
}

int32_t CmdScreenColor(cPlayContext& context, cCharaBase*, cCommandData* command) {
  if (!context.m_pRun || !command) return 0;
  int32_t p[8];
  for (int32_t i = 0; i < 8; ++i) p[i] = CommandParam(*command, i);
  context.m_pRun->m_ScreenColor.Set(p);
  return 0;
}

int32_t CmdChangeBackground(cPlayContext&, cCharaBase*, cCommandData* command) {
  if (!command) return 0;
  auto& layers = g_StageData.m_Backgrounds;
  const int32_t n = CommandParam(*command, 0);
  if (n < 1 || static_cast<size_t>(n) > layers.size()) return 0;
  int32_t& visible = layers[static_cast<size_t>(n - 1)].m_bVisible;
  switch (CommandParam(*command, 1)) {
    case kBackgroundShow:
      visible = 1;
      break;
    case kBackgroundHide:
      visible = 0;
      break;
    case kBackgroundToggle:
      visible = visible ? 0 : 1;
      break;
    default:
      break;
  }
  return 0;
}

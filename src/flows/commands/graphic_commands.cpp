// Graphic and animation changes and the three kinds of effect, and the
// placement that effects and pictures share.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/checked.h"
#include "flows/commands/command_routines.h"
#include "flows/commands/display_command_support.h"
#include "flows/flow_instance.h"
#include "play/display/effect_instance.h"
#include "play/display/screen_effect.h"
#include "play/game_scene.h"
#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "play/play_context.h"
#include "play/stage_run.h"
#include "project/command_data.h"
#include "project/database_set.h"
#include "project/effect_data.h"

// Giving 0 for an absent parameter makes 0 the default of each option. A CmdEffect with only its
// number is placed at the screen centre (mode 0) and does not hold the game.
int32_t CommandParam(const cCommandData& command, int32_t n) {
  if (n < 0 || static_cast<size_t>(n) >= command.m_Params.size()) return 0;
  return command.m_Params[static_cast<size_t>(n)];
}

// The context itself wins if it is a game scene; otherwise the global scene is used, which may be
// null, so callers test the result.
cGameScene* SceneOf(cPlayContext& context) {
  if (auto* scene = dynamic_cast<cGameScene*>(&context)) return scene;
  return g_pGameScene;
}

// The scroll position turns screen places into stage dots. The caller's x and y are written only
// on success, so they should hold a usable value beforehand.
bool PlaceDisplayObject(const cStageRun& run, double& x, double& y, int32_t w, int32_t h,
                        const cCharaBase* chara, int32_t mode, int32_t bx, int32_t by, int32_t dx,
                        int32_t dy) {
  const double sx = run.m_ScrollX.m_dPosition, sy = run.m_ScrollY.m_dPosition;
  switch (mode) {
    case kPlaceScreenCentre:
      // The view's centre is 320 dots from its left edge. With a scroll of 100, a width of 101 and
      // dx 5, x is 100 + 320 - 50 + 5 = 375; the shift drops the odd dot.
      x = sx + 320 - (w >> 1) + dx;
      y = sy + 240 - (h >> 1) + dy;
      return true;
    case kPlaceHeroCentre:
      // The hero replaces whatever character was passed in, then shares the centring below.
      chara = run.Hero();
      [[fallthrough]];
    case kPlaceCharaCentre:
      // An item list run without a character (or a stage without a hero)
      // has no centre to place on.
      if (!chara) return false;
      // The character's centre is relative to the screen, so the scroll is added back to reach
      // stage dots.
      x = chara->ScreenCenterX() + sx - (w >> 1) + dx;
      y = chara->ScreenCenterY() + sy - (h >> 1) + dy;
      return true;
    case kPlaceScreenBlocks:
      x = sx + bx * kCellDots + dx;
      y = sy + by * kCellDots + dy;
      return true;
    case kPlaceStageBlocks:
      // Stage blocks ignore the scroll but count from inside the margin, so block 0 lies m_nMargin
      // cells in. The cast comes before the multiplication, so the product is worked out as a
      // double.
      x = static_cast<double>(bx + run.m_ScrollX.m_nMargin) * kCellDots + dx;
      y = static_cast<double>(by + run.m_ScrollY.m_nMargin) * kCellDots + dy;
      return true;
    default:
      return false;
  }
}

int32_t CmdChangeGraphic(cPlayContext&, cCharaBase* chara, cCommandData* command) {
  if (!chara || !command) return 0;
  cCharaData& d = chara->m_CharaData;
  // The parameters are narrowed to the width of the fields: an index of 40000 would be kept as
  // -25536.
  d.m_nPictureKind = static_cast<int8_t>(CommandParam(*command, 0));
  d.m_nPictureIndex = static_cast<int16_t>(CommandParam(*command, 1));
  d.m_nPictureFrame = static_cast<int16_t>(CommandParam(*command, 2));
  // Copied from the narrowed field, so both places hold the same index.
  chara->m_nGraphic = d.m_nPictureIndex;
  return 0;
}

int32_t CmdChangeAnimeSet(cPlayContext&, cCharaBase* chara, cCommandData* command) {
  if (!chara || !command) return 0;
  chara->SetAnimeSet(static_cast<int16_t>(CommandParam(*command, 0)), false);
  return 0;
}

int32_t CmdPlayAnime(cPlayContext& context, cCharaBase* chara, cCommandData* command) {
  if (!chara || !command) return 0;
  // Layers of a flow go with the flow; an item list's stay until replaced.
  const int32_t key = context.m_pCurFlow ? context.m_pCurFlow->m_nSerial : -1;
  const cFrameTimingTable& table = CheckedAt(g_AnimeFrameTables, CommandParam(*command, 0));
  cAnimPattern frames;
  frames.reserve(table.size());
  for (const cFrameTimingEntry& e : table)
    frames.push_back({e.m_nPattern, e.m_nDuration, static_cast<uint8_t>(e.m_nFlag != 0)});
  cAnimeLayer layer;
  layer.m_nFlowKey = key;
  layer.m_Anim.SetPatterns({std::move(frames)});
  // The newest layer goes to the front. The local is moved from here, so its pattern has to be
  // started through front() on the next line.
  chara->m_AnimeLayers.push_front(std::move(layer));
  chara->m_AnimeLayers.front().m_Anim.SetPattern(0, true);
  return 0;
}

int32_t EffectHoldFrames(const cEffectData& entry) {
  // Summed in 64 bits so that long durations cannot overflow before the clamp. Frames of 5 and 10
  // tenths give 30 + 60 = 90.
  int64_t frames = 0;
  for (const cEffectFrameData& f : entry.m_Frames) frames += int64_t{f.m_nDuration} * 6;
  // A damaged entry's times are kept within what the wait counts.
  return static_cast<int32_t>(std::clamp<int64_t>(frames, 0, INT32_MAX));
}

int32_t CmdEffect(cPlayContext& context, cCharaBase* chara, cCommandData* command) {
  cStageRun* run = context.m_pRun;
  // A closing run takes no new effects, and neither does it clear the old ones.
  if (!run || !command || run->m_bClosing) return 0;
  const int32_t number = static_cast<int16_t>(CommandParam(*command, 0));
  // Number 0 is a command to remove all effects of the run, not an entry to play.
  if (number == 0) {
    run->m_Effects.clear();
    return 0;
  }
  // The effect itself reports a bad number (once) and plays entry 0.
  const cEffectData& entry = EffectEntry(number, false);
  const int32_t percent = CommandParam(*command, 6);
  const int32_t w = cEffectInstance::DrawnSize(entry.m_nCellWidth, percent);
  const int32_t h = cEffectInstance::DrawnSize(entry.m_nCellHeight, percent);
  // If placement fails, for example without a hero, the zeros stay and the effect is still added
  // at the stage's origin.
  double x = 0.0, y = 0.0;
  PlaceDisplayObject(*run, x, y, w, h, chara, CommandParam(*command, 1), CommandParam(*command, 2),
                     CommandParam(*command, 3), CommandParam(*command, 4), CommandParam(*command, 5));
  const int32_t hold = CommandParam(*command, 7) != 0 ? 1 : 0;
  // Added before the wait starts, so the effect is already in the list while the game is held.
  run->m_Effects.emplace_back(number, x, y, w, h, hold);
  if (!hold) return 0;
  cGameScene* scene = SceneOf(context);
  // Without a scene the effect still plays, but nothing waits for it.
  if (!scene) return 0;
  // The effect stays in the list and ends by its own animation.
  scene->m_GameWait.Set(kGameWaitEffect, 0, EffectHoldFrames(entry), 0);
  scene->RunGameWait(false);
  return 0;
}

int32_t CmdCharaEffect(cPlayContext&, cCharaBase* chara, cCommandData* command) {
  if (!chara || !command) return 0;
  // Needs no run or scene: the effect state lives in the character, and absent parameters reach
  // Start as 0.
  chara->m_CharaEffect.Start(static_cast<int16_t>(CommandParam(*command, 0)), CommandParam(*command, 1),
                             CommandParam(*command, 2));
  return 0;
}

// Acts on the run as a whole, so the character is ignored and an item list without one can use it.
int32_t CmdScreenEffect(cPlayContext& context, cCharaBase*, cCommandData* command) {
  if (!context.m_pRun || !command) return 0;
  // Effect 0 also switches the virtual back buffer off.
  StartScreenEffect(*context.m_pRun, static_cast<int16_t>(CommandParam(*command, 0)),
                    CommandParam(*command, 1), CommandParam(*command, 2));
  return 0;
}

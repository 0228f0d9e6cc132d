// The second status operation, the vanish and the get-item command.
#include <algorithm>
#include <list>
#include <vector>

#include "core/checked.h"
#include "flows/commands/command_routines.h"
#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "play/objects/shot.h"
#include "play/play_context.h"
#include "play/stage_run.h"
#include "project/command_data.h"
#include "project/common_palette.h"
#include "project/item_data.h"
#include "project/stage_data.h"

namespace {

// These values are matched against the second parameter only when the command addresses a
// character. For subject 2 that same parameter picks a scroll axis, compared with plain 0 and 1.
enum : int32_t {
  kStateVanish = 0,
  kStateTransparent = 1,
  kStateFixedFacing = 2,
  kStateFlying = 3,
  kStateInvincible = 4,
  kStateGiant = 5,
  kStateScrollSync = 6,
};

// A character that vanishes: a computer character is removed, the hero
// loses its life; deaths of others are settled at the next object update.
void Vanish(cStageRun* run, cCharaBase& q, const cCharaBase* actor) {
  // Neither branch deletes the object or takes it out of a list, so a caller may keep walking a
  // character group while it calls this. A controller value other than 0 or 1 leaves the character
  // as it is.
  if (q.m_nController == 1)
    q.m_bRemoved = 1;
  else if (q.m_nController == 0)
    q.m_nHp = 0;
  if (&q != actor && run) run->m_bCheckDeaths = 1;
}

cPlayer* FirstHero() { return g_Players.empty() ? nullptr : &g_Players.front(); }

}  // namespace

int32_t CmdStatus2(cPlayContext& context, cCharaBase* c, cCommandData* command) {
  if (!c || !command) return 0;
  const std::vector<int32_t>& p = command->m_Params;
  const int32_t subject = CheckedAt(p, 0);
  const int32_t state = CheckedAt(p, 1);
  const int32_t v = CheckedAt(p, 2);
  // Subject 2 addresses the stage, so this branch comes before a character is picked and needs no
  // target.
  if (subject == 2) {
    if (!context.m_pRun) return 0;
    if (state == 0) {
      g_StageData.m_nScrollModeX = v;
      // The stored mode and the axis are set together, because the status operation reads the mode
      // back when it changes the scroll speed.
      context.m_pRun->m_ScrollX.SetAutoScroll(v != 0, g_StageData.m_nAutoScrollSpeedX);
    } else if (state == 1) {
      g_StageData.m_nScrollModeY = v;
      context.m_pRun->m_ScrollY.SetAutoScroll(v != 0, g_StageData.m_nAutoScrollSpeedY);
    }
    return 0;
  }
  // A subject other than 1 or 2 falls back to the acting character.
  cCharaBase* q = subject == 1 ? c->m_pTarget : c;
  if (!q) return 0;
  cCharaData& d = q->m_CharaData;
  // Narrowing keeps the low eight bits as a signed value: 200 becomes -56 and 256 becomes 0, which
  // switches a flag off. The form and the screen lock below take their value from v instead.
  const auto byte = static_cast<int8_t>(v);
  switch (state) {
    case kStateVanish:
      Vanish(context.m_pRun, *q, c);
      break;
    case kStateTransparent:
      d.m_bHidden = byte;
      break;
    case kStateFixedFacing:
      d.m_bFixedFacing = byte;
      break;
    case kStateFlying:
      // The form is set on the first player rather than through q, since SetForm is called on a
      // cPlayer.
      if (q->m_nController == 0)
        if (cPlayer* hero = FirstHero()) hero->SetForm(v, true);
      break;
    case kStateInvincible:
      d.m_nInvincible = byte;
      break;
    case kStateGiant: {
      // A size below 1 is no size: the character stays at 1.
      q->SetZoom(std::max<int32_t>(1, byte), q->Zoom());
      // The raw byte is stored, not the raised one: with v = 0 the zoom is 1 while the size field
      // holds 0.
      d.m_nSize = byte;
      // The hit boxes are rebuilt last, when zoom and size both hold their new values.
      if (q->m_nController == 0)
        if (cPlayer* hero = FirstHero()) hero->BuildHitBoxes();
      break;
    }
    case kStateScrollSync:
      d.m_bAutoScrollSync = byte;
      q->m_bScreenLocked = v & 0xFF;
      break;
    default:
      break;
  }
  return 0;
}

int32_t CmdVanish(cPlayContext& context, cCharaBase* c, cCommandData* command) {
  if (!command || !context.m_pRun) return 0;
  cStageRun& run = *context.m_pRun;
  const std::vector<int32_t>& p = command->m_Params;
  const int32_t what = CheckedAt(p, 0);
  const int32_t group = CheckedAt(p, 1);
  const bool onlyInView = CheckedAt(p, 2) == 0;
  if (what == 1) {
    // The group list changes as shots leave it: walk a copy.
    const std::list<cShot*> shots = CheckedAt(run.m_ShotGroups, group);
    for (cShot* shot : shots)
      if (shot->m_bAppeared && (shot->m_bInView || !onlyInView)) RemoveShot(run, *shot);
  } else if (what == 0) {
    // The live list can be walked here, unlike the shots above, because Vanish only sets flags and
    // HP.
    for (cCharaBase* q : CheckedAt(run.m_CharaGroups, group))
      if (q->m_bAppeared && (q->m_bInView || !onlyInView)) Vanish(&run, *q, c);
  }
  return 0;
}

int32_t CmdGetItem(cPlayContext& context, cCharaBase*, cCommandData* command) {
  if (!command) return 0;
  const std::vector<int32_t>& p = command->m_Params;
  const int32_t palette = CheckedAt(p, 0);
  std::vector<cItemData>* items = palette == 0   ? &g_CommonPalette.m_Items
                                  : palette == 1 ? &g_StageData.m_ItemPalette
                                                 : nullptr;
  cPlayer* hero = FirstHero();
  if (!items || !hero) {
    context.m_nEndCode = 0;
    return 0;
  }
  // The palette's own list: what its arrangements change stays for the stage.
  cItemData& item = CheckedAt(*items, CheckedAt(p, 1));
  // The outcome of the list is passed on through the context's end code; the return value stays 0
  // either way.
  context.m_nEndCode = hero->RunCommandList(item.m_Commands);
  return 0;
}

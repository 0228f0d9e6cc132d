// The game wait and the message.
#include <algorithm>
#include <iterator>
#include <string>

#include "core/checked.h"
#include "flows/commands/command_routines.h"
#include "play/display/message.h"
#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "play/play_context.h"
#include "play/play_host.h"
#include "play/stage_run.h"
#include "project/command_data.h"

namespace {

// The wait's kind for a message.
constexpr int32_t kWaitMessage = 1;
constexpr int32_t kSeMessageOpen = 11;

// Takes the entry out of the list with its picture, if the list still holds it.
void RemoveMessage(std::list<cMessage>& messages, const cMessage* entry) {
  // Entries are matched by address and the pointer is never read through, so a message that has
  // already left the list is simply not found.
  for (auto it = messages.begin(); it != messages.end(); ++it) {
    if (&*it != entry) continue;
    it->ReleaseSurface();
    messages.erase(it);
    return;
  }
}

}  // namespace

int32_t CmdGameWait(cPlayContext& context, cCharaBase*, cCommandData* command) {
  if (!command || !context.m_pRun) return 0;
  cStageRun& run = *context.m_pRun;
  // Parameter 0 counts in steps of 6 frames: 10 waits 60 frames.
  const int32_t frames = CheckedAt(command->m_Params, 0) * 6;
  cMessageValues timer;
  timer.m_nKind = kMessageTimer;
  timer.m_nEndMode = kMessageEndTimed;
  timer.m_nDisplayTime = frames;
  timer.m_bFixedOnScreen = 1;
  timer.m_bCountsWhileWaiting = 1;
  // The wait sits in the list as a timer message while HoldGame runs. A std::list keeps an
  // element's address when others come and go, so the pointer still identifies the timer
  // afterwards.
  run.m_Messages.emplace_back(run, timer);
  const cMessage* entry = &run.m_Messages.back();
  context.HoldGame(0, 0, frames, 0, false);
  RemoveMessage(run.m_Messages, entry);
  return 0;
}

// Shows, replaces or erases a message. A numbered message already in the list is reused when the
// new text measures the same, or rebuilt in its place when it does not; otherwise a new one goes
// to the end. With parameter 8 set and an end by key or by time, the game is held here and the
// message is removed afterwards.
int32_t CmdMessage(cPlayContext& context, cCharaBase* chara, cCommandData* command, int32_t keepMessage) {
  if (!command || !context.m_pRun) return 0;
  cStageRun& run = *context.m_pRun;
  if (run.m_bClosing) return 0;
  const std::vector<int32_t>& p = command->m_Params;
  auto param = [&p](int32_t n) { return CheckedAt(p, n); };
  const bool numbered = param(12) != 0;
  const bool erase = param(15) != 0;
  std::list<cMessage>& messages = run.m_Messages;

  enum { kAppend, kReuse, kInsert } mode = kAppend;
  auto at = messages.end();
  if (numbered) {
    at = std::find_if(messages.begin(), messages.end(),
                      [n = param(13)](const cMessage& m) { return m.m_bNumbered && m.m_nNumber == n; });
    if (at != messages.end()) {
      if (erase) {
        at->ReleaseSurface();
        messages.erase(at);
        context.Host().Event("message " + std::to_string(param(13)) + " erased");
        return 0;
      }
      // The size is measured on a copy, expanded when parameter 9 asks for it. The command's own
      // text stays unexpanded and goes to Setup that way, together with the flag.
      std::string text = command->m_strCode;
      if (param(9)) ExpandMessageVariables(text, run);
      int32_t w = 0, h = 0;
      MeasureText(w, h, text);
      if (w == at->m_nWidth && h == at->m_nHeight) {
        mode = kReuse;
      } else {
        at->ReleaseSurface();
        // The erase returns the entry after the old one, so inserting there gives the new message
        // the old one's place in the list.
        at = messages.erase(at);
        mode = kInsert;
      }
    } else if (erase) {
      return 0;
    }
  } else if (erase) {
    // Without a number there is nothing to look up, so an erase command ends here instead of
    // showing its text.
    return 0;
  }

  // Parameter 17 gives a single frame whatever parameter 7 says; otherwise 7 counts in steps of 6
  // frames, so 5 gives 30.
  const int32_t displayTime = param(17) ? 1 : param(7) * 6;
  const int32_t positionMode = param(0);
  int32_t anchor = 0;
  if (positionMode >= 1 && positionMode <= 3 && chara)
    anchor = chara->m_nKey;
  else if (positionMode >= 4 && positionMode <= 6 && !g_Players.empty())
    anchor = g_Players.front().m_nKey;

  cMessageValues v;
  v.m_nKind = kMessageText;
  v.m_strText = command->m_strCode;
  v.m_nPositionMode = positionMode;
  v.m_nBlockX = param(1);
  v.m_nBlockY = param(2);
  v.m_nOffsetX = param(3);
  v.m_nOffsetY = param(4);
  v.m_bKeepOnScreen = param(5);
  v.m_bFixedOnScreen = param(10);
  v.m_nEndMode = param(6);
  v.m_nDisplayTime = displayTime;
  v.m_bCountsWhileWaiting = param(8);
  v.m_nAnchor = anchor;
  v.m_bNoOpening = keepMessage;
  v.m_bExpand = param(9);
  v.m_bRefresh = param(11);
  v.m_nRefreshInterval = param(16);
  v.m_bWindow = param(14);
  v.m_bNumbered = param(12);
  v.m_nNumber = param(13);

  cMessage* shown = nullptr;
  bool made = true;
  if (mode == kReuse) {
    shown = &*at;
    made = shown->Setup(run, v, true);
  } else {
    cMessage message;
    made = message.Setup(run, v, false);
    // The list holds a copy of the local message, so the pointer is taken from the inserted entry,
    // which outlives this block.
    shown = &*messages.insert(mode == kInsert ? at : messages.end(), message);
  }
  context.Host().Event(std::string(mode == kReuse    ? "message reused"
                                   : mode == kInsert ? "message rebuilt"
                                                     : "message") +
                       " " + std::to_string(shown->m_nWidth) + "x" + std::to_string(shown->m_nHeight));
  if (!made) {
    // No window picture: the program cannot go on showing what the game needs.
    context.Host().PostClose();
  }

  if (!param(8)) return 0;
  // Held until the advance key or its time: a window shown until the stage
  // ends has nothing to wait for, so it does not hold the game.
  const int32_t endMode = param(6);
  if (endMode == kMessageEndOnKey) {
    if (!keepMessage) context.Host().RequestSe(kSeMessageOpen);
    context.HoldGame(kWaitMessage, 1, 0, keepMessage, true);
  } else if (endMode == kMessageEndTimed) {
    context.HoldGame(kWaitMessage, 0, displayTime, keepMessage, true);
  } else {
    return 0;
  }
  // If the message left the list during the hold, the search by address finds nothing and the list
  // stays as it is.
  RemoveMessage(messages, shown);
  return 0;
}

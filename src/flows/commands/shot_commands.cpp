// The shot command fires its definition's pattern every tenth of a second
// while it runs; the sword command makes one sword on its first tick.
#include <atomic>
#include <memory>

#include "core/log.h"
#include "flows/commands/command_routines.h"
#include "flows/flow_instance.h"
#include "play/game_scene.h"
#include "play/objects/shot.h"
#include "play/objects/shot_def.h"
#include "play/objects/shot_patterns.h"
#include "play/play_context.h"
#include "project/command_data.h"
#include "project/database_set.h"
#include "project/sword_type_data.h"

namespace {

// The running stage of the context; null outside a stage.
cStageRun* RunOf(cPlayContext& context) {
  if (auto* scene = dynamic_cast<cGameScene*>(&context)) return &scene->m_Run;
  return g_pGameScene ? &g_pGameScene->m_Run : nullptr;
}

// The command's sound, unless it plays only while the character is in view.
void CommandSound(cCharaBase& chara, const cCommandData& data) {
  if (data.m_nSoundOption != 0 && !chara.m_bInView) return;
  RequestCharaSe(chara, data.m_nSound);
}

// A command without its definition, or out of a stage, does nothing.
const cEdShot* DefinitionOf(const cCommandInstance* command, const char* what) {
  if (command && command->m_pCommand && command->m_pCommand->m_pShot)
    return command->m_pCommand->m_pShot.get();
  static std::atomic<bool> said{false};
  LogLineOnce(said, what);
  return nullptr;
}

int32_t InputDirOf(const cPlayContext& context) {
  return context.m_pCurFlow ? context.m_pCurFlow->m_nInputDir : 0;
}

}  // namespace

int32_t CmdShot(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  const cEdShot* d = DefinitionOf(command, "shot command without a shot definition: nothing fired");
  cStageRun* run = RunOf(context);
  if (!chara || !d || !run) return 0;
  if (command->m_nTickCount == 0) {
    CommandSound(*chara, *command->m_pCommand);
    FireShotPattern(*run, *chara, *d, InputDirOf(context));
  }
  if (++command->m_nTickCount >= context.SubSteps() * 6) command->m_nTickCount = 0;
  return 0;
}

int32_t CmdSword(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  const cEdShot* d = DefinitionOf(command, "sword command without a shot definition: no sword");
  cStageRun* run = RunOf(context);
  if (!chara || !d || !run) return 0;
  if (command->m_nTickCount++ != 0) return 0;
  CommandSound(*chara, *command->m_pCommand);
  const auto& types = g_DatabaseSet.SwordTypes();
  const int32_t type = shotdef::Movement(*d);
  // A sword type that is not there, or has no frames, makes no sword.
  if (type < 0 || type >= static_cast<int32_t>(types.size()) ||
      types[static_cast<size_t>(type)].m_Frames.empty()) {
    static std::atomic<bool> said{false};
    LogLineOnce(said, "sword command: its sword type has no frames; no sword");
    return 0;
  }
  const cSwordFrameData& first = types[static_cast<size_t>(type)].m_Frames.front();
  cShotLaunch launch;
  launch.m_nW = first.m_nWidth;
  launch.m_nH = first.m_nHeight;
  auto sword = std::make_unique<cShot>();
  sword->Init(run->m_nNextShotId, *chara, kShotKindSword, *d, launch);
  cShot& added = AddShotToList(*run, std::move(sword));
  ++run->m_nNextShotId;
  added.m_pTarget = nullptr;
  return 0;
}

// The command routines behind the dispatch tables, one section per file.
// The movement, shot, sword, summon and flow-operation routines work on the
// command instance; from the stage clear on they take the character and the
// command definition and keep no state, so flows and item lists share them.
#pragma once
#include <cstdint>
#include <string>

class cCharaBase;
class cPlayContext;
class cCommandData;
class cCommandInstance;
class cFlowInstance;

// command_tables.cpp
// None, wait and loop: the command only takes its time (a loop never reaches
// run time; installation expands it).
int32_t CmdNothing(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);

// move_commands.cpp
int32_t CmdStraightMove(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);
int32_t CmdGroundTurnMove(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);
int32_t CmdCircleMove(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);
int32_t CmdChargeMove(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);
int32_t CmdHomingMove(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);
int32_t CmdScreenAvoidMove(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);
int32_t CmdStopMove(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);
int32_t CmdTurn(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);
int32_t CmdJump(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);
int32_t CmdShot(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);
int32_t CmdSword(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);
// Start handlers, run once per command when flows are installed.
void StartMoveCommand(cPlayContext& context, cCommandInstance* command, cCharaBase* chara);
void StartCircleCommand(cPlayContext& context, cCommandInstance* command, cCharaBase* chara);
void StartHomingCommand(cPlayContext& context, cCommandInstance* command, cCharaBase* chara);
void StartJumpCommand(cPlayContext& context, cCommandInstance* command, cCharaBase* chara);

// summon_commands.cpp
int32_t CmdSummonBlock(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);
int32_t CmdSummonChara(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);
int32_t CmdSummonItem(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);
int32_t CmdFlowControl(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);
int32_t CmdStageClear(cPlayContext& context, cCharaBase* chara, cCommandData* command);
// A stage file a stage clear may name: relative, inside the project folder.
bool IsProjectStagePath(const std::string& path);
// The name without the extension of its last component, ending in ".".
std::string StageNameWithoutExtension(const std::string& path);

// message_commands.cpp
int32_t CmdGameWait(cPlayContext& context, cCharaBase* chara, cCommandData* command);
int32_t CmdMessage(cPlayContext& context, cCharaBase* chara, cCommandData* command, int32_t keepMessage);

// warp_target_commands.cpp
int32_t CmdWarp(cPlayContext& context, cCharaBase* chara, cCommandData* command);
int32_t CmdSetTarget(cPlayContext& context, cCharaBase* chara, cCommandData* command);

// status_operation.cpp
int32_t ExecStatusOperation(cPlayContext& context, cCharaBase* chara, cCommandData* command);

// state_item_commands.cpp
int32_t CmdStatus2(cPlayContext& context, cCharaBase* chara, cCommandData* command);
int32_t CmdVanish(cPlayContext& context, cCharaBase* chara, cCommandData* command);
int32_t CmdGetItem(cPlayContext& context, cCharaBase* chara, cCommandData* command);

// graphic_commands.cpp
int32_t CmdChangeGraphic(cPlayContext& context, cCharaBase* chara, cCommandData* command);
int32_t CmdChangeAnimeSet(cPlayContext& context, cCharaBase* chara, cCommandData* command);
int32_t CmdPlayAnime(cPlayContext& context, cCharaBase* chara, cCommandData* command);
int32_t CmdEffect(cPlayContext& context, cCharaBase* chara, cCommandData* command);
int32_t CmdCharaEffect(cPlayContext& context, cCharaBase* chara, cCommandData* command);
int32_t CmdScreenEffect(cPlayContext& context, cCharaBase* chara, cCommandData* command);

// picture_commands.cpp
int32_t CmdShowPicture(cPlayContext& context, cCharaBase* chara, cCommandData* command);
int32_t CmdScreenColor(cPlayContext& context, cCharaBase* chara, cCommandData* command);
int32_t CmdChangeBackground(cPlayContext& context, cCharaBase* chara, cCommandData* command);

// sound_code_commands.cpp
int32_t CmdPlaySound(cPlayContext& context, cCommandData* command, cCharaBase* chara);
int32_t CmdPlayBgm(cPlayContext& context, cCommandData* command);
int32_t CmdRunCode(cPlayContext& context, cCharaBase* chara, cCommandData* command);
int32_t CmdArrange(cPlayContext& context, cCharaBase* chara, cCommandData* command);

// flow_change_command.cpp: the item list's own command. The table's entry
// queues the change while the hero's flows are being stepped; the hero's
// flow pass applies the queue with bDeferred set.
int32_t ExecFlowChange(cPlayContext& context, cCharaBase* chara, cCommandData* command);
void ExecFlowChange(cPlayContext& context, cCharaBase* chara, cCommandData* command, bool bDeferred);

// arrangements.cpp: applies the arrangements pending on the flow to the
// command definition.
void ApplyArrangementsOfList(cPlayContext& context, cCommandData& command, cCharaBase* chara,
                             cFlowInstance& flow);
// The arrangements the item lists left on the hero, applied to the command
// definition (the caller empties them).
void ApplyArrangementsOfChara(cPlayContext& context, cCommandData& command, cCharaBase* chara);

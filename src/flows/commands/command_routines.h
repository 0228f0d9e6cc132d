// The command routines behind the dispatch tables, one section per file.
// The movement, shot, sword, summon and flow-operation routines work on the
// command instance; from the stage clear on they take the character and the
// command definition and keep no state, so flows and item lists share them.
#pragma once
#include <cstdint>

class cCharaBase;
class cCommandData;
class cCommandInstance;
class cFlowInstance;

// move_commands.cpp
int32_t CmdStraightMove(cCharaBase* chara, cCommandInstance* command);
int32_t CmdGroundTurnMove(cCharaBase* chara, cCommandInstance* command);
int32_t CmdCircleMove(cCharaBase* chara, cCommandInstance* command);
int32_t CmdChargeMove(cCharaBase* chara, cCommandInstance* command);
int32_t CmdHomingMove(cCharaBase* chara, cCommandInstance* command);
int32_t CmdScreenAvoidMove(cCharaBase* chara, cCommandInstance* command);
int32_t CmdStopMove(cCharaBase* chara, cCommandInstance* command);
int32_t CmdTurn(cCharaBase* chara, cCommandInstance* command);
int32_t CmdJump(cCharaBase* chara, cCommandInstance* command);
int32_t CmdShot(cCharaBase* chara, cCommandInstance* command);
int32_t CmdSword(cCharaBase* chara, cCommandInstance* command);
// Start handlers, run once per command when flows are installed.
void StartMoveCommand(cCommandInstance* command, cCharaBase* chara);
void StartCircleCommand(cCommandInstance* command, cCharaBase* chara);
void StartHomingCommand(cCommandInstance* command, cCharaBase* chara);
void StartJumpCommand(cCommandInstance* command, cCharaBase* chara);

// summon_commands.cpp
int32_t CmdSummonBlock(cCharaBase* chara, cCommandInstance* command);
int32_t CmdSummonChara(cCharaBase* chara, cCommandInstance* command);
int32_t CmdSummonItem(cCharaBase* chara, cCommandInstance* command);
int32_t CmdFlowControl(cCharaBase* chara, cCommandInstance* command);
int32_t CmdStageClear(cCharaBase* chara, cCommandData* command);

// message_commands.cpp
int32_t CmdGameWait(cCharaBase* chara, cCommandData* command);
int32_t CmdMessage(cCharaBase* chara, cCommandData* command, int32_t keepMessage);

// warp_target_commands.cpp
int32_t CmdWarp(cCharaBase* chara, cCommandData* command);
int32_t CmdSetTarget(cCharaBase* chara, cCommandData* command);

// status_operation.cpp
int32_t ExecStatusOperation(cCharaBase* chara, cCommandData* command);

// state_item_commands.cpp
int32_t CmdStatus2(cCharaBase* chara, cCommandData* command);
int32_t CmdVanish(cCharaBase* chara, cCommandData* command);
int32_t CmdGetItem(cCharaBase* chara, cCommandData* command);

// graphic_commands.cpp
int32_t CmdChangeGraphic(cCharaBase* chara, cCommandData* command);
int32_t CmdChangeAnimeSet(cCharaBase* chara, cCommandData* command);
int32_t CmdPlayAnime(cCharaBase* chara, cCommandData* command);
int32_t CmdEffect(cCharaBase* chara, cCommandData* command);
int32_t CmdCharaEffect(cCharaBase* chara, cCommandData* command);
int32_t CmdScreenEffect(cCharaBase* chara, cCommandData* command);

// picture_commands.cpp
int32_t CmdShowPicture(cCharaBase* chara, cCommandData* command);
int32_t CmdScreenColor(cCharaBase* chara, cCommandData* command);
int32_t CmdChangeBackground(cCharaBase* chara, cCommandData* command);

// sound_code_commands.cpp
int32_t CmdPlaySound(cCommandData* command, cCharaBase* chara);
int32_t CmdPlayBgm(cCommandData* command);
int32_t CmdRunCode(cCharaBase* chara, cCommandData* command);
int32_t CmdArrange(cCharaBase* chara, cCommandData* command);

// flow_change_command.cpp: the item list's own command.
int32_t ExecFlowChange(cCharaBase* chara, cCommandData* command);

// arrangements.cpp: applies the arrangements pending on the flow to the
// command definition.
void ApplyArrangementsOfList(cCommandData& command, cCharaBase* chara, cFlowInstance& flow);

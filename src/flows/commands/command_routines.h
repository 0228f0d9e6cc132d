// The command routines behind the dispatch tables. Kinds 2 to 16 work on the
// command instance; kinds 17 to 38 take the character and the command
// definition and keep no state, so flows and item lists share them.
#pragma once
#include <cstdint>

class cCharaBase;
class cCommandData;
class cCommandInstance;
class cFlowInstance;

// Flow kinds 2 to 16.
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
int32_t CmdSummonBlock(cCharaBase* chara, cCommandInstance* command);
int32_t CmdSummonChara(cCharaBase* chara, cCommandInstance* command);
int32_t CmdSummonItem(cCharaBase* chara, cCommandInstance* command);
int32_t CmdFlowControl(cCharaBase* chara, cCommandInstance* command);

// Flow kinds 17 to 38 (item kinds 2 to 23).
int32_t CmdStageClear(cCharaBase* chara, cCommandData* command);
int32_t CmdGameWait(cCharaBase* chara, cCommandData* command);
int32_t CmdMessage(cCharaBase* chara, cCommandData* command, int32_t keepMessage);
int32_t CmdWarp(cCharaBase* chara, cCommandData* command);
int32_t CmdSetTarget(cCharaBase* chara, cCommandData* command);
int32_t ExecStatusOperation(cCharaBase* chara, cCommandData* command);
int32_t CmdStatus2(cCharaBase* chara, cCommandData* command);
int32_t CmdVanish(cCharaBase* chara, cCommandData* command);
int32_t CmdGetItem(cCharaBase* chara, cCommandData* command);
int32_t CmdChangeGraphic(cCharaBase* chara, cCommandData* command);
int32_t CmdChangeAnimeSet(cCharaBase* chara, cCommandData* command);
int32_t CmdPlayAnime(cCharaBase* chara, cCommandData* command);
int32_t CmdEffect(cCharaBase* chara, cCommandData* command);
int32_t CmdCharaEffect(cCharaBase* chara, cCommandData* command);
int32_t CmdScreenEffect(cCharaBase* chara, cCommandData* command);
int32_t CmdShowPicture(cCharaBase* chara, cCommandData* command);
int32_t CmdScreenColor(cCharaBase* chara, cCommandData* command);
int32_t CmdChangeBackground(cCharaBase* chara, cCommandData* command);
int32_t CmdPlaySound(cCommandData* command, cCharaBase* chara);
int32_t CmdPlayBgm(cCommandData* command);
int32_t CmdRunCode(cCharaBase* chara, cCommandData* command);
int32_t CmdArrange(cCharaBase* chara, cCommandData* command);

// Item kind 1.
int32_t ExecFlowChange(cCharaBase* chara, cCommandData* command);

// Start handlers, run once per command when flows are installed.
void StartMoveCommand(cCommandInstance* command, cCharaBase* chara);
void StartCircleCommand(cCommandInstance* command, cCharaBase* chara);
void StartHomingCommand(cCommandInstance* command, cCharaBase* chara);
void StartJumpCommand(cCommandInstance* command, cCharaBase* chara);

// Applies the arrangements pending on the flow to the command definition.
void ApplyArrangementsOfList(cCommandData& command, cCharaBase* chara, cFlowInstance& flow);

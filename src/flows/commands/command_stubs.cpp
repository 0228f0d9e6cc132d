// Routines that later pieces of the flows build: each does nothing yet and
// logs its name once.
#include "flows/commands/command_routines.h"
#include "flows/flow_stub_log.h"

// The parameters are unnamed because none is read, so a null character or command makes no
// difference here. The list has no play context, which makes this and the routines below overloads
// separate from the context-taking ones in the header.
int32_t CmdStraightMove(cCharaBase*, cCommandInstance*) {
  // The literal is typed by hand, so it has to follow a rename of the routine or the log would
  // show the old name.
  LogFlowStubOnce("CmdStraightMove");
  return 0;
}

int32_t CmdGroundTurnMove(cCharaBase*, cCommandInstance*) {
  LogFlowStubOnce("CmdGroundTurnMove");
  return 0;
}

// The result is 0 on each call, not just the first: the "once" limits the logging, not the
// routine.
int32_t CmdCircleMove(cCharaBase*, cCommandInstance*) {
  LogFlowStubOnce("CmdCircleMove");
  return 0;
}

int32_t CmdChargeMove(cCharaBase*, cCommandInstance*) {
  LogFlowStubOnce("CmdChargeMove");
  return 0;
}

int32_t CmdHomingMove(cCharaBase*, cCommandInstance*) {
  LogFlowStubOnce("CmdHomingMove");
  return 0;
}

int32_t CmdScreenAvoidMove(cCharaBase*, cCommandInstance*) {
  LogFlowStubOnce("CmdScreenAvoidMove");
  return 0;
}

int32_t CmdStopMove(cCharaBase*, cCommandInstance*) {
  LogFlowStubOnce("CmdStopMove");
  return 0;
}

int32_t CmdTurn(cCharaBase*, cCommandInstance*) {
  LogFlowStubOnce("CmdTurn");
  return 0;
}

int32_t CmdJump(cCharaBase*, cCommandInstance*) {
  LogFlowStubOnce("CmdJump");
  return 0;
}

int32_t CmdShot(cCharaBase*, cCommandInstance*) {
  LogFlowStubOnce("CmdShot");
  return 0;
}

int32_t CmdSword(cCharaBase*, cCommandInstance*) {
  LogFlowStubOnce("CmdSword");
  return 0;
}

int32_t CmdSummonBlock(cCharaBase*, cCommandInstance*) {
  LogFlowStubOnce("CmdSummonBlock");
  return 0;
}

int32_t CmdSummonChara(cCharaBase*, cCommandInstance*) {
  LogFlowStubOnce("CmdSummonChara");
  return 0;
}

int32_t CmdSummonItem(cCharaBase*, cCommandInstance*) {
  LogFlowStubOnce("CmdSummonItem");
  return 0;
}

int32_t CmdFlowControl(cCharaBase*, cCommandInstance*) {
  LogFlowStubOnce("CmdFlowControl");
  return 0;
}

// The second parameter changes here from the command instance to the command definition, so a
// caller that holds an instance has to pass its m_pCommand.
int32_t CmdStageClear(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdStageClear");
  return 0;
}

int32_t CmdGameWait(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdGameWait");
  return 0;
}

// The last parameter is the keep-message number; whatever its value, the result is 0.
int32_t CmdMessage(cCharaBase*, cCommandData*, int32_t) {
  LogFlowStubOnce("CmdMessage");
  return 0;
}

int32_t CmdWarp(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdWarp");
  return 0;
}

int32_t CmdSetTarget(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdSetTarget");
  return 0;
}

int32_t ExecStatusOperation(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("ExecStatusOperation");
  return 0;
}

int32_t CmdStatus2(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdStatus2");
  return 0;
}

int32_t CmdVanish(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdVanish");
  return 0;
}

int32_t CmdGetItem(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdGetItem");
  return 0;
}

// Leaves the character's picture fields as they are, where the context-taking routine in
// graphic_commands.cpp writes them.
int32_t CmdChangeGraphic(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdChangeGraphic");
  return 0;
}

int32_t CmdChangeAnimeSet(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdChangeAnimeSet");
  return 0;
}

int32_t CmdPlayAnime(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdPlayAnime");
  return 0;
}

// No effect is added to the run and no game wait starts, so the caller goes on at once.
int32_t CmdEffect(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdEffect");
  return 0;
}

int32_t CmdCharaEffect(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdCharaEffect");
  return 0;
}

int32_t CmdScreenEffect(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdScreenEffect");
  return 0;
}

int32_t CmdShowPicture(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdShowPicture");
  return 0;
}

int32_t CmdScreenColor(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdScreenColor");
  return 0;
}

int32_t CmdChangeBackground(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdChangeBackground");
  return 0;
}

// The command comes before the character, the reverse of the routines above.
int32_t CmdPlaySound(cCommandData*, cCharaBase*) {
  LogFlowStubOnce("CmdPlaySound");
  return 0;
}

int32_t CmdPlayBgm(cCommandData*) {
  LogFlowStubOnce("CmdPlayBgm");
  return 0;
}

int32_t CmdRunCode(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdRunCode");
  return 0;
}

int32_t CmdArrange(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("CmdArrange");
  return 0;
}

// Gives 0, the same result that the context-taking ExecFlowChange gives for each kind of change.
int32_t ExecFlowChange(cCharaBase*, cCommandData*) {
  LogFlowStubOnce("ExecFlowChange");
  return 0;
}

// A start handler has no result to give, so after the log call the command instance still holds
// the values it came with.
void StartMoveCommand(cCommandInstance*, cCharaBase*) { LogFlowStubOnce("StartMoveCommand"); }

void StartCircleCommand(cCommandInstance*, cCharaBase*) { LogFlowStubOnce("StartCircleCommand"); }

void StartHomingCommand(cCommandInstance*, cCharaBase*) { LogFlowStubOnce("StartHomingCommand"); }

void StartJumpCommand(cCommandInstance*, cCharaBase*) { LogFlowStubOnce("StartJumpCommand"); }

// The definition and the flow are references and must exist, while the character may be null. The
// definition leaves as it came in.
void ApplyArrangementsOfList(cCommandData&, cCharaBase*, cFlowInstance&) {
  LogFlowStubOnce("ApplyArrangementsOfList");
}

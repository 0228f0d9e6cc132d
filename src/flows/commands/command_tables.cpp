/*
 * Turns a command's kind into a call through three arrays indexed by kind: executors and start
 * handlers for flows, handlers for item lists. Most routines are shared by both sides, so small
 * adapters fit them to the two signatures: the flow side unwraps the instance's definition and
 * mostly passes the result on, while the item side replaces it with a fixed one. The executor and
 * item tables are filled from rows checked at compile time, the starters by single assignments.
 * RunItemCommand is the bounds-checked way into the item table.
 */
#include "flows/commands/command_tables.h"

#include <cstddef>

#include "flows/commands/command_routines.h"
#include "flows/flow_instance.h"
#include "play/play_context.h"
#include "project/command_data.h"

// Doing nothing is enough for these kinds because the time a command takes is not counted here. It
// reads none of its arguments, so null pointers do no harm.
int32_t CmdNothing(cPlayContext&, cCharaBase*, cCommandInstance*) { return 0; }

namespace {

// The item-side twin of CmdNothing; it is separate because a handler takes a definition, not an
// instance. Its 0 does not stop the list.
int32_t ItemNothing(cPlayContext&, cCharaBase*, cCommandData*) { return 0; }

// Flow adapters: the stateless routines take the instance's definition.
template <int32_t (*Routine)(cPlayContext&, cCharaBase*, cCommandData*)>
int32_t FlowAdapter(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  // The routine is a template argument, so each use makes a plain function whose address fits the
  // table. The instance is dereferenced without a test and must not be null.
  return Routine(context, chara, command->m_pCommand);
}

// The routine's result becomes the end code of the context instead of the executor's result. The
// executor itself gives 0, so whoever steps the flow learns of the clear from m_nEndCode.
int32_t FlowStageClear(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  context.m_nEndCode = CmdStageClear(context, chara, command->m_pCommand);
  return 0;
}

// The keep flag belongs to the flow being stepped, not to the command. Without a current flow it
// counts as 0.
int32_t FlowMessage(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  const cFlowInstance* flow = context.m_pCurFlow;
  return CmdMessage(context, chara, command->m_pCommand, flow ? flow->m_bKeepMessage : 0);
}

// CmdPlaySound takes the command before the character, so FlowAdapter cannot wrap it; this swaps
// the two.
int32_t FlowPlaySound(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  return CmdPlaySound(context, command->m_pCommand, chara);
}

int32_t FlowPlayBgm(cPlayContext& context, cCharaBase*, cCommandInstance* command) {
  return CmdPlayBgm(context, command->m_pCommand);
}

// Item handlers: the same routines with a fixed result.
template <int32_t (*Routine)(cPlayContext&, cCharaBase*, cCommandData*)>
int32_t ItemAdapter(cPlayContext& context, cCharaBase* chara, cCommandData* command) {
  // The result is dropped on purpose: passing on a nonzero one would read as a stop to the item
  // list, as the 1 of ItemStageClear does.
  Routine(context, chara, command);
  return 0;
}

// The list stops after a stage clear.
int32_t ItemStageClear(cPlayContext& context, cCharaBase* chara, cCommandData* command) {
  // Unlike the flow side, the result is not stored in m_nEndCode here.
  CmdStageClear(context, chara, command);
  return 1;
}

// The flag is passed before it is set. If it starts at 0, the first message gets 0 and each later
// one gets 1, until code elsewhere clears it.
int32_t ItemMessage(cPlayContext& context, cCharaBase* chara, cCommandData* command) {
  CmdMessage(context, chara, command, context.m_bItemMessage);
  context.m_bItemMessage = 1;
  return 0;
}

int32_t ItemPlaySound(cPlayContext& context, cCharaBase* chara, cCommandData* command) {
  CmdPlaySound(context, command, chara);
  return 0;
}

int32_t ItemPlayBgm(cPlayContext& context, cCharaBase*, cCommandData* command) {
  CmdPlayBgm(context, command);
  return 0;
}

// The tables are written as rows naming their kind; each is checked to be in
// kind order, and its length is the table's through the return type.
template <typename Kind, typename Routine>
struct KindRow {
  Kind kind;
  Routine routine;
};

// N is deduced from the rows, so a missing or extra row gives an array of another length, which
// does not convert to the return type of the Build functions and fails to compile.
template <typename Kind, typename Routine, size_t N>
std::array<Routine, N> TableOf(const KindRow<Kind, Routine> (&rows)[N]) {
  std::array<Routine, N> table{};
  for (const auto& row : rows) table[static_cast<size_t>(row.kind)] = row.routine;
  return table;
}

// A new kind needs its row at the position of its enum value. Kinds whose routine differs in
// parameters or in the use of its result have their own Flow function; the rest go through
// FlowAdapter.
constexpr KindRow<eFlowCommandKind, cCommandExecutor> kExecutorRows[] = {
    {kCmdNone, CmdNothing},
    {kCmdWait, CmdNothing},
    {kCmdStraightMove, CmdStraightMove},
    {kCmdGroundTurnMove, CmdGroundTurnMove},
    {kCmdCircleMove, CmdCircleMove},
    {kCmdChargeMove, CmdChargeMove},
    {kCmdHomingMove, CmdHomingMove},
    {kCmdScreenAvoidMove, CmdScreenAvoidMove},
    {kCmdStopMove, CmdStopMove},
    {kCmdTurn, CmdTurn},
    {kCmdJump, CmdJump},
    {kCmdShot, CmdShot},
    {kCmdSword, CmdSword},
    {kCmdSummonBlock, CmdSummonBlock},
    {kCmdSummonChara, CmdSummonChara},
    {kCmdSummonItem, CmdSummonItem},
    {kCmdFlowControl, CmdFlowControl},
    {kCmdStageClear, FlowStageClear},
    {kCmdGameWait, FlowAdapter<CmdGameWait>},
    {kCmdMessage, FlowMessage},
    {kCmdWarp, FlowAdapter<CmdWarp>},
    {kCmdSetTarget, FlowAdapter<CmdSetTarget>},
    {kCmdStatusOperation, FlowAdapter<ExecStatusOperation>},
    {kCmdStatusOperation2, FlowAdapter<CmdStatus2>},
    {kCmdVanish, FlowAdapter<CmdVanish>},
    {kCmdGetItem, FlowAdapter<CmdGetItem>},
    {kCmdChangeGraphic, FlowAdapter<CmdChangeGraphic>},
    {kCmdChangeAnimeSet, FlowAdapter<CmdChangeAnimeSet>},
    {kCmdPlayAnime, FlowAdapter<CmdPlayAnime>},
    {kCmdEffect, FlowAdapter<CmdEffect>},
    {kCmdCharaEffect, FlowAdapter<CmdCharaEffect>},
    {kCmdScreenEffect, FlowAdapter<CmdScreenEffect>},
    {kCmdShowPicture, FlowAdapter<CmdShowPicture>},
    {kCmdScreenColor, FlowAdapter<CmdScreenColor>},
    {kCmdChangeBackground, FlowAdapter<CmdChangeBackground>},
    {kCmdPlaySound, FlowPlaySound},
    {kCmdPlayBgm, FlowPlayBgm},
    {kCmdRunCode, FlowAdapter<CmdRunCode>},
    {kCmdArrange, FlowAdapter<CmdArrange>},
    {kCmdLoop, CmdNothing},
};
// The order check catches a swapped or doubled row, which the length alone would let through and
// which could leave a null entry in the table.
static_assert(RowsInKindOrder(kExecutorRows));

// ExecFlowChange is overloaded; the handler type of the row picks the form with three parameters
// that returns a number. It needs no adapter since it already gives 0.
constexpr KindRow<eItemCommandKind, cItemCommandHandler> kItemHandlerRows[] = {
    {kItemCmdNone, ItemNothing},
    {kItemCmdFlowChange, ExecFlowChange},
    {kItemCmdStageClear, ItemStageClear},
    {kItemCmdGameWait, ItemAdapter<CmdGameWait>},
    {kItemCmdMessage, ItemMessage},
    {kItemCmdWarp, ItemAdapter<CmdWarp>},
    {kItemCmdSetTarget, ItemAdapter<CmdSetTarget>},
    {kItemCmdStatusOperation, ItemAdapter<ExecStatusOperation>},
    {kItemCmdStatusOperation2, ItemAdapter<CmdStatus2>},
    {kItemCmdVanish, ItemAdapter<CmdVanish>},
    {kItemCmdGetItem, ItemAdapter<CmdGetItem>},
    {kItemCmdChangeGraphic, ItemAdapter<CmdChangeGraphic>},
    {kItemCmdChangeAnimeSet, ItemAdapter<CmdChangeAnimeSet>},
    {kItemCmdPlayAnime, ItemAdapter<CmdPlayAnime>},
    {kItemCmdEffect, ItemAdapter<CmdEffect>},
    {kItemCmdCharaEffect, ItemAdapter<CmdCharaEffect>},
    {kItemCmdScreenEffect, ItemAdapter<CmdScreenEffect>},
    {kItemCmdShowPicture, ItemAdapter<CmdShowPicture>},
    {kItemCmdScreenColor, ItemAdapter<CmdScreenColor>},
    {kItemCmdChangeBackground, ItemAdapter<CmdChangeBackground>},
    {kItemCmdPlaySound, ItemPlaySound},
    {kItemCmdPlayBgm, ItemPlayBgm},
    {kItemCmdRunCode, ItemAdapter<CmdRunCode>},
    {kItemCmdArrange, ItemAdapter<CmdArrange>},
    {kItemCmdLoop, ItemNothing},
};
static_assert(RowsInKindOrder(kItemHandlerRows));

}  // namespace

std::array<cCommandExecutor, kFlowCommandKindCount> BuildCommandExecutors() { return TableOf(kExecutorRows); }

std::array<cCommandStarter, kFlowCommandKindCount> BuildCommandStarters() {
  // The braces set each entry to null, and only the kinds assigned below get a handler. Callers
  // have to test for null before calling.
  std::array<cCommandStarter, kFlowCommandKindCount> starters{};
  // These four kinds share one start handler; circle, homing and jump have their own.
  starters[kCmdStraightMove] = StartMoveCommand;
  starters[kCmdGroundTurnMove] = StartMoveCommand;
  starters[kCmdChargeMove] = StartMoveCommand;
  starters[kCmdScreenAvoidMove] = StartMoveCommand;
  starters[kCmdCircleMove] = StartCircleCommand;
  starters[kCmdHomingMove] = StartHomingCommand;
  starters[kCmdJump] = StartJumpCommand;
  return starters;
}

std::array<cItemCommandHandler, kItemCommandKindCount> BuildItemCommandHandlers() {
  return TableOf(kItemHandlerRows);
}

// Filled during static initialisation, so a static initialiser in another source file may still
// find null entries here.
std::array<cCommandExecutor, kFlowCommandKindCount> g_CommandExecutors = BuildCommandExecutors();
std::array<cCommandStarter, kFlowCommandKindCount> g_CommandStarters = BuildCommandStarters();
std::array<cItemCommandHandler, kItemCommandKindCount> g_ItemCommandHandlers = BuildItemCommandHandlers();

int32_t RunItemCommand(cPlayContext& context, cCharaBase* chara, cCommandData* command) {
  // The data layer keeps kinds inside the table; a kind that slips past it
  // must not index past the end.
  if (!command || command->m_nKind >= kItemCommandKindCount) return 0;
  // The character is passed on untested, so a handler must cope with null itself. The result goes
  // back to the list, where 1 from a stage clear ends it.
  return g_ItemCommandHandlers[command->m_nKind](context, chara, command);
}

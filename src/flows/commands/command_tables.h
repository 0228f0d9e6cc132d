// Dispatch of the command kinds: the executors of the 40 flow kinds, the
// start handlers run at installation, and the handlers of the 25 item kinds,
// each table indexed by kind.
#pragma once
#include <array>
#include <cstdint>

#include "project/command_kinds.h"

class cCharaBase;
class cPlayContext;
class cCommandData;
class cCommandInstance;

using cCommandExecutor = int32_t (*)(cPlayContext& context, cCharaBase* chara, cCommandInstance* command);
using cCommandStarter = void (*)(cPlayContext& context, cCommandInstance* command, cCharaBase* chara);
using cItemCommandHandler = int32_t (*)(cPlayContext& context, cCharaBase* chara, cCommandData* command);

// Tests swap single entries for probes and put them back.
extern std::array<cCommandExecutor, kFlowCommandKindCount> g_CommandExecutors;
// Null where the kind has no start handler.
extern std::array<cCommandStarter, kFlowCommandKindCount> g_CommandStarters;
extern std::array<cItemCommandHandler, kItemCommandKindCount> g_ItemCommandHandlers;

// The three tables as built for the run.
std::array<cCommandExecutor, kFlowCommandKindCount> BuildCommandExecutors();
std::array<cCommandStarter, kFlowCommandKindCount> BuildCommandStarters();
std::array<cItemCommandHandler, kItemCommandKindCount> BuildItemCommandHandlers();

// The item kind's handler; a kind outside the table does nothing and gives 0.
int32_t RunItemCommand(cPlayContext& context, cCharaBase* chara, cCommandData* command);

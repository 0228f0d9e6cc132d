// Movement, turn and jump commands and the start handlers of the movement
// kinds (the shot and sword commands are in shot_commands.cpp).
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

#include "core/log.h"
#include "flows/commands/command_routines.h"
#include "flows/flow_instance.h"
#include "play/objects/aiming.h"
#include "play/objects/chara_base.h"
#include "play/play_context.h"
#include "play/play_field.h"
#include "project/command_data.h"

namespace {

// A parameter of a command that may have been stored with fewer.
int32_t ParamOr0(const cCommandData& command, size_t i) {
  return i < command.m_Params.size() ? command.m_Params[i] : 0;
}

constexpr size_t kJumpHeightParam = 2;

constexpr double kPi = std::numbers::pi;
constexpr int32_t kMaxCircleRadius = 20;  // half blocks

// Holds a 64-bit result at the int32 limits instead of letting it wrap to the other sign.
int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// The movement definition of a movement command; a command stored without
// one moves nothing (said once).
const cEdMove* MoveOf(const cCommandInstance* command) {
  const cEdMove* move = command && command->m_pCommand ? command->m_pCommand->m_pMove.get() : nullptr;
  if (!move && command && command->m_pCommand) {
    static std::atomic<bool> said{false};
    LogLineOnce(said, "a movement command without its movement definition does nothing");
  }
  return move;
}

// The start of every movement tick: the screen-fix flags end, and the
// definition is there to move by (null: nothing moves).
const cEdMove* BeginMove(cCharaBase* chara, cCommandInstance* command) {
  // The flags are cleared before the definition is looked up, so they end even for a command that
  // has none.
  if (!chara) return nullptr;
  chara->ClearScreenFix();
  return MoveOf(command);
}

// Walkers move on x only.
void KeepWalkersLevel(const cCharaBase& chara, cCommandInstance& command) {
  // Has to run after the velocity is worked out and before it is applied, or a walker would get
  // the y part of an angled or aimed move.
  if (!chara.m_bFloating) command.m_dVelocityY = 0;
}

void ApplyInstanceVelocity(cCharaBase& chara, cCommandInstance& command, const cEdMove& move, bool force) {
  chara.ApplyMoveVelocity(command.m_dVelocityX, command.m_dVelocityY, command.m_nDirResult, command, move,
                          force);
}

// The screen centre x of the target plus the instance's offset: where a walker aims.
double TargetX(const cCharaBase& target, const cCommandInstance& command) {
  return target.ScreenCenterX() + command.m_nTargetX;
}

}  // namespace

// The velocity is worked out on the first tick only and kept in the instance; later ticks apply
// the same one again, reversed at most when the character turns.
int32_t CmdStraightMove(cPlayContext&, cCharaBase* chara, cCommandInstance* command) {
  const cEdMove* move = BeginMove(chara, command);
  if (!move) return 0;
  cCommandInstance& c = *command;
  if (!c.m_bBegun) {
    c.m_bBegun = 1;
    c.m_nAngle = chara->MoveAngle(c);
    if (move->m_nPointMode == 1) {
      // PointVelocity takes the instance's target offsets, so MoveTargetOffset is called before
      // it.
      chara->MoveTargetOffset(c);
      chara->PointVelocity(c.m_dVelocityX, c.m_dVelocityY, c.m_nDirResult, c.m_dSpeed, c.m_nTargetX,
                           c.m_nTargetY, *move, c.m_nRemain);
    } else if (c.m_nAngle == 0) {
      chara->DirectionVelocity(c.m_dVelocityX, c.m_dVelocityY, c.m_nDirResult, c.m_dSpeed, c.m_nDir);
    } else {
      chara->AngleVelocity(c.m_dVelocityX, c.m_dVelocityY, c.m_nDirResult, c.m_dSpeed, c.m_nDir, c.m_nAngle);
    }
  } else if (move->m_bReverseOnTurn && chara->FacingFixed() && chara->m_bFacingRight != c.m_nLastFacing) {
    // The facing is compared with the one noted at the end of the last tick, so one turn reverses
    // the velocity once: (3, -1) becomes (-3, 1), and turning back restores it.
    c.m_dVelocityX = -c.m_dVelocityX;
    c.m_dVelocityY = -c.m_dVelocityY;
  }
  KeepWalkersLevel(*chara, c);
  ApplyInstanceVelocity(*chara, c, *move, false);
  // Noted after the velocity is applied, so the next tick reacts only to a turn made since then.
  c.m_nLastFacing = chara->m_bFacingRight;
  return 0;
}

// For walkers only. Unlike the straight move, the velocity is set anew on each tick, and it is
// applied with the force flag on.
int32_t CmdGroundTurnMove(cPlayContext&, cCharaBase* chara, cCommandInstance* command) {
  const cEdMove* move = BeginMove(chara, command);
  if (!move || chara->m_bFloating) return 0;
  cCommandInstance& c = *command;
  if (chara->m_dExtSpeedX == 0 && chara->m_dExtSpeedY == 0) {
    chara->TurnBackVelocity(c);
  } else {
    // Knocked back: keep the direction until the knock-back is spent.
    c.m_dVelocityX = chara->FacingSign() * c.m_dSpeed;
    c.m_dVelocityY = 0;
    c.m_nDirResult = 0;
  }
  ApplyInstanceVelocity(*chara, c, *move, true);
  return 0;
}

// Moves along a circle from what StartCircleCommand left in the instance: the radius in
// m_nWork[0], the start angle in m_nWork[1] and the speed. A radius of 0 moves nothing.
int32_t CmdCircleMove(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  const cEdMove* move = BeginMove(chara, command);
  if (!move) return 0;
  cCommandInstance& c = *command;
  if (c.m_nWork[0] == 0) return 0;
  if (!c.m_bBegun) {
    c.m_bBegun = 1;
    c.m_dPhaseX = c.m_dPhaseY = c.m_nWork[1];
  }
  int32_t sense = c.m_nDir;
  // Senses 2 and 3 depend on the facing: 2 becomes 1 when facing right and 0 when facing left, 3
  // the opposite. Only the local copy is resolved, so a turn during the circle changes the sense
  // from the next tick on.
  if (sense == 2) sense = chara->m_bFacingRight ? 1 : 0;
  if (sense == 3) sense = chara->m_bFacingRight ? 0 : 1;
  const double step = context.SubSteps() * c.m_dSpeed;
  double vx = 0, vy = 0;
  // X always uses offset 0, while y uses 90 or 270. These are half a turn apart, so the sense
  // changes the y part alone. A walker or a locked axis keeps 0 there.
  if (!move->m_bLockX) vx = -WaveSpeedX(c.m_nWork[0], 1, c.m_dPhaseX, step, 0) * c.m_dSpeed;
  if (chara->m_bFloating && !move->m_bLockY)
    vy = -WaveSpeedX(c.m_nWork[0], 1, c.m_dPhaseY, step, sense == 1 ? 90 : 270) * c.m_dSpeed;
  chara->ApplyMoveVelocity(vx, vy, 0, c, *move, false);
  return 0;
}

// Aims at the target on the first tick and then holds that course, wherever the target goes;
// CmdHomingMove is the one that aims again.
int32_t CmdChargeMove(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  const cEdMove* move = BeginMove(chara, command);
  if (!move) return 0;
  cCommandInstance& c = *command;
  if (!c.m_bBegun) {
    c.m_bBegun = 1;
    c.m_nAngle = chara->MoveAngle(c);
    chara->MoveTargetOffset(c);
    const cCharaBase* target = chara->m_pTarget;
    if (!target) {
      // The command already counts as begun, so it stands still for the rest of its run even if a
      // target turns up later.
      c.m_dVelocityX = c.m_dVelocityY = 0;
      return 0;
    }
    if (target->m_bDead) return 0;
    if (chara->m_bFloating) {
      double x = 0, y = 0;
      OffsetPoint(*target, x, y, c);
      chara->MoveTowardObject(c, *move, target, x, y);
    } else if (move->m_bLockX) {
      c.m_dVelocityX = 0;
    } else {
      ComputeAimVelocityX(c.m_dVelocityX, c.m_dVelocityY, c.m_nDirResult, target, chara->ScreenCenterX(),
                          TargetX(*target, c), c.m_dSpeed, chara->m_bScreenLocked != 0, false);
    }
    if (c.m_nAngle != 0) {
      // The aimed direction turned by the angle, at the command's speed.
      int32_t a;
      if (!context.m_Switches.m_bChargeAngleAlt) {
        // The angle is cut to whole degrees before the command's angle is added. Aimed along +x at
        // speed 4 with angle 30: 0 + 180 + 30 = 210, so x is -4 * cos 210 = 3.46 and y is -4 * sin
        // 210 = 2.
        a = static_cast<int32_t>(std::trunc(std::atan2(c.m_dVelocityY, c.m_dVelocityX) * 180 / kPi + 180)) +
            c.m_nAngle;
        c.m_dVelocityX = -c.m_dSpeed * std::cos(a * kPi / 180);
      } else {
        // The arguments of atan2 are swapped here and x has no minus, so the two branches are not
        // interchangeable: the same aim also gives 210, but x comes out as -3.46.
        a = static_cast<int32_t>(std::trunc(std::atan2(c.m_dVelocityX, c.m_dVelocityY) * 180 / kPi + 90)) +
            c.m_nAngle;
        c.m_dVelocityX = c.m_dSpeed * std::cos(a * kPi / 180);
      }
      if (chara->m_bFloating) c.m_dVelocityY = -c.m_dSpeed * std::sin(a * kPi / 180);
    }
  }
  KeepWalkersLevel(*chara, c);
  ApplyInstanceVelocity(*chara, c, *move, false);
  return 0;
}

// Aims at the target again and again, at the interval StartHomingCommand put in m_nWork[0].
// Without a target, or with a dead one, the tick ends early: no velocity is applied and the tick
// count stands still.
int32_t CmdHomingMove(cPlayContext&, cCharaBase* chara, cCommandInstance* command) {
  const cEdMove* move = BeginMove(chara, command);
  if (!move) return 0;
  cCommandInstance& c = *command;
  const cCharaBase* target = chara->m_pTarget;
  // Leaves before the begun flag is set, so the offset is still fetched on the first tick that has
  // a target.
  if (!target) return 0;
  if (!c.m_bBegun) {
    c.m_bBegun = 1;
    chara->MoveTargetOffset(c);
  }
  if (target->m_bDead) return 0;
  const bool floating = chara->m_bFloating != 0;
  if (!floating && move->m_bLockX) return 0;
  // The point to aim at now; a walker aims along x only.
  double x = 0, y = 0;
  if (floating)
    OffsetPoint(*target, x, y, c);
  else
    x = TargetX(*target, c);
  auto aim = [&](double ax, double ay) {
    if (floating)
      chara->MoveTowardObject(c, *move, target, ax, ay);
    else
      MoveTowardX(*chara, c, target, ax, chara->m_bScreenLocked != 0, move->m_bCheckArrival != 0);
  };
  // Interval N in ticks: every tick, or the target's path N ticks late.
  const int32_t N = c.m_nWork[0];
  const int32_t k = c.m_nTickCount;
  if (N <= 0) {
    aim(x, y);
  } else if (k == 0) {
    // The first tick has no older point to use, so it aims at the present one and also stores it
    // for the next interval.
    c.m_Visited.clear();
    c.m_Visited.push_back(TruncToInt(x));
    c.m_Visited.push_back(TruncToInt(y));
    aim(x, y);
  } else if (k % N == 0 && c.m_Visited.size() >= 2) {
    // The list holds x and then y of one point, and both must be taken out in that order. With N =
    // 3, tick 0 stores P0, tick 3 aims at P0 and stores P3, tick 6 aims at P3.
    const int32_t oldX = c.m_Visited.front();
    c.m_Visited.pop_front();
    const int32_t oldY = c.m_Visited.front();
    c.m_Visited.pop_front();
    aim(oldX, oldY);
    c.m_Visited.push_back(TruncToInt(x));
    c.m_Visited.push_back(TruncToInt(y));
  }
  KeepWalkersLevel(*chara, c);
  // Between two aims the velocity kept in the instance is applied again.
  ApplyInstanceVelocity(*chara, c, *move, false);
  ++c.m_nTickCount;
  return 0;
}

int32_t CmdScreenAvoidMove(cPlayContext&, cCharaBase* chara, cCommandInstance* command) {
  const cEdMove* move = BeginMove(chara, command);
  if (!move) return 0;
  cCommandInstance& c = *command;
  // The velocity is renewed each tick; the count goes up afterwards, so this call sees the number
  // of ticks before the present one.
  chara->ScreenAvoidVelocity(c, *move);
  KeepWalkersLevel(*chara, c);
  ApplyInstanceVelocity(*chara, c, *move, false);
  ++c.m_nTickCount;
  return 0;
}

// Needs no movement definition. The external, the move and the resulting speeds are all cleared,
// and gravity is switched off as well.
int32_t CmdStopMove(cPlayContext&, cCharaBase* chara, cCommandInstance*) {
  if (!chara) return 0;
  chara->m_dExtSpeedX = chara->m_dExtSpeedY = 0;
  chara->m_dMoveVX = chara->m_dMoveVY = 0;
  chara->m_dVX = chara->m_dVY = 0;
  chara->ClearScreenFix();
  chara->m_bGravityOff = 1;
  return 0;
}

// Works only on a character whose facing is fixed. It turns when the tick count is 0, and the
// count returns to 0 at regular intervals.
int32_t CmdTurn(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  if (!chara || !command || !command->m_pCommand || !chara->FacingFixed()) return 0;
  cCommandInstance& c = *command;
  if (c.m_nTickCount == 0) {
    const int32_t how = ParamOr0(*c.m_pCommand, 0);
    const cCharaBase* target = chara->m_pTarget;
    // Turning to a target that is not there waits for one, without a sound each tick.
    if ((how == 2 || how == 3) && !target) return 0;
    RequestCharaSe(*chara, c.m_pCommand->m_nSound);
    // The left edge plus half the width; the shift drops the half of an odd width, so 33 adds 16.
    auto centre = [](const cCharaBase& ch) { return ch.m_dX + (ch.m_nW >> 1); };
    switch (how) {
      case 0:
        chara->m_bFacingRight = 0;
        break;
      case 1:
        chara->m_bFacingRight = 1;
        break;
      case 2:
      case 3: {
        const bool toward = centre(*target) > centre(*chara);
        // 2 faces the target, 3 faces away. With the target's centre at 200 and the own at 100, 2
        // gives right and 3 gives left. Equal centres count as the target being on the left.
        chara->m_bFacingRight = (how == 2) == toward ? 1 : 0;
        break;
      }
      case 4:
      case 5:
        // 4 faces right for side 1 and left for side 0, 5 the reverse; another side value leaves
        // the facing as it is.
        if (chara->m_nLastBlockSide == 0 || chara->m_nLastBlockSide == 1) {
          const bool right = chara->m_nLastBlockSide == 1;
          chara->m_bFacingRight = (how == 4) == right ? 1 : 0;
        }
        break;
      default:
        break;
    }
  }
  // Once every tenth of a second while the command runs.
  if (++c.m_nTickCount >= context.SubSteps() * 6) c.m_nTickCount = 0;
  return 0;
}

void cJumpControl::ReadSettings() {
  // Parameters the command was stored without become 0. With no command or no flow set, the
  // matching fields keep what they had.
  if (m_pCommand)
    for (size_t i = 0; i < std::size(m_Params); ++i) m_Params[i] = ParamOr0(*m_pCommand, i);
  if (m_pFlow) m_pLastKey = m_pFlow->m_KeyConds.empty() ? nullptr : m_pFlow->m_KeyConds.back();
}

// The character's jump reads and writes the instance through its jump
// state: the begun flag is the jump's started flag, so every run of the
// command may jump once.
int32_t CmdJump(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  if (!chara || !command || !command->m_pCommand) return 0;
  chara->ClearScreenFix();
  // A refused jump leaves the begun flag alone, so a later tick of the same run can still start
  // it.
  if (chara->JumpRefused()) {
    ++command->m_nTickCount;
    return 0;
  }
  const cCommandData& data = *command->m_pCommand;
  cJumpControl jump;
  jump.m_pCommand = &data;
  jump.m_pFlow = context.m_pCurFlow;
  jump.m_nTime = command->m_nTime;
  jump.m_dSpeed = command->m_dSpeed;
  jump.m_bStarted = command->m_bBegun;
  jump.m_nRemaining = command->m_nRemain;
  jump.m_nSound = data.m_nSound;
  chara->StartJump(jump);
  // The jump state is a local, so what StartJump changed must be copied back; otherwise the
  // started flag would be lost and the next tick would begin afresh.
  command->m_dSpeed = jump.m_dSpeed;
  command->m_bBegun = jump.m_bStarted;
  command->m_nRemain = jump.m_nRemaining;
  ++command->m_nTickCount;
  return 0;
}

// Shot and sword commands (shot_commands.cpp).

void StartMoveCommand(cPlayContext& context, cCommandInstance* command, cCharaBase* chara) {
  const cEdMove* move = MoveOf(command);
  // Speed mode 0 keeps the speed and time the instance already has.
  if (!move || move->m_nSpeedMode == 0) return;
  command->ComputeSpeedOrTime(context, *command->m_pCommand, chara ? chara->m_nCloneIndex : 0);
}

// Prepares the instance for CmdCircleMove: radius, start angle and end angle go to m_nWork[0] to
// [2], scaled by the sub-steps. Then either the speed is derived from the time or the time from
// the speed.
void StartCircleCommand(cPlayContext& context, cCommandInstance* command, cCharaBase* chara) {
  const cEdMove* move = MoveOf(command);
  if (!move) return;
  const int64_t S = context.SubSteps();
  const int64_t clone = chara ? chara->m_nCloneIndex : 0;
  int32_t a = 0;
  int32_t sense = command->m_nDir;
  auto flip = [&sense] {
    // Senses 2 and 3 stay, since CmdCircleMove resolves them by the facing.
    if (sense == 0 || sense == 1) sense = 1 - sense;
  };
  if (chara && chara->MirroredStart()) {
    if (move->m_bMirrorX) {
      a = 180;
      flip();
    }
    // With both mirrors set the two flips cancel and only the half turn remains.
    if (move->m_bMirrorY) flip();
  }
  command->m_nDir = static_cast<uint8_t>(sense);
  // Each clone adds one step: radius 3, step 1, clone 2 gives 5, stored as 5 * 16 * 2 = 160 with 2
  // sub-steps. The clone index is 64-bit, so the products are too.
  const int64_t r = std::clamp<int64_t>(move->m_nRadiusStep * clone + move->m_nRadius, 0, kMaxCircleRadius);
  command->m_nWork[0] = Saturate(r * 16 * S);
  command->m_nWork[1] = Saturate((move->m_nAngle + a + move->m_nAngleStep * clone) * S);
  command->m_nWork[2] = Saturate((move->m_nDistance + a + move->m_nDistanceStep * clone) * S);
  // The order is chosen by the definition's own angles, without the clone steps, so the sweep of a
  // clone can still come out negative.
  const double sweep = move->m_nAngle < move->m_nDistance ? double(command->m_nWork[2]) - command->m_nWork[1]
                                                          : double(command->m_nWork[1]) - command->m_nWork[2];
  if (move->m_nSpeedMode == 0) {
    // A command of time 0 runs once: the whole sweep then.
    const double ticks = command->m_nTime != 0 ? command->m_nTime : 1;
    // From 0 to 360 with 2 sub-steps the sweep is 720; over 120 ticks the speed is 720 / 120 / 2 =
    // 3. CmdCircleMove then steps 3 * 2 = 6 a tick, which makes 720 again.
    command->m_dSpeed = sweep / ticks / static_cast<double>(S);
  } else if (move->m_nSpeedMode == 1) {
    if (command->m_dSpeed == 0.0) {
      static std::atomic<bool> said{false};
      LogLineOnce(said, "StartCircleCommand: speed 0 keeps the command's time");
      return;
    }
    const int32_t time = TruncToInt(sweep / command->m_dSpeed / static_cast<double>(S));
    // The sign is dropped because a negative speed or sweep gives a negative time. INT_MIN has no
    // positive counterpart in int32, hence the longest time.
    command->m_nTime = time == INT_MIN ? INT_MAX : std::abs(time);
  }
}

void StartHomingCommand(cPlayContext& context, cCommandInstance* command, cCharaBase* chara) {
  const cEdMove* move = MoveOf(command);
  if (!move) return;
  const int64_t clone = chara ? chara->m_nCloneIndex : 0;
  // Here the radius fields hold the aiming interval: 5 with step 2 and clone 1 gives 7, or 14
  // ticks with 2 sub-steps. Zero or less makes CmdHomingMove aim every tick.
  command->m_nWork[0] =
      Saturate((move->m_nRadiusStep * clone + move->m_nRadius) * int64_t{context.SubSteps()});
  StartMoveCommand(context, command, chara);
}

// The command lasts about until the top of the jump.
void StartJumpCommand(cPlayContext& context, cCommandInstance* command, cCharaBase* chara) {
  if (!chara || !command || !command->m_pCommand) return;
  cCommandData& data = *command->m_pCommand;
  // Only the low byte counts, and it is signed: 255 reads as -1.
  const auto height = static_cast<int8_t>(ParamOr0(data, kJumpHeightParam) & 0xFF);
  command->m_dSpeed = chara->JumpSpeedForHbl(height);
  // A stage without gravity never reaches the top: the longest time instead.
  const int32_t tenths = std::min<int32_t>(chara->FramesFromValue(height), INT16_MAX);
  // This writes to the command definition itself, not just to the running instance, so later
  // readers of its time get the new value.
  data.m_nTime = static_cast<int16_t>(tenths);
  // 5 tenths with 2 sub-steps last 5 * 2 * 6 = 60 ticks. The product is 64-bit so that the limit
  // applies before it could overflow.
  command->m_nTime =
      static_cast<int32_t>(std::min<int64_t>(int64_t(tenths) * context.SubSteps() * 6, INT32_MAX));
}

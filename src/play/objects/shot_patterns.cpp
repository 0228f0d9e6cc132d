/*
 * Turns a shot or summon definition into launched objects. A fire or summon routine fills a
 * cShotLaunch with size, direction, speed, angle and offsets, RunFormation picks the layout, and
 * the layout works out positions and velocities and calls EmitOne per object. The launch record is
 * the shared state: formations overwrite its positions and velocity, and aiming may overwrite its
 * speed. Positions are top-left corners in stage coordinates, made from screen rectangles plus the
 * scroll position, so those rectangles have to be refreshed before a formation runs.
 */
#include "play/objects/shot_patterns.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "flows/flow_instance.h"
#include "play/game_scene.h"
#include "play/objects/aiming.h"
#include "play/objects/player.h"
#include "play/objects/shot_def.h"
#include "play/placement.h"
#include "play/play_field.h"
#include "play/scroll_axis.h"
#include "play/stage_run.h"
#include "play/summon_patterns.h"
#include "project/common_palette.h"
#include "project/stage_data.h"

bool g_bLightningGapless = false;

namespace {

constexpr double kDegree = 3.141592653589793 / 180;

// What the formations read of the shooter and the view.
struct cFrame {
  // Screen rectangle and drawn size of the shooter. Right and bottom are treated as the last pixel
  // inside, hence the + 1 wherever a shot starts just beyond them.
  int32_t L, T, R, B, W, H;
  // The scroll position in full; isx and isy below are the same values truncated. Adding it turns
  // a screen coordinate into a stage coordinate.
  double sx, sy;
  int32_t isx, isy;
  int32_t w, h, n;
  // The gap between shots in pixels and half of it: a parameter of 3 gives 48 and 24. Spread and
  // Surround give parameter 0 another meaning and read it themselves.
  int32_t X, hX;
  double s;
};

// A snapshot, so the shooter's screen rectangle and the launch's size and speed must be set
// beforehand. Later changes to the launch do not reach the frame.
cFrame FrameOf(const cCharaBase& shooter, const cEdShot& d, const cShotLaunch& launch) {
  cFrame f{};
  f.L = shooter.m_rcScreen.m_nLeft;
  f.T = shooter.m_rcScreen.m_nTop;
  f.R = shooter.m_rcScreen.m_nRight;
  f.B = shooter.m_rcScreen.m_nBottom;
  f.W = shooter.m_nDrawW;
  f.H = shooter.m_nDrawH;
  f.sx = g_PlayField.ScrollX().m_dPosition;
  f.sy = g_PlayField.ScrollY().m_dPosition;
  f.isx = TruncToInt(f.sx);
  f.isy = TruncToInt(f.sy);
  f.w = launch.m_nW;
  f.h = launch.m_nH;
  f.n = shotdef::ShotsPerFormation(d);
  f.X = shotdef::FormationParam(d, 0) * 16;
  f.hX = shotdef::FormationParam(d, 0) * 8;
  f.s = launch.m_dSpeed;
  return f;
}

// Angle 0 flies left and 90 flies up, because both components are negated and y grows downward;
// 180 flies right. The speed comes from the launch and not from the frame, so a speed adjusted by
// AngleToTarget takes effect here.
void VelocityAt(cShotLaunch& launch, double angle) {
  launch.m_dVX = -launch.m_dSpeed * std::cos(angle * kDegree);
  launch.m_dVY = -launch.m_dSpeed * std::sin(angle * kDegree);
}

// The point a single shot leaves the shooter from.
void EdgePoint(const cFrame& f, int32_t code, int32_t& x, int32_t& y) {
  // The result is the shot's top-left corner, so half its size is taken off wherever the shot is
  // centred. A diagonal start scales the distance between the two centres by kDiagonal: a shooter
  // 32 high and a shot 16 high give (8 + 16) * kDiagonal upward.
  constexpr double K = kDiagonal;
  const int32_t sideY = f.isy + (f.H >> 1) + f.T - (f.h >> 1);
  const int32_t midX = f.isx + (f.W >> 1) + f.L - (f.w >> 1);
  const int32_t upY = TruncToInt(f.isy + f.T + (f.H >> 1) - ((f.h >> 1) + (f.H >> 1)) * K - (f.h >> 1));
  const int32_t downY =
      TruncToInt(f.isy + f.T + (f.H >> 1) + K * (f.B + (f.h >> 1) - f.T - (f.H >> 1) + 1) - (f.h >> 1));
  const int32_t leftX = TruncToInt((f.W >> 1) + f.isx + f.L + (1 - (f.W >> 1) - (f.w >> 1)) * K - (f.w >> 1));
  const int32_t rightX =
      TruncToInt((f.W >> 1) + f.isx + f.L + K * (f.R + (f.w >> 1) - (f.W >> 1) - f.L + 1) - (f.w >> 1));
  switch (code) {
    case kDirCodeLeft:
      x = f.isx + f.L - f.w + 1, y = sideY;
      break;
    case kDirCodeRight:
      x = f.isx + f.R + 1, y = sideY;
      break;
    case kDirCodeUp:
      x = midX, y = f.isy + f.T - f.h;
      break;
    case kDirCodeDown:
      x = midX, y = f.isy + f.B + 1;
      break;
    case kDirCodeUpLeft:
      x = leftX, y = upY;
      break;
    case kDirCodeDownLeft:
      x = leftX, y = downY;
      break;
    case kDirCodeUpRight:
      x = rightX, y = upY;
      break;
    // Down-right, and also whatever code the cases above do not name.
    default:
      x = rightX, y = downY;
      break;
  }
}

// The line's velocity by direction code.
void LineVelocity(cShotLaunch& launch, const cFrame& f, int32_t code) {
  // Fixed components per direction keep the unused axis at exactly 0, which the sine of a rounded
  // 180 degrees would not give.
  const double ks = kDiagonal * f.s;
  switch (code) {
    case kDirCodeLeft:
      launch.m_dVX = -f.s, launch.m_dVY = 0;
      break;
    case kDirCodeRight:
      launch.m_dVX = f.s, launch.m_dVY = 0;
      break;
    case kDirCodeUp:
      launch.m_dVX = 0, launch.m_dVY = -f.s;
      break;
    case kDirCodeDown:
      launch.m_dVX = 0, launch.m_dVY = f.s;
      break;
    case kDirCodeUpLeft:
      launch.m_dVX = -ks, launch.m_dVY = -ks;
      break;
    case kDirCodeDownLeft:
      launch.m_dVX = -ks, launch.m_dVY = ks;
      break;
    case kDirCodeUpRight:
      launch.m_dVX = ks, launch.m_dVY = -ks;
      break;
    default:
      launch.m_dVX = ks, launch.m_dVY = ks;
      break;
  }
}

// Tells a formation that the plain direction velocity is not enough. The test is on the raw
// number, so an angle of 360, which FireShotPattern makes of a mirrored 0, counts as turned and
// takes the trigonometric path to the same heading.
bool Turned(const cEdShot& d, const cShotLaunch& launch) {
  return launch.m_nAngle != 0 || shotdef::AimsAtTarget(d);
}

// n shots from the first position, one step apart.
void EmitLine(cStageRun& run, int32_t kind, cCharaBase& shooter, const cEdShot& d, cShotLaunch& launch,
              int32_t n) {
  // The first position stays as it was; m_nX and m_nY are the moving copy that EmitOne reads. With
  // n of 0 or less nothing is launched.
  launch.m_nX = launch.m_nFirstX;
  launch.m_nY = launch.m_nFirstY;
  for (int32_t k = 0; k < n; ++k) {
    EmitOne(run, launch, shooter, kind, d);
    launch.m_nX += launch.m_nStepX;
    launch.m_nY += launch.m_nStepY;
  }
}

// The target of the lightning and the surround: null when there is none.
const cGameObject* FormationTarget(const cCharaBase& shooter, const cEdShot& d) {
  // Choice 1 is the first player, 2 the shooter itself, anything else the shooter's current
  // target. Two of these can be null, so callers check before reading a rectangle.
  switch (shotdef::TargetKind(d)) {
    case 1:
      return g_Players.empty() ? nullptr : &g_Players.front();
    case 2:
      return &shooter;
    default:
      return shooter.m_pTarget;
  }
}

// Lays the shots side by side across the flight direction, centred on the shooter. The switch sets
// up the line for the unturned direction; a turned line then has its start and step replaced,
// while a definition whose line does not turn keeps them and changes just the velocity.
void LineA(cStageRun& run, int32_t kind, cCharaBase& S, const cEdShot& d, cShotLaunch& L) {
  const cFrame f = FrameOf(S, d, L);
  const int32_t n = f.n;
  constexpr double K = kDiagonal;
  int32_t ex = 0;
  int32_t ey = 0;
  EdgePoint(f, L.m_nDir, ex, ey);
  // Half the whole length back from the shooter's centre. Three shots 16 high with gaps of 16 span
  // 80 pixels, and 2 * 8 + 3 * 8 = 40 is half of that.
  const int32_t lineY = f.isy + (f.H >> 1) + f.T - (n - 1) * f.hX - n * (f.h >> 1);
  const int32_t lineX = f.isx + (f.W >> 1) + f.L - (n - 1) * f.hX - n * (f.w >> 1);
  const int32_t diagX = TruncToInt(ex - K * (n - 1) * (f.hX + (f.w >> 1)));
  const int32_t diagUp = TruncToInt(ey + K * (n - 1) * ((f.h >> 1) + f.hX));
  const int32_t diagDown = TruncToInt(ey - K * (n - 1) * ((f.h >> 1) + f.hX));
  switch (L.m_nDir) {
    case kDirCodeLeft:
      L.m_nFirstX = TruncToInt(f.L + f.sx + 1 - f.w), L.m_nFirstY = lineY;
      L.m_nStepX = 0, L.m_nStepY = f.X + f.h;
      break;
    case kDirCodeRight:
      L.m_nFirstX = TruncToInt(f.sx + f.R + 1), L.m_nFirstY = lineY;
      L.m_nStepX = 0, L.m_nStepY = f.X + f.h;
      break;
    case kDirCodeUp:
      L.m_nFirstX = lineX, L.m_nFirstY = f.isy + f.T - f.h;
      L.m_nStepX = f.X + f.w, L.m_nStepY = 0;
      break;
    case kDirCodeDown:
      L.m_nFirstX = lineX, L.m_nFirstY = f.isy + f.B + 1;
      L.m_nStepX = f.X + f.w, L.m_nStepY = 0;
      break;
    case kDirCodeUpLeft:
    // Opposite diagonals share one line, since the same slope lies across both: this one runs from
    // lower left to upper right, the default case from upper left to lower right.
    case kDirCodeDownRight:
      L.m_nFirstX = diagX, L.m_nFirstY = diagUp;
      L.m_nStepX = f.X + f.w, L.m_nStepY = -f.X - f.h;
      break;
    default:
      L.m_nFirstX = diagX, L.m_nFirstY = diagDown;
      L.m_nStepX = f.X + f.w, L.m_nStepY = f.X + f.h;
      break;
  }
  LineVelocity(L, f, L.m_nDir);
  if (Turned(d, L) && shotdef::LineTurns(d)) {
    const bool aim = shotdef::AimsAtTarget(d);
    // The first aim is taken from the shooter's centre plus the offset, because the line has no
    // final place yet. It decides how far the line turns around the shooter.
    double c = aim ? AngleToTarget(f.isx + (f.W >> 1) + L.m_nOffX + f.L, f.isy + (f.H >> 1) + L.m_nOffY + f.T,
                                   S, d, L)
                   : DirectionBaseAngle(L.m_nDir);
    c += L.m_nAngle;
    // Replaces the first position from the switch with one that lacks the offsets, which is why
    // they are added further down. Aiming is then repeated from the new position, since the angle
    // to the target differs from there.
    RotatePlacement(L, S, c);
    if (aim) c = AngleToTarget(L.m_nFirstX + (f.w >> 1), L.m_nFirstY + (f.h >> 1), S, d, L) + L.m_nAngle;
    const double sn = std::sin(c * kDegree);
    const double cs = std::cos(c * kDegree);
    // The step follows (sin, -cos) or its reverse, which is at right angles to the velocity (-cos,
    // -sin). The signs choose which end comes first. At angle 0 with three shots 16 high and gaps
    // of 16, y starts 32 below the middle and steps by -32, giving 32, 0 and -32.
    if ((sn >= 0) == (cs >= 0)) {
      L.m_nFirstX -= TruncToInt(sn * (f.hX + (f.w >> 1)) * (n - 1));
      L.m_nStepX = TruncToInt(sn * (f.X + f.w));
      L.m_nFirstY = TruncToInt(cs * (f.hX + (f.h >> 1)) * (n - 1) + L.m_nFirstY);
      L.m_nStepY = TruncToInt(cs * (-f.X - f.h));
    } else {
      L.m_nFirstX = TruncToInt(sn * (f.hX + (f.w >> 1)) * (n - 1) + L.m_nFirstX);
      L.m_nStepX = TruncToInt(sn * (-f.X - f.w));
      L.m_nFirstY = TruncToInt(L.m_nFirstY - cs * (f.hX + (f.h >> 1)) * (n - 1));
      L.m_nStepY = TruncToInt(cs * (f.X + f.h));
    }
    L.m_nFirstX += L.m_nOffX;
    L.m_nFirstY += L.m_nOffY;
    L.m_dVX = -cs * f.s;
    L.m_dVY = -sn * f.s;
  } else {
    L.m_nFirstX += L.m_nOffX;
    L.m_nFirstY += L.m_nOffY;
    // The line keeps its place here. One angle, measured from the centre of the first shot, serves
    // the whole line, so the shots fly parallel.
    if (Turned(d, L)) {
      const double c = shotdef::AimsAtTarget(d)
                           ? AngleToTarget(L.m_nFirstX + (f.w >> 1), L.m_nFirstY + (f.h >> 1), S, d, L)
                           : DirectionBaseAngle(L.m_nDir);
      VelocityAt(L, c + L.m_nAngle);
    }
  }
  EmitLine(run, kind, S, d, L, n);
}

void LineB(cStageRun& run, int32_t kind, cCharaBase& S, const cEdShot& d, cShotLaunch& L) {
  const cFrame f = FrameOf(S, d, L);
  const int32_t leftX = TruncToInt(f.L + f.sx + 1 - f.w);
  const int32_t rightX = TruncToInt(f.sx + f.R + 1);
  // The lowest shot comes first, its bottom row level with the shooter's: a bottom of 131 and a
  // height of 16 start it at 116. The negative step below stacks the others upward from there.
  L.m_nFirstY = f.isy + f.B - f.h + 1;
  switch (L.m_nDir) {
    case kDirCodeLeft:
    case kDirCodeUpLeft:
    case kDirCodeDownLeft:
      L.m_nFirstX = leftX;
      break;
    case kDirCodeUp:
    case kDirCodeDown:
      // Straight up and down name no side, so the facing decides which side of the shooter the
      // stack stands on.
      L.m_nFirstX = S.m_bFacingRight ? rightX : leftX;
      break;
    default:
      L.m_nFirstX = rightX;
      break;
  }
  L.m_nStepX = 0;
  L.m_nStepY = -f.X - f.h;
  LineVelocity(L, f, L.m_nDir);
  L.m_nFirstX += L.m_nOffX;
  L.m_nFirstY += L.m_nOffY;
  if (Turned(d, L)) {
    const double c = shotdef::AimsAtTarget(d)
                         ? AngleToTarget(L.m_nFirstX + (f.w >> 1), L.m_nFirstY + (f.h >> 1), S, d, L)
                         : DirectionBaseAngle(L.m_nDir);
    VelocityAt(L, c + L.m_nAngle);
  }
  EmitLine(run, kind, S, d, L, f.n);
}

// Fans the shots out from a single point. That point is settled first, turned around the shooter
// if the definition asks for it, and the aim is measured afterwards from where the shots really
// start.
void Spread(cStageRun& run, int32_t kind, cCharaBase& S, const cEdShot& d, cShotLaunch& L) {
  const cFrame f = FrameOf(S, d, L);
  const bool aim = shotdef::AimsAtTarget(d);
  int32_t px = 0;
  int32_t py = 0;
  EdgePoint(f, L.m_nDir, px, py);
  L.m_nFirstX = px + L.m_nOffX;
  L.m_nFirstY = py + L.m_nOffY;
  if (Turned(d, L) && shotdef::LineTurns(d)) {
    const double c = aim ? AngleToTarget(f.isx + (f.W >> 1) + L.m_nOffX + f.L,
                                         f.isy + (f.H >> 1) + L.m_nOffY + f.T, S, d, L)
                         : DirectionBaseAngle(L.m_nDir);
    // Overwrites the first position, offsets included, so adding them again below does not count
    // them twice.
    RotatePlacement(L, S, c + L.m_nAngle);
    L.m_nFirstX += L.m_nOffX;
    L.m_nFirstY += L.m_nOffY;
  }
  const double c = aim ? AngleToTarget(L.m_nFirstX + (f.w >> 1), L.m_nFirstY + (f.h >> 1), S, d, L)
                       : DirectionBaseAngle(L.m_nDir);
  const double p1 = shotdef::FormationParam(d, 0);
  const int32_t n = f.n;
  // Half the fan lies on each side of the middle angle. With 30 degrees between shots, three start
  // at -30 and run -30, 0, 30; four start at -45 and run -45, -15, 15, 45, so no shot flies down
  // the middle. The sum is a double to keep half steps such as 7.5.
  double angle = c + L.m_nAngle - p1 * ((n & 1) ? (n >> 1) : ((n >> 1) - 0.5));
  L.m_nX = L.m_nFirstX;
  L.m_nY = L.m_nFirstY;
  for (int32_t k = 0; k < n; ++k) {
    VelocityAt(L, angle);
    EmitOne(run, L, S, kind, d);
    angle += p1;
  }
}

// Draws lines of shots from the edge of the view through the target, in the direction of flight,
// with optional parallel rows. Without a target nothing is launched.
void Lightning(cStageRun& run, int32_t kind, cCharaBase& S, const cEdShot& d, cShotLaunch& L) {
  const cGameObject* target = FormationTarget(S, d);
  if (!target) return;
  const cFrame f = FrameOf(S, d, L);
  constexpr double K = kDiagonal;
  const int32_t cx = target->m_rcScreen.m_nLeft + (target->m_nDrawW >> 1);
  const int32_t cy = target->m_rcScreen.m_nTop + (target->m_nDrawH >> 1);
  const int32_t rows = shotdef::FormationParam(d, 1);
  const int32_t p3 = shotdef::FormationParam(d, 2);
  const int32_t q = p3 * 16;
  // Half the width of all rows, so that they centre on the target. Four rows 32 pixels apart give
  // 1 * 32 + 16 = 48, half of 3 * 32; three rows give 32.
  const int32_t shift = ((rows - 1) >> 1) * q + ((rows & 1) == 0 ? p3 * 8 : 0);
  // The switch removes just the gap along the line; the distance between rows stays.
  const int32_t t = g_bLightningGapless ? 0 : f.X;
  const int32_t w = f.w;
  const int32_t h = f.h;
  int32_t& x = L.m_nFirstX;
  int32_t& y = L.m_nFirstY;
  // Each line starts at the edge the shots come from, in a view of 640 by 480: flying left begins
  // at the right edge, flying up at the bottom. The row step lies across the flight, and the start
  // moves back by shift along it.
  switch (L.m_nDir) {
    case kDirCodeLeft:
      x = TruncToInt(f.sx + 640 - w), y = f.isy + cy - (h >> 1);
      L.m_nStepX = -w - t, L.m_nStepY = 0, L.m_nRowStepX = 0, L.m_nRowStepY = q;
      if (rows >= 2) y -= shift;
      break;
    case kDirCodeRight:
      x = f.isx, y = f.isy + cy - (h >> 1);
      L.m_nStepX = w + t, L.m_nStepY = 0, L.m_nRowStepX = 0, L.m_nRowStepY = q;
      if (rows >= 2) y -= shift;
      break;
    case kDirCodeUp:
      x = f.isx + cx - (w >> 1), y = TruncToInt(f.sy + 480 - h);
      L.m_nStepX = 0, L.m_nStepY = -h - t, L.m_nRowStepX = q, L.m_nRowStepY = 0;
      if (rows >= 2) x -= shift;
      break;
    case kDirCodeDown:
      x = f.isx + cx - (w >> 1), y = f.isy;
      L.m_nStepX = 0, L.m_nStepY = h + t, L.m_nRowStepX = q, L.m_nRowStepY = 0;
      if (rows >= 2) x -= shift;
      break;
    case kDirCodeUpLeft: {
      const int32_t dR = 640 - cx;
      const int32_t dB = 480 - cy;
      // Going back from the target along the diagonal, the nearer edge is met first. A target at
      // (500, 200) is 140 from the right edge and 280 from the bottom, so the first shot has its
      // lower right corner at (640, 340). The other diagonals do the same with their own two
      // edges.
      if (dR < dB)
        x = TruncToInt(f.sx + 640 - w), y = TruncToInt(f.sy + cy + dR - h);
      else
        x = TruncToInt(f.sx + cx + dB - w), y = TruncToInt(f.sy + 480 - h);
      L.m_nStepX = TruncToInt(-(w + t) * K), L.m_nStepY = TruncToInt(-(h + t) * K);
      L.m_nRowStepX = TruncToInt(q * K), L.m_nRowStepY = TruncToInt(-q * K);
      // Rows step right and up here, so centring them moves the start left and down; the signs
      // must stay opposite to those of the row step.
      if (rows >= 2) x -= TruncToInt(K * shift), y += TruncToInt(K * shift);
      break;
    }
    case kDirCodeDownLeft: {
      const int32_t dR = 640 - cx;
      const int32_t dT = cy;
      if (dR < dT)
        x = TruncToInt(f.sx + 640 - w), y = TruncToInt(f.sy + cy - dR);
      else
        x = TruncToInt(f.sx + cx + dT - w), y = TruncToInt(f.sy);
      L.m_nStepX = TruncToInt(-(w + t) * K), L.m_nStepY = TruncToInt((h + t) * K);
      L.m_nRowStepX = TruncToInt(q * K), L.m_nRowStepY = TruncToInt(q * K);
      if (rows >= 2) x -= TruncToInt(K * shift), y -= TruncToInt(K * shift);
      break;
    }
    case kDirCodeUpRight: {
      const int32_t dL = cx;
      const int32_t dB = 480 - cy;
      if (dL < dB)
        x = TruncToInt(f.sx), y = TruncToInt(f.sy + cy + dL - h);
      else
        x = TruncToInt(f.sx + cx - dB), y = TruncToInt(f.sy + 480 - h);
      L.m_nStepX = TruncToInt((w + t) * K), L.m_nStepY = TruncToInt(-(h + t) * K);
      L.m_nRowStepX = TruncToInt(q * K), L.m_nRowStepY = TruncToInt(q * K);
      if (rows >= 2) x -= TruncToInt(K * shift), y -= TruncToInt(K * shift);
      break;
    }
    default: {
      const int32_t dL = cx;
      const int32_t dT = cy;
      if (dL < dT)
        x = TruncToInt(f.sx), y = TruncToInt(f.sy + cy - dL);
      else
        x = TruncToInt(f.sx + cx - dT), y = TruncToInt(f.sy);
      L.m_nStepX = TruncToInt((w + t) * K), L.m_nStepY = TruncToInt((h + t) * K);
      L.m_nRowStepX = TruncToInt(q * K), L.m_nRowStepY = TruncToInt(-q * K);
      if (rows >= 2) x -= TruncToInt(K * shift), y += TruncToInt(K * shift);
      break;
    }
  }
  LineVelocity(L, f, L.m_nDir);
  x += L.m_nOffX;
  y += L.m_nOffY;
  // Turns the flight alone; the positions stay on the line through the target.
  if (L.m_nAngle != 0) VelocityAt(L, L.m_nAngle + DirectionBaseAngle(L.m_nDir));
  for (int32_t k = 0; k < f.n; ++k) {
    // Computed afresh for each k because the row loop below has moved m_nX and m_nY sideways.
    L.m_nX = L.m_nFirstX + k * L.m_nStepX;
    L.m_nY = L.m_nFirstY + k * L.m_nStepY;
    for (int32_t r = 0; r < rows; ++r) {
      EmitOne(run, L, S, kind, d);
      L.m_nX += L.m_nRowStepX;
      L.m_nY += L.m_nRowStepY;
    }
  }
}

void Burst(cStageRun& run, int32_t kind, cCharaBase& S, const cEdShot& d, cShotLaunch& L) {
  const cFrame f = FrameOf(S, d, L);
  // Also guards the division by the shot count in the loop below.
  if (f.n <= 0) return;
  L.m_nX = TruncToInt(f.L + (f.W >> 1) + f.sx - (f.w >> 1)) + L.m_nOffX;
  L.m_nY = TruncToInt(f.T + (f.H >> 1) + f.sy - (f.h >> 1)) + L.m_nOffY;
  L.m_nFirstX = L.m_nX;
  L.m_nFirstY = L.m_nY;
  int32_t angle = DirectionBaseAngle(L.m_nDir) + L.m_nAngle;
  for (int32_t k = 0; k < f.n; ++k) {
    VelocityAt(L, angle);
    EmitOne(run, L, S, kind, d);
    // Whole degrees, with the remainder left in the last gap: seven shots step by 51, and 54
    // degrees remain between the last and the first.
    angle += 360 / f.n;
  }
}

// Places the shots on a circle around the target, flying inward: the position uses the cosine and
// sine as they are and the velocity negates them. At angle 0 a shot starts to the right of the
// target and flies left.
void Surround(cStageRun& run, int32_t kind, cCharaBase& S, const cEdShot& d, cShotLaunch& L) {
  const cGameObject* target = FormationTarget(S, d);
  const cFrame f = FrameOf(S, d, L);
  if (!target || f.n <= 0) return;
  const int32_t mx =
      TruncToInt(target->m_rcScreen.m_nLeft + (target->m_nDrawW >> 1) + f.sx - (f.w >> 1) + L.m_nOffX);
  const int32_t my =
      TruncToInt(target->m_rcScreen.m_nTop + (target->m_nDrawH >> 1) + f.sy - (f.h >> 1) + L.m_nOffY);
  // The radius in pixels; a distance of 6 gives 96.
  const double rho = shotdef::FormationParam(d, 0) * 16;
  int32_t u = DirectionBaseAngle(L.m_nDir) + L.m_nAngle;
  for (int32_t k = 0; k < f.n; ++k) {
    const double c = std::cos(u * kDegree);
    const double s = std::sin(u * kDegree);
    L.m_nX = TruncToInt(rho * c + 0.5) + mx;
    L.m_nY = TruncToInt(rho * s + 0.5) + my;
    L.m_dVX = -f.s * c;
    L.m_dVY = -f.s * s;
    EmitOne(run, L, S, kind, d);
    u += 360 / f.n;
  }
}

using cFormation = void (*)(cStageRun&, int32_t, cCharaBase&, const cEdShot&, cShotLaunch&);
// The index is the formation number stored in the definition, and g_FormationParamDefs uses the
// same order. Reordering one without the other would give a formation the wrong parameters.
constexpr cFormation kFormations[6] = {LineA, LineB, Spread, Lightning, Burst, Surround};

// Formations measure from the screen rectangles of the shooter and of its target, so this has to
// run before the first volley is laid out.
void PrepareShooter(cCharaBase& shooter) {
  if (shooter.m_nController == 1) shooter.UpdateScreenRect();
  if (shooter.m_pTarget && shooter.m_pTarget->m_nController == 1) shooter.m_pTarget->UpdateScreenRect();
}

void OffsetsFor(cShotLaunch& L, const cCharaBase& S, const cEdShot& d, int32_t i) {
  L.m_nOffX = TruncToInt(shotdef::OffsetX(d) + static_cast<double>(i) * shotdef::OffsetXStep(d));
  L.m_nOffY = TruncToInt(shotdef::OffsetY(d) + static_cast<double>(i) * shotdef::OffsetYStep(d));
  // Mirroring comes after the step is added, so later volleys drift to the mirrored side too: a
  // base of 10 and a step of 5 give 20 for volley 2, or -20 mirrored.
  if (S.m_bFacingRight && shotdef::MirrorOffsetX(d)) L.m_nOffX = -L.m_nOffX;
  if (S.m_bFacingRight && shotdef::MirrorOffsetY(d)) L.m_nOffY = -L.m_nOffY;
}

int32_t SpreadOf(const cEdShot& d) {
  const int32_t r = d.m_nSpread;
  // The offset can fall to either side. A spread of 0 skips the random draw altogether.
  return r != 0 ? RandRange(-r, r) : 0;
}

// The size of a summoned entry, or 0 when the palette has no such entry (or
// it is no computer character) and nothing is summoned.
int32_t SummonSize(int32_t kind, const cEdShot& d) {
  const bool stage = shotdef::SummonPalette(d) == 1;
  const int32_t entry = shotdef::SummonEntry(d);
  const auto within = [entry](const auto& list) {
    return entry >= 0 && entry < static_cast<int32_t>(list.size());
  };
  // Sizes below 1 count as 1, so 0 gives 32 pixels and 3 gives 96.
  const auto zoom = [](int32_t z) { return 32 * (z < 1 ? 1 : z); };
  switch (kind) {
    case 13: {
      const auto& list = stage ? g_StageData.m_BlockPalette : g_CommonPalette.m_Blocks;
      return within(list) ? 32 : 0;
    }
    case 14: {
      const auto& list = stage ? g_StageData.m_CharaPalette : g_CommonPalette.m_Charas;
      // The bounds test must come first, as the role is read from the list by the same index.
      if (!within(list) || list[static_cast<size_t>(entry)].m_nRole != 1) return 0;
      return zoom(list[static_cast<size_t>(entry)].m_nSize);
    }
    default: {
      const auto& list = stage ? g_StageData.m_ItemPalette : g_CommonPalette.m_Items;
      return within(list) ? zoom(list[static_cast<size_t>(entry)].m_nSize) : 0;
    }
  }
}

int32_t InputDirOf(const cCharaBase& summoner) {
  if (!summoner.m_pContext || !summoner.Context().m_pCurFlow) return 0;
  return summoner.Context().m_pCurFlow->m_nInputDir;
}

void SummonPattern(int32_t kind, cCharaBase& shooter, const cEdShot& d) {
  if (!g_pGameScene) return;
  const int32_t size = SummonSize(kind, d);
  if (size == 0) return;
  cStageRun& run = g_pGameScene->m_Run;
  // Emptied once per command and before any block is placed, so the formation's own blocks are not
  // cleared between one another.
  if (kind == 13 && shotdef::BlockSummonMode(d) == 2) run.m_SummonedCells.clear();
  const int32_t inputDir = InputDirOf(shooter);
  cShotLaunch L;
  L.m_nW = L.m_nH = size;
  L.m_nDir = ShotDirectionCode(shotdef::DirectionChoice(d), shooter.m_bFacingRight != 0, inputDir);
  // EmitOne hands just the position on to the summon, so this speed merely gives the formation's
  // velocity arithmetic a value.
  L.m_dSpeed = 1.0;
  shooter.UpdateScreenRect();
  OffsetsFor(L, shooter, d, 0);
  RunFormation(run, kind, shooter, d, L);
}

}  // namespace

// Choices 0, 1, 4 and 5 depend on the facing: 0 is forward, 1 backward, 4 turns down when facing
// right and up when facing left, and 5 is the reverse of 4. Choice 12 follows the input.
int32_t ShotDirectionCode(int32_t choice, bool facingRight, int32_t inputDir) {
  switch (choice) {
    case 0:
      return facingRight ? kDirCodeRight : kDirCodeLeft;
    case 1:
      return facingRight ? kDirCodeLeft : kDirCodeRight;
    case 4:
      return facingRight ? kDirCodeDown : kDirCodeUp;
    case 5:
      return facingRight ? kDirCodeUp : kDirCodeDown;
    case 12:
      return InputDirectionCode(inputDir, facingRight);
    case 2:
    case 3:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
      // These choices already are direction codes. An unknown choice falls through to forward
      // below.
      return choice;
    default:
      return facingRight ? kDirCodeRight : kDirCodeLeft;
  }
}

void RunFormation(cStageRun& run, int32_t kind, cCharaBase& shooter, const cEdShot& d, cShotLaunch& launch) {
  const int32_t formation = shotdef::Formation(d);
  // A formation number outside the table launches nothing; the bound must match the size of
  // kFormations.
  if (formation < 0 || formation >= 6) return;
  kFormations[formation](run, kind, shooter, d, launch);
}

// Prepares the launch once, then runs the formation once per volley with speed, angle, range,
// lifetime and offsets moved on by their steps.
void FireShotPattern(cStageRun& run, cCharaBase& shooter, const cEdShot& d, int32_t inputDir) {
  const int32_t zoom = d.m_nSize < 1 ? 1 : d.m_nSize;
  cShotLaunch L;
  L.m_nW = L.m_nH = zoom * 16;
  L.m_nDir = ShotDirectionCode(shotdef::DirectionChoice(d), shooter.m_bFacingRight != 0, inputDir);
  PrepareShooter(shooter);
  const bool mirror = d.m_bMirrorAngle && shooter.m_bFacingRight;
  // Subtracting from 360 reverses the sense of the turn, so 30 becomes 330 for a shooter facing
  // right.
  int32_t a = mirror ? 360 - d.m_nAngle : d.m_nAngle;
  a += SpreadOf(d);
  // Speeds are stored in tenths: 25 means 2.5.
  double s = d.m_nSpeed * 0.1;
  int32_t range = shotdef::Range(d);
  int32_t lifetime = shotdef::Lifetime(d);
  // The count is of additional volleys, since the loop includes it: 0 still fires one.
  for (int32_t i = 0; i <= shotdef::VolleyCount(d); ++i) {
    L.m_nIndex = i;
    // Set again for each volley because aiming may have replaced the speed during the previous
    // one.
    L.m_dSpeed = s;
    L.m_nAngle = a;
    L.m_nRange = range;
    L.m_nLifetime = lifetime;
    OffsetsFor(L, shooter, d, i);
    RunFormation(run, kShotKindShot, shooter, d, L);
    s += d.m_nSpeedStep * 0.1;
    // Worked out from the definition and not from the last angle, so one volley's random spread
    // does not carry into the next. An angle of 10 with a step of 15 gives 10, 25, 40 before
    // spread.
    const int32_t next = d.m_nAngle + d.m_nAngleStep * (i + 1);
    a = (mirror ? 360 - next : next) + SpreadOf(d);
    range += shotdef::RangeStep(d);
    lifetime += shotdef::LifetimeStep(d);
  }
}

void SummonBlockPattern(cCharaBase& summoner, cCommandInstance&, const cEdShot& def) {
  SummonPattern(13, summoner, def);
}

void SummonCharaPattern(cCharaBase& summoner, cCommandInstance&, const cEdShot& def) {
  SummonPattern(14, summoner, def);
}

void SummonItemPattern(cCharaBase& summoner, cCommandInstance&, const cEdShot& def) {
  SummonPattern(15, summoner, def);
}

void RotatePlacement(cShotLaunch& L, const cCharaBase& S, double angle) {
  // An empty definition will do, as only the rectangle, scroll and shot size of the frame are used
  // here.
  const cFrame f = FrameOf(S, cEdShot{}, L);
  constexpr double K = kDiagonal;
  const double r = (f.B + (f.h >> 1) - f.T - (f.H >> 1) + 1) * K;
  const double t = K * ((f.w >> 1) + f.R - f.L - (f.W >> 1) + 1);
  // The 225 degrees line the result up with VelocityAt. At angle 0 sine and cosine are equal and
  // negative, so x moves left by both reaches and, when the two are equal, y stays at the
  // shooter's centre.
  const double theta = (angle + 225) * kDegree;
  L.m_nFirstX = TruncToInt(f.L + (f.W >> 1) + f.sx + r * std::sin(theta) + t * std::cos(theta) - (f.w >> 1));
  L.m_nFirstY = TruncToInt(f.T + (f.H >> 1) + f.sy + t * std::sin(theta) - r * std::cos(theta) - (f.h >> 1));
}

int32_t AngleToTarget(double x, double y, const cCharaBase& S, const cEdShot& d, cShotLaunch& L) {
  const cCharaBase* target = S.m_pTarget;
  // With no target the shot goes straight ahead, in the angles VelocityAt reads: 180 right, 0
  // left.
  if (!target) return S.m_bFacingRight ? 180 : 0;
  const cScrollAxis& ax = g_PlayField.ScrollX();
  const cScrollAxis& ay = g_PlayField.ScrollY();
  const int32_t isx = TruncToInt(ax.m_dPosition);
  const int32_t isy = TruncToInt(ay.m_dPosition);
  // While the view scrolls, a shot that is not locked to the screen and a target that is move
  // apart, so the aim has to lead the target.
  if ((ax.SpeedApplies() || ay.SpeedApplies()) && !shotdef::ScreenLocked(d) && target->m_bScreenLocked) {
    // The speed of this volley per sub-step: speed 40, step 10 and index 2 give 6.0, or 3.0 with
    // two sub-steps. The result below is multiplied back by the same number.
    const double v = (d.m_nSpeed + d.m_nSpeedStep * L.m_nIndex) * 0.1 / g_PlayField.SubSteps();
    double vx = 0;
    double vy = 0;
    int32_t direction = 0;
    ComputeAimVelocity(vx, vy, direction, target, x - isx, y - isy, target->ScreenCenterX(),
                       target->ScreenCenterY(), v, false, true, false);
    // No meeting point: the plain angle below.
    if (std::isfinite(vx) && std::isfinite(vy) && (vx != 0 || vy != 0)) {
      L.m_dSpeed = std::sqrt(vx * vx + vy * vy) * g_PlayField.SubSteps();
      return TruncToInt(std::atan2(vy, vx) * 57.29577951308232 + 180);
    }
  }
  const double dy = isy + (target->m_nDrawH >> 1) + target->m_rcScreen.m_nTop - y;
  const double dx = isx + (target->m_nDrawW >> 1) + target->m_rcScreen.m_nLeft - x;
  // Adding 180 matches the negated components in VelocityAt, and 0.5 rounds to the nearest degree.
  // A target straight to the right gives 180, one straight to the left 360.
  return TruncToInt(std::atan2(dy, dx) * 57.29577951308232 + 180 + 0.5);
}

void EmitOne(cStageRun& run, const cShotLaunch& launch, cCharaBase& shooter, int32_t kind, const cEdShot& d) {
  if (kind == kShotKindShot) {
    auto shot = std::make_unique<cShot>();
    shot->Init(run.m_nNextShotId, shooter, kind, d, launch);
    // Ownership moves into the list here and the local pointer is empty afterwards, so the rest
    // works on the returned reference.
    cShot& added = AddShotToList(run, std::move(shot));
    ++run.m_nNextShotId;
    const int32_t movement = shotdef::Movement(d);
    // Movements 3 and 6 keep their target and register with it, at most once per shot. The
    // target's list holds plain pointers, so an entry is good only while that shot lives at the
    // same address. Other movements drop the target.
    if ((movement == 3 || movement == 6) && added.m_pTarget) {
      auto& homing = added.m_pTarget->m_HomingShots;
      if (std::find(homing.begin(), homing.end(), &added) == homing.end()) homing.push_back(&added);
    } else {
      added.m_pTarget = nullptr;
    }
    return;
  }
  // Kinds outside 13 to 15 do nothing, as does a summon without a running scene.
  if (kind < 13 || kind > 15 || !g_pGameScene) return;
  EmitSummon(*g_pGameScene, kind, shooter, d, launch.m_nX, launch.m_nY);
}

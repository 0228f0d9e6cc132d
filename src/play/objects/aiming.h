// Speed conversions, launch speeds, wave motion, aiming under a scrolling
// view, and the searches for characters by filter and by distance.
#pragma once
#include <cstdint>

#include "play/objects/game_object.h"

class cCommandInstance;

double PerFrameSpeed(double v);
void ComputeLaunchSpeeds(double& outX, double& outY, int8_t strength, double dx, double dy);
double WaveSpeedX(double amplitude, double speed, double& phase, double increment, double offset);
double WaveSpeedY(double amplitude, double speed, double& phase, double increment, double offset);

// Direction out: 1 moving left, 2 moving right, 0 neither. Returns 1 on arrival.
int32_t ComputeAimVelocity(double& vx, double& vy, int32_t& direction, const cGameObject* target,
                           double fromX, double fromY, double toX, double toY, double speed, bool selfLocked,
                           bool noFlee, bool checkArrival);
int32_t ComputeAimVelocityX(double& vx, double& vy, int32_t& direction, const cGameObject* target,
                            double fromX, double toX, double speed, bool selfLocked, bool checkArrival);
int32_t ComputeAimVelocityY(double& vx, double& vy, int32_t& direction, const cGameObject* target,
                            double fromY, double toY, double speed, bool selfLocked, bool checkArrival);

// Moving an object toward a point for the movement commands; points are
// screen coordinates, from the object's screen centre.
// The point the instance aims at on `target`: its screen centre plus the
// instance's target offset on the axes the movement uses (a movement locked on
// y uses x only, one locked on x y only); the other axis is the bare centre.
void OffsetPoint(const cGameObject& target, double& x, double& y, const cCommandInstance& instance);
// Aim into the instance's velocity and direction result at its speed; on
// arrival (with check arrival and the movement's stop on arrival) `self`
// arrives at the point, which clears that velocity.
void MoveTowardPoint(cGameObject& self, cCommandInstance& instance, const cGameObject* target, double toX,
                     double toY, bool selfLocked, bool checkArrival);
void MoveTowardX(cGameObject& self, cCommandInstance& instance, const cGameObject* target, double toX,
                 bool selfLocked, bool checkArrival);
void MoveTowardY(cGameObject& self, cCommandInstance& instance, const cGameObject* target, double toY,
                 bool selfLocked, bool checkArrival);

// The characters a search walks, in list order, with what the filters read.
class cCharaSearchList {
 public:
  virtual ~cCharaSearchList() = default;
  virtual int32_t Count() const = 0;
  virtual cGameObject* Object(int32_t index) const = 0;
  virtual int32_t CharaId(int32_t index) const = 0;
  virtual bool IsDead(int32_t index) const = 0;            // removed by death
  virtual int32_t Invincibility(int32_t index) const = 0;  // 0 off, 1 shots hit, 2 shots pass
  virtual bool IsBlockChara(int32_t index) const = 0;
};

struct cCharaFilter {
  bool m_bByCid = false;
  int32_t m_nCid = 0;
  bool m_bExcludeKey = false;
  bool m_bExcludeInvincible1 = false;
  bool m_bExcludeInvincible2 = false;
  bool m_bExcludeBlockCharas = false;
  int32_t m_nKey = 0;
};

// Search modes of FindNearestChara.
constexpr int32_t kSearchInViewFirst = 0;
constexpr int32_t kSearchAny = 1;
constexpr int32_t kSearchInViewOnly = 2;

cGameObject* FindCharaByFilter(const cCharaSearchList& list, const cCharaFilter& filter);
cGameObject* FindNearestChara(double x, double y, const cCharaSearchList& list, int32_t mode,
                              const cCharaFilter& filter);
cGameObject* FindNearestToPoint(double x, double y, const cCharaSearchList& list);
cGameObject* FindNearestToSelf(const cGameObject& self, const cCharaSearchList& list);

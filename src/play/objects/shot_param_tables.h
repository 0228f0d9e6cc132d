// Labels and limits of the three parameters of each shot formation and of
// each shot movement, as the editor offers them. Play reads the parameters
// as stored; an arrangement that changes one keeps it within these limits.
#pragma once
#include <cstdint>
#include <vector>

#include "project/effect_param_defs.h"

constexpr int32_t kShotFormationCount = 6;
constexpr int32_t kShotMovementCount = 10;
constexpr int32_t kShotParamsPerEntry = 3;

// Parameter p of formation f at 3f + p; of movement m at 3m + p. A parameter
// the entry does not have has the empty label and the range 0..0.
extern const std::vector<cEffectParamDef> g_FormationParamDefs;
extern const std::vector<cEffectParamDef> g_ShotMoveParamDefs;

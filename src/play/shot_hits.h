// Shots against the characters of other groups, and shots of other groups
// against each other: the two shot passes of the group hits.
#pragma once
#include <cstdint>

class cGameScene;

// 0, 1 the stage was cleared, 2 the hero died.
int32_t CheckShotHits(cGameScene& scene);
void CheckShotClashes(cGameScene& scene);

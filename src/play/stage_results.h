// The parts of a stage's results that need no scene: the extra lives a new
// score total earns and the challenge record of a cleared challenge stage.
#pragma once
#include <cstdint>

class cSaveData;

// Score steps of `step` points crossed from oldTotal to newTotal; none for a
// step of 0 or less.
int32_t ExtraLivesEarned(int32_t oldTotal, int32_t newTotal, int32_t step);

// Challenge stage save.m_nStage cleared with save.m_nTotalScore: its record
// and best, the best total and the opened count (not above challengeCount),
// then the challenge file written. False, after telling the player, when the
// file could not be written; the record in memory is kept either way.
bool RecordChallengeClear(cSaveData& save, int32_t challengeCount);

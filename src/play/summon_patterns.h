// The summon formations: the blocks, characters or items of a summon
// definition's palette entry placed in its formation around the summoner.
// Each placed position goes to EmitSummon (placement.h); the formations are
// those of the shots (objects/shot_patterns.cpp).
#pragma once

class cCharaBase;
class cCommandInstance;
class cEdShot;

void SummonBlockPattern(cCharaBase& summoner, cCommandInstance& command, const cEdShot& def);
void SummonCharaPattern(cCharaBase& summoner, cCommandInstance& command, const cEdShot& def);
void SummonItemPattern(cCharaBase& summoner, cCommandInstance& command, const cEdShot& def);

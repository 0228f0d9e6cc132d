// Random numbers as the run-time library's generator draws them: each thread
// has its own seed, 1 when the thread starts; replays rely on the game thread
// drawing exactly this sequence after its stage seed.
#pragma once
#include <cstdint>

// Seeds the calling thread's generator.
void SeedRandom(uint32_t seed);
// The calling thread's seed as it stands (traces of a run compare it).
uint32_t RandomState();
// One step: seed = seed * 214013 + 2531011, result (seed >> 16) & 0x7FFF.
int NextRandom();
// An integer from lo to hi, both included (swapped when hi < lo): lo + one
// step modulo the width. A range wider than 32768 values yields only its
// lowest 32768 values.
int RandRange(int lo, int hi);

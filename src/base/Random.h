#pragma once

#include <cstdint>

// The game's random numbers. Every thread has its own 32-bit Mersenne Twister (the standard MT19937),
// seeded with 5489 when the thread first draws. seedRandom reseeds the calling thread's generator only, so
// a floor or an item built right after a reseed comes out the same whatever other threads draw meanwhile.
// A draw never allocates.

// Reseeds the calling thread's generator (the standard MT19937 initialisation).
void seedRandom(uint32_t seed);
// Reseeds the calling thread's generator with one value of the system's random device (start-up, a new
// server thread). When the device cannot be read, a WARNING is logged and the clock seeds it instead.
void seedRandomFromDevice();

// One draw, reduced to its low 31 bits: 0 to 2147483647.
int randomInt();
// lo to hi inclusive (the remainder of randomInt, so slightly biased toward small values). hi == lo and
// hi == lo - 1 give lo without drawing. With hi < lo - 1 the result lies in [lo, lo + (lo - hi - 2)].
int randomIntInRange(int lo, int hi);
// A uniform draw in 0 to bound - 1 (one draw at least, also for bound 1; a bound of 0 or less gives 0 without
// drawing): draws that would favour the low values are thrown back and drawn again.
int randomUniformIndex(int bound);
// One draw scaled into [0, 1) in single precision; never 1.
float randomCanonical();
// The same as randomCanonical.
float randomFloat();
// lo + (hi - lo) x randomFloat: lo is possible, hi is not (lo > hi mirrors the range).
float randomFloatInRange(float lo, float hi);

// The conversion used by randomCanonical: draw x 2^-32 rounded to single precision, held below 1 (the 128
// largest draws would otherwise round up to exactly 1).
float canonicalFromDraw(uint32_t draw);

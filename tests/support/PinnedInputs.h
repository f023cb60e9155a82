#pragma once

#include "base/Calendar.h"

// What a test takes from outside the game besides its files: the calendar and the main thread's random
// generator. Every test starts on the same day, whatever day it is: TEST_DATE, a day without the winter feel (a
// test that wants another pins it, and the next test starts from TEST_DATE again); the programs a test starts
// (the game, the tools) go by the same date. In the headless program, whose suites share processes in shuffled
// orders, every test also starts with the generator at its first-draw seed, whichever tests ran before it.
namespace pinned_inputs {

constexpr Calendar::Date TEST_DATE { 6, 15 };

// Registers the listener that pins the date, and with reseed the generator too, before every test; call once from
// the test program's main, after InitGoogleTest.
void pinBeforeEveryTest(bool reseed);

} // namespace pinned_inputs

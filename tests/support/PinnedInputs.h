#pragma once

#include "base/Calendar.h"

// What a test takes from outside the game besides its files: the calendar and the main thread's random
// generator. Every test starts with the same of both, whatever day it is and whichever tests ran before it in
// the same program: the date is TEST_DATE (a day without the winter feel; a test that wants another pins it, and
// the next test starts from TEST_DATE again) and the generator has its first-draw seed. The programs a test
// starts (the game, the tools) go by the same date.
namespace pinned_inputs {

constexpr Calendar::Date TEST_DATE { 6, 15 };

// Registers the listener that pins both before every test; call once from the test program's main, after
// InitGoogleTest.
void pinBeforeEveryTest();

} // namespace pinned_inputs

#pragma once

// The room set a level was built from; a level's type is the act it was built from. The names are those of
// ACT_NAMES (base/StaticTables.h), in the same order.
enum Act : int {
    ACT_ONE = 0,
    ACT_TWO = 1,
    ACT_THREE = 2,
    ACT_FOUR = 3,
    BRANCH_ONE = 4,
    BRANCH_THREE = 5,
    BRANCH_TWO = 6,
    BRANCH_FOUR = 7,
    TUTORIAL = 8,
    INTERMISSION = 9,
    ARENA = 10,
    FINAL_FIGHT = 11,
};

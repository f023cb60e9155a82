#pragma once

#include <cstdint>

// What a thief escaped with: the item's type and seed. A level keeps it so that the thief can be met again with
// the goods further down.
struct StolenGoods {
    std::int32_t itemType = 0;
    std::int32_t itemSeed = 0;
};

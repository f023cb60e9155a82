#pragma once

#include <cstdint>

// The kinds of chaos magic, 0 to 12.
enum ChaosEffect : std::int32_t {
};

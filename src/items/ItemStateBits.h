#pragma once

#include <cstdint>

// The bits of an item's state (its second flag word) that say it is worn and that it sits in a quick slot.
namespace item_state {
constexpr std::uint32_t WORN_BITS = (1u << 0) | (1u << 1);
} // namespace item_state

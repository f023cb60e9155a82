#pragma once

#include <cstdint>
#include <string_view>

// The 32-bit FNV-1a hash of a name. Attack scripts and weapons are told apart by the hashes of their names
// (the fist combo's memory, the generic scripts' switches, the replicated weapon kind).
constexpr std::uint32_t nameHash(std::string_view name)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

#pragma once

#include <cstdint>
#include <string>

struct PlayerPerks;

// One skill tree of a character. So far only the identity and the level bookkeeping exist; the trees' texts,
// icons and the perks each level switches on join it with character development.
class Affinity {
public:
    virtual ~Affinity() = default;

    // Tree type 0 to 25.
    std::int32_t type = 0;
    std::int32_t level = 0;
    std::int32_t maxLevel = 0;
    std::string name;

    // The stat a stat tree raises (its index in the stat block); 0 for every other tree.
    virtual std::int32_t getStatIndex() const { return 0; }
};

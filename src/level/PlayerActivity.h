#pragma once

#include <cstdint>
#include <vector>

// What a player is doing right now, as room scripts (triggers) test it: its movement, its menu and what it has
// equipped and learned. A player fills it in RoomScriptHooks::getPlayerActivity; every other entity has none.
struct PlayerActivity {
    static constexpr std::int32_t NO_ITEM_TYPE = -1;
    static constexpr std::int32_t NO_AMMUNITION = 232;

    bool hanging = false; // hanging on a ledge
    bool walkingSlow = false;
    bool sittingAtBonfire = false;
    bool climbing = false; // on a ladder
    bool menuOpen = false; // the player menu
    std::int32_t menuTab = -1; // the open tab: 0 inventory, 1 skills, 3 affinities
    std::int32_t meleeWeaponItemType = NO_ITEM_TYPE;
    std::int32_t rangedWeaponItemType = NO_ITEM_TYPE;
    std::int32_t ammunitionType = NO_AMMUNITION;
    std::vector<std::int32_t> skillTypes; // the skill types of the learned skills
    std::int32_t unspentAffinityPoints = 0;
};

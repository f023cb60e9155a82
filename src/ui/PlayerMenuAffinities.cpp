/*
 * Returns the menu's random affinity trees, and moves the level cursor only while the given tree
 * is selected.
 */
#include "game/PlayerMenuAffinities.h"

#include "ui/PlayerMenu.h"

std::vector<std::int32_t> playerMenuAffinityChoice(const PlayerMenu& menu)
{
    return menu.randomAffinityTypes;
}

void showPlayerMenuAffinityLevel(PlayerMenu& menu, std::int32_t treeIndex, std::int32_t column)
{
    if (menu.currAffinity.y == treeIndex)
        menu.currAffinity.x = column;
}

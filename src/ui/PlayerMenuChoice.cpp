/*
 * Applies a choice to the menu: the first option is the background and the rest are affinity
 * trees, while no options pass on the current ones.
 */
#include "game/PlayerMenuChoice.h"

#include "ui/PlayerMenu.h"

void applyPlayerMenuChoice(PlayerMenu& menu, const PlayerMenuChoice& choice)
{
    std::uint8_t background = menu.selectedBackground();
    std::vector<std::int32_t> trees = menu.randomAffinityTypes;
    if (!choice.options.empty()) {
        background = choice.options.front();
        trees.assign(choice.options.begin() + 1, choice.options.end());
    }
    menu.setOptions(choice.playerClass, background, trees, choice.palette);
}

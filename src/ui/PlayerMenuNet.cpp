/*
 * Copies a menu's class, background and options into one choice, and applies a continue decision
 * to the menu's end state.
 */
#include "game/PlayerMenuNet.h"

#include "player/Player.h"
#include "ui/PlayerMenu.h"

PlayerMenuChoice takePlayerMenuChoice(PlayerMenu& menu)
{
    PlayerMenuChoice choice;
    choice.playerClass = menu.getPlayerClass();
    menu.chosenBackground = menu.selectedBackground();
    choice.background = menu.chosenBackground;
    choice.options = menu.randomAffinityTypes;
    return choice;
}

void showRemoteContinueState(PlayerMenu& menu, bool continues)
{
    menu.endState = continues ? END_LEAVING_GAME_OVER : END_GAME_OVER;
    // A dead character not driven here also gets its menu opened, unless that menu is already
    // fully open.
    if (menu.endState == END_GAME_OVER && menu.player && !menu.player->locallyControlled && menu.player->dead
        && menu.openness < 1.0f) {
        menu.opening = true;
        menu.isOpen = true;
    }
}

// The player menu of a running game: opening and closing, the tab switch, the directions and actions of the
// tabs, the tab bar and the box of button hints.
#include "ui/PlayerMenu.h"

bool PlayerMenu::switchTab(int)
{
    return false;
}

void PlayerMenu::drop(bool)
{
    dropEndOfRun();
}

void PlayerMenu::drawButtonHints(sf::RenderTarget&) { }

bool PlayerMenu::inGameToggle()
{
    return false;
}

void PlayerMenu::inGameSideways(int) { }

void PlayerMenu::inGameVertical(int) { }

void PlayerMenu::inGameUse() { }

// Where the title screen hands over to the options menu and the online menu.
#include "ui/MainMenu.h"

#include "base/Log.h"

void MainMenu::openOptionsMenu()
{
    // The options menu is not part of the game yet: the button has nothing to open.
    LOG(L_WARNING) << "MainMenu::openOptionsMenu: no options menu";
}

void MainMenu::openOnlineMenu()
{
    // The online menu is not part of the game yet: the countdown ends on the title scene.
    LOG(L_WARNING) << "MainMenu::openOnlineMenu: no online menu";
}

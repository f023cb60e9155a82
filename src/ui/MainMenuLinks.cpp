// Where the title screen hands over to the options menu and the online menu.
#include "ui/MainMenu.h"

#include "base/Log.h"
#include "ui/ConfigGui.h"
#include "ui/NetMenu.h"

void MainMenu::openOptionsMenu()
{
    if (!configGui) {
        LOG(L_WARNING) << "MainMenu::openOptionsMenu: no options menu";
        return;
    }
    configGui->toggle();
}

void MainMenu::openOnlineMenu()
{
    if (!netMenu) {
        LOG(L_WARNING) << "MainMenu::openOnlineMenu: no online menu";
        return;
    }
    netMenu->setOpen(true);
}

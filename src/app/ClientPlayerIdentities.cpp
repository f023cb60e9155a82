// The online players' names and Steam avatars on the player menus' HUD panels.
#include "app/Client.h"

#include "game/GameEngine.h"
#include "net/ClientConnection.h"
#include "ui/PlayerMenu.h"

#include <cstring>

namespace {

bool samePicture(const sf::Image& a, const sf::Image& b)
{
    const sf::Vector2u size = a.getSize();
    if (size != b.getSize())
        return false;
    if (size.x == 0 || size.y == 0)
        return true;
    return std::memcmp(a.getPixelsPtr(), b.getPixelsPtr(), static_cast<size_t>(size.x) * size.y * 4) == 0;
}

} // namespace

void Client::showPlayerIdentities()
{
    static const std::string NO_NAME;
    for (size_t i = 0; i < playerInfos.size(); ++i) {
        PlayerInfo& shown = playerInfos[i];
        const PlayerInformation* info
            = connection && i < connection->playerInformation.size() ? &connection->playerInformation[i] : nullptr;
        // A local game's menus keep their own: only what an online game put there is taken back.
        if (!info && !shown.identityShown)
            continue;
        shown.identityShown = info != nullptr;
        PlayerMenu* menu
            = gameEngine && i < gameEngine->playerMenus.size() ? gameEngine->playerMenus[i].get() : nullptr;
        const bool present = info && info->present;
        const std::string& name = present ? info->name : NO_NAME;
        if (menu && menu->networkName != name)
            menu->networkName = name;
        const bool avatar = present && info->hasAvatar;
        if (avatar != shown.hasAvatar || menu != shown.portraitMenu
            || (avatar && !samePicture(info->avatar, shown.avatarImage))) {
            shown.hasAvatar = avatar;
            shown.avatarImage = avatar ? info->avatar : sf::Image();
            shown.portraitMenu = menu;
            shown.portraitPending = true;
        }
    }
}

void Client::uploadPlayerPortraits()
{
    for (size_t i = 0; i < playerInfos.size(); ++i) {
        PlayerInfo& shown = playerInfos[i];
        if (!shown.portraitPending)
            continue;
        shown.portraitPending = false;
        PlayerMenu* menu
            = gameEngine && i < gameEngine->playerMenus.size() ? gameEngine->playerMenus[i].get() : nullptr;
        if (!menu || menu != shown.portraitMenu)
            continue;
        if (!shown.hasAvatar) {
            menu->loadHudPortrait(nullptr);
            continue;
        }
        // The texture object stays the same, so a portrait made from it before never points at a freed one.
        if (!shown.avatar)
            shown.avatar = std::make_unique<sf::Texture>();
        menu->loadHudPortrait(shown.avatar->loadFromImage(shown.avatarImage) ? shown.avatar.get() : nullptr);
    }
}

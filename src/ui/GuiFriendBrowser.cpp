#include "ui/GuiFriendBrowser.h"

GuiFriendBrowser::GuiFriendBrowser(int32_t x, int32_t y, int32_t width, int32_t height)
    : GuiElement(GUI_FRIEND_BROWSER, x, y, width, height)
{
}

void GuiFriendBrowser::setFriends(const std::vector<uint64_t>& friendIds)
{
    friends = friendIds;
    highlightedEntry = std::min(highlightedEntry, std::max(0, friendCount() - 1));
    scrollOffset = std::min(scrollOffset, std::max(0, friendCount() - 9));
}

void GuiFriendBrowser::clear()
{
    friends.clear();
    highlightedEntry = 0;
    scrollOffset = 0;
    buttonColumn = 0;
}

void GuiFriendBrowser::draw(sf::RenderTarget&) { }

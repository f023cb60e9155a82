#pragma once

#include "ui/Widget.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The list of Steam friends playing the game, in the online menu's right column. For now it only holds the
// friends the menu hands it and the selection state the menu moves; it draws nothing and never asks to join.
class GuiFriendBrowser : public GuiElement {
public:
    GuiFriendBrowser(int32_t x, int32_t y, int32_t width, int32_t height);

    // Replaces the friends listed (Steam ids, in friend order).
    void setFriends(const std::vector<uint64_t>& friendIds);
    // Lists nobody.
    void clear();
    int32_t friendCount() const { return static_cast<int32_t>(friends.size()); }
    void draw(sf::RenderTarget& target) override;

    std::vector<uint64_t> friends;
    int32_t buttonColumn = 0;
    int32_t highlightedEntry = 0;
    int32_t scrollOffset = 0;
    // A join was asked for, with the lobby to join; the menu reads and clears it.
    bool joinRequested = false;
    uint64_t joinLobbyId = 0;
};

#pragma once

#include "ui/Widget.h"

#include <SFML/Graphics/Image.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sf {
class Texture;
}

// The online menu's list of the player's Steam friends who play the game: avatar, persona name and rich-presence
// status per row, nine rows shown from scrollOffset. A friend whose rich presence names a lobby is joinable: a
// press and a release of the confirm or of the left button on his row asks the menu to join that lobby
// (joinRequested, joinLobbyId). The menu owns the widget, hands it the friends, sets its hovered flag, moves its
// selection and reads the join request. Without Steam's friend interface nobody is joinable and the empty frame
// says that Steam is not running. Main thread only.
class GuiFriendBrowser : public GuiElement {
public:
    struct FriendEntry {
        uint64_t steamId = 0;
        // The lobby named by the friend's rich presence (0 when its text is no number).
        uint64_t lobbyId = 0;
        std::string name; // persona name, or "ERROR"
        std::string status; // rich presence "status", or "ERROR"
        // The small avatar's pixels, taken once; the texture is made from them when first drawn.
        sf::Image avatarImage;
        std::unique_ptr<sf::Texture> avatar;
        bool avatarLoaded = false;
        bool hovered = false;
        bool pressed = false;
        bool joinable = false;
        // Strength of the "JOIN GAME" highlight, 0 to 1.
        float hoverFade = 0.0f;
        bool seen = false;
    };

    static constexpr int32_t ROW_WIDTH = 103;
    static constexpr int32_t ROW_HEIGHT = 20;
    static constexpr int32_t VISIBLE_ROWS = 9;
    // Longest persona name and status kept, in bytes (a friend writes them: outside input).
    static constexpr std::size_t MAX_TEXT_BYTES = 64;
    // A small avatar larger than this on either side is not taken.
    static constexpr uint32_t MAX_AVATAR_SIZE = 256;

    GuiFriendBrowser(int32_t x, int32_t y, int32_t width, int32_t height);
    ~GuiFriendBrowser() override;

    // The friends to list, in this order: entries of friends still listed are kept (their avatars are fetched
    // once), new ones appended, the others deleted; names, status and lobbies are read again; the selection is
    // kept inside the list.
    void setFriends(const std::vector<uint64_t>& friendIds);
    // Lists nobody; the selection goes back to the top.
    void clear();
    int32_t friendCount() const { return static_cast<int32_t>(entries.size()); }

    // The selected entry: pressed on a joinable friend, released where the press started asks to join.
    void activate(bool pressed) override;
    // The row under (x, y) becomes the selection; the left button activates it.
    void mouseMove(int x, int y) override;
    void mouseButton(int x, int y, bool pressed, bool leftButton) override;
    void draw(sf::RenderTarget& target) override;

    // The entry the selection points at: scrollOffset + highlightedEntry + buttonColumn.
    int32_t selectedIndex() const { return scrollOffset + highlightedEntry + buttonColumn; }
    // The visible row (0 to 8) whose rectangle holds (px, py), or -1.
    int32_t rowAt(int px, int py) const;
    // The leading decimal digits of a rich-presence lobby id; 0 when there are none or they pass 64 bits.
    static uint64_t parseLobbyId(const std::string& text);

    std::vector<std::unique_ptr<FriendEntry>> entries;
    int32_t buttonColumn = 0;
    int32_t highlightedEntry = 0;
    int32_t scrollOffset = 0;
    // A friend's lobby was chosen; the menu reads and clears it.
    bool joinRequested = false;
    uint64_t joinLobbyId = 0;
};

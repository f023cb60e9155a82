#pragma once

#include "ui/Widget.h"

#include <SFML/Graphics/Texture.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GuiButton;
struct SteamPersonaStateChange;

// One row of the online menu's lobby list: a 377 x 16 strip with the host's flag, the lobby's name, the level
// being played (once the game runs), one small avatar per member, the member count and a "Join" button. The
// menu fills and moves it; the row loads its flag and avatars and turns a completed press of its button into
// `joinRequested`. It takes the menu's selection, activation and mouse like any widget; the selection cursor
// points at the Join button.
class GuiServerDetails : public GuiElement {
public:
    // Longest lobby name kept, in bytes.
    static constexpr size_t MAX_NAME_BYTES = 256;

    struct Avatar {
        uint64_t steamId = 0;
        std::unique_ptr<sf::Texture> texture; // the member's small avatar; null until loaded
        bool seen = false; // used while the members are refreshed
    };

    // At (10, y), 377 x 16; subscribes to Steam's persona changes while it lives.
    explicit GuiServerDetails(int32_t y);
    ~GuiServerDetails() override;

    // Nothing when disabled; the press or release goes to the Join button, and its click sets joinRequested.
    void activate(bool pressed) override;
    // Left button only, on the Join button only; nothing when disabled or the button is hidden.
    void mouseButton(int x, int y, bool pressed, bool leftButton) override;
    // Every step: keeps the button on the row, disables both unless joinable, hovers the button under (x, y).
    void mouseMove(int x, int y) override;
    void draw(sf::RenderTarget& target) override;

    // The first MAX_NAME_BYTES bytes of name, line feeds removed.
    void setName(const std::string& name);
    // The member counts and avatars: members already known keep entry and texture, new ones are appended, those
    // gone are dropped.
    void setPlayers(const std::vector<uint64_t>& memberIds, int32_t count, int32_t limit);
    // The flag "gui/flag_icons/png/<code in lower case>.png" when that image is loaded; otherwise none. Only
    // codes of ASCII letters can name a flag.
    void setCountryCode(const std::string& code);
    // (Re)loads one entry's texture from Steam's small avatar.
    void setAvatarTexture(Avatar& entry);
    // An avatar change reloads the first entry of that member.
    void onPersonaStateChange(const SteamPersonaStateChange& change);

    // The persona-change subscription (0: none).
    int32_t personaChangeCallback = 0;
    bool joinRequested = false;
    bool joinable = false;
    bool customWorld = false;
    std::string serverName = "unnamed server";
    std::string levelName;
    int32_t memberCount = 0;
    int32_t memberLimit = 0;
    uint64_t lobbyId = 0;
    std::vector<Avatar> avatars; // in the order the members first appeared
    std::unique_ptr<Sprite> flagSprite;
    std::string countryCode;
    std::unique_ptr<GuiButton> joinButton;
    bool listed = true;
};

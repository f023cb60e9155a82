/*
 * Holds the state of one lobby row, loads its images and draws it, leaving presses to an embedded
 * Join button. The setters store what the lobby publishes; setPlayers matches avatars to member
 * ids, and a picture Steam does not have yet is filled in later by the persona listener. joinable
 * steers the row: mouseMove derives the disabled flags from it, and draw uses it to choose between
 * a plain row and a dimmed one with the level name. draw also moves the button to where the row
 * appears, and the mouse methods then test against that button.
 */
#include "ui/GuiServerDetails.h"

#include "base/Log.h"
#include "base/TextUtil.h"
#include "base/Translation.h"
#include "platform/Steam.h"
#include "resources/ResourceManager.h"
#include "ui/WidgetButton.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include <algorithm>

namespace {
// Column positions relative to the row's left edge: flag, name, level, avatars, count, button.
constexpr float COLUMN[5] = { 16.0f, 135.0f, 220.0f, 305.0f, 337.0f };

// The text's x scale: 0.5, squeezed so that its drawn width stays within maxWidth.
float fittedScale(const sf::Text& text, float maxWidth)
{
    // A name has 135 - 16 - 12 = 107 units. If the text is 300 wide, half is 150 and the scale
    // becomes 0.5 * 107 / 150, about 0.357, which brings it to 107.
    const float half = GuiDraw::textWidth(text) * 0.5f;
    return half > maxWidth ? 0.5f * maxWidth / half : 0.5f;
}
} // namespace

GuiServerDetails::GuiServerDetails(int32_t y)
    : GuiElement(GUI_SERVER_DETAILS, 10, y, 377, 16)
{
    // The listener captures this, so the object must stay at its address while subscribed, and the
    // destructor must remove the listener before the object goes away.
    personaChangeCallback = SteamLobbies::addPersonaListener(
        [this](const SteamPersonaStateChange& change) { onPersonaStateChange(change); });
    joinButton
        = std::make_unique<GuiButton>(width - 30, y, 40, height, true, translateInContext("Online menu", "Join"), "");
    // The button starts at 377 - 30 = 347 and the row at 10, so the offset is 337, the same as
    // COLUMN[4], where draw places the button.
    cursorOffsetX = static_cast<float>(joinButton->x - x);
    cursorOffsetY = static_cast<float>(joinButton->y - this->y + 11);
}

GuiServerDetails::~GuiServerDetails()
{
    SteamLobbies::removePersonaListener(personaChangeCallback);
}

void GuiServerDetails::activate(bool isPressed)
{
    if (disabled)
        return;
    // The button has to see the event first: on a release, wasClicked is asked just afterwards to
    // learn whether the press was completed.
    joinButton->activate(isPressed);
    if (isPressed) {
        pressed = true;
        return;
    }
    if (joinButton->wasClicked())
        joinRequested = true;
    pressed = false;
}

void GuiServerDetails::mouseButton(int px, int py, bool isPressed, bool leftButton)
{
    if (disabled || !leftButton || joinButton->hidden)
        return;
    if (joinButton->contains(px, py))
        activate(isPressed);
}

void GuiServerDetails::mouseMove(int px, int py)
{
    // Taken before the button's y is reset below, while it still has the position draw gave it,
    // offsets included.
    cursorOffsetX = static_cast<float>(joinButton->x - x);
    cursorOffsetY = static_cast<float>(joinButton->y - y + 11);
    joinButton->y = y;
    // A change of joinable takes effect on input here, not when it is assigned, because activate
    // and mouseButton test disabled.
    disabled = !joinable;
    joinButton->mouseMove(px, py);
    joinButton->disabled = !joinable;
    // Set after the button's own mouseMove, so this result is the one that stands.
    joinButton->hovered = !joinButton->hidden && joinButton->contains(px, py);
}

void GuiServerDetails::setName(const std::string& name)
{
    // The cut comes before the line feeds are removed, so the result can be shorter than the
    // limit: 300 bytes with two line feeds among the first 256 leave 254.
    serverName = name.size() > MAX_NAME_BYTES ? name.substr(0, MAX_NAME_BYTES) : name;
    serverName.erase(std::remove(serverName.begin(), serverName.end(), '\n'), serverName.end());
}

void GuiServerDetails::setPlayers(const std::vector<uint64_t>& memberIds, int32_t count, int32_t limit)
{
    // The counts are stored as given and are not compared with the number of ids, so the text and
    // the avatars can differ.
    memberCount = count;
    memberLimit = limit;
    // Entries are marked unseen, then matched by id, and those still unseen are erased below. A
    // repeated id matches the entry already there, which keeps steamIds unique.
    for (Avatar& entry : avatars)
        entry.seen = false;
    for (const uint64_t id : memberIds) {
        auto it = std::find_if(avatars.begin(), avatars.end(), [&](const Avatar& a) { return a.steamId == id; });
        if (it != avatars.end()) {
            it->seen = true;
        } else {
            Avatar entry;
            entry.steamId = id;
            entry.seen = true;
            avatars.push_back(std::move(entry));
        }
    }
    SteamFriendList* steamFriends = SteamLobbies::friends();
    for (auto it = avatars.begin(); it != avatars.end();) {
        if (!it->seen) {
            // erase returns the next element, so the loop must not advance again after it.
            it = avatars.erase(it);
            continue;
        }
        // requestUserInformation answers true while Steam is still fetching the user; the avatar
        // then arrives through onPersonaStateChange. Only a false answer, meaning the data is at
        // hand, loads it now. Members who have a texture are not asked about again.
        if (!it->texture && steamFriends && !steamFriends->requestUserInformation(it->steamId, false))
            setAvatarTexture(*it);
        ++it;
    }
}

void GuiServerDetails::setCountryCode(const std::string& code)
{
    countryCode = code;
    // Dropped first, so each early return below leaves the row without a flag instead of with the
    // previous one.
    flagSprite.reset();
    // A flag is named by letters only: whatever else a host publishes never becomes part of an asset name.
    if (code.empty() || code.size() > 3)
        return;
    // "DE" becomes "gui/flag_icons/png/de.png", while "D1" returns at the digit. The case change
    // is done by hand and so does not depend on the locale.
    std::string lower;
    for (const char c : code) {
        if (c >= 'A' && c <= 'Z')
            lower += static_cast<char>(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z')
            lower += c;
        else
            return;
    }
    const std::string name = "gui/flag_icons/png/" + lower + ".png";
    if (!ResourceManager::getTexture(name))
        return;
    flagSprite = std::make_unique<Sprite>(name, 0, 0, 1, 0, 0.0f, 0.0f, false, false);
    // The frame is the whole image, known once the sheet is fetched; the flag is placed by its centre.
    flagSprite->setOrigin(static_cast<float>(flagSprite->getFrameWidth()) * 0.5f,
        static_cast<float>(flagSprite->getFrameHeight()) * 0.5f);
    flagSprite->setScale(0.5f, 0.5f);
}

void GuiServerDetails::setAvatarTexture(Avatar& entry)
{
    // If loading fails further down, the texture stays null and draw shows an empty outlined
    // square.
    entry.texture.reset();
    LOG(L_DEBUG) << "GuiServerDetails::setAvatarTexture"
                 << " Attempting to set avatar for: " << entry.steamId;
    SteamFriendList* steamFriends = SteamLobbies::friends();
    uint32_t w = 0;
    uint32_t h = 0;
    const int32_t handle = steamFriends ? steamFriends->getSmallFriendAvatar(entry.steamId) : 0;
    // Steam's small avatars are 32 x 32; anything far larger is not an avatar.
    if (!steamFriends || !steamFriends->getImageSize(handle, w, h) || w == 0 || h == 0 || w > 256 || h > 256) {
        LOG(L_DEBUG) << "GuiServerDetails::setAvatarTexture"
                     << " Could not find avatar for: " << entry.steamId;
        return;
    }
    // Four bytes per RGBA pixel, so 32 x 32 needs 4096. The limits above keep the buffer at 262144
    // bytes or less.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    steamFriends->getImageRGBA(handle, pixels.data(), static_cast<int32_t>(pixels.size()));
    sf::Image image;
    image.create(w, h, pixels.data());
    auto texture = std::make_unique<sf::Texture>();
    if (texture->loadFromImage(image))
        entry.texture = std::move(texture);
    LOG(L_DEBUG) << "GuiServerDetails::setAvatarTexture"
                 << " Avatar set for: " << entry.steamId;
}

void GuiServerDetails::onPersonaStateChange(const SteamPersonaStateChange& change)
{
    // changeFlags is a bit mask: a change that carries the avatar bit along with others still
    // counts, while one without it, such as a mere name change, is ignored.
    if ((change.changeFlags & STEAM_PERSONA_CHANGE_AVATAR) == 0)
        return;
    for (Avatar& entry : avatars) {
        if (entry.steamId == change.steamId) {
            setAvatarTexture(entry);
            return;
        }
    }
}

void GuiServerDetails::draw(sf::RenderTarget& target)
{
    const float baseX = static_cast<float>(x) + offsetX;
    const float baseY = static_cast<float>(y) + offsetY;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);

    sf::RectangleShape background(sf::Vector2f(w, h));
    background.setPosition(baseX, baseY);
    background.setFillColor(sf::Color::Black);
    background.setOutlineThickness(0.5f);
    background.setOutlineColor(sf::Color(255, 255, 255, GuiDraw::alphaByte(alpha, 30.0f)));
    target.draw(background);

    if (flagSprite) {
        flagSprite->setPosition(baseX + COLUMN[0] / 2.0f, baseY + h / 2.0f);
        flagSprite->draw(target);
    }

    // Without a font the row ends after its background and flag, and the button is neither moved
    // nor drawn.
    const sf::Font* font = ResourceManager::getDefaultFont();
    if (!font)
        return;
    const uint8_t a = GuiDraw::alphaByte(alpha);

    sf::Text name(utf8ToString(serverName), *font, 16);
    name.setScale(fittedScale(name, COLUMN[1] - COLUMN[0] - 12.0f), 0.5f);
    name.setFillColor(sf::Color(255, 255, 255, a));
    name.setPosition(baseX + COLUMN[0] + 6.0f, baseY);
    const sf::FloatRect bounds = name.getGlobalBounds();
    // The glyphs are centred by their measured box, not by the font's line height. With baseY 40
    // and a box from 44 to 50, the middle is 47, the row's is 48, and dy is 1. The level and the
    // count reuse dy so that all three texts line up.
    const float dy = baseY + h / 2.0f - (bounds.top + bounds.height / 2.0f);
    name.move(0.0f, dy);
    target.draw(name);

    // The count is white on a joinable row and otherwise takes the level's colour, reddish for a
    // custom world and bluish for any other.
    sf::Color countColour(255, 255, 255, a);
    if (!joinable) {
        sf::Text level(sf::String(levelName), *font, 16);
        level.setScale(fittedScale(level, COLUMN[2] - COLUMN[1] - 12.0f), 0.5f);
        countColour = customWorld ? sf::Color(255, 200, 200, a) : sf::Color(200, 200, 255, a);
        level.setFillColor(countColour);
        level.setPosition(baseX + COLUMN[1] + 6.0f, baseY + dy);
        target.draw(level);
    }

    for (size_t i = 0; i < avatars.size(); ++i) {
        // Each 16 wide avatar takes a step of 18: the fourth starts at 220 + 2 + 54 = 276 and ends
        // at 292, ahead of the count column at 305.
        const float ax = baseX + COLUMN[2] + 2.0f + 18.0f * static_cast<float>(i);
        if (avatars[i].texture) {
            sf::Sprite picture(*avatars[i].texture);
            picture.setPosition(ax, baseY);
            picture.setScale(0.5f, 0.5f);
            target.draw(picture);
        } else {
            sf::RectangleShape square(sf::Vector2f(16.0f, 16.0f));
            square.setPosition(ax, baseY);
            square.setFillColor(sf::Color::Transparent);
            square.setOutlineThickness(0.5f);
            square.setOutlineColor(sf::Color(100, 100, 100, a));
            target.draw(square);
        }
    }

    sf::Text count(std::to_string(memberCount) + " / " + std::to_string(memberLimit), *font, 16);
    // The origin is in unscaled units, hence half of the full width although the text is drawn at
    // half size. Its centre lands at (305 + 337) / 2 = 321.
    count.setOrigin(GuiDraw::textWidth(count) / 2.0f, 0.0f);
    count.setScale(0.5f, 0.5f);
    count.setFillColor(countColour);
    count.setPosition(baseX + (COLUMN[3] + COLUMN[4]) / 2.0f, baseY + dy);
    target.draw(count);

    // Besides placing the picture, this sets the x that later mouse tests use, since mouseMove
    // restores only y.
    joinButton->x = static_cast<int32_t>(baseX + COLUMN[4]);
    joinButton->y = static_cast<int32_t>(baseY);
    joinButton->alpha = alpha;
    joinButton->draw(target);

    // Drawn last so that it dims the whole row, Join button included.
    if (!joinable) {
        sf::RectangleShape shade(sf::Vector2f(w, h));
        shade.setPosition(baseX, baseY);
        shade.setFillColor(sf::Color(0, 0, 0, GuiDraw::alphaByte(alpha, 100.0f)));
        target.draw(shade);
    }
}

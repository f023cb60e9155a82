/*
 * Keeps a list of Steam friends in step with the ids it is handed, lets one be selected, and draws
 * the visible rows. setFriends refreshes the entries from Steam and stores avatar pixels, which
 * draw later turns into a texture. Mouse calls move highlightedEntry, and activate finds the entry
 * through selectedIndex, setting its pressed flag on a press and turning it into joinRequested and
 * joinLobbyId on the release. mouseMove has to run regularly, with or without a moving mouse,
 * because it updates the hovered flags, steps the highlight fades, drops presses on rows left
 * behind and places the selection cursor.
 */
#include "ui/GuiFriendBrowser.h"

#include "base/Log.h"
#include "base/Translation.h"
#include "platform/Steam.h"
#include "resources/ResourceManager.h"
#include "ui/NetMenu.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <limits>

namespace {

// Where the selection cursor points while the browser is disabled: below its frame.
constexpr float DISABLED_CURSOR_Y = 192.0f;
// Name and status start this far into a row; they are squeezed to fit the rest of it.
constexpr float TEXT_LEFT = 24.0f;

// The text at half size, squeezed horizontally so that it stays within maxWidth.
void fitWidth(sf::Text& text, float maxWidth)
{
    const float half = GuiDraw::textWidth(text) * 0.5f;
    // With a text 200 wide and a maxWidth of 77, half is 100, so the x scale becomes 0.5 * 77 /
    // 100 = 0.385 and the text is drawn exactly 77 wide. The height stays at half size either way.
    text.setScale(half > maxWidth ? 0.5f * maxWidth / half : 0.5f, 0.5f);
}

// The text's origin at the middle of its top edge, so that it is placed by its horizontal centre.
void centreHorizontally(sf::Text& text)
{
    const sf::FloatRect bounds = text.getLocalBounds();
    // The origin is in unscaled local units, so a later or earlier setScale does not disturb the
    // centring. bounds.left is added because the glyphs need not start at local x 0.
    text.setOrigin(bounds.left + bounds.width / 2.0f, 0.0f);
}

sf::RectangleShape rowShade(float x, float y, sf::Color colour)
{
    // One unit smaller than the 103 x 20 row on each side, which leaves a gap of two units between
    // the shades of neighbouring rows.
    sf::RectangleShape shade(sf::Vector2f(101.0f, 18.0f));
    shade.setPosition(x + 1.0f, y + 1.0f);
    shade.setFillColor(colour);
    return shade;
}

} // namespace

GuiFriendBrowser::GuiFriendBrowser(int32_t x, int32_t y, int32_t width, int32_t height)
    : GuiElement(GUI_FRIEND_BROWSER, x, y, width, height)
{
}

// Defined here rather than in the header, which only forward-declares sf::Texture: destroying the
// entries' unique_ptr needs the complete type.
GuiFriendBrowser::~GuiFriendBrowser()
{
    clear();
}

uint64_t GuiFriendBrowser::parseLobbyId(const std::string& text)
{
    uint64_t value = 0;
    // Stops at the first character that is no digit, so "12ab" gives 12 and "ab" gives 0.
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, since unsigned overflow would wrap silently. The largest
        // value is 18446744073709551615: after 1844674407370955161 a digit 5 still fits, while a 6
        // lowers the bound to 1844674407370955160 and the text is rejected.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            return 0; // no lobby id is this long
        value = value * 10 + digit;
    }
    return value;
}

void GuiFriendBrowser::setFriends(const std::vector<uint64_t>& friendIds)
{
    // Mark and sweep: every entry starts unseen, the loop below marks those still listed, and the
    // erase after it drops the rest.
    for (const auto& entry : entries)
        entry->seen = false;

    SteamFriendList* steamFriends = SteamLobbies::friends();
    for (const uint64_t id : friendIds) {
        // An id given twice finds the entry its first occurrence added, so it still gets a single
        // row.
        auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e->steamId == id; });
        FriendEntry* entry = nullptr;
        if (it != entries.end()) {
            entry = it->get();
        } else {
            entries.push_back(std::make_unique<FriendEntry>());
            entry = entries.back().get();
            entry->steamId = id;
        }
        entry->seen = true;
        // Cleared on each refresh and set again only if a lobby text is found below, so a friend
        // who has left his lobby stops being joinable.
        entry->joinable = false;
        if (!steamFriends) {
            entry->name = translateInContext("Online menu", "ERROR");
            entry->status = entry->name;
            continue;
        }
        steamFriends->getFriendPersonaState(id); // asks Steam to keep the friend's persona current
        entry->name = LobbyData::bounded(steamFriends->getFriendPersonaName(id), MAX_TEXT_BYTES);
        entry->status = LobbyData::bounded(steamFriends->getFriendRichPresence(id, "status"), MAX_TEXT_BYTES);
        if (!entry->avatarLoaded) {
            // An avatar Steam has not fetched yet is asked for again at the next refresh.
            const int32_t image = steamFriends->getSmallFriendAvatar(id);
            uint32_t w = 0;
            uint32_t h = 0;
            if (steamFriends->getImageSize(image, w, h) && w > 0 && h > 0 && w <= MAX_AVATAR_SIZE
                && h <= MAX_AVATAR_SIZE) {
                // Four bytes per RGBA pixel: a 32 x 32 avatar takes 4096 bytes. The size limit
                // checked above also keeps the total within the int32_t passed to Steam, at 262144
                // bytes at most.
                std::vector<uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
                if (steamFriends->getImageRGBA(image, pixels.data(), static_cast<int32_t>(pixels.size()))) {
                    entry->avatarImage.create(w, h, pixels.data());
                    // Dropping the texture makes draw build a new one from these pixels.
                    entry->avatar.reset();
                    entry->avatarLoaded = true;
                }
            }
        }
        const std::string lobby = LobbyData::bounded(steamFriends->getFriendRichPresence(id, "lobbyid"));
        if (!lobby.empty()) {
            entry->lobbyId = parseLobbyId(lobby);
            entry->joinable = true;
        }
    }

    // remove_if keeps the order of the survivors, so rows do not jump about when a friend
    // disappears.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const auto& e) { return !e->seen; }),
        entries.end());

    // The selection stays inside the list: up the rows first, then up the scroll.
    const int32_t count = friendCount();
    // With 3 friends left, scrollOffset 2 and highlightedEntry 4, the index 6 falls to 2 as the
    // highlight goes to 0, and the scroll stays at 2. An empty list ends at index 0, which
    // activate rejects against the count.
    while (selectedIndex() >= count && selectedIndex() > 0) {
        if (highlightedEntry > 0)
            --highlightedEntry;
        else if (scrollOffset > 0)
            --scrollOffset;
        else
            break;
    }
}

void GuiFriendBrowser::clear()
{
    // A join request already raised is left alone: joinRequested and joinLobbyId keep their
    // values.
    entries.clear();
    scrollOffset = 0;
    highlightedEntry = 0;
    buttonColumn = 0;
}

void GuiFriendBrowser::activate(bool isPressed)
{
    const int32_t index = selectedIndex();
    if (index < 0 || index >= friendCount())
        return;
    FriendEntry& entry = *entries[static_cast<std::size_t>(index)];
    // A release counts only on an entry that holds its own pressed flag, so pressing one row and
    // releasing on another requests nothing.
    if (isPressed) {
        if (entry.joinable)
            entry.pressed = true;
    } else if (entry.pressed) {
        joinRequested = true;
        joinLobbyId = entry.lobbyId;
        entry.pressed = false;
    }
}

int32_t GuiFriendBrowser::rowAt(int px, int py) const
{
    // py < y must be refused before the division, which truncates towards zero: 5 units above the
    // list would otherwise give -5 / 20 = 0, the first row.
    if (px < x || px >= x + ROW_WIDTH || py < y)
        return -1;
    // A point 45 below the top is in row 2; one 180 below gives 9, past the last visible row, and
    // becomes -1.
    const int32_t row = (py - y) / ROW_HEIGHT;
    return row < VISIBLE_ROWS ? row : -1;
}

void GuiFriendBrowser::mouseButton(int px, int py, bool isPressed, bool leftButton)
{
    const int32_t row = rowAt(px, py);
    if (row < 0)
        return;
    // The column goes back to 0 because selectedIndex adds it to the row, and the click must
    // select precisely the row under the mouse.
    buttonColumn = 0;
    highlightedEntry = row;
    if (leftButton)
        activate(isPressed);
}

void GuiFriendBrowser::mouseMove(int px, int py)
{
    // Hover is worked out afresh on each call. A filled row under the mouse wins and also takes
    // over the selection; otherwise the existing selection is hovered, provided the menu has
    // marked the widget as hovered.
    for (const auto& entry : entries)
        entry->hovered = false;

    const int32_t count = friendCount();
    const int32_t row = rowAt(px, py);
    if (row >= 0 && scrollOffset + row >= 0 && scrollOffset + row < count) {
        buttonColumn = 0;
        highlightedEntry = row;
        entries[static_cast<std::size_t>(scrollOffset + row)]->hovered = true;
    } else if (hovered) {
        // The keyboard or pad selection.
        const int32_t index = selectedIndex();
        if (index >= 0 && index < count)
            entries[static_cast<std::size_t>(index)]->hovered = true;
    }

    for (const auto& entry : entries) {
        if (entry->hovered) {
            cursorOffsetX = static_cast<float>(ROW_WIDTH * buttonColumn);
            // Relative to the widget's top: row 3 puts the cursor at 20 * 3 + 12 = 72.
            cursorOffsetY = static_cast<float>(ROW_HEIGHT * highlightedEntry + 12);
            // A joinable row lights up at once; all others fade by a quarter per call: 1, 0.75,
            // 0.5625 and so on. The speed therefore depends on how often this method is called.
            entry->hoverFade = entry->joinable ? 1.0f : entry->hoverFade * 0.75f;
        } else {
            // Leaving a row cancels its press, so a later release there does not join.
            entry->pressed = false;
            entry->hoverFade *= 0.75f;
        }
        entry->hoverFade = std::clamp(entry->hoverFade, 0.0f, 1.0f);
    }

    // Comes last so that it overrides the position a hovered entry has just set.
    if (disabled) {
        cursorOffsetX = 0.0f;
        cursorOffsetY = DISABLED_CURSOR_Y;
    }
}

void GuiFriendBrowser::draw(sf::RenderTarget& target)
{
    const sf::Font* font = ResourceManager::getDefaultFont();
    if (!font)
        return;
    const float X = static_cast<float>(x) + offsetX;
    const float Y = static_cast<float>(y) + offsetY;
    const uint8_t a255 = GuiDraw::alphaByte(alpha);

    sf::Text title = GuiDraw::makeText(font, translateInContext("Online menu", "Friends Playing Tarnvel"));
    title.setFillColor(disabled ? GUI_DISABLED_COLOR : sf::Color::White);
    title.setPosition(X, Y - 11.0f);
    target.draw(title);

    sf::RectangleShape frame(sf::Vector2f(static_cast<float>(ROW_WIDTH), 180.0f));
    frame.setPosition(X, Y);
    frame.setOutlineThickness(0.5f);
    frame.setOutlineColor(sf::Color(255, 255, 255, a255));
    frame.setFillColor(sf::Color(255, 255, 255, GuiDraw::alphaByte(alpha, 60.0f)));
    target.draw(frame);

    if (entries.empty()) {
        const sf::Color grey(90, 90, 90, a255);
        sf::Text empty = GuiDraw::makeText(font, translateInContext("Online menu", "EMPTY"));
        empty.setOutlineThickness(0.0f);
        empty.setFillColor(grey);
        centreHorizontally(empty);
        // 51.5 is half of ROW_WIDTH, the horizontal middle of the frame.
        empty.setPosition(X + 51.5f, Y + 90.0f);
        target.draw(empty);
        // Without Steam there is nobody to list, and the frame says why.
        if (!SteamLobbies::friends()) {
            sf::Text noSteam = GuiDraw::makeText(font, translateInContext("Online menu", "Steam is not running"));
            noSteam.setOutlineThickness(0.0f);
            noSteam.setFillColor(grey);
            fitWidth(noSteam, static_cast<float>(ROW_WIDTH) - 6.0f);
            centreHorizontally(noSteam);
            noSteam.setPosition(X + 51.5f, Y + 100.0f);
            target.draw(noSteam);
        }
        return;
    }

    const int32_t count = friendCount();
    // Stops at the end of the list as well as at nine rows: with 10 friends and scrollOffset 4,
    // only six rows are drawn.
    for (int32_t r = 0; r < VISIBLE_ROWS && scrollOffset + r >= 0 && scrollOffset + r < count; ++r) {
        FriendEntry& entry = *entries[static_cast<std::size_t>(scrollOffset + r)];
        const float rowX = X;
        const float rowY = Y + static_cast<float>(ROW_HEIGHT * r);

        // Pressed is tested first, because a pressed row is normally hovered too and should show
        // the darker shade.
        const uint8_t grey = entry.pressed ? 130 : (entry.hovered && entry.joinable ? 200 : 255);
        target.draw(rowShade(rowX, rowY, sf::Color(grey, grey, grey, GuiDraw::alphaByte(alpha, 50.0f))));

        if (entry.avatarLoaded) {
            if (!entry.avatar) {
                entry.avatar = std::make_unique<sf::Texture>();
                if (!entry.avatar->loadFromImage(entry.avatarImage)) {
                    LOG(L_WARNING) << "GuiFriendBrowser::draw: the avatar of " << entry.steamId << " did not load";
                }
                entry.avatar->setSmooth(true);
            }
            sf::Sprite picture(*entry.avatar);
            picture.setPosition(rowX + 3.0f, rowY + 3.0f);
            // Half size makes a 32 pixel avatar 16 wide, so it ends at 19, short of the text at
            // TEXT_LEFT.
            picture.setScale(0.5f, 0.5f);
            picture.setColor(sf::Color(255, 255, 255, a255));
            target.draw(picture);
        }

        const float textWidth = static_cast<float>(ROW_WIDTH) - TEXT_LEFT - 2.0f;
        sf::Text name = GuiDraw::makeText(font, entry.name);
        name.setFillColor(sf::Color(255, 255, 255, a255));
        name.setOutlineColor(sf::Color(0, 0, 0, a255));
        fitWidth(name, textWidth);
        name.setPosition(rowX + TEXT_LEFT, rowY + 1.0f);
        target.draw(name);
        sf::Text status = GuiDraw::makeText(font, entry.status);
        status.setFillColor(sf::Color(180, 180, 180, a255));
        status.setOutlineColor(sf::Color(0, 0, 0, a255));
        fitWidth(status, textWidth);
        status.setPosition(rowX + TEXT_LEFT, rowY + 9.0f);
        target.draw(status);

        if (entry.joinable) {
            // Drawn after the avatar and texts so that it covers them. At hoverFade 0 both the
            // green shade and the label are invisible, and the friend's name and status show
            // through.
            target.draw(rowShade(
                rowX, rowY, sf::Color(100, 255, 100, GuiDraw::alphaByte(entry.hoverFade * alpha, 130.0f))));
            sf::Text join = GuiDraw::makeText(font, translateInContext("Online menu", "JOIN GAME"));
            join.setOutlineThickness(0.0f);
            join.setFillColor(sf::Color(0, 0, 0, GuiDraw::alphaByte(entry.hoverFade * alpha, 210.0f)));
            centreHorizontally(join);
            join.setPosition(rowX + 51.5f, rowY + 6.6666665f);
            target.draw(join);
        } else {
            target.draw(rowShade(rowX, rowY, sf::Color(0, 0, 0, GuiDraw::alphaByte(alpha, 100.0f))));
        }
    }
}

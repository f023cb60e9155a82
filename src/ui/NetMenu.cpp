/*
 * Runs the online menu: a list of Steam lobbies on the left, and a friend list with the hosting
 * and connecting controls on the right. Input handlers latch directions or pass presses to
 * widgets, and step() then turns them into selection moves and a NET_MENU_ result for the caller,
 * leaving the chosen lobby, address and mode in members. Lobby rows arrive through an asynchronous
 * Steam call whose callback updates them and rebuilds the widget list. That list holds plain
 * pointers in a fixed order, on which the selection arithmetic depends, so it must be rebuilt
 * whenever the rows change.
 */
#include "ui/NetMenu.h"

#include "base/Log.h"
#include "base/StaticTables.h"
#include "base/Translation.h"
#include "input/Input.h"
#include "platform/Steam.h"
#include "resources/ResourceManager.h"
#include "ui/GuiFriendBrowser.h"
#include "ui/GuiServerDetails.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetText.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Mouse.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

bool NetMenu::privateLobbyChosen() const
{
    return privateLobbyBox && privateLobbyBox->checked;
}

// ---- Lobby data bounds ----

bool LobbyData::isLobbyId(uint64_t id)
{
    // The id is read as bit fields: the universe in the top 8 bits, the account type in the 4 bits
    // from bit 52, and the account in the low 32. Bits 32 to 51 are not tested.
    const uint64_t universe = id >> 56;
    const uint64_t accountType = (id >> 52) & 0xF;
    const uint64_t account = id & 0xFFFFFFFFull;
    return universe == 1 && accountType == 8 && account != 0;
}

// Reads at most count ids separated by white space and stops at the first token that is not a
// player id, keeping those before it. A list of one good id, one word and another good id
// therefore yields a single id. Duplicates are kept, and a negative count yields none.
std::vector<uint64_t> LobbyData::parsePlayerIds(const std::string& text, int32_t count)
{
    std::vector<uint64_t> ids;
    const size_t wanted = static_cast<size_t>(std::clamp(count, 0, MAX_MEMBERS));
    size_t pos = 0;
    const std::string source = bounded(text);
    while (ids.size() < wanted) {
        pos = source.find_first_not_of(" \t\r\n\f\v", pos);
        if (pos == std::string::npos)
            break;
        // For the last token the search finds no separator and returns npos, which the minimum
        // turns into the end of the text.
        const size_t end = std::min(source.find_first_of(" \t\r\n\f\v", pos), source.size());
        const std::string token = source.substr(pos, end - pos);
        pos = end;
        // The largest 64-bit number has 20 digits, so a longer token cannot be an id. A 20-digit
        // one may still overflow, which the ERANGE test below catches.
        if (token.size() > 20 || token.find_first_not_of("0123456789") != std::string::npos)
            break;
        // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
        // reject a good id.
        errno = 0;
        const unsigned long long value = std::strtoull(token.c_str(), nullptr, 10);
        // Individual accounts of the public universe only (account type 1).
        if (errno == ERANGE || (value >> 56) != 1 || ((value >> 52) & 0xF) != 1 || (value & 0xFFFFFFFFull) == 0)
            break;
        ids.push_back(static_cast<uint64_t>(value));
    }
    return ids;
}

// Shortens text to at most maxBytes without splitting a UTF-8 character. With a limit of 4, "abc"
// followed by a two-byte character is 5 bytes long; the byte at index 4 is a continuation byte, so
// the cut moves back to 3 and "abc" remains.
std::string LobbyData::bounded(const std::string& value, size_t maxBytes)
{
    if (value.size() <= maxBytes)
        return value;
    size_t cut = maxBytes;
    // Back to the start of a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
        --cut;
    return value.substr(0, cut);
}

// ---- The menu ----

namespace {
constexpr float VIEW_WIDTH = 512.0f;
constexpr float VIEW_HEIGHT = 384.0f;
// Steps for which input is ignored after opening. The fade in step() takes 0.05 off the alpha for
// each step left, so 20 matches a fade that starts from exactly 0.
constexpr int32_t OPEN_DELAY = 20;
constexpr int32_t MESSAGE_STEPS = 300;
// Direction bits and their key-repeat records, in the order the navigation handles them.
constexpr int32_t REPEAT_RIGHT = 0;
// These values index keyRepeat, while the DIR_ bits index nothing; latchDirection and
// stepNavigation have to pair the two in the same way.
constexpr int32_t REPEAT_UP = 1;
constexpr int32_t REPEAT_LEFT = 2;
constexpr int32_t REPEAT_DOWN = 3;

// Buttons start without captions; buildButtons() supplies them, which lets a language change reuse
// the same objects.
std::unique_ptr<GuiButton> menuButton(int32_t y)
{
    return std::make_unique<GuiButton>(400, y, 103, 16, true, "", "");
}

// A menu text: default font, size 16, scale 0.5, white.
sf::Text menuText(const sf::Font& font, const std::string& utf8)
{
    sf::Text text = GuiDraw::makeText(&font, utf8);
    text.setFillColor(sf::Color::White);
    return text;
}

void fillView(sf::RenderTarget& target, const sf::View& view, uint8_t alpha)
{
    sf::RectangleShape shade(view.getSize());
    shade.setPosition(view.getCenter() - view.getSize() / 2.0f);
    shade.setFillColor(sf::Color(0, 0, 0, alpha));
    target.draw(shade);
}
} // namespace

// The widgets are created first, because rebuildWidgetList() collects their addresses and
// buildButtons() writes captions through the pointers without testing them.
NetMenu::NetMenu(sf::RenderWindow* window, Input* input, CustomWorldPicker* ugcBrowser)
    : window(window)
    , input(input)
    , ugcBrowser(ugcBrowser)
    , cursor(512.0f, 384.0f)
    , spinner("gui/spinner.png", 16, 16, -1, 3, 0.0f, 0.0f, true, false)
{
    // The base size is set before updateView() because that call does nothing without a window,
    // and the view must be usable then too.
    view.setCenter(VIEW_WIDTH / 2.0f, VIEW_HEIGHT / 2.0f);
    view.setSize(VIEW_WIDTH, VIEW_HEIGHT);
    updateView();

    ipTextBox = std::make_unique<GuiTextBox>(206.0f, 187.0f, input, 100.0f);
    ipTextBox->hidden = true;
    lobbyNameBox = std::make_unique<GuiTextBox>(400.0f, 216.0f, input, 103.0f);
    lobbyNameBox->bindString(&lobbyName);
    lobbyNameBox->captionAbove = true;
    privateLobbyBox = std::make_unique<GuiCheckbox>(400, 236, false, "", "");
    privateLobbyBox->labelRight = true;
    customLevelBox = std::make_unique<GuiCheckbox>(400, 256, false, "", "");
    customLevelBox->labelRight = true;
    hostSteamLobbyButton = menuButton(276);
    hostServerButton = menuButton(296);
    connectToIpButton = menuButton(316);
    refreshButton = menuButton(336);
    backButton = menuButton(356);
    cancelConnectButton = menuButton(359);
    // Cancel stays out of reach until updateWidgetStates() finds a connection attempt running.
    cancelConnectButton->hidden = true;
    cancelConnectButton->disabled = true;
    friendBrowser = std::make_unique<GuiFriendBrowser>(400, 16, 103, 180);
    friendBrowser->disabled = true;

    rebuildWidgetList();
    buildButtons();
}

// The pending lobby request holds a callback that captured this object, so it must be unregistered
// before the object goes away.
NetMenu::~NetMenu()
{
    if (ipTextBox)
        ipTextBox->endEditing();
    if (lobbyListCall != 0)
        SteamLobbies::unregisterCallResult(lobbyListCall);
}

// Writes captions into existing widgets and creates none, so it can be called again at any time
// after construction, as offerHostPort() does. The rows already listed get their "Join" label
// here; rows added later get theirs in onLobbyMatchList().
void NetMenu::buildButtons()
{
    lobbyNameBox->caption = translateInContext("Online menu", "Lobby Name");
    privateLobbyBox->label = translateInContext("Online menu", "Private Lobby");
    privateLobbyBox->text = translateInContext("Online menu", "Only Steam friends can join.");
    customLevelBox->label = translateInContext("Online menu", "Custom Level");
    customLevelBox->text
        = translateInContext("Online menu", "Host a custom build level instead of the base Tarnvel game.");
    hostSteamLobbyButton->label = translateInContext("Online menu", "Host Steam Lobby");
    hostSteamLobbyButton->text
        = translateInContext("Online menu", "Host a game through Steam, allowing Steam friends to join you.");
    // An offered port of 0 means that none is offered. With 5000 the English caption reads "Host
    // on Port 5000".
    hostServerButton->label = offeredHostPort != 0
        ? formatText(translateInContext("Online menu", "Host on Port {1}"), { std::to_string(offeredHostPort) })
        : translateInContext("Online menu", "Host Server");
    hostServerButton->text
        = translateInContext("Online menu", "Host a game without Steam, only players with your IP address can join.");
    connectToIpButton->label = translateInContext("Online menu", "Connect To Ip");
    connectToIpButton->text = translateInContext("Online menu", "Connect to a specified server's IP");
    refreshButton->label = translateInContext("Online menu", "Refresh");
    refreshButton->text = translateInContext("Online menu", "Refresh your Friends Playing list.");
    backButton->label = translateInContext("Online menu", "Back");
    backButton->text = translateInContext("Online menu", "Escape this dark menu");
    cancelConnectButton->label = translateInContext("Online menu", "Cancel");
    for (const auto& row : lobbyRows)
        row->joinButton->label = translateInContext("Online menu", "Join");
}

// Asking for the state the menu is already in changes nothing, so a repeated call does not restart
// the fade or move the selection. A real change drops the custom world choice, the picker and any
// message still showing.
void NetMenu::setOpen(bool isOpen)
{
    if (open == isOpen)
        return;
    customWorldChosen = false;
    ugcBrowserActive = false;
    messageTimer = 0;
    open = isOpen;
    if (open) {
        titleMusicVolume = 1.0f;
        ResourceManager::setSpecificMusicVolume("title_theme.ogg", titleMusicVolume);
        inputDelay = OPEN_DELAY;
        // Forced, so that the throttle in refreshFriends() cannot leave the list cleared by the
        // last closing. It also rebuilds the widget list, which the alpha loop below walks.
        refreshFriends(true);
        selColumn = 1;
        // Row 13 of the right column is "Host Steam Lobby"; the rows count from 10 at the lobby
        // name box.
        selRow = 13;
        // Without this the widgets would show at their old alpha if the menu were drawn before its
        // first step.
        for (GuiElement* widget : widgets)
            widget->alpha = 0.0f;
    } else {
        statusText = "...";
        friendBrowser->clear();
    }
}

// Records a direction for the next stepNavigation(). A fresh press replaces the repeat record with
// a default one, so the counting starts over; a repeat of a held key keeps the record and lets its
// count go on. Input during the opening delay or while the world picker is up is dropped, not
// saved for later.
void NetMenu::latchDirection(uint8_t bit, int32_t record, bool repeat)
{
    if (inputDelay > 0 || ugcBrowserActive)
        return;
    directionLatch |= bit;
    if (!repeat)
        keyRepeat[static_cast<size_t>(record)] = KeyRepeat {};
}

void NetMenu::left(bool repeat)
{
    latchDirection(DIR_LEFT, REPEAT_LEFT, repeat);
}

void NetMenu::right(bool repeat)
{
    latchDirection(DIR_RIGHT, REPEAT_RIGHT, repeat);
}

void NetMenu::up(bool repeat)
{
    latchDirection(DIR_UP, REPEAT_UP, repeat);
}

void NetMenu::down(bool repeat)
{
    latchDirection(DIR_DOWN, REPEAT_DOWN, repeat);
}

// Passes the press or release to the selected widget. Whatever a button click leads to happens
// later, when step() sees the click.
void NetMenu::action(bool pressed)
{
    if (inputDelay > 0 || ugcBrowserActive)
        return;
    GuiElement* target = nullptr;
    if (connecting) {
        target = cancelConnectButton.get();
    } else if (selColumn == 0) {
        // The selected row is checked before use, because a lobby result arriving between two
        // steps can shorten the list while selRow keeps its old value.
        if (selRow < 0 || static_cast<size_t>(selRow) >= lobbyRows.size()) {
            LOG(L_ERROR) << "NetMenu::action"
                         << ": selectPos.y is out of bounds! selectPos.y=" << selRow
                         << " serverList.size()=" << lobbyRows.size();
            return;
        }
        target = lobbyRows[static_cast<size_t>(selRow)].get();
    } else {
        // The order must match rebuildWidgetList() after the friend browser, since selRow - 10 is
        // the index: row 13 gives entry 3, "Host Steam Lobby". Right column rows outside 10 to 17
        // go to the friend browser.
        GuiElement* const column[]
            = { lobbyNameBox.get(), privateLobbyBox.get(), customLevelBox.get(), hostSteamLobbyButton.get(),
                  hostServerButton.get(), connectToIpButton.get(), refreshButton.get(), backButton.get() };
        target = selRow >= 10 && selRow <= 17 ? column[selRow - 10] : friendBrowser.get();
    }
    target->activate(pressed);
}

// Expects coordinates in view units, the same that step() uses for hovering, not window pixels.
void NetMenu::mouseButton(int x, int y, bool pressed, bool leftButton)
{
    if (inputDelay > 0 || ugcBrowserActive)
        return;
    // Works on a copy, so the loop stays valid if a widget's handler causes the list to be
    // rebuilt.
    const std::vector<GuiElement*> current = widgets;
    for (GuiElement* widget : current)
        if (!widget->disabled && !widget->hidden && widget->contains(x, y))
            widget->mouseButton(x, y, pressed, leftButton);
}

// Advances the menu by one step and returns what the caller has to do, or NET_MENU_NOTHING. A
// result returns at once and skips the rest of the step, so the members describing it (useSteam,
// joinLobby, lobbyId, the server address) must be set before the return.
int32_t NetMenu::step()
{
    ++stepCount;
    if (inputDelay > 0)
        --inputDelay;
    if (messageTimer > 0)
        --messageTimer;

    // Runs before navigation and hit testing, which both read the disabled flags it sets.
    updateWidgetStates();
    stepNavigation();

    // Without a window the pointer stays where mouseX and mouseY were last set.
    if (window) {
        const sf::Vector2f mapped = window->mapPixelToCoords(sf::Mouse::getPosition(*window), view);
        mouseX = mapped.x;
        mouseY = mapped.y;
    }
    if (mouseX != lastMouseX || mouseY != lastMouseY)
        mouseIdleSteps = 0;
    else
        ++mouseIdleSteps;
    lastMouseX = mouseX;
    lastMouseY = mouseY;

    if (connecting) {
        // The music sinks by 0.01 a step to a floor of 0.05, about 95 steps from full volume, and
        // climbs back at the same rate once connecting ends.
        titleMusicVolume = std::max(0.05f, titleMusicVolume - 0.01f);
    } else {
        titleMusicVolume = std::min(1.0f, titleMusicVolume + 0.01f);
        if (stepCount % 120 == 0) {
            // The friend list is not refreshed directly on the Steam path, because a successful
            // lobby result ends with a refresh of its own.
            if (steamNetworking())
                requestLobbyList();
            else
                refreshFriends(false);
        }
    }
    ResourceManager::setSpecificMusicVolume("title_theme.ogg", titleMusicVolume);

    bool mouseSelected = false;
    if (ugcBrowserActive) {
        // A missing picker counts as answer 3, which closes it, so the menu cannot get stuck
        // waiting for one.
        const int32_t picked = ugcBrowser ? ugcBrowser->stepHosting() : 3;
        if (picked == 1) {
            customWorldChosen = true;
            ugcBrowserActive = false;
            // The host button clicked earlier decided this result; it was held back until a world
            // was picked.
            return pendingResult;
        }
        if (picked == 3)
            ugcBrowserActive = false;
    } else {
        const int mx = static_cast<int>(mouseX);
        const int my = static_cast<int>(mouseY);
        for (size_t i = 0; i < widgets.size(); ++i) {
            GuiElement* widget = widgets[i];
            const bool under = !widget->disabled && !widget->hidden && widget->contains(mx, my);
            const bool previous = widget->hovered;
            // A pointer that has rested for more than 10 steps no longer takes the selection, so
            // keys and controllers can move it away from the widget under the pointer.
            if (mouseIdleSteps <= 10 && under) {
                widget->hovered = true;
                selectedIndex = static_cast<int32_t>(i);
                mouseSelected = true;
            } else {
                widget->hovered = false;
            }
            if (widget == friendBrowser.get()) {
                // The browser handles the move with its hovered flag from before this step.
                // Afterwards the flag follows the pointer even when the mouse is idle, unlike that
                // of the other widgets.
                widget->hovered = previous;
                widget->mouseMove(mx, my);
                widget->hovered = under;
            } else {
                widget->mouseMove(mx, my);
            }
            // The kind is tested first because the cast is valid for buttons alone.
            if (widget->kind != GUI_BUTTON || !static_cast<GuiButton*>(widget)->wasClicked())
                continue;
            lobbyNameBox->endEditing();
            if (widget == hostSteamLobbyButton.get() || widget == hostServerButton.get()) {
                const bool steam = widget == hostSteamLobbyButton.get();
                // A world chosen for an earlier attempt is not hosted by this one unless it is chosen again.
                customWorldChosen = false;
                if (customLevelBox->checked && ugcBrowser) {
                    pendingResult = steam ? NET_MENU_HOST_STEAM : NET_MENU_HOST_DIRECT;
                    ugcBrowserActive = true;
                } else {
                    closeAddressEntry();
                    useSteam = steam;
                    joinLobby = steam;
                    return steam ? NET_MENU_HOST_STEAM : NET_MENU_HOST_DIRECT;
                }
            } else if (widget == connectToIpButton.get()) {
                // This opens the address box and nothing more; the connection is requested further
                // down, once the text has been submitted.
                ipTextBox->hidden = false;
                ipTextBox->bindString(&ipAddressText);
                ipTextBox->beginEditing(false);
            } else if (widget == backButton.get()) {
                closeAddressEntry();
                return NET_MENU_BACK;
            } else if (widget == refreshButton.get()) {
                closeAddressEntry();
                refreshFriends(false);
            } else if (widget == cancelConnectButton.get() && connecting) {
                return NET_MENU_CANCEL;
            }
        }
    }

    // Text entry has ended while the box is still open. The box closes in either case, and the
    // address is used only if it was submitted and is not empty, so leaving the entry otherwise
    // shows no message.
    if (!ipTextBox->hidden && input && !input->textEntryActive) {
        closeAddressEntry();
        if (input->textSubmitted && !ipAddressText.empty()) {
            // Spends the submission, so that it is not taken for a new one later.
            input->textSubmitted = false;
            // What the player typed, as the message box shows it.
            const std::string typed = LobbyData::bounded(ipAddressText, 64);
            // ADDRESS or ADDRESS:PORT.
            std::string host;
            uint16_t port = 0;
            if (!splitAddressText(ipAddressText, host, port)) {
                LOG(L_WARNING) << "NetMenu::step"
                               << ": not an address: " << typed;
                showMessage(formatText(translateInContext("Online menu", "Not a server address: {1}"), { typed }));
            } else {
                // With no resolver set the address counts as not found, and the player gets the
                // message below.
                const sf::IpAddress address = resolveAddress ? resolveAddress(host) : sf::IpAddress::None;
                if (address != sf::IpAddress::None) {
                    serverAddress = address;
                    serverPort = port;
                    useSteam = false;
                    joinLobby = false;
                    return NET_MENU_CONNECT_ADDRESS;
                }
                // A name that does not resolve would otherwise read as 0.0.0.0, this machine.
                LOG(L_WARNING) << "NetMenu::step"
                               << ": the address does not resolve: " << typed;
                showMessage(formatText(translateInContext("Online menu", "Could not find the address {1}"), { typed }));
            }
        }
    }

    for (const auto& row : lobbyRows) {
        if (!row->joinRequested)
            continue;
        // Cleared before the id is checked, so a row with a bad id logs one warning per request
        // instead of one per step.
        row->joinRequested = false;
        if (LobbyData::isLobbyId(row->lobbyId)) {
            lobbyId = row->lobbyId;
            useSteam = true;
            joinLobby = true;
            return NET_MENU_JOIN_LOBBY;
        }
        LOG(L_WARNING) << "NetMenu::step"
                       << ": not a lobby: " << row->lobbyId;
    }
    if (friendBrowser->joinRequested) {
        friendBrowser->joinRequested = false;
        if (LobbyData::isLobbyId(friendBrowser->joinLobbyId)) {
            lobbyId = friendBrowser->joinLobbyId;
            useSteam = true;
            joinLobby = true;
            return NET_MENU_JOIN_LOBBY;
        }
        LOG(L_WARNING) << "NetMenu::step"
                       << ": not a lobby: " << friendBrowser->joinLobbyId;
    }

    // From here the list position and the column and row pair are brought into line. With 3 lobby
    // rows, positions 0 to 2 are lobbies, 3 is the friend browser, and 4 is the name box, whose
    // row is 4 - 3 + 9 = 10.
    const int32_t rows = static_cast<int32_t>(lobbyRows.size());
    const int32_t count = static_cast<int32_t>(widgets.size());
    if (connecting) {
        // Cancel is the last entry of the list, and the only widget left enabled while connecting.
        selectedIndex = count - 1;
        widgets.back()->hovered = true;
    } else if (mouseSelected) {
        if (selectedIndex < rows) {
            selColumn = 0;
            selRow = selectedIndex;
        } else if (widgets[static_cast<size_t>(selectedIndex)] == friendBrowser.get()) {
            selColumn = 1;
            selRow = friendBrowser->highlightedEntry;
        } else {
            selColumn = 1;
            selRow = selectedIndex - rows + 9;
        }
    } else {
        // The reverse mapping: with 3 lobbies, right column row 10 gives 3 + 10 - 9 = 4, the name
        // box, and rows up to 9 all give 3, the friend browser.
        if (selColumn == 0)
            selectedIndex = selRow;
        else
            selectedIndex = selRow <= 9 ? rows : rows + selRow - 9;
        // Catches a row that has no widget behind it, so that the indexing below stays in range.
        if (selectedIndex < 0 || selectedIndex >= count)
            selectedIndex = 0;
        widgets[static_cast<size_t>(selectedIndex)]->hovered = true;
    }

    // Goes from 0 with 20 steps of delay left, through 0.5 at 10, to 1 when input is accepted.
    const float fade = 1.0f - 0.05f * static_cast<float>(inputDelay);
    for (GuiElement* widget : widgets)
        widget->alpha = fade;
    // Set anew on each full step because the widget it pointed at may have been a lobby row that
    // has since been removed.
    cursor.target = widgets[static_cast<size_t>(selectedIndex)];
    cursor.step();
    spinner.animate();

    // While a request is pending the indicator closes a twelfth of its distance to 1 per step;
    // afterwards it loses 5 percent per step, so short requests give a soft pulse rather than a
    // flicker.
    if (lobbyListCall != 0)
        refreshIndicatorAlpha += (1.0f - refreshIndicatorAlpha) / 12.0f;
    else
        refreshIndicatorAlpha *= 0.95f;
    return NET_MENU_NOTHING;
}

// Works out the disabled flags afresh from the current state instead of tracking changes, so Steam
// becoming available or going away shows at the next step.
void NetMenu::updateWidgetStates()
{
    if (connecting) {
        for (GuiElement* widget : widgets)
            widget->disabled = true;
        cancelConnectButton->hidden = false;
        cancelConnectButton->disabled = false;
        return;
    }
    // Enables everything first; the lines below then take away what cannot be used, so their order
    // after this loop matters.
    for (GuiElement* widget : widgets)
        widget->disabled = false;
    friendBrowser->disabled = friendBrowser->friendCount() == 0;
    const bool steam = steamNetworking();
    hostSteamLobbyButton->disabled = !steam;
    // A local world can be hosted by address without Steam: only the picker is needed.
    customLevelBox->disabled = !ugcBrowser;
    lobbyNameBox->disabled = !steam;
    privateLobbyBox->disabled = !steam;
    // Tried on each step until Steam supplies a user name, then never again, so a name the player
    // has typed is not overwritten. A persona "Ann" gives "Ann's Game" in English.
    if (steam && !defaultNameSet) {
        SteamUser* user = Steam::user();
        SteamFriends* steamFriends = Steam::friends();
        if (user && steamFriends) {
            const std::string persona = LobbyData::bounded(steamFriends->getFriendPersonaName(user->getSteamId()), 64);
            lobbyName = translateFormat("{1}'s Game", { persona });
            defaultNameSet = true;
        }
    }
    cancelConnectButton->hidden = true;
    cancelConnectButton->disabled = true;
}

// Turns latched directions into moves, with a repeat that speeds up while a key is held. A move
// function returns false when the friend browser has used up the input, which ends the pass and
// drops the directions still waiting.
void NetMenu::stepNavigation()
{
    if (inputDelay > 0)
        return;
    // Handled in this order; the latch is spent by the pass whether or not a move ends it early, so that a
    // press moves once and a held direction only moves while it is held.
    constexpr std::pair<uint8_t, int32_t> ORDER[]
        = { { DIR_LEFT, REPEAT_LEFT }, { DIR_RIGHT, REPEAT_RIGHT }, { DIR_UP, REPEAT_UP }, { DIR_DOWN, REPEAT_DOWN } };
    const uint8_t latched = directionLatch;
    directionLatch = 0;
    for (const auto& [bit, record] : ORDER) {
        if ((latched & bit) == 0)
            continue;
        KeyRepeat& repeat = keyRepeat[static_cast<size_t>(record)];
        bool moves = false;
        // A count of 0 moves at once. After that the count must pass the delay: a delay of 20
        // gives the next move on the 21st held pass after the first, and the delay then shrinks to
        // 10, 5, 4, 3, 2 and 1. The lower bound of 1 keeps it from reaching zero.
        if (repeat.count > repeat.delay) {
            repeat.delay = std::max(1, repeat.delay >= 9 ? repeat.delay / 2 : repeat.delay - 1);
            repeat.count = 1;
            moves = true;
        } else {
            moves = repeat.count == 0;
            ++repeat.count;
        }
        if (!moves || ugcBrowserActive)
            continue;
        bool goOn = true;
        switch (bit) {
        case DIR_LEFT:
            goOn = moveLeft();
            break;
        case DIR_RIGHT:
            goOn = moveRight();
            break;
        case DIR_UP:
            goOn = moveUp();
            break;
        default:
            goOn = moveDown();
            break;
        }
        if (!goOn)
            return;
    }
    // The moves change selRow without knowing the length of the lobby list, so it is bounded here,
    // after them. Coming from row 13 into a list of 4 lobbies lands on row 3; an empty list gives
    // 0.
    if (selColumn == 0)
        selRow = std::clamp(selRow, 0, std::max(0, static_cast<int32_t>(lobbyRows.size()) - 1));
}

// Inside the friend browser, left first steps back through the button columns; the selection
// changes to the lobby list only from column 0 or below, and only if there are lobbies.
bool NetMenu::moveLeft()
{
    GuiFriendBrowser& browser = *friendBrowser;
    if (browser.hovered && !browser.disabled && browser.buttonColumn > 0) {
        --browser.buttonColumn;
        return false;
    }
    if (selColumn > 0 && !lobbyRows.empty())
        selColumn = 0;
    return true;
}

// Mirrors moveLeft(): a negative button column is brought back towards 0 before anything else
// happens.
bool NetMenu::moveRight()
{
    GuiFriendBrowser& browser = *friendBrowser;
    if (browser.hovered && !browser.disabled && browser.buttonColumn < 0) {
        ++browser.buttonColumn;
        return false;
    }
    if (selColumn < 1) {
        selColumn = 1;
        if (selRow <= 10) {
            browser.buttonColumn = 0;
            // Enters the browser at about the same height: row 4 with 3 friends gives entry 2.
            // Without friends the inner value is -1, which the outer maximum turns into 0.
            browser.highlightedEntry = std::max(0, std::min(std::min(selRow, 9), browser.friendCount() - 1));
            pointBrowserCursor();
        }
    }
    return true;
}

// The browser keeps the up direction for itself while hovered, scrolling once the highlight is on
// its first visible entry.
bool NetMenu::moveUp()
{
    GuiFriendBrowser& browser = *friendBrowser;
    if (browser.hovered) {
        if (browser.disabled)
            return false;
        if (browser.highlightedEntry == 0) {
            if (browser.scrollOffset > 0)
                --browser.scrollOffset;
        } else {
            --browser.highlightedEntry;
        }
        return false;
    }
    if (selRow > 0) {
        --selRow;
        // Coming up from the name box enters the browser at its lowest visible entry: 4 with 5
        // friends, and 8 with 9 or more.
        if (selColumn == 1 && selRow == 9) {
            browser.buttonColumn = 0;
            const int32_t friends = browser.friendCount();
            browser.highlightedEntry = std::max(0, friends <= 8 ? friends - 1 : 8);
            pointBrowserCursor();
        }
    }
    return true;
}

bool NetMenu::moveDown()
{
    GuiFriendBrowser& browser = *friendBrowser;
    if (browser.hovered) {
        const int32_t friends = browser.friendCount();
        // Entry 8 is the lowest the highlight can reach, so from there the list scrolls under it
        // instead.
        if (!browser.disabled && browser.highlightedEntry == 8 && browser.scrollOffset <= friends - 9) {
            ++browser.scrollOffset;
            return false;
        }
        if (!browser.disabled && browser.highlightedEntry + 1 + browser.scrollOffset + browser.buttonColumn < friends
            && browser.highlightedEntry < 8) {
            ++browser.highlightedEntry;
            return false;
        }
        // Nothing further down in the browser: with 3 friends, no scrolling and button column 0,
        // entry 2 fails the test 3 < 3, and the selection goes on to the name box.
        selRow = 10;
        return true;
    }
    // The right column ends at "Back" (row 17); the lobby list is bounded by its rows instead (below), so that
    // every row can be reached.
    if (selColumn == 1 && selRow < 9 && browser.disabled)
        selRow = 10;
    else if (selColumn == 0 || selRow < 17)
        ++selRow;
    return true;
}

// Entries are 20 units apart and the cursor points 12 units below the top of one, so entry 3 gives
// an offset of 72.
void NetMenu::pointBrowserCursor()
{
    friendBrowser->cursorOffsetX = 0.0f;
    friendBrowser->cursorOffsetY = 20.0f * static_cast<float>(friendBrowser->highlightedEntry) + 12.0f;
}

// Fills the browser with the friends who are in this game now. Unforced calls within 45 steps of
// the last refresh are ignored, which keeps repeated clicks on "Refresh" from querying Steam each
// time. Without Steam the list becomes empty.
void NetMenu::refreshFriends(bool force)
{
    if (!force && stepCount - lastFriendsRefresh < 45 && !widgets.empty())
        return;
    lastFriendsRefresh = stepCount;
    std::vector<uint64_t> playing;
    SteamFriendList* steamFriends = SteamLobbies::friends();
    if (steamNetworking() && steamFriends) {
        const uint32_t appId = steamFriends->getAppID();
        const int32_t count = std::min(steamFriends->getFriendCount(STEAM_FRIEND_FLAG_IMMEDIATE), MAX_FRIENDS);
        for (int32_t i = 0; i < count; ++i) {
            const uint64_t id = steamFriends->getFriendByIndex(i, STEAM_FRIEND_FLAG_IMMEDIATE);
            uint64_t gameId = 0;
            // The low 24 bits of a Steam game id hold the app id; the higher bits are masked off
            // because they carry other data.
            if (steamFriends->getFriendGamePlayed(id, gameId) && (gameId & 0xFFFFFFu) == appId)
                playing.push_back(id);
        }
    }
    friendBrowser->setFriends(playing);
    // Done even if the friends are unchanged, since onLobbyMatchList() relies on it to bring in
    // its new rows.
    rebuildWidgetList();
}

// The order is a contract: lobby rows, the friend browser, the eight controls of rows 10 to 17,
// then Cancel at the very end. step() computes positions from it and action() repeats part of it.
// The pointers do not own the widgets, so this must follow each addition or removal of a row.
void NetMenu::rebuildWidgetList()
{
    widgets.clear();
    for (const auto& row : lobbyRows)
        widgets.push_back(row.get());
    widgets.push_back(friendBrowser.get());
    widgets.push_back(lobbyNameBox.get());
    widgets.push_back(privateLobbyBox.get());
    widgets.push_back(customLevelBox.get());
    widgets.push_back(hostSteamLobbyButton.get());
    widgets.push_back(hostServerButton.get());
    widgets.push_back(connectToIpButton.get());
    widgets.push_back(refreshButton.get());
    widgets.push_back(backButton.get());
    widgets.push_back(cancelConnectButton.get());
    if (selectedIndex < 0 || static_cast<size_t>(selectedIndex) >= widgets.size())
        selectedIndex = 0;
}

// Starts an asynchronous search and returns; onLobbyMatchList() receives the answer. One request
// runs at a time, with lobbyListCall as the marker.
void NetMenu::requestLobbyList()
{
    SteamLobbyMatchmaking* matchmaking = SteamLobbies::matchmaking();
    if (!matchmaking || lobbyListCall != 0)
        return;
    // Filters apply to the next request, so they have to be added before it is made.
    matchmaking->addRequestLobbyListStringFilter("gameversion", GAME_VERSION_MAJOR, STEAM_LOBBY_COMPARISON_EQUAL);
    matchmaking->addRequestLobbyListDistanceFilter(STEAM_LOBBY_DISTANCE_FAR);
    const uint64_t call = matchmaking->requestLobbyList();
    // A zero handle means failure. lobbyListCall stays 0, so the periodic refresh in step() can
    // try again.
    if (call == 0) {
        LOG(L_WARNING) << "NetMenu::requestLobbyList"
                       << ": the request could not be made";
        return;
    }
    lobbyListCall = call;
    SteamLobbies::registerCallResult(
        call, [this](const SteamLobbyMatchList& result, bool ioFailure) { onLobbyMatchList(result, ioFailure); });
}

// Brings the rows in line with a search result by marking: all rows are unmarked, those found
// again are marked or added, and the unmarked ones are removed. Rows of lobbies that persist keep
// their objects.
void NetMenu::onLobbyMatchList(const SteamLobbyMatchList& result, bool ioFailure)
{
    // Cleared before the early returns below, since a handle left set would block further requests
    // and keep the indicator lit.
    lobbyListCall = 0;
    if (ioFailure) {
        // The rows stay as they were.
        LOG(L_ERROR) << "Failed to retrieve Steam lobbies list.";
        return;
    }
    SteamLobbyMatchmaking* matchmaking = SteamLobbies::matchmaking();
    if (!matchmaking)
        return;
    for (const auto& row : lobbyRows)
        row->listed = false;
    // The limit is applied while the count is still unsigned, so a huge value cannot turn negative
    // in the conversion.
    const int32_t found = static_cast<int32_t>(std::min<uint32_t>(result.lobbiesMatching, LobbyData::MAX_LOBBIES));
    for (int32_t l = 0; l < found; ++l) {
        const uint64_t id = matchmaking->getLobbyByIndex(l);
        if (!LobbyData::isLobbyId(id)) {
            LOG(L_WARNING) << "NetMenu::onLobbyMatchList"
                           << ": not a lobby: " << id;
            continue;
        }
        // Lobby data is written by other players, so each value is cut to the default limit before
        // use.
        const auto data = [&](const char* key) { return LobbyData::bounded(matchmaking->getLobbyData(id, key)); };
        auto it = std::find_if(lobbyRows.begin(), lobbyRows.end(), [&](const auto& row) { return row->lobbyId == id; });
        GuiServerDetails* row = nullptr;
        if (it == lobbyRows.end()) {
            // Rows are 18 units apart, starting at 10, so the third one lies at 46. The name and
            // country code are set only here, when a lobby first appears; the values further down
            // are refreshed with each result.
            auto added = std::make_unique<GuiServerDetails>(18 * static_cast<int32_t>(lobbyRows.size()) + 10);
            added->setName(data("lobbyname"));
            added->setCountryCode(LobbyData::bounded(data("countrycode"), 8));
            added->lobbyId = id;
            added->joinButton->label = translateInContext("Online menu", "Join");
            row = added.get();
            lobbyRows.push_back(std::move(added));
        } else {
            row = it->get();
            if (row->listed)
                continue; // the same lobby twice in one result
            row->y = 18 * static_cast<int32_t>(it - lobbyRows.begin()) + 10;
        }
        row->listed = true;
        // Only the presence of text counts: even "0" makes the lobby joinable. The custom world
        // flag below works the same way.
        row->joinable = !data("joinable").empty();
        row->levelName = LobbyData::bounded(data("levelname"), LobbyData::MAX_LEVEL_NAME_BYTES);
        row->customWorld = !data("custom_world").empty();
        const int32_t members = std::clamp(matchmaking->getNumLobbyMembers(id), 0, LobbyData::MAX_MEMBER_LIMIT);
        const int32_t limit = std::clamp(matchmaking->getLobbyMemberLimit(id), 0, LobbyData::MAX_MEMBER_LIMIT);
        const std::string playerIds = data("player_ids");
        std::vector<uint64_t> ids;
        // parsePlayerIds() stops at the first bad id and so may return fewer ids than there are
        // members, which is why the member count is passed on separately.
        if (!playerIds.empty() && members > 0)
            ids = LobbyData::parsePlayerIds(playerIds, members);
        row->setPlayers(ids, members, limit);
    }
    const size_t before = lobbyRows.size();
    // This destroys the rows, while widgets still points at them until the refresh at the end of
    // the function rebuilds it.
    lobbyRows.erase(std::remove_if(lobbyRows.begin(), lobbyRows.end(), [](const auto& row) { return !row->listed; }),
        lobbyRows.end());
    if (lobbyRows.size() != before)
        cursor.target = nullptr; // it may have pointed at a row that is gone; the next step points it again
    // Has to be forced: a throttled call would return early and leave widgets with pointers to
    // destroyed rows and without the new ones.
    refreshFriends(true);
}

// Can be called whether or not the box is open. The typed text is left in ipAddressText.
void NetMenu::closeAddressEntry()
{
    if (ipTextBox->hidden)
        return;
    ipTextBox->endEditing();
    ipTextBox->hidden = true;
}

bool NetMenu::steamNetworking() const
{
    return Steam::networking() != nullptr;
}

// Checks the form of a name without looking it up. Colons are not among the permitted characters,
// so an IPv6 address is refused.
bool NetMenu::addressTextUsable(const std::string& text)
{
    // A dotted address or a host name, handed to the resolver and nowhere else: letters, digits, dots and
    // dashes, in labels of 1 to 63 characters that neither start nor end with a dash.
    if (text.empty() || text.size() > 253
        || text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-")
            != std::string::npos)
        return false;
    size_t start = 0;
    while (true) {
        const size_t dot = std::min(text.find('.', start), text.size());
        const size_t length = dot - start;
        // The length is tested first, so an empty label never reaches the character before it.
        // "a.-b" fails on its second label, and "host." on the empty one after the dot.
        if (length == 0 || length > 63 || text[start] == '-' || text[dot - 1] == '-')
            return false;
        if (dot == text.size())
            return true;
        start = dot + 1;
    }
}

// Splits at the first colon. A port of 0 on success means that none was typed, which is why a
// typed 0 is refused. On failure port is 0, but host may already have been written.
bool NetMenu::splitAddressText(const std::string& text, std::string& host, uint16_t& port)
{
    port = 0;
    const size_t colon = text.find(':');
    host = text.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string digits = text.substr(colon + 1);
        // Five digits at most keep the number small enough for strtoul, so no overflow test is
        // needed; 70000 still passes here and is refused by the range check. A second colon fails
        // as a non-digit.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long value = std::strtoul(digits.c_str(), nullptr, 10);
        if (value == 0 || value > 65535)
            return false;
        port = static_cast<uint16_t>(value);
    }
    return addressTextUsable(host);
}

// Rebuilds the captions because the port is part of the label of the host button; 0 brings back
// the plain label.
void NetMenu::offerHostPort(uint16_t port)
{
    offeredHostPort = port;
    buildButtons();
}

// A new message replaces the one showing and gets the full time.
void NetMenu::showMessage(const std::string& text)
{
    messageText = text;
    messageTimer = MESSAGE_STEPS;
}

// Gives the view the shape of the window while keeping at least the base area in sight. For 1920 x
// 1080 the scale is the smaller of 2.8125 and 3.75, which makes the view 682 x 384. A zero size
// would lead to a division by zero, so it gets the base size.
sf::Vector2f NetMenu::viewSize(unsigned width, unsigned height)
{
    if (width == 0 || height == 0)
        return { VIEW_WIDTH, VIEW_HEIGHT };
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float scale = std::min(h / VIEW_HEIGHT, w / VIEW_WIDTH);
    return { std::trunc(w / scale), std::trunc(h / scale) };
}

void NetMenu::updateView()
{
    if (!window)
        return;
    const sf::Vector2u size = window->getSize();
    view.setSize(viewSize(size.x, size.y));
    // The centre stays fixed, so extra room is shared between both sides and widget coordinates
    // hold for every window shape.
    view.setCenter(VIEW_WIDTH / 2.0f, VIEW_HEIGHT / 2.0f);
}

void NetMenu::draw(sf::RenderTarget& target)
{
    target.setView(view);
    // The world picker takes the whole screen, and nothing of this menu is drawn beneath it.
    if (ugcBrowserActive && ugcBrowser) {
        ugcBrowser->draw(target);
        return;
    }
    fillView(target, view, 230);
    // "Cancel" shows only while connecting, and then the loading overlay draws it in its place.
    for (GuiElement* widget : widgets)
        if (widget != cancelConnectButton.get())
            widget->draw(target);

    const sf::Font* font = ResourceManager::getDefaultFont();
    if (font && lobbyRows.empty()) {
        sf::Text none = menuText(*font, "No Steam Lobbies Found");
        const sf::FloatRect bounds = none.getLocalBounds();
        // The origin is moved to the middle of the text, so the position below is its centre.
        none.setOrigin(bounds.left + bounds.width / 2.0f, bounds.top + bounds.height / 2.0f);
        none.setPosition(193.0f, 120.0f);
        target.draw(none);
    }
    if (!ipTextBox->hidden) {
        // A second shade over the widgets drawn so far makes the address box stand out.
        fillView(target, view, 220);
        if (font) {
            sf::Text title = menuText(*font, translateInContext("Online menu", "Enter Server IP Address"));
            title.setPosition(static_cast<float>(ipTextBox->x), static_cast<float>(ipTextBox->y) - 10.0f);
            target.draw(title);
        }
        ipTextBox->draw(target);
    }
    if (connecting)
        drawLoading(target);
    cursor.draw(target);
    if (refreshIndicatorAlpha > 0.0f) {
        spinner.setColor(255, 255, 255);
        spinner.setAlpha(GuiDraw::alphaByte(refreshIndicatorAlpha, 100.0f));
        spinner.setPosition(8.0f, 8.0f);
        spinner.draw(target);
    }
    // Comes last, so the message lies over the loading overlay and the cursor as well.
    if (messageTimer > 0 && font) {
        sf::Text message = menuText(*font, messageText);
        const float w = GuiDraw::textWidth(message);
        const float h = message.getLocalBounds().height;
        const sf::Vector2f centre = view.getCenter();
        // Text is measured at full size but drawn at half, hence w / 2 for the box and w / 4 from
        // the centre to the left edge. A measured width of 200 gives a box 120 wide with the text
        // starting 50 units left of the centre.
        sf::RectangleShape box(sf::Vector2f(w / 2.0f + 20.0f, h / 2.0f + 20.0f));
        box.setOrigin(box.getSize() / 2.0f);
        box.setPosition(centre);
        box.setFillColor(sf::Color::Black);
        box.setOutlineThickness(1.0f);
        box.setOutlineColor(sf::Color::White);
        target.draw(box);
        message.setPosition(centre.x - w / 4.0f, centre.y - h / 4.0f - 2.0f);
        target.draw(message);
    }
}

void NetMenu::drawLoading(sf::RenderTarget& target)
{
    fillView(target, view, 220);
    const sf::Font* font = ResourceManager::getDefaultFont();
    // Without a font this value stands, so the spinner and the Cancel button below still get their
    // places.
    float y0 = 145.0f;
    if (font) {
        sf::Text loading = menuText(*font, translateInContext("Online menu", "Loading..."));
        const sf::FloatRect bounds = loading.getLocalBounds();
        y0 = 145.0f - bounds.height / 2.0f;
        loading.setPosition(256.0f - bounds.width / 4.0f, y0);
        target.draw(loading);
        sf::Text connectingText = menuText(*font, translateInContext("Online menu", "Connecting to Server."));
        connectingText.setPosition(256.0f - GuiDraw::textWidth(connectingText) / 4.0f, y0 + 10.0f);
        target.draw(connectingText);
        if (!statusText.empty()) {
            // Translated while drawing, so statusText itself stays in its untranslated form.
            sf::Text status = menuText(*font, translate(statusText));
            status.setPosition(256.0f - GuiDraw::textWidth(status) / 4.0f, y0 + 20.0f);
            target.draw(status);
        }
    }
    spinner.setColor(255, 255, 255);
    spinner.setAlpha(255);
    spinner.setPosition(256.0f, y0 + 40.0f);
    spinner.draw(target);
    // The button itself is moved, not just its picture, so clicks and the cursor find it where it
    // is drawn. A width of 103 puts its left edge at 205.
    cancelConnectButton->x = 256 - cancelConnectButton->width / 2;
    cancelConnectButton->y = static_cast<int32_t>(y0 + 60.0f);
    cancelConnectButton->draw(target);
}

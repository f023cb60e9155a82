#pragma once

#include "resources/gfx/Sprite.h"
#include "ui/CustomWorldPicker.h"
#include "ui/Widget.h"

#include <SFML/Graphics/View.hpp>
#include <SFML/Network/IpAddress.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GuiButton;
class GuiCheckbox;
class GuiFriendBrowser;
class GuiServerDetails;
class GuiTextBox;
class Input;
struct SteamLobbyMatchList;
namespace sf {
class RenderTarget;
class RenderWindow;
} // namespace sf

// What NetMenu::step asks of the application object (2 and 5 are not used).
enum NetMenuResult : int32_t {
    NET_MENU_NOTHING = 0,
    NET_MENU_BACK = 1, // close the menu, back to the title screen
    NET_MENU_HOST_STEAM = 3, // host through Steam (useSteam and joinLobby set)
    NET_MENU_HOST_DIRECT = 4, // host without Steam
    NET_MENU_CONNECT_ADDRESS = 6, // connect to serverAddress
    NET_MENU_JOIN_LOBBY = 7, // join the Steam lobby lobbyId
    NET_MENU_CANCEL = 8, // give up connecting
};

// Bounds on what a Steam lobby states about itself: lobby data is written by whoever hosts the lobby, so the
// menu reads it as outside input.
namespace LobbyData {
// Longest value of one lobby data key that is read; the rest is cut.
inline constexpr size_t MAX_VALUE_BYTES = 1024;
// Most lobbies taken from one list result; the rest are ignored.
inline constexpr int32_t MAX_LOBBIES = 50;
// At most this many member ids are read from "player_ids" (a game holds four players).
inline constexpr int32_t MAX_MEMBERS = 4;
// Largest member count and limit shown; larger ones are clamped.
inline constexpr int32_t MAX_MEMBER_LIMIT = 250;
// Longest level name shown.
inline constexpr size_t MAX_LEVEL_NAME_BYTES = 64;

// Whether id has the shape of a Steam lobby id (public universe, chat account type, a non-zero account);
// anything else is never joined.
bool isLobbyId(uint64_t id);
// At most min(count, MAX_MEMBERS) Steam ids of user accounts read from white-space separated decimals (the
// first MAX_VALUE_BYTES of text); a token that is not a whole unsigned 64-bit decimal number, or not an
// individual account's id, ends the list.
std::vector<uint64_t> parsePlayerIds(const std::string& text, int32_t count);
// A value as read: cut to maxBytes at a character boundary.
std::string bounded(const std::string& value, size_t maxBytes = MAX_VALUE_BYTES);
} // namespace LobbyData

// The online-play menu that the title screen's "Play Online" opens: the Steam lobbies of this version on the
// left (one GuiServerDetails row each), the friends playing on the right with the hosting fields and the
// buttons below them. It never connects by itself: step returns a NetMenuResult and the application object
// hosts, joins or connects, setting `connecting` and `statusText` while the menu shows its loading overlay.
//
// The view is centred on (256, 192) and shows at least 512 x 384 units; every position is in that space. The
// selection is a cell (selColumn 0 the lobby rows, 1 the right column; selRow) that the mouse or the
// directions move. Main thread only.
class NetMenu {
public:
    // window may be null (tests): the pointer is then not read and mouseX / mouseY stay as written. The picker
    // (not owned) may be null: "Custom Level" is then never offered.
    NetMenu(sf::RenderWindow* window, Input* input, CustomWorldPicker* ugcBrowser);
    ~NetMenu();
    NetMenu(const NetMenu&) = delete;
    NetMenu& operator=(const NetMenu&) = delete;

    // The translated labels and tooltips; again after a language change.
    void buildButtons();
    // Nothing when unchanged. Opening selects "Host Steam Lobby", fades the widgets in over 20 steps and
    // refreshes the friends; closing empties the friend browser.
    void setOpen(bool isOpen);
    // Directions from any controller slot: a fresh press (repeat false) resets the key repeat; a held one
    // (repeat true) only latches. Nothing while the input delay runs or the world picker is shown.
    void left(bool repeat);
    void right(bool repeat);
    void up(bool repeat);
    void down(bool repeat);
    // The confirm actions pressed or released: to the widget of the selected cell ("Cancel" while
    // connecting).
    void action(bool pressed);
    // A mouse button at (x, y) in the menu's view: to every widget that is neither disabled nor hidden and holds
    // the point. Nothing while the input delay runs or the world picker is shown.
    void mouseButton(int x, int y, bool pressed, bool leftButton);
    // One step while open: a NetMenuResult.
    int32_t step();
    // While open.
    void draw(sf::RenderTarget& target);
    // The loading overlay drawn while connecting.
    void drawLoading(sf::RenderTarget& target);
    // Fits the view to the window (512 x 384 units at least, centred on (256, 192)).
    void updateView();
    // Enables and disables the widgets for the Steam and connecting states; sets the default lobby name once.
    void updateWidgetStates();
    // The selection's movement by the latched directions, with key repeat.
    void stepNavigation();
    // Collects the friends playing this game and rebuilds `widgets`; unless forced, at most every 45 steps.
    void refreshFriends(bool force);
    // Asks Steam for the lobbies of this version when no request is pending.
    void requestLobbyList();
    // The lobby list's answer: rows kept, added, moved and removed.
    void onLobbyMatchList(const SteamLobbyMatchList& result, bool ioFailure);

    // The view size for a window of width x height pixels.
    static sf::Vector2f viewSize(unsigned width, unsigned height);
    // Whether a typed address may go to the resolver: a dotted address or a host name (letters, digits, dots and
    // dashes in labels of 1 to 63 characters that neither start nor end with a dash, at most 253 bytes). It is
    // never used for anything else.
    static bool addressTextUsable(const std::string& text);
    // ADDRESS or ADDRESS:PORT as typed in the join box: the address part (usable, above) and the port (0 when
    // none was typed, the game's own then). False for anything else.
    static bool splitAddressText(const std::string& text, std::string& host, uint16_t& port);
    // Shows a message box over the menu for 300 steps.
    void showMessage(const std::string& text);
    // "Host Server" hosts on this port from now on (the one asked for was in use), and its label says so.
    void offerHostPort(uint16_t port);
    uint16_t offeredHostPort = 0;

    // At most this many Steam friends are looked at.
    static constexpr int32_t MAX_FRIENDS = 500;

    struct KeyRepeat {
        int32_t count = 0;
        int32_t delay = 30;
    };
    enum Direction : uint8_t { DIR_RIGHT = 1, DIR_UP = 2, DIR_LEFT = 4, DIR_DOWN = 8 };

    bool customWorldChosen = false;
    bool ugcBrowserActive = false;
    int32_t pendingResult = 0;
    int32_t inputDelay = 0;
    int32_t mouseIdleSteps = 0;
    int32_t stepCount = 0;
    int32_t lastFriendsRefresh = 0;
    sf::RenderWindow* window; // not owned
    Input* input; // not owned
    CustomWorldPicker* ugcBrowser; // not owned
    sf::View view;
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    uint8_t directionLatch = 0;
    std::array<KeyRepeat, 4> keyRepeat {}; // right, up, left, down
    int32_t selectedIndex = 0;
    int32_t selColumn = 1;
    int32_t selRow = 13;
    // The "Private Lobby" box is ticked: a Steam lobby hosted from the menu is for friends only.
    bool privateLobbyChosen() const;
    bool open = false;
    bool useSteam = false;
    bool joinLobby = false;
    float refreshIndicatorAlpha = 0.0f;
    uint64_t lobbyId = 0;
    // The pending lobby list request (0: none).
    uint64_t lobbyListCall = 0;
    std::unique_ptr<GuiTextBox> ipTextBox;
    std::string ipAddressText;
    std::string lobbyName;
    bool defaultNameSet = false;
    sf::IpAddress serverAddress;
    uint16_t serverPort = 0; // the port typed after the address; 0: the game's own
    // Turns a confirmed address entry into an address: the multimedia library's own (a dotted address, or a host
    // name looked up on the system's resolver); sf::IpAddress::None when the name does not resolve. Tests put
    // their own in place of the system's lookup.
    std::function<sf::IpAddress(const std::string&)> resolveAddress
        = [](const std::string& text) { return sf::IpAddress(text); };
    // The navigable widgets in selection order: the lobby rows, friendBrowser, lobbyNameBox, privateLobbyBox,
    // customLevelBox, the five buttons and cancelConnectButton. Rebuilt by refreshFriends; the widgets are
    // owned by the members below.
    std::vector<GuiElement*> widgets;
    std::unique_ptr<GuiCheckbox> privateLobbyBox;
    std::unique_ptr<GuiCheckbox> customLevelBox;
    std::unique_ptr<GuiTextBox> lobbyNameBox;
    std::unique_ptr<GuiButton> hostSteamLobbyButton;
    std::unique_ptr<GuiButton> hostServerButton;
    std::unique_ptr<GuiButton> connectToIpButton;
    std::unique_ptr<GuiButton> refreshButton;
    std::unique_ptr<GuiButton> backButton;
    std::unique_ptr<GuiButton> cancelConnectButton;
    std::unique_ptr<GuiFriendBrowser> friendBrowser;
    // In list order: the order in which their lobbies first appeared.
    std::vector<std::unique_ptr<GuiServerDetails>> lobbyRows;
    GuiCursor cursor;
    // Written by the application object.
    bool connecting = false;
    std::string statusText;
    float titleMusicVolume = 1.0f;
    Sprite spinner;
    // A message box for 300 steps (a rejection or a kick), written by the application object.
    std::string messageText;
    int32_t messageTimer = 0;

private:
    // Latches a direction bit; a fresh press restarts its key repeat record.
    void latchDirection(uint8_t bit, int32_t record, bool repeat);
    // `widgets` in selection order.
    void rebuildWidgetList();
    // Ends the address entry's text entry and hides it, when shown.
    void closeAddressEntry();
    // The moves of the navigation pass; false ends the pass.
    bool moveLeft();
    bool moveRight();
    bool moveUp();
    bool moveDown();
    // Points the friend browser's cursor at its highlighted entry.
    void pointBrowserCursor();
    bool steamNetworking() const;

    float lastMouseX = 0.0f;
    float lastMouseY = 0.0f;
};

// The online menu without a window: result codes per button and address entry, opening and fading, key
// repeat, lobby rows from the in-process Steam, and the bounds on what a lobby states about itself.
#include "ui/NetMenu.h"

#include "input/Input.h"
#include "platform/Steam.h"
#include "ui/GuiFriendBrowser.h"
#include "ui/GuiServerDetails.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetText.h"

#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Steam ids of the public universe: lobbies (chat accounts) and individual users.
constexpr uint64_t LOBBY = 0x0186000000000000ull;
// The low bits hold the account number, so tests build ids by addition: USER + 7 is the user with
// account 7, LOBBY + 7 the lobby with account 7. The bare constants have account 0.
constexpr uint64_t USER = 0x0110000100000000ull;

// The members are built before SetUp runs, so the menu is constructed while neither fake is
// enabled yet. What it shows from Steam, such as the persona in the default lobby name, has to be
// read later, when it opens or steps.
class NetMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No key ever counts as held, so the result does not depend on the real keyboard. Tests
        // send input through the menu's own calls instead.
        input.setKeyboardSource([](int) { return false; });
        steam = &Steam::enableFake();
        steam->userSteamId = USER + 7;
        steam->personaNames[USER + 7] = "Alda";
        lobbies = &SteamLobbies::enableFake();
    }
    void TearDown() override
    {
        // A test may already have disabled both fakes itself, so disabling them a second time has
        // to stay harmless.
        SteamLobbies::disableFake();
        Steam::disableFake();
    }

    // Opens the menu and lets the fade-in pass.
    void openMenu()
    {
        // Widgets gain 0.05 alpha per step, so 20 steps bring them from 0 to 1. Input is ignored
        // until then, and a test that confirms earlier would see nothing happen.
        menu.setOpen(true);
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(menu.step(), NET_MENU_NOTHING);
    }

    // A confirm press and release on the cell, then the step that reads the click.
    int32_t confirm(int32_t column, int32_t row)
    {
        // The selection is written directly, without navigation, so a test can also point at a
        // cell that is disabled or does not exist. Column 0 holds the lobby rows, column 1 the
        // buttons.
        menu.selColumn = column;
        menu.selRow = row;
        menu.action(true);
        menu.action(false);
        return menu.step();
    }

    // The default version is the one the menu filters for, so a lobby built without a version is
    // listed and one with "1.08" is not.
    SteamLobbiesFake::Lobby lobby(uint64_t account, const std::string& name, const std::string& version = "1.09")
    {
        SteamLobbiesFake::Lobby l;
        l.id = LOBBY + account;
        l.data = { { "gameversion", version }, { "lobbyname", name }, { "joinable", "1" } };
        l.members = 1;
        return l;
    }

    // Requests the list and delivers the answer.
    void listLobbies()
    {
        // The request only starts a call. The rows change when runCallbacks delivers the result,
        // so both are needed before looking at lobbyRows.
        menu.requestLobbyList();
        SteamLobbies::runCallbacks();
    }

    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> names;
        for (const auto& row : menu.lobbyRows)
            names.push_back(row->serverName);
        return names;
    }

    // Declared before the menu, which keeps a pointer to it: members are destroyed in reverse
    // order, so the input outlives the menu.
    Input input;
    SteamFake* steam = nullptr;
    SteamLobbiesFake* lobbies = nullptr;
    NetMenu menu { nullptr, &input, nullptr };
};

TEST_F(NetMenuTest, EachButtonReturnsItsResultAndHowToConnect)
{
    struct Case {
        int32_t row;
        int32_t result;
        // The value expected in both useSteam and joinLobby after hosting; rows that do not host
        // leave it unchecked.
        bool steamFlags;
    };
    const std::vector<Case> cases = {
        { 13, NET_MENU_HOST_STEAM, true }, // Host Steam Lobby
        { 14, NET_MENU_HOST_DIRECT, false }, // Host Server
        { 16, NET_MENU_NOTHING, false }, // Refresh
        { 17, NET_MENU_BACK, false }, // Back
    };
    openMenu();
    for (const Case& c : cases) {
        // Both flags start at the opposite of what is expected, so the checks below pass only if
        // the button itself wrote them.
        menu.useSteam = !c.steamFlags;
        menu.joinLobby = !c.steamFlags;
        EXPECT_EQ(confirm(1, c.row), c.result) << "row " << c.row;
        if (c.result == NET_MENU_HOST_STEAM || c.result == NET_MENU_HOST_DIRECT) {
            EXPECT_EQ(menu.useSteam, c.steamFlags) << "row " << c.row;
            EXPECT_EQ(menu.joinLobby, c.steamFlags) << "row " << c.row;
        }
    }
    // The default lobby name came from the Steam persona.
    EXPECT_EQ(menu.lobbyName, "Alda's Game");

    // While connecting every widget is disabled and any confirm goes to "Cancel".
    menu.connecting = true;
    // The selection stays on row 13 for both confirms. The first step disables that button and
    // shows "Cancel"; only the second confirm finds "Cancel" ready and returns its result.
    EXPECT_EQ(confirm(1, 13), NET_MENU_NOTHING); // the step that enables Cancel
    EXPECT_TRUE(menu.hostSteamLobbyButton->disabled);
    EXPECT_FALSE(menu.cancelConnectButton->hidden);
    EXPECT_EQ(confirm(1, 13), NET_MENU_CANCEL);
}

TEST_F(NetMenuTest, AMouseClickOnAButtonSelectsItAndReturnsItsResult)
{
    openMenu();
    struct Case {
        GuiButton* button;
        int32_t result;
        int32_t row;
    };
    const std::vector<Case> cases = {
        { menu.hostServerButton.get(), NET_MENU_HOST_DIRECT, 14 },
        { menu.backButton.get(), NET_MENU_BACK, 17 },
    };
    for (const Case& c : cases) {
        // A point inside the button, away from its edges. The same point serves for hovering,
        // pressing and releasing.
        const int x = c.button->x + 50;
        const int y = c.button->y + 8;
        menu.mouseX = static_cast<float>(x);
        menu.mouseY = static_cast<float>(y);
        // Moving the pointer alone must select the button without triggering it. This step updates
        // hovered and selRow before the press arrives.
        EXPECT_EQ(menu.step(), NET_MENU_NOTHING);
        EXPECT_TRUE(c.button->hovered);
        EXPECT_EQ(menu.selRow, c.row);
        menu.mouseButton(x, y, true, true);
        menu.mouseButton(x, y, false, true);
        EXPECT_EQ(menu.step(), c.result);
    }
}

// A world picker that answers what the test says.
struct PickerStub : CustomWorldPicker {
    // What stepHosting returns: 0 while the player is still choosing, 1 for a chosen world, 3 for
    // cancelled.
    int32_t answer = 0;
    int32_t steps = 0;
    int32_t stepHosting() override
    {
        ++steps;
        return answer;
    }
    void draw(sf::RenderTarget&) override { }
    std::string selectedWorldPath() const override { return ""; }
};

TEST(NetMenuWorldPickerTest, WithCustomLevelCheckedHostingFirstPicksAWorld)
{
    // Input and picker are declared before the menu because it holds pointers to both, and locals
    // are destroyed in reverse order.
    Input input;
    input.setKeyboardSource([](int) { return false; });
    Steam::enableFake();
    PickerStub picker;
    NetMenu menu(nullptr, &input, &picker);
    menu.setOpen(true);
    for (int i = 0; i < 20; ++i)
        menu.step();
    menu.customLevelBox->checked = true;
    for (const int32_t row : { 13, 14 }) {
        const int32_t expected = row == 13 ? NET_MENU_HOST_STEAM : NET_MENU_HOST_DIRECT;
        // Only the row is set; the column is still the one that opening the menu selected, where
        // the hosting buttons are.
        menu.selRow = row;
        menu.action(true);
        menu.action(false);
        picker.answer = 0;
        // The step that reads the click shows the picker instead of returning the hosting result,
        // and an answer of 0 keeps it shown.
        EXPECT_EQ(menu.step(), NET_MENU_NOTHING);
        ASSERT_TRUE(menu.ugcBrowserActive);
        // The menu takes no input while the picker is shown.
        menu.action(true);
        menu.down(false);
        // A direction latched behind the picker would move the selection once it closes, and the
        // confirm that follows would reach another row.
        EXPECT_EQ(menu.directionLatch, 0);
        EXPECT_EQ(menu.step(), NET_MENU_NOTHING);
        picker.answer = 3; // cancelled: back to the menu
        EXPECT_EQ(menu.step(), NET_MENU_NOTHING);
        EXPECT_FALSE(menu.ugcBrowserActive);
        EXPECT_FALSE(menu.customWorldChosen);
        menu.action(true);
        menu.action(false);
        picker.answer = 1; // a world chosen
        // The first step reads the click and shows the picker; the next one takes its answer and
        // returns the result of the button that was pressed.
        menu.step();
        EXPECT_EQ(menu.step(), expected) << "row " << row;
        EXPECT_TRUE(menu.customWorldChosen);
        EXPECT_FALSE(menu.ugcBrowserActive);
    }
    // Hosting again without "Custom Level" does not carry the chosen world along.
    menu.customLevelBox->checked = false;
    // The selection is still on row 14 from the last round, hence the direct hosting result.
    // customWorldChosen was true until here, so the check shows that hosting resets it.
    menu.action(true);
    menu.action(false);
    EXPECT_EQ(menu.step(), NET_MENU_HOST_DIRECT);
    EXPECT_FALSE(menu.customWorldChosen);
    Steam::disableFake();
}

TEST_F(NetMenuTest, TheAddressEntryConnectsOnReturnAndOtherwiseClosesWithoutConnecting)
{
    openMenu();
    // The system's name lookup stands in for a name that nobody knows; everything else goes to the real one.
    menu.resolveAddress
        = [](const std::string& text) { return text == "nowhere.test" ? sf::IpAddress::None : sf::IpAddress(text); };
    struct Case {
        const char* what;
        std::string typed;
        bool submit; // Return, else the entry is ended as Escape ends it
        int32_t result;
        std::string message; // the message box that says what was wrong ("" for none)
    };
    // The two messages tell two stages apart: text that is not shaped like an address is refused
    // as such, while a well-formed name gets as far as the lookup and fails there. An empty entry
    // or Escape closes without a message.
    const std::vector<Case> cases = {
        { "an address and Return", "127.0.0.1", true, NET_MENU_CONNECT_ADDRESS, "" },
        { "Return on an empty entry", "", true, NET_MENU_NOTHING, "" },
        { "Escape", "127.0.0.1", false, NET_MENU_NOTHING, "" },
        { "a text that could steer a path", "../../saves/x", true, NET_MENU_NOTHING,
            "Not a server address: ../../saves/x" },
        { "a name with an empty part", "games..example", true, NET_MENU_NOTHING,
            "Not a server address: games..example" },
        { "a name that does not resolve (not 0.0.0.0)", "nowhere.test", true, NET_MENU_NOTHING,
            "Could not find the address nowhere.test" },
    };
    for (const Case& c : cases) {
        // The menu is shared by all cases, so the address, message and timer of the previous one
        // are cleared first; otherwise an old message could pass for a new one.
        menu.ipAddressText.clear();
        menu.messageText.clear();
        menu.messageTimer = 0;
        // Confirming row 15 only opens the entry. The connect result can come no sooner than the
        // step after the text has been ended.
        EXPECT_EQ(confirm(1, 15), NET_MENU_NOTHING) << c.what;
        ASSERT_FALSE(menu.ipTextBox->hidden) << c.what;
        ASSERT_TRUE(input.textEntryActive) << c.what;
        // The characters go through Input, as typed ones do, so the binding between the menu's
        // entry and the text input is covered as well.
        for (const char ch : c.typed)
            input.insertText(static_cast<uint32_t>(ch));
        if (c.submit)
            input.handleTextKey(sf::Keyboard::Return, TextKeyModifiers(), true);
        else
            input.setTextInputTarget(nullptr, 0, false);
        EXPECT_EQ(menu.step(), c.result) << c.what;
        EXPECT_TRUE(menu.ipTextBox->hidden) << c.what;
        EXPECT_EQ(menu.messageText, c.message) << c.what;
        EXPECT_EQ(menu.messageTimer > 0, !c.message.empty()) << c.what;
        if (c.result == NET_MENU_CONNECT_ADDRESS) {
            EXPECT_EQ(menu.serverAddress, sf::IpAddress::LocalHost);
            EXPECT_FALSE(menu.useSteam);
        }
    }
}

TEST_F(NetMenuTest, OpeningSelectsHostSteamLobbyAndIgnoresInputWhileTheWidgetsFadeIn)
{
    menu.setOpen(true);
    EXPECT_EQ(menu.hostSteamLobbyButton->alpha, 0.0f);
    // Alpha after step i is 0.05 * i, for example 0.5 after step 10 and 1 after step 20. The
    // tolerance absorbs rounding from repeated float additions. The press before the 20th step is
    // still ignored.
    for (int i = 1; i <= 20; ++i) {
        menu.action(true);
        menu.action(false);
        menu.down(false);
        ASSERT_EQ(menu.step(), NET_MENU_NOTHING) << "step " << i;
        EXPECT_NEAR(menu.backButton->alpha, 0.05f * static_cast<float>(i), 1e-5f);
    }
    // Nothing pressed during the fade may be kept for later: a leftover latch would move the
    // selection on the first step that accepts input.
    EXPECT_EQ(menu.directionLatch, 0);
    EXPECT_EQ(menu.widgets[static_cast<size_t>(menu.selectedIndex)], menu.hostSteamLobbyButton.get());
    EXPECT_EQ(menu.cursor.target, menu.hostSteamLobbyButton.get());
}

TEST_F(NetMenuTest, AHeldDirectionMovesAtOnceThenAfterAShorteningDelay)
{
    // Twenty rows give exactly the room the hold needs: the 19 moves expected below lead from row
    // 0 to row 19, the last one.
    for (uint64_t i = 1; i <= 20; ++i)
        lobbies->lobbies.push_back(lobby(i, "lobby " + std::to_string(i)));
    listLobbies();
    ASSERT_EQ(menu.lobbyRows.size(), 20u);
    menu.selColumn = 0;
    menu.selRow = 0;
    std::vector<int> moves;
    for (int s = 0; s <= 100; ++s) {
        const int32_t before = menu.selRow;
        // The argument is false for the fresh press at step 0 and true for the repeats sent while
        // the key stays down.
        menu.down(s > 0);
        // Navigation is stepped on its own, so the menu need not be open and no fade delays the
        // count.
        menu.stepNavigation();
        if (menu.selRow != before)
            moves.push_back(s);
    }
    // The gaps between moves are 31, 16, 8, 7, 6, 5, 4, 3 and then 2 for the rest, so the repeat
    // speeds up until it moves every second step.
    EXPECT_EQ(moves, (std::vector<int> { 0, 31, 47, 55, 62, 68, 73, 77, 80, 82, 84, 86, 88, 90, 92, 94, 96, 98, 100 }));
    // A single press moves once; the latch is spent.
    menu.up(false);
    menu.stepNavigation();
    menu.stepNavigation();
    EXPECT_EQ(menu.selRow, 18);
}

TEST_F(NetMenuTest, LobbyRowsListThisVersionKeepTheirPlaceAndLeaveWhenTheirLobbyIsGone)
{
    lobbies->lobbies = { lobby(1, "first"), lobby(2, "older", "1.08"), lobby(3, "second") };
    listLobbies();
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "first", "second" }));
    EXPECT_EQ(lobbies->stringFilters.back(), std::make_tuple(std::string("gameversion"), std::string("1.09"), 0));
    EXPECT_EQ(lobbies->distanceFilters.back(), STEAM_LOBBY_DISTANCE_FAR);
    // Lobby rows are part of the widget list, next to ten widgets that are there without any
    // lobby.
    EXPECT_EQ(menu.widgets.size(), 2u + 10u);
    // Kept to compare identity: a row must be reused for the same lobby id, not rebuilt with equal
    // content.
    const GuiServerDetails* second = menu.lobbyRows[1].get();

    // "first" vanishes, "third" arrives: "second" keeps its row object and moves up at this result.
    lobbies->lobbies = { lobby(4, "third"), lobby(3, "second") };
    listLobbies();
    // The answer names "third" first, yet the row that already exists stays ahead and the new one
    // is appended.
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "second", "third" }));
    EXPECT_EQ(menu.lobbyRows[0].get(), second);
    // Rows are 18 apart starting at 10. "second" was at index 1 when the result was read, so 10 +
    // 18 = 28; "third" was added at index 2, so 10 + 36 = 46. Removing "first" changes the indices
    // but not these positions.
    EXPECT_EQ(menu.lobbyRows[0]->y, 28); // its place in the list when the result was read
    EXPECT_EQ(menu.lobbyRows[1]->y, 46); // appended behind the two rows there were

    // A failed list keeps the rows; no Steam, no request.
    lobbies->ioFailure = true;
    listLobbies();
    EXPECT_EQ(menu.lobbyRows.size(), 2u);
    SteamLobbies::disableFake();
    menu.requestLobbyList();
    // 0 means that no call is pending, so there is no result to wait for.
    EXPECT_EQ(menu.lobbyListCall, 0u);
}

TEST_F(NetMenuTest, WithoutLobbiesLeftStaysInTheRightColumnAndARowSelectionOutsideTheListActivatesNothing)
{
    openMenu();
    menu.left(false);
    menu.step();
    EXPECT_EQ(menu.selColumn, 1);
    // This selection cannot be reached by keys while the list is empty. It is forced to show that
    // the row index is checked against the list before use.
    menu.selColumn = 0;
    menu.selRow = 3;
    menu.action(true);
    menu.action(false);
    EXPECT_EQ(menu.step(), NET_MENU_NOTHING);
}

TEST_F(NetMenuTest, WithoutSteamOnlyDirectHostingAndConnectingAreOffered)
{
    // Both fakes go before the menu opens, so its steps find no Steam and disable what depends on
    // it.
    SteamLobbies::disableFake();
    Steam::disableFake();
    openMenu();
    EXPECT_TRUE(menu.hostSteamLobbyButton->disabled);
    EXPECT_TRUE(menu.lobbyNameBox->disabled);
    EXPECT_TRUE(menu.privateLobbyBox->disabled);
    EXPECT_TRUE(menu.customLevelBox->disabled);
    EXPECT_FALSE(menu.hostServerButton->disabled);
    EXPECT_FALSE(menu.connectToIpButton->disabled);
    EXPECT_EQ(confirm(1, 13), NET_MENU_NOTHING);
    EXPECT_EQ(confirm(1, 14), NET_MENU_HOST_DIRECT);
}

// ---- What a lobby states about itself is bounded ----

TEST(LobbyDataTest, PlayerIdsAreReadUpToTheMemberCountAndFourAndStopAtTheFirstBadToken)
{
    const std::string a = std::to_string(USER + 1);
    const std::string b = std::to_string(USER + 2);
    const std::string c = std::to_string(USER + 3);
    const std::string d = std::to_string(USER + 4);
    const std::string e = std::to_string(USER + 5);
    struct Case {
        std::string text;
        int32_t count;
        std::vector<uint64_t> ids;
    };
    // The list ends at the smaller of the member count and four: a count of 9 with five ids gives
    // four, and -3 gives none. A bad token ends the reading rather than being skipped, so in "a
    // junk b" the valid b is lost too.
    const std::vector<Case> cases = {
        { a + " " + b + " ", 2, { USER + 1, USER + 2 } },
        { a + "\t" + b + "\n" + c, 2, { USER + 1, USER + 2 } }, // the member count bounds the list
        { a + " " + b + " " + c + " " + d + " " + e, 9, { USER + 1, USER + 2, USER + 3, USER + 4 } },
        { a + " junk " + b, 2, { USER + 1 } }, { a + " -" + b, 2, { USER + 1 } },
        { a + " 99999999999999999999999", 2, { USER + 1 } }, // above 64 bits
        { a + " " + std::to_string(LOBBY + 1), 2, { USER + 1 } }, // not a user
        { a + " 0", 2, { USER + 1 } }, { a, -3, {} },
        { std::string(5000, ' ') + a, 1, {} }, // past the bytes that are read
    };
    // The text in a failure message is cut to 60 characters because one case is over 5000 long.
    for (const Case& k : cases)
        EXPECT_EQ(LobbyData::parsePlayerIds(k.text, k.count), k.ids) << k.text.substr(0, 60);
}

TEST(LobbyDataTest, OnlyLobbyShapedIdsAreLobbies)
{
    EXPECT_TRUE(LobbyData::isLobbyId(LOBBY + 1));
    // Each id breaks one condition: LOBBY has no account number and USER + 1 is a user. The last
    // differs only in its top byte, where 0x01 ^ 0x03 = 0x02 is another universe.
    for (const uint64_t id : { uint64_t(0), LOBBY, USER + 1, uint64_t(5), (LOBBY + 1) ^ (uint64_t(3) << 56) })
        EXPECT_FALSE(LobbyData::isLobbyId(id)) << id;
}

TEST(LobbyDataTest, ValuesAreCutAtACharacterBoundary)
{
    EXPECT_EQ(LobbyData::bounded("abc", 2), "ab");
    // The text has three bytes, and a cut at 2 would keep half of the two-byte character, so the
    // result falls back to one byte.
    EXPECT_EQ(LobbyData::bounded("a\xC3\xA9", 2), "a"); // "aé": the é is not split
    EXPECT_EQ(LobbyData::bounded(std::string(5000, 'x')).size(), LobbyData::MAX_VALUE_BYTES);
}

TEST_F(NetMenuTest, HostileLobbyDataIsBoundedAndABadIdJoinsNothing)
{
    SteamLobbiesFake::Lobby hostile = lobby(1, std::string(300, 'n') + "\nname");
    hostile.data["countrycode"] = "../../../etc/x";
    hostile.data["levelname"] = std::string(5000, 'L');
    hostile.data["player_ids"] = std::to_string(USER + 1) + " " + std::to_string(USER + 2);
    hostile.members = -5;
    hostile.memberLimit = 1000000000;
    SteamLobbiesFake::Lobby notALobby = lobby(2, "user id");
    notALobby.id = USER + 9;
    // The same lobby is listed twice, and the second entry must not create a second row for its
    // id.
    lobbies->lobbies = { hostile, notALobby, hostile };
    // Ninety more lobbies make 93 answers, enough to exceed the limit on how many are read.
    for (uint64_t i = 10; i < 100; ++i)
        lobbies->lobbies.push_back(lobby(i, "many"));
    listLobbies();

    // The refused user id and the duplicate still use up two of the MAX_LOBBIES entries that are
    // read, hence the minus 2. The rows are then the hostile lobby, account 10, account 11 and so
    // on.
    ASSERT_EQ(menu.lobbyRows.size(), static_cast<size_t>(LobbyData::MAX_LOBBIES) - 2); // no user id, no twin
    const GuiServerDetails& row = *menu.lobbyRows[0];
    // The name is cut to 256 bytes, which also drops the line break that came after the 300
    // letters.
    EXPECT_EQ(row.serverName, std::string(256, 'n'));
    EXPECT_EQ(row.flagSprite, nullptr);
    EXPECT_EQ(row.levelName.size(), LobbyData::MAX_LEVEL_NAME_BYTES);
    // The negative count becomes 0. The player ids are valid in themselves, but with no members
    // none of them is used.
    EXPECT_EQ(row.memberCount, 0);
    EXPECT_EQ(row.memberLimit, LobbyData::MAX_MEMBER_LIMIT);
    EXPECT_TRUE(row.avatars.empty()); // no members, no ids read

    // A row or a friend that asks to join something that is not a lobby joins nothing.
    openMenu();
    menu.lobbyRows[1]->lobbyId = USER + 3;
    menu.lobbyRows[1]->joinRequested = true;
    EXPECT_EQ(menu.step(), NET_MENU_NOTHING);
    // The request is cleared even when refused, so it is not tried again on every step.
    EXPECT_FALSE(menu.lobbyRows[1]->joinRequested);
    menu.friendBrowser->joinRequested = true;
    menu.friendBrowser->joinLobbyId = 0;
    EXPECT_EQ(menu.step(), NET_MENU_NOTHING);
    menu.friendBrowser->joinRequested = true;
    menu.friendBrowser->joinLobbyId = LOBBY + 42;
    EXPECT_EQ(menu.step(), NET_MENU_JOIN_LOBBY);
    EXPECT_EQ(menu.lobbyId, LOBBY + 42);

    // A good row's Join button: pressed and released through the menu's confirm.
    EXPECT_EQ(confirm(0, 2), NET_MENU_JOIN_LOBBY);
    // Row 2 is account 11, because row 0 is the hostile lobby and row 1 is account 10.
    EXPECT_EQ(menu.lobbyId, LOBBY + 11);
    EXPECT_TRUE(menu.useSteam);
    EXPECT_TRUE(menu.joinLobby);
}

TEST_F(NetMenuTest, OnlyFriendsPlayingThisGameAreListed)
{
    const uint32_t app = lobbies->appId;
    // Only the first and last entries qualify. The others are in no game, in another game, or lack
    // the immediate friend flag. The last has extra bits above the low 32 of its game id, which
    // must not hide that the app is the same.
    lobbies->friends = { { USER + 1, STEAM_FRIEND_FLAG_IMMEDIATE, app }, { USER + 2, STEAM_FRIEND_FLAG_IMMEDIATE, 0 },
        { USER + 3, STEAM_FRIEND_FLAG_IMMEDIATE, app + 1 }, { USER + 4, 1, app },
        { USER + 5, STEAM_FRIEND_FLAG_IMMEDIATE, (uint64_t(7) << 32) | app } };
    menu.refreshFriends(true);
    ASSERT_EQ(menu.friendBrowser->friendCount(), 2);
    EXPECT_EQ(menu.friendBrowser->entries[0]->steamId, USER + 1);
    EXPECT_EQ(menu.friendBrowser->entries[1]->steamId, USER + 5);
    menu.setOpen(true);
    menu.setOpen(false);
    // Closing the menu leaves no friends behind and puts the status text back to its placeholder.
    EXPECT_TRUE(menu.friendBrowser->entries.empty());
    EXPECT_EQ(menu.statusText, "...");
}

TEST(NetMenuViewTest, TheViewShowsAtLeast512By384)
{
    EXPECT_EQ(NetMenu::viewSize(1024, 768), sf::Vector2f(512.0f, 384.0f));
    // The scale is the smaller of width / 512 and height / 384. Here 720 / 384 = 1.875 is below
    // 1280 / 512 = 2.5, and 1280 / 1.875 = 682.67 is cut to 682. For 512 by 1000 the width decides
    // with scale 1, so the full height remains.
    EXPECT_EQ(NetMenu::viewSize(1280, 720), sf::Vector2f(682.0f, 384.0f));
    EXPECT_EQ(NetMenu::viewSize(512, 1000), sf::Vector2f(512.0f, 1000.0f));
    // An empty window, as a minimized one may report, must still give the minimum view and not
    // divide by a zero scale.
    EXPECT_EQ(NetMenu::viewSize(0, 0), sf::Vector2f(512.0f, 384.0f));
}

} // namespace

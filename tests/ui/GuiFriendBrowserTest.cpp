// The online menu's friend browser without a window, over the in-process Steam: the friends playing with their
// names, status, avatars and lobbies; scrolling, hovering, pressing and releasing as the menu passes them on;
// and the browser without Steam.
#include "ui/GuiFriendBrowser.h"

#include "input/Input.h"
#include "platform/Steam.h"
#include "ui/NetMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Steam ids of the public universe: lobbies (chat accounts) and individual users.
constexpr uint64_t LOBBY = 0x0186000000000000ull;
constexpr uint64_t USER = 0x0110000100000000ull;

// Points inside the browser's rows (it lies at (400, 16), rows 20 high).
constexpr float ROW_X = 410.0f;
float rowY(int row)
{
    return 16.0f + 20.0f * static_cast<float>(row) + 5.0f;
}

class GuiFriendBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        input.setKeyboardSource([](int) { return false; });
        Steam::enableFake();
        lobbies = &SteamLobbies::enableFake();
    }
    void TearDown() override
    {
        SteamLobbies::disableFake();
        Steam::disableFake();
    }

    // Friends 1 to n play the game, each in his own lobby.
    void friendsPlaying(int n)
    {
        for (int i = 1; i <= n; ++i) {
            const uint64_t id = USER + static_cast<uint64_t>(i);
            lobbies->friends.push_back({ id, STEAM_FRIEND_FLAG_IMMEDIATE, lobbies->appId });
            lobbies->personaNames[id] = "Friend " + std::to_string(i);
            lobbies->richPresence[id] = { { "status", "In the camp" }, { "lobbyid", std::to_string(LOBBY + i) } };
        }
    }
    void openMenu()
    {
        menu.setOpen(true);
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(menu.step(), NET_MENU_NOTHING);
    }
    // The pointer where the menu reads it (the menu has no window here), then one step.
    int32_t pointAt(float x, float y)
    {
        menu.mouseX = x;
        menu.mouseY = y;
        return menu.step();
    }
    // A fresh press of a direction, then the step that moves the selection.
    void press(void (NetMenu::*direction)(bool))
    {
        (menu.*direction)(false);
        ASSERT_EQ(menu.step(), NET_MENU_NOTHING);
    }
    // The lobby list's answer, which refreshes the friends.
    void refresh()
    {
        menu.requestLobbyList();
        SteamLobbies::runCallbacks();
    }
    GuiFriendBrowser& browser() { return *menu.friendBrowser; }

    Input input;
    SteamLobbiesFake* lobbies = nullptr;
    NetMenu menu { nullptr, &input, nullptr };
};

TEST_F(GuiFriendBrowserTest, ScrolledByThreeTheFirstRowIsTheFourthFriendWhoseLobbyAClickJoins)
{
    friendsPlaying(12);
    openMenu();
    ASSERT_EQ(browser().friendCount(), 12);
    EXPECT_FALSE(browser().disabled);
    EXPECT_EQ(browser().entries[3]->name, "Friend 4");
    EXPECT_EQ(browser().entries[3]->status, "In the camp");
    EXPECT_TRUE(browser().entries[3]->joinable);

    // From "Host Steam Lobby" up into the browser's last row, then three rows further down.
    for (int i = 0; i < 4; ++i)
        press(&NetMenu::up);
    EXPECT_EQ(browser().highlightedEntry, 8);
    for (int i = 0; i < 3; ++i)
        press(&NetMenu::down);
    EXPECT_EQ(browser().scrollOffset, 3);
    EXPECT_EQ(browser().highlightedEntry, 8);

    ASSERT_EQ(pointAt(ROW_X, rowY(0)), NET_MENU_NOTHING);
    EXPECT_EQ(browser().highlightedEntry, 0);
    EXPECT_EQ(browser().selectedIndex(), 3);
    EXPECT_TRUE(browser().entries[3]->hovered);
    EXPECT_FLOAT_EQ(browser().entries[3]->hoverFade, 1.0f);
    EXPECT_FLOAT_EQ(browser().cursorOffsetY, 12.0f);

    menu.mouseButton(static_cast<int>(ROW_X), static_cast<int>(rowY(0)), true, true);
    menu.mouseButton(static_cast<int>(ROW_X), static_cast<int>(rowY(0)), false, true);
    EXPECT_EQ(menu.step(), NET_MENU_JOIN_LOBBY);
    EXPECT_EQ(menu.lobbyId, LOBBY + 4);
    EXPECT_FALSE(browser().joinRequested);
}

TEST_F(GuiFriendBrowserTest, APressOnOneRowAndAReleaseOnAnotherJoinNothing)
{
    friendsPlaying(3);
    openMenu();
    pointAt(ROW_X, rowY(1));
    menu.mouseButton(static_cast<int>(ROW_X), static_cast<int>(rowY(1)), true, true);
    EXPECT_TRUE(browser().entries[1]->pressed);
    pointAt(ROW_X, rowY(2)); // the press is forgotten once its row is left
    EXPECT_FALSE(browser().entries[1]->pressed);
    menu.mouseButton(static_cast<int>(ROW_X), static_cast<int>(rowY(2)), false, true);
    EXPECT_EQ(menu.step(), NET_MENU_NOTHING);

    // The confirm keys on the selected friend: pressed and released there, they join.
    menu.action(true);
    menu.action(false);
    EXPECT_EQ(pointAt(ROW_X, rowY(2)), NET_MENU_JOIN_LOBBY);
    EXPECT_EQ(menu.lobbyId, LOBBY + 3);
}

TEST_F(GuiFriendBrowserTest, RefreshesFollowTheFriendsLobbiesAvatarsAndWhoStillPlays)
{
    friendsPlaying(3);
    // Friend 2's lobby id is no number: joinable, but no lobby the menu would join. Friend 3's avatar is not
    // ready yet.
    lobbies->richPresence[USER + 2]["lobbyid"] = "lobby?";
    lobbies->smallAvatars = { { USER + 1, 11 }, { USER + 3, 13 } };
    lobbies->images[11] = { 2, 1, { 1, 2, 3, 255, 4, 5, 6, 255 } };
    openMenu();
    EXPECT_TRUE(browser().entries[0]->avatarLoaded);
    EXPECT_EQ(browser().entries[0]->avatarImage.getPixel(1, 0), sf::Color(4, 5, 6, 255));
    EXPECT_FALSE(browser().entries[2]->avatarLoaded);
    EXPECT_TRUE(browser().entries[1]->joinable);
    EXPECT_EQ(browser().entries[1]->lobbyId, 0u);
    pointAt(ROW_X, rowY(1));
    menu.mouseButton(static_cast<int>(ROW_X), static_cast<int>(rowY(1)), true, true);
    menu.mouseButton(static_cast<int>(ROW_X), static_cast<int>(rowY(1)), false, true);
    EXPECT_EQ(menu.step(), NET_MENU_NOTHING);

    // Friend 1 leaves his lobby: at the next refresh he is no longer joinable, and his highlight fades by a
    // quarter per step while the pointer stays on him.
    pointAt(ROW_X, rowY(0));
    EXPECT_FLOAT_EQ(browser().entries[0]->hoverFade, 1.0f);
    lobbies->richPresence[USER + 1].erase("lobbyid");
    lobbies->images[13] = { 1, 1, { 9, 9, 9, 255 } };
    refresh();
    EXPECT_FALSE(browser().entries[0]->joinable);
    EXPECT_TRUE(browser().entries[2]->avatarLoaded); // asked again, now ready
    pointAt(ROW_X, rowY(0));
    EXPECT_FLOAT_EQ(browser().entries[0]->hoverFade, 0.75f);
    pointAt(ROW_X, rowY(0));
    EXPECT_FLOAT_EQ(browser().entries[0]->hoverFade, 0.5625f);

    // Friend 3, selected, stops playing: his row goes and the selection moves up to the last friend left.
    pointAt(ROW_X, rowY(2));
    lobbies->friends.pop_back();
    refresh();
    ASSERT_EQ(browser().friendCount(), 2);
    EXPECT_EQ(browser().selectedIndex(), 1);
}

TEST_F(GuiFriendBrowserTest, WithoutSteamNobodyIsListedAndTheBrowserIsDisabled)
{
    SteamLobbies::disableFake();
    Steam::disableFake();
    openMenu();
    EXPECT_EQ(browser().friendCount(), 0);
    EXPECT_TRUE(browser().disabled);
    EXPECT_FLOAT_EQ(browser().cursorOffsetY, 192.0f);

    // Nothing to press: a click on the frame joins nothing.
    menu.mouseButton(static_cast<int>(ROW_X), static_cast<int>(rowY(0)), true, true);
    menu.mouseButton(static_cast<int>(ROW_X), static_cast<int>(rowY(0)), false, true);
    EXPECT_EQ(menu.step(), NET_MENU_NOTHING);
}

} // namespace

// One lobby row without a window: its name, flag code, members and Join button.
#include "ui/GuiServerDetails.h"

#include "platform/Steam.h"
#include "ui/WidgetButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint64_t USER = 0x0110000100000000ull;

std::vector<uint64_t> memberIds(const GuiServerDetails& row)
{
    std::vector<uint64_t> ids;
    for (const auto& entry : row.avatars)
        ids.push_back(entry.steamId);
    return ids;
}

TEST(GuiServerDetailsTest, TheNameKeepsItsFirst256BytesWithoutLineFeeds)
{
    struct Case {
        std::string name;
        std::string shown;
    };
    const std::vector<Case> cases = {
        { "Alda's Game", "Alda's Game" }, { "two\nlines\n", "twolines" },
        { std::string(300, 'x'), std::string(256, 'x') },
        { std::string(255, 'x') + "\nyz", std::string(255, 'x') }, // cut first, then the feed removed
    };
    GuiServerDetails row(10);
    for (const Case& c : cases) {
        row.setName(c.name);
        EXPECT_EQ(row.serverName, c.shown) << c.name.substr(0, 20);
    }
}

TEST(GuiServerDetailsTest, TheCountryCodeIsKeptAsPublishedAndNamesNoFlagThatIsNotLoaded)
{
    GuiServerDetails row(10);
    for (const std::string code : { "DE", "", "../de", "de/../../x" }) {
        row.setCountryCode(code);
        EXPECT_EQ(row.countryCode, code);
        EXPECT_EQ(row.flagSprite, nullptr) << code;
    }
}

TEST(GuiServerDetailsTest, MembersKeepTheirEntriesLeaversGoAndNewcomersAreAppended)
{
    GuiServerDetails row(10);
    row.setPlayers({ USER + 1, USER + 2, USER + 3 }, 3, 4);
    EXPECT_EQ(memberIds(row), (std::vector<uint64_t> { USER + 1, USER + 2, USER + 3 }));
    row.setPlayers({ USER + 4, USER + 3, USER + 1 }, 3, 4);
    EXPECT_EQ(memberIds(row), (std::vector<uint64_t> { USER + 1, USER + 3, USER + 4 }));
    EXPECT_EQ(row.memberCount, 3);
    EXPECT_EQ(row.memberLimit, 4);
    row.setPlayers({}, 0, 4);
    EXPECT_TRUE(row.avatars.empty());
}

TEST(GuiServerDetailsTest, TheJoinButtonAsksToJoinOnceAndOnlyWhenTheLobbyIsJoinable)
{
    GuiServerDetails row(28);
    EXPECT_EQ(row.joinButton->x, 347);
    EXPECT_EQ(row.cursorOffsetX, 337.0f);
    EXPECT_EQ(row.cursorOffsetY, 11.0f);
    const int bx = 350;
    const int by = 30;

    // Not joinable: disabled, presses and activations do nothing.
    row.mouseMove(bx, by);
    EXPECT_TRUE(row.disabled);
    EXPECT_TRUE(row.joinButton->disabled);
    row.activate(true);
    row.activate(false);
    row.mouseButton(bx, by, true, true);
    row.mouseButton(bx, by, false, true);
    EXPECT_FALSE(row.joinRequested);

    row.joinable = true;
    row.mouseMove(bx, by);
    EXPECT_TRUE(row.joinButton->hovered);
    // A press on the row outside the button, or with another button, does nothing.
    row.mouseButton(100, by, true, true);
    row.mouseButton(100, by, false, true);
    row.mouseButton(bx, by, true, false);
    row.mouseButton(bx, by, false, false);
    EXPECT_FALSE(row.joinRequested);
    // Press and release on the button: one request.
    row.mouseButton(bx, by, true, true);
    EXPECT_TRUE(row.pressed);
    row.mouseButton(bx, by, false, true);
    EXPECT_TRUE(row.joinRequested);
    EXPECT_FALSE(row.pressed);
    row.joinRequested = false;
    row.activate(false);
    EXPECT_FALSE(row.joinRequested);

    // A row the menu moved takes its button along.
    row.y = 64;
    row.mouseMove(0, 0);
    EXPECT_EQ(row.joinButton->y, 64);
}

TEST(GuiServerDetailsTest, APersonaChangeReachesEveryLiveRowUntilItIsDestroyed)
{
    Steam::enableFake();
    SteamLobbiesFake& fake = SteamLobbies::enableFake();
    {
        GuiServerDetails row(10);
        fake.fetching = { USER + 1 };
        row.setPlayers({ USER + 1, USER + 2 }, 2, 4);
        // The fetched member waits for the notification; the other was asked once and had nothing to load.
        EXPECT_EQ(fake.informationRequests, (std::vector<uint64_t> { USER + 1, USER + 2 }));
        fake.queuedPersonaChanges.push_back({ USER + 1, STEAM_PERSONA_CHANGE_AVATAR });
        SteamLobbies::runCallbacks();
        EXPECT_EQ(row.avatars[0].texture, nullptr); // no image in the fake: the square stays empty
    }
    // The destroyed row no longer listens.
    fake.queuedPersonaChanges.push_back({ USER + 1, STEAM_PERSONA_CHANGE_AVATAR });
    SteamLobbies::runCallbacks();
    SteamLobbies::disableFake();
    Steam::disableFake();
}

} // namespace

// The client's run rules that need no window: the class list of a new game, the level of its seed banner, and
// which player each controller slot drives.
#include "app/Client.h"
#include "base/Log.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Classes = std::vector<int32_t>;

struct ClassCase {
    Classes given;
    bool quickStart;
    bool networked;
    Classes expected;
};

TEST(ClientRunTest, NewGameClassList)
{
    const ClassCase cases[] = {
        // Quick start without a valid class (all 7 or more) defaults the first entry to the rogue.
        { { 7, 9, 7, 7 }, true, false, { 1, 9, 7, 7 } },
        // An empty list gets that one entry instead of writing past its end.
        { {}, true, false, { 1 } },
        // One valid entry (the bound is 7: 6 is valid) leaves the list alone.
        { { 7, 6, 7, 7 }, true, false, { 7, 6, 7, 7 } },
        // Without quick start an invalid list is passed on unchanged.
        { { 7, 7, 7, 7 }, false, false, { 7, 7, 7, 7 } },
        // A networked engine gets an empty list: the server chooses.
        { { 0, 2, 7, 7 }, false, true, {} },
        { { 7, 7 }, true, true, {} },
    };
    for (const ClassCase& c : cases)
        EXPECT_EQ(Client::newGameClasses(c.given, c.quickStart, c.networked), c.expected)
            << "quickStart " << c.quickStart << " networked " << c.networked;
}

TEST(ClientRunTest, TheSeedBannerIsAClientLineOnlyInANetworkedGame)
{
    EXPECT_EQ(Client::seedBannerLevel(true), L_CLIENT);
    EXPECT_EQ(Client::seedBannerLevel(false), L_INFO);
}

using Routes = std::vector<std::pair<int, int>>;

struct RoutingCase {
    const char* name;
    Client::InputRouting routing;
    Routes expected;
};

TEST(ClientRunTest, PlayersAreDrivenByTheirControllerSlotOnceNoMenuHasTheInput)
{
    const int fourSlots = 4;
    const RoutingCase cases[] = {
        { "local: each slot by its own controller, empty ones too (they join in the camp)",
            { false, false, false, 0, fourSlots }, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } } },
        { "a menu has the input first", { true, false, false, 0, fourSlots }, {} },
        { "paused", { false, true, false, 0, fourSlots }, {} },
        { "networked: only the own player, from slot 0", { false, false, true, 3, fourSlots }, { { 3, 0 } } },
        { "networked, another own slot", { false, false, true, 2, fourSlots }, { { 2, 0 } } },
    };
    for (const RoutingCase& c : cases)
        EXPECT_EQ(Client::routePlayerInput(c.routing), c.expected) << c.name;
}

} // namespace

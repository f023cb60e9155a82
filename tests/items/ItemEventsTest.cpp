// The server's item events: acknowledged by every player slot before they go, an empty slot never holding one
// back, many pending at once, and the finished item an event names staying in the server's level meanwhile.
#include "items/NetItemWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks the list of pending item events that a player's inventory keeps on the server. In a
// hosted game each use of an item appends an event with a running 16-bit id, and the event leaves
// the list once all four player slots have acknowledged it, by its id or through a call for the
// whole slot. The tests make the clients' calls themselves and compare which ids remain. The last
// potion of a stack shows how a pending event keeps a used-up item in the level.
constexpr std::int32_t REGENERATION = 6;
constexpr std::int32_t WOODEN_HELM = 123;

class ItemEventsTest : public NetItemWorldTest {
protected:
    // Ids in list order, oldest first, so one comparison covers both which events remain and their
    // order.
    std::vector<std::uint16_t> pendingIds(const Inventory& inventory) const
    {
        std::vector<std::uint16_t> ids;
        for (const NetItemEvent& event : inventory.netItemEvents)
            ids.push_back(event.id);
        return ids;
    }
};

TEST_F(ItemEventsTest, AnEventGoesOnceEveryPlayerSlotHasAcknowledgedIt)
{
    struct Ack {
        bool wholeSlot; // acknowledgeAllForSlot instead of one id
        // Ignored when wholeSlot is set.
        std::uint16_t id;
        int slot;
    };
    struct Case {
        const char* name;
        std::vector<Ack> acks;
        std::vector<std::uint16_t> pending;
        // Null when the case does not look at the log.
        const char* logged;
    };
    // In the case of two empty slots, slots 2 and 3 acknowledge both events at once. Slots 0 and 1
    // then complete event 0, while event 1 still lacks slot 0 and stays. The case after it turns
    // this round: event 1 waits only for slot 3, and the call for that whole slot must remove it.
    const Case cases[] = {
        { "three slots are not enough", { { false, 0, 0 }, { false, 0, 1 }, { false, 0, 2 } }, { 0, 1 }, nullptr },
        { "the fourth removes it", { { false, 0, 0 }, { false, 0, 1 }, { false, 0, 2 }, { false, 0, 3 } }, { 1 },
            "All players have acked event 0. Removing it from netItemEvents." },
        { "a slot acknowledging twice counts once",
            { { false, 0, 0 }, { false, 0, 0 }, { false, 0, 1 }, { false, 0, 2 }, { false, 0, 0 } }, { 0, 1 },
            nullptr },
        { "two empty slots and two clients",
            { { true, 0, 2 }, { true, 0, 3 }, { false, 1, 1 }, { false, 0, 0 }, { false, 0, 1 } }, { 1 },
            "Acked netItemEvent 0 for player 1" },
        { "empty slots remove what the others acknowledged already",
            { { false, 1, 0 }, { false, 1, 1 }, { false, 1, 2 }, { true, 0, 3 } }, { 0 }, nullptr },
        { "an id that is not pending", { { false, 99, 0 } }, { 0, 1 },
            "Couldn't find item event to ack: 99 from player 0" },
        { "a slot past the four", { { false, 0, 4 }, { true, 0, -1 }, { false, 0, 0 } }, { 0, 1 }, "is not 0 to 3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const auto hero = server->addPlayer();
        // Three potions for two uses, so the stack is not used up and the events name a live item.
        const auto potions = serverItem(REGENERATION, 3);
        ASSERT_TRUE(hero->inventory.pickUp(potions, true, false));
        hero->inventory.useItem(potions, nullptr);
        hero->inventory.useItem(potions, nullptr);
        ASSERT_EQ(pendingIds(hero->inventory), (std::vector<std::uint16_t> { 0, 1 }));

        // An earlier case may have logged the same line, so only lines added from here on count.
        const long loggedBefore = c.logged != nullptr ? logCount(c.logged) : 0;
        for (const Ack& ack : c.acks) {
            if (ack.wholeSlot)
                hero->inventory.acknowledgeAllForSlot(ack.slot);
            else
                hero->inventory.ackItemEvent(ack.id, ack.slot);
        }
        EXPECT_EQ(pendingIds(hero->inventory), c.pending);
        if (c.logged != nullptr) {
            EXPECT_GT(logCount(c.logged) - loggedBefore, 0);
        }
    }
}

TEST_F(ItemEventsTest, TheLastPotionDrunkOnTheServerStaysInItsLevelWhileItsEventIsPending)
{
    for (const bool hosted : { true, false }) {
        SCOPED_TRACE(hosted ? "a hosted game" : "a local game");
        restart();
        // Only the server of a hosted game records events. In a local game the list stays empty,
        // and nothing keeps the dead potion in the level.
        server->level().isServerSide = hosted;
        const auto hero = server->addPlayer();
        const auto potion = serverItem(REGENERATION, 1);
        ASSERT_TRUE(hero->inventory.pickUp(potion, true, false));
        hero->inventory.useItem(potion, nullptr);
        ASSERT_TRUE(potion->dead);
        ASSERT_EQ(hero->inventory.netItemEvents.size(), hosted ? 1u : 0u);

        // Time enough for the level to remove a dead item, so a potion still present is being kept
        // on purpose.
        server->world->run(20);
        const auto& entities = server->world->entities;
        const bool inLevel = std::find(entities.begin(), entities.end(), potion) != entities.end();
        EXPECT_FALSE(hero->inventory.hasItem(potion)) << "the used-up potion leaves the grid";
        EXPECT_EQ(inLevel, hosted) << "a client must still find it by its network id";
        EXPECT_EQ(potion->serverDead, hosted);
        if (!hosted)
            continue;
        EXPECT_EQ(hero->inventory.netItemEvents[0].item, potion);

        // Once every slot has it, the event lets go of the potion.
        for (int slot = 0; slot < 4; ++slot)
            hero->inventory.ackItemEvent(0, slot);
        EXPECT_TRUE(hero->inventory.netItemEvents.empty());
    }
}

TEST_F(ItemEventsTest, ThreeHundredPendingEventsKeepTheirOrderAndGoOneByOne)
{
    const auto hero = server->addPlayer();
    const auto helm = serverItem(WOODEN_HELM);
    ASSERT_TRUE(hero->inventory.pickUp(helm, true, false));
    // A helm is not used up, so every use adds an event; 300 are more than the 255 that one update
    // carries.
    for (int i = 0; i < 300; ++i)
        hero->inventory.useItem(helm, nullptr);
    ASSERT_EQ(hero->inventory.netItemEvents.size(), 300u);
    EXPECT_FALSE(helm->isEquipped()) << "an even number of uses puts it on and takes it off again";

    // The clients acknowledge what one update carries: the oldest 255.
    for (std::size_t i = 0; i < NetItemEvent::MAX_PER_UPDATE; ++i) {
        // Copied, not held by reference, because the fourth acknowledgement removes this very
        // event. The next one then moves to the front, which is why the id equals i.
        const std::uint16_t id = hero->inventory.netItemEvents.front().id;
        EXPECT_EQ(id, i);
        for (int slot = 0; slot < 4; ++slot)
            hero->inventory.ackItemEvent(id, slot);
    }
    const std::vector<std::uint16_t> left = pendingIds(hero->inventory);
    // 300 less 255 leaves 45, with the ids 255 to 299 and no gap.
    ASSERT_EQ(left.size(), 45u);
    EXPECT_EQ(left.front(), 255);
    EXPECT_EQ(left.back(), 299);
    for (std::size_t i = 0; i < left.size(); ++i)
        EXPECT_EQ(left[i], 255 + i);
    for (const NetItemEvent& event : hero->inventory.netItemEvents)
        EXPECT_EQ(event.item, helm);
}

TEST_F(ItemEventsTest, EventIdsWrapAndAreAcknowledgedByIdAlone)
{
    const auto hero = server->addPlayer();
    const auto helm = serverItem(WOODEN_HELM);
    ASSERT_TRUE(hero->inventory.pickUp(helm, true, false));
    // The last 16-bit value: the first use takes 65535 and the second wraps to 0.
    hero->inventory.nextItemEventId = 65535;
    hero->inventory.useItem(helm, nullptr);
    hero->inventory.useItem(helm, nullptr);
    ASSERT_EQ(pendingIds(hero->inventory), (std::vector<std::uint16_t> { 65535, 0 }));
    // Event 0 is the newer one despite its smaller id. Treating an id as "everything up to here",
    // or removing from the front, would drop or keep the wrong event.
    for (int slot = 0; slot < 4; ++slot)
        hero->inventory.ackItemEvent(0, slot);
    EXPECT_EQ(pendingIds(hero->inventory), (std::vector<std::uint16_t> { 65535 }));
    // What remains is the first use, which put the helm on. The helm is off again by now, so the
    // event holds the state of its own use and not the present one.
    EXPECT_TRUE(hero->inventory.netItemEvents[0].equipped);
}

} // namespace

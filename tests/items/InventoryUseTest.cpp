// Using items from the inventory: what a use at one slot does and the item event the server records for it, the
// requests a client queues, moving items and the potion the throwing skill takes.
#include "items/EquipWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Runs item uses through a player's inventory and checks what they leave behind: the items' state,
// the grabbing and choosing flags, and the record made for the network. On the server side a use
// appends to netItemEvents, while a client queues net id pairs in pendingItemActions and leaves
// its items unchanged. Applying one item to another takes two steps, first choosing an item, which
// sets usingItemOnItem, then using the target; useItem with two items does both in one call. The
// table tests call restart() before each case, because flags, event ids and player traits would
// otherwise carry over.
constexpr std::int32_t ARROWS = 3;
constexpr std::int32_t EXPLOSIVE_ARROWS = 4;
constexpr std::int32_t REGENERATION = 6;
constexpr std::int32_t POISON = 7;
constexpr std::int32_t STRENGTH_POTION = 13;
constexpr std::int32_t MAGIC_MAPPING = 34;
constexpr std::int32_t SWORD = 49;
constexpr std::int32_t BOMB = 100;
constexpr std::int32_t WOODEN_HELM = 123;
constexpr std::int32_t RING = 140;
constexpr std::int32_t SPELL_BOOK = 216;
constexpr std::uint8_t ILLITERATE = 5;
constexpr std::uint8_t ASCETIC = 9;

// Lets the tests name items instead of slots. The slot is looked up at the moment of the call, so
// it stays right after items have moved.
class InventoryUseTest : public EquipWorldTest {
protected:
    std::pair<int, int> slotOf(const std::shared_ptr<Item>& item) { return inventory().findItemLocation(item); }
    // With useOnInventory true the item is chosen for use on another one; with false it is used
    // itself, or becomes the target if an item is already chosen.
    void useAt(const std::shared_ptr<Item>& item, bool useOnInventory)
    {
        const auto [column, row] = slotOf(item);
        inventory().useItemAt(column, row, useOnInventory, false);
    }
};

// What an event says, in a form a table can hold: the names index the case's items ("" for none).
struct Event {
    // The rows below fill these members by position, so { "helm", "", false, true } is an unequip
    // of the helm without a target.
    std::string item;
    std::string target;
    bool equipped = false;
    bool unequipped = false;
    // Set in the rows for refused uses, which name neither an item nor a target; the event is
    // still recorded and takes an id.
    bool suppressUse = false;
};

TEST_F(InventoryUseTest, AUseOnTheServerDoesItsWorkAndRecordsOneEvent)
{
    // Filled by position as well: { "poison", POISON, false, false } is an uncursed potion that is
    // not identified, and the two flags can be left out for a plain known item.
    struct Given {
        std::string name;
        std::int32_t itemType;
        bool cursed = false;
        bool identified = true;
    };
    using Items = std::map<std::string, std::shared_ptr<Item>>;
    struct Case {
        const char* name;
        std::vector<Given> items;
        // Takes the map by non-const reference because the lookup by operator[] needs it. A
        // misspelt name would insert a null item rather than fail to compile.
        std::function<void(Items&)> act;
        std::vector<Event> events;
        std::function<void(Items&)> check;
    };
    const auto none = [](Items&) { };
    const Case cases[] = {
        { "confirming while an item is grabbed only puts it down", { { "helm", WOODEN_HELM } },
            [this](Items& i) {
                // The flag is set directly, without moveSelected(), so the confirm has only the
                // grab to end: no equipping and no event.
                inventory().movingItem = true;
                useAt(i["helm"], false);
            },
            {},
            [this](Items& i) {
                EXPECT_FALSE(inventory().movingItem);
                EXPECT_FALSE(i["helm"]->isEquipped());
            } },
        { "a bomb applied to arrows", { { "bomb", BOMB }, { "arrows", ARROWS } },
            [this](Items& i) { inventory().useItem(i["bomb"], i["arrows"]); },
            { { "bomb", "arrows" } }, none },
        { "a refused application leaves the target alone", { { "bomb", BOMB }, { "helm", WOODEN_HELM } },
            [this](Items& i) { inventory().useItem(i["bomb"], i["helm"]); },
            { { "", "", false, false, true } },
            [](Items& i) { EXPECT_FALSE(i["helm"]->isEquipped()); } },
        { "an item that cannot be chosen does not equip the target", { { "helm", WOODEN_HELM }, { "ring", RING } },
            [this](Items& i) { inventory().useItem(i["helm"], i["ring"]); },
            { { "", "", false, false, true } },
            [this](Items& i) {
                // Both items are wearable, so a fallback to an ordinary use of either one would
                // show here. The refusal must also leave no choice pending for the next use.
                EXPECT_FALSE(i["ring"]->isEquipped());
                EXPECT_FALSE(i["helm"]->isEquipped());
                EXPECT_FALSE(inventory().usingItemOnItem);
            } },
        { "an unknown poison cannot be chosen and the target is not drunk",
            { { "poison", POISON, false, false }, { "regeneration", REGENERATION } },
            [this](Items& i) { inventory().useItem(i["poison"], i["regeneration"]); },
            { { "", "", false, false, true } },
            [](Items& i) { EXPECT_EQ(i["regeneration"]->count, 1); } },
        { "a known poison on a sword", { { "poison", POISON }, { "sword", SWORD } },
            [this](Items& i) { inventory().useItem(i["poison"], i["sword"]); },
            { { "poison", "sword" } },
            [](Items& i) { EXPECT_FALSE(i["sword"]->isEquipped()); } },
        { "the transmutation perk chooses any potion", { { "regeneration", REGENERATION }, { "strength", STRENGTH_POTION } },
            [this](Items& i) {
                // Traits such as this perk are set inside act because it runs after restart().
                player->perks.potionTransmutation = 1;
                inventory().useItem(i["regeneration"], i["strength"]);
            },
            { { "regeneration", "strength" } }, none },
        { "the chosen item gone in between", { { "bomb", BOMB }, { "helm", WOODEN_HELM } },
            [this](Items& i) {
                useAt(i["bomb"], true);
                // A failed ASSERT returns from this lambda only; the loop still goes on to the
                // case's check.
                ASSERT_TRUE(inventory().usingItemOnItem);
                const auto [column, row] = slotOf(i["bomb"]);
                // Empties the grid slot behind the inventory's back, column index first. The map
                // still holds the bomb, so the object lives on but can no longer be found in the
                // grid.
                inventory().items[column][row].reset();
                // The second step finds no chosen item. It must clear the choosing state and log
                // the failure, and must not fall back to equipping the helm.
                useAt(i["helm"], false);
            },
            {},
            [this](Items& i) {
                EXPECT_FALSE(inventory().usingItemOnItem);
                EXPECT_FALSE(i["helm"]->isEquipped());
                EXPECT_TRUE(logContains("Could not find appliable item to use on selected item."));
            } },
        { "a potion drunk", { { "regeneration", REGENERATION } },
            [this](Items& i) { use(i["regeneration"]); }, { { "regeneration", "" } }, none },
        { "a scroll an illiterate cannot read is still a use", { { "scroll", MAGIC_MAPPING } },
            [this](Items& i) {
                // The scroll stays unspent, yet the event names it and does not set suppressUse,
                // unlike the skeleton's refusals below.
                player->background.type = ILLITERATE;
                use(i["scroll"]);
            },
            { { "scroll", "" } },
            [](Items& i) { EXPECT_EQ(i["scroll"]->count, 1); } },
        { "a skeleton cannot read a book", { { "book", SPELL_BOOK } },
            [this](Items& i) {
                player->isSkeleton = true;
                use(i["book"]);
            },
            { { "", "", false, false, true } }, none },
        { "nor wear anything", { { "helm", WOODEN_HELM } },
            [this](Items& i) {
                player->isSkeleton = true;
                use(i["helm"]);
            },
            { { "", "", false, false, true } },
            [](Items& i) { EXPECT_FALSE(i["helm"]->isEquipped()); } },
        { "equipping and unequipping", { { "helm", WOODEN_HELM } },
            [this](Items& i) {
                // Two uses of one item toggle it and give two events, equipped first and
                // unequipped second. The check in between shows that the helm really was on.
                use(i["helm"]);
                EXPECT_TRUE(i["helm"]->isEquipped());
                use(i["helm"]);
            },
            { { "helm", "", true }, { "helm", "", false, true } },
            [](Items& i) { EXPECT_FALSE(i["helm"]->isEquipped()); } },
        { "a cursed helmet refuses but counts as unequipped", { { "helm", WOODEN_HELM, true } },
            [this](Items& i) {
                use(i["helm"]);
                // The second use records an unequip although the curse keeps the helm on, so this
                // event alone does not prove that the item came off.
                use(i["helm"]);
            },
            { { "helm", "", true }, { "helm", "", false, true } },
            [](Items& i) { EXPECT_TRUE(i["helm"]->isEquipped()); } },
        { "a local game records nothing", { { "helm", WOODEN_HELM } },
            [this](Items& i) {
                // Overrides the server flag the loop has just set. The helm is still equipped,
                // which shows that only the recording depends on the flag.
                player->isServerSide = false;
                use(i["helm"]);
            },
            {},
            [](Items& i) { EXPECT_TRUE(i["helm"]->isEquipped()); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is built before this call, but its lambdas capture this and not a player
        // pointer, so they read the player as it is when they run.
        restart();
        player->isServerSide = true;
        Items items;
        for (const Given& g : c.items) {
            items[g.name] = give(g.itemType, g.cursed);
            // Set explicitly in both directions, so a case does not depend on the state in which
            // give() leaves an item.
            items[g.name]->identified = g.identified;
        }
        c.act(items);
        c.check(items);
        const std::vector<NetItemEvent>& made = inventory().netItemEvents;
        EXPECT_EQ(made.size(), c.events.size());
        // The mismatch is already reported by the line above; going on would index c.events past
        // its end when more events were made than expected.
        if (made.size() != c.events.size())
            continue;
        // Ids start at 0 and rise by one per event, so after two events the next id is 2 and the
        // ids equal the positions in the list.
        EXPECT_EQ(inventory().nextItemEventId, c.events.size());
        // An empty name maps to a null pointer, which is what an event without an item or target
        // must hold.
        const auto named = [&items](const std::string& name) { return name.empty() ? nullptr : items[name]; };
        for (std::size_t e = 0; e < made.size(); ++e) {
            SCOPED_TRACE(e);
            EXPECT_EQ(made[e].id, e);
            EXPECT_EQ(made[e].item, named(c.events[e].item));
            EXPECT_EQ(made[e].targetItem, named(c.events[e].target));
            EXPECT_EQ(made[e].equipped, c.events[e].equipped);
            EXPECT_EQ(made[e].unequipped, c.events[e].unequipped);
            EXPECT_EQ(made[e].suppressUse, c.events[e].suppressUse);
        }
    }
}

TEST_F(InventoryUseTest, WornEquipmentPutOnByTheMenuBreaksTheAsceticVow)
{
    struct Case {
        const char* name;
        std::int32_t itemType;
        bool quiet;
        bool broken;
    };
    const Case cases[] = {
        { "a helmet", WOODEN_HELM, false, true },
        { "a helmet put on quietly (a restored game)", WOODEN_HELM, true, false },
        { "a weapon", SWORD, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        player->background.type = ASCETIC;
        player->asceticVowIntact = true;
        world->level->floor = 8;
        // Seven equal stats make a change to any single one visible.
        player->bonusStats = std::vector<std::int32_t>(7, 5);
        const auto item = give(c.itemType);
        inventory().equipItem(item, c.quiet ? 1 : 0);
        // Checked in all three cases, so an intact vow cannot come from an item that simply failed
        // to go on.
        EXPECT_TRUE(item->isEquipped());
        EXPECT_EQ(player->asceticVowIntact, !c.broken);
        // Breaking the vow takes 2 from the stats at indices 0, 1, 2, 5 and 6, so 5 becomes 3;
        // indices 3 and 4 keep their 5 either way.
        const std::int32_t lowered = c.broken ? 3 : 5;
        EXPECT_EQ(player->bonusStats, (std::vector<std::int32_t> { lowered, lowered, lowered, 5, 5, lowered, lowered }));
    }
}

TEST_F(InventoryUseTest, AClientQueuesItsRequestsForTheServer)
{
    player->isClientSide = true;
    const auto helm = give(WOODEN_HELM);
    const auto bomb = give(BOMB);
    const auto arrows = give(ARROWS);
    // Distinct ids show in the queue which item was the source and which the target.
    helm->netId = 11;
    bomb->netId = 12;
    arrows->netId = 13;
    use(helm);
    EXPECT_FALSE(helm->isEquipped()) << "the server's event makes the change";
    const auto [column, row] = inventory().findItemLocation(bomb);
    inventory().selectedX = column;
    inventory().selectedY = row;
    // Choosing is local to the client and queues nothing; the request is made once the target is
    // known.
    inventory().useSelected(true); // choose the bomb
    EXPECT_TRUE(inventory().usingItemOnItem);
    use(arrows);
    EXPECT_FALSE(inventory().usingItemOnItem);
    // Three uses give two requests: the helm with -1 for no target, then bomb and arrows as one
    // pair, 12 on 13.
    EXPECT_EQ(player->pendingItemActions,
        (std::vector<std::pair<std::int32_t, std::int32_t>> { { 11, -1 }, { 12, 13 } }));
    EXPECT_TRUE(inventory().netItemEvents.empty());
}

TEST_F(InventoryUseTest, MovingSwapsTwoSlotsAndTheAmmunitionFollows)
{
    Inventory& inv = inventory();
    const auto arrows = give(ARROWS, false, 5, 0, 0);
    const auto explosive = give(EXPLOSIVE_ARROWS, false, 5, 2, 0);
    // Settles the ammunition before the move; the assertion below makes sure that the later change
    // to explosive arrows comes from the swap.
    inv.setAmmoType(inv.getAmmoType());
    ASSERT_EQ(inv.ammoType, ARROWS);
    // Only the column is set, here and before the confirm, so the cursor's row has to be 0 already
    // for the slots checked below.
    inv.selectedX = 2;
    inv.moveSelected(); // grab the explosive arrows
    EXPECT_TRUE(inv.movingItem);
    inv.selectedX = 0;
    inv.useSelected(false); // a confirm while moving puts them down
    EXPECT_FALSE(inv.movingItem);
    // The explosive arrows now lie at (0, 0), where the plain ones were, and the ammunition type
    // has changed with them. The count of 5 shows that the confirm moved the bundle without using
    // any.
    EXPECT_EQ(inv.items[0][0], explosive);
    EXPECT_EQ(inv.items[2][0], arrows);
    EXPECT_EQ(inv.ammoType, EXPLOSIVE_ARROWS);
    EXPECT_EQ(explosive->count, 5);
}

TEST_F(InventoryUseTest, ThePotionThrowTakesOneFromTheFirstStack)
{
    Inventory& inv = inventory();
    EXPECT_EQ(inv.takeFirstPotion(), nullptr);
    const auto sword = give(SWORD);
    // Column 4, row 1 against column 5, row 0: a scan by columns would meet this single potion
    // first, a scan by rows meets the stack first, so the pair tells the two orders apart.
    const auto single = give(STRENGTH_POTION, false, 1, 4, 1);
    const auto stack = give(REGENERATION, false, 3, 5, 0);
    const auto taken = inv.takeFirstPotion();
    ASSERT_NE(taken, nullptr);
    EXPECT_NE(taken, stack) << "a new potion of the first stack, row-major";
    EXPECT_EQ(taken->itemType, REGENERATION);
    EXPECT_EQ(taken->count, 1);
    // The count of 3 is split into 1 handed out and 2 left in the slot, and the stack object
    // itself stays in place.
    EXPECT_EQ(stack->count, 2);
    EXPECT_EQ(inv.items[5][0], stack);
    inv.items[5][0].reset();
    EXPECT_EQ(inv.takeFirstPotion(), single) << "the last of a stack is the potion itself";
    // Handing out the last potion must also empty its slot, or the same object would be both
    // thrown and still carried.
    EXPECT_EQ(inv.items[4][1], nullptr);
    // The sword sits in the first slot scanned and is passed over, since only potions qualify.
    EXPECT_EQ(inv.items[0][0], sword);
}

} // namespace

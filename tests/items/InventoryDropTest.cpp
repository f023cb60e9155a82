// Items leaving a real player's inventory or changing place in it: drops, the bonfire sacrifice, throws,
// destroying, the quick-slot indexes, the sort layout and restoring a save's positions.
#include "items/InventoryFixture.h"
#include "objects/Bonfire.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The item types handed to give() and place(). Some tests reach further types by adding to these,
// so POTION + 9 is type 15, SCROLL + 1 is type 35 and DAGGER + 10 is type 55; changing a base
// number moves those as well.
constexpr std::int32_t GOLD = 0;
constexpr std::int32_t ARROWS = 3;
constexpr std::int32_t EXPLOSIVE_ARROWS = 4;
constexpr std::int32_t POTION = 6;
constexpr std::int32_t SCROLL = 34;
constexpr std::int32_t DAGGER = 45;
constexpr std::int32_t THROWING_DAGGER = 104;
constexpr std::int32_t CAP = 128;
constexpr std::int32_t PET_WHISTLE = 213;

// A bonfire that keeps what is sacrificed to it.
struct RecordingBonfire : Bonfire {
    RecordingBonfire(float x, float y)
        : Bonfire(x, y)
    {
    }
    // The overrides from here to light() are empty, so stepping or drawing the level has no effect
    // through this bonfire and the sacrificed list is all a test has to look at.
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void light(const std::shared_ptr<Player>&) override { }
    // Keeps a shared pointer, so a sacrificed item stays alive for the comparison, and keeps the
    // items in the order they arrived.
    void sacrificeItem(const std::shared_ptr<Item>& item) override { sacrificed.push_back(item); }
    std::vector<std::shared_ptr<Item>> sacrificed;
};

using InventoryDropTest = InventoryFixture;

// The two ways of dropping differ in identity as well as in number. The whole stack leaves as the
// same object, while a single unit is a new item split off the bundle: of 5 arrows, 4 stay in slot
// 0,0 and the new item has a count of 1.
TEST_F(InventoryDropTest, DroppingArrowsThrowsOutOneUnitOrTheWholeStack)
{
    for (const bool wholeStack : { false, true }) {
        SCOPED_TRACE(wholeStack);
        // A fresh player for each round, because the round before may have left 4 arrows in slot
        // 0,0.
        player = emptyPlayer();
        // The arguments after the type are column, row and count: 5 arrows in the top left slot.
        const auto bundle = give(ARROWS, 0, 0, 5);
        bundle->setCursed(true, false);
        bundle->stolen = true;
        bundle->addAttribute(ItemAttribute::make(5.f, ATTRIBUTE_CRITICAL));

        const auto dropped = inv().dropItemAt(0, 0, wholeStack, false);
        ASSERT_TRUE(dropped);
        EXPECT_EQ(dropped->level, level.get());
        EXPECT_TRUE(dropped->droppedFromInventory);
        EXPECT_TRUE(dropped->owner.expired());
        EXPECT_EQ(dropped->count, wholeStack ? 5 : 1);
        EXPECT_EQ(inv().items[0][0], wholeStack ? nullptr : bundle);
        EXPECT_EQ(bundle->count, wholeStack ? 5 : 4);
        // Pointer equality holds for the whole stack only; a split unit must not share its object
        // with the bundle, or changing the count of one would change the other.
        EXPECT_EQ(dropped == bundle, wholeStack);
        // A unit split off is the stack's own kind of arrow: curse, stolen mark and attributes go with it.
        EXPECT_TRUE(dropped->cursed);
        EXPECT_TRUE(dropped->stolen);
        EXPECT_EQ(dropped->attributes, bundle->attributes);
    }
}

TEST_F(InventoryDropTest, RefusedDropsChangeNothing)
{
    const auto dagger = give(DAGGER, 0, 0);
    const auto whistle = give(PET_WHISTLE, 1, 0);
    const auto finished = give(POTION, 2, 0);
    finished->dead = true;
    // Being in the quick-slot list is enough to refuse the drop; the dagger is never made the
    // current weapon here.
    inv().meleeWeapons.push_back(dagger);

    struct Case {
        const char* name;
        int x, y;
        // The expected part of the log line. Refusals of an undroppable or finished item are
        // silent, the others name the item or the position.
        const char* line; // nullptr: no line at all
    };
    // Column 3 is inside the grid but empty, while column 7 is the first one past the right edge,
    // so the two give different log lines.
    const Case cases[] = {
        { "quick-slotted weapon", 0, 0, ": item equipped or in quick-slot! item=" },
        { "not droppable", 1, 0, nullptr },
        { "finished", 2, 0, nullptr },
        { "empty slot", 3, 0, ": item not found! x,y=3,0" },
        { "outside the grid", 7, 0, ": trying to drop item out of bounds! x,y=7,0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number of lines is taken before the call, since a silent refusal can only be shown
        // by the log not growing.
        const std::size_t linesBefore = logLines().size();
        EXPECT_EQ(inv().dropItemAt(c.x, c.y, true, false), nullptr);
        if (c.line != nullptr)
            EXPECT_TRUE(logContains(c.line));
        else
            EXPECT_EQ(logLines().size(), linesBefore);
    }
    // Checked after all the cases together: none of the five refusals may have emptied or swapped
    // a slot.
    EXPECT_EQ(inv().items[0][0], dagger);
    EXPECT_EQ(inv().items[1][0], whistle);
    EXPECT_EQ(inv().items[2][0], finished);
}

TEST_F(InventoryDropTest, ADropRequestCancelsAPendingMenuMode)
{
    const auto potion = give(POTION, 0, 0);
    // Pointers to the two mode flags, so one loop body covers both. The first drop request while a
    // mode is pending only clears the flag and reports false; the potion stays in its slot.
    for (bool Inventory::*mode : { &Inventory::movingItem, &Inventory::usingItemOnItem }) {
        inv().*mode = true;
        EXPECT_FALSE(inv().dropSelected(true, false));
        EXPECT_FALSE(inv().*mode);
        EXPECT_EQ(inv().items[0][0], potion);
    }
    // With both modes cleared, the same request on the same slot now goes through.
    EXPECT_TRUE(inv().dropSelected(true, false));
    EXPECT_EQ(inv().items[0][0], nullptr);
}

// On a client, dropItemAt hands back the item as if it were dropped but leaves the grid and the
// count alone. What it really produces is an entry in pendingItemDrops with the item's net id and
// the whole-stack choice.
TEST_F(InventoryDropTest, AClientOnlyAsksToDropItsOwnItem)
{
    const auto potion = give(POTION, 0, 0, 2);
    potion->isClientSide = true;
    potion->netId = 12;
    EXPECT_EQ(inv().dropItemAt(0, 0, true, true), potion);
    EXPECT_EQ(inv().items[0][0], potion) << "the server's state moves it";
    EXPECT_EQ(potion->count, 2);
    ASSERT_EQ(player->pendingItemDrops.size(), 1u);
    EXPECT_EQ(player->pendingItemDrops[0].itemNetId, 12);
    EXPECT_TRUE(player->pendingItemDrops[0].wholeStack);
}

// Destruction empties the slot and sets dead on both sides. Only the follow-up differs: a
// server-side item is marked serverDead and is not removed on death, any other item is marked
// removeWhenDead.
TEST_F(InventoryDropTest, ADestroyedItemStaysOnTheServerWhileEventsMayNameIt)
{
    for (const bool serverSide : { false, true }) {
        SCOPED_TRACE(serverSide);
        // No new player is needed per round, because destroying the potion leaves slot 0,0 free
        // again.
        const auto potion = give(POTION, 0, 0);
        potion->isServerSide = serverSide;
        inv().destroyInventorySlot(0, 0);
        EXPECT_EQ(inv().items[0][0], nullptr);
        EXPECT_TRUE(potion->dead);
        EXPECT_EQ(potion->serverDead, serverSide);
        EXPECT_EQ(potion->removeWhenDead, !serverSide);
    }
}

TEST_F(InventoryDropTest, AtABonfireTheDroppedItemIsSacrificed)
{
    // The flag is set while the level has no bonfire yet, which forces the path where the drop
    // succeeds, the failed sacrifice is logged and the item lives on outside the inventory.
    player->atBonfire = true;
    const auto potion = give(POTION, 0, 0);
    EXPECT_TRUE(inv().dropSelected(true, false));
    EXPECT_TRUE(logContains("Tried to sacrifice item at bonfire, but bonfire doesn't exist!"));
    EXPECT_FALSE(inv().hasItem(potion));
    EXPECT_FALSE(potion->dead) << "without a bonfire the item stays dropped";

    // The bonfire is added where the player stands, and only after the potion was dropped.
    const auto bonfire = std::make_shared<RecordingBonfire>(player->x, player->y);
    std::shared_ptr<Entity> entity = bonfire;
    level->addEntity(entity);
    const auto scroll = give(SCROLL, 0, 0);
    EXPECT_TRUE(inv().dropSelected(true, false));
    // Exactly one entry: the scroll is sacrificed by its own drop, and the potion dropped earlier
    // is not picked up afterwards.
    EXPECT_EQ(bonfire->sacrificed, std::vector<std::shared_ptr<Item>>({ scroll }));
}

TEST_F(InventoryDropTest, ThrowingTakesTheLastDaggerOrOneOfSeveral)
{
    for (const std::int32_t count : { 1, 3 }) {
        SCOPED_TRACE(count);
        player = emptyPlayer();
        const auto daggers = give(THROWING_DAGGER, 2, 1, count);
        // The daggers are both quick-slotted and the current ranged weapon, so taking the last one
        // has to clear the quick-slot list too.
        inv().rangedWeapons.push_back(daggers);
        inv().currRangeWeapon = 0;
        inv().currRangeItem = daggers;

        const auto thrown = inv().dropDecrement(daggers);
        ASSERT_TRUE(thrown);
        EXPECT_EQ(thrown->count, 1);
        // With a count of 1 the carried object itself is thrown and its slot empties. With 3, a
        // new item of count 1 is made, 2 stay in slot 2,1 and the new item is in no level yet.
        if (count == 1) {
            EXPECT_EQ(thrown, daggers);
            EXPECT_EQ(inv().items[2][1], nullptr);
            EXPECT_TRUE(inv().rangedWeapons.empty()) << "unequipped first";
        } else {
            EXPECT_NE(thrown, daggers);
            EXPECT_EQ(daggers->count, 2);
            EXPECT_EQ(inv().items[2][1], daggers);
            EXPECT_EQ(thrown->level, nullptr) << "the thrower adds it";
        }
    }
    // An item that is not in the inventory gives nothing to throw.
    EXPECT_EQ(inv().dropDecrement(place(THROWING_DAGGER, 0.f, 0.f)), nullptr);
}

// The quick-slot indexes are plain positions in their lists, so removing an earlier entry must
// move them down with their weapon.
TEST_F(InventoryDropTest, QuickSlotIndexesKeepTheirItemWhenAnEntryGoes)
{
    const auto club = give(DAGGER, 0, 0);
    const auto sword = give(DAGGER + 4, 1, 0);
    const auto bombs = give(100, 2, 0, 3);
    const auto boomerang = give(101, 3, 0);
    const auto axe = give(DAGGER + 10, 4, 0);
    const auto snowballs = give(103, 5, 0, 4);
    for (const auto& weapon : { club, sword, axe })
        inv().meleeWeapons.push_back(weapon);
    // Bare hands are entry 0, so the list is bare hands, club, sword, axe and index 2 is the
    // sword. Once the club goes, the sword sits at index 1.
    inv().currMeleeWeaponIndex = 2;
    for (const auto& weapon : { bombs, boomerang, snowballs })
        inv().rangedWeapons.push_back(weapon);
    // The ranged list has no bare-hands entry: index 1 is the boomerang, which moves to 0 when the
    // bombs before it go.
    inv().currRangeWeapon = 1;

    inv().destroyInventorySlot(0, 0);
    inv().destroyInventorySlot(2, 0);
    ASSERT_EQ(inv().meleeWeapons.size(), 3u);
    EXPECT_EQ(inv().meleeWeapons[inv().currMeleeWeaponIndex].lock(), sword);
    ASSERT_EQ(inv().rangedWeapons.size(), 2u);
    EXPECT_EQ(inv().rangedWeapons[inv().currRangeWeapon].lock(), boomerang);
    EXPECT_TRUE(club->dead);

    // Clears both lists down to what cannot be dropped: the melee list keeps its bare-hands entry
    // with index 0, the ranged list becomes empty. The four weapons still carried are dead
    // afterwards.
    inv().dropAll();
    EXPECT_EQ(inv().meleeWeapons.size(), 1u);
    EXPECT_EQ(inv().currMeleeWeaponIndex, 0u) << "only bare hands are left";
    EXPECT_TRUE(inv().rangedWeapons.empty());
    EXPECT_TRUE(sword->dead && boomerang->dead && axe->dead && snowballs->dead);
    EXPECT_FALSE(inv().hasItem(sword));
}

TEST_F(InventoryDropTest, DestroyingGoldOnlyFinishesIt)
{
    // The potion in the first slot guards against destroyItem clearing a slot for an item it did
    // not find.
    const auto potion = give(POTION, 0, 0);
    const auto gold = place(GOLD, 0.f, 0.f);
    // The gold lies outside the inventory, yet no missing-item line may be logged for it.
    inv().destroyItem(gold);
    EXPECT_TRUE(gold->dead);
    EXPECT_TRUE(gold->removeWhenDead);
    EXPECT_EQ(inv().items[0][0], potion);
    EXPECT_FALSE(logContains("the item was not found in inventory"));
}

TEST_F(InventoryDropTest, SortingArrangesWornWeaponsPotionsScrollsAndArrows)
{
    // Worn items, the weapons in use, 9 potion stacks of 1 to 9 and 2 scrolls, scattered.
    std::map<std::string, std::shared_ptr<Item>> named;
    // Twenty positions, one for each item: 7 worn, 2 weapons, 9 potion stacks and 2 scrolls.
    // Adding another item to the test needs another position here, or add() reads past the array.
    const std::pair<int, int> scatter[]
        = { { 6, 4 }, { 5, 4 }, { 4, 4 }, { 3, 4 }, { 6, 3 }, { 5, 3 }, { 4, 3 }, { 3, 3 }, { 6, 2 }, { 5, 2 },
              { 4, 2 }, { 3, 2 }, { 6, 1 }, { 5, 1 }, { 4, 1 }, { 3, 1 }, { 2, 1 }, { 1, 1 }, { 0, 0 }, { 1, 0 } };
    std::size_t next = 0;
    // Gives the next item its scatter position and remembers it by name, so the expectations can
    // be written as name and slot.
    const auto add = [&](const std::string& name, std::int32_t itemType, std::int32_t count) {
        named[name] = give(itemType, scatter[next].first, scatter[next].second, count);
        ++next;
        return named[name];
    };
    // The equipment array is written directly, so one item type can fill all the positions
    // whatever it would normally be worn on.
    for (int slot = 0; slot < Inventory::EQUIP_SLOT_COUNT; ++slot)
        inv().equipment[slot] = add("worn" + std::to_string(slot), CAP, 1);
    inv().currMeleeItem = add("melee", DAGGER, 1);
    inv().meleeWeapons.push_back(inv().currMeleeItem);
    // Index 1, because bare hands hold entry 0.
    inv().currMeleeWeaponIndex = 1;
    inv().currRangeItem = add("ranged", 93, 1);
    inv().rangedWeapons.push_back(inv().currRangeItem);
    inv().currRangeWeapon = 0;
    for (int count = 1; count <= 9; ++count)
        add("potion" + std::to_string(count), POTION + count, count);
    add("scroll1", SCROLL, 1);
    add("scroll2", SCROLL + 1, 2);
    inv().selectedX = 4;
    inv().selectedY = 2;

    inv().sort();
    // The slots are column, row. Worn items and the two weapons fill the 3 by 3 block at columns 0
    // to 2, rows 2 to 4. Potions take row 0 and scrolls row 1, the larger stacks first.
    const std::map<std::string, std::pair<int, int>> expected = { { "worn0", { 1, 2 } }, { "worn1", { 2, 2 } },
        { "worn2", { 1, 3 } }, { "worn3", { 2, 3 } }, { "worn4", { 0, 4 } }, { "worn5", { 2, 4 } },
        { "worn6", { 1, 4 } }, { "melee", { 0, 3 } }, { "ranged", { 0, 2 } }, { "potion9", { 0, 0 } },
        { "potion8", { 1, 0 } }, { "potion7", { 2, 0 } }, { "potion6", { 3, 0 } }, { "potion5", { 4, 0 } },
        { "potion4", { 5, 0 } }, { "potion3", { 6, 0 } }, { "scroll2", { 0, 1 } }, { "scroll1", { 1, 1 } } };
    for (const auto& [name, slot] : expected)
        EXPECT_EQ(slotOf(named[name]), slot) << name;
    // Row 0 has 7 columns, filled by the stacks of 9 down to 3. Where the last two go is left
    // open; only the top row is ruled out.
    for (const char* small : { "potion1", "potion2" })
        EXPECT_NE(slotOf(named[small]).second, 0) << small << " stays out of the top row";
    // The selection is a position and not an item, so sorting leaves it at 4,2.
    EXPECT_EQ(std::make_pair(inv().selectedX, inv().selectedY), std::make_pair(4, 2));
}

// Arrow slots fill backwards from the corner 6,4, other bundles first and the ammunition in use
// after them. With three bundles of 5, 30 and 20, the 30 goes to 6,4, the 20 to 5,4 and the 5 in
// use to 6,3, despite being the smallest.
TEST_F(InventoryDropTest, SortingPutsTheAmmunitionBundleLastOfTheArrowSlots)
{
    struct Bundle {
        std::int32_t itemType;
        std::int32_t count;
        std::pair<int, int> from;
    };
    struct Case {
        const char* name;
        std::vector<Bundle> bundles; // the first is the ammunition in use
        std::vector<std::pair<int, int>> to;
    };
    const Case cases[] = {
        { "one bundle", { { ARROWS, 10, { 2, 2 } } }, { { 6, 4 } } },
        { "both kinds, the larger in use", { { EXPLOSIVE_ARROWS, 20, { 0, 0 } }, { ARROWS, 10, { 3, 1 } } },
            { { 5, 4 }, { 6, 4 } } },
        { "both kinds, the smaller in use", { { ARROWS, 10, { 0, 0 } }, { EXPLOSIVE_ARROWS, 20, { 3, 1 } } },
            { { 5, 4 }, { 6, 4 } } },
        { "three unmerged bundles", { { ARROWS, 5, { 0, 0 } }, { ARROWS, 30, { 1, 0 } }, { ARROWS, 20, { 2, 0 } } },
            { { 6, 3 }, { 6, 4 }, { 5, 4 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player = emptyPlayer();
        std::vector<std::shared_ptr<Item>> bundles;
        for (const Bundle& b : c.bundles) {
            // Straight into the grid, as a restored save or a client may hold them.
            bundles.push_back(place(b.itemType, 0.f, 0.f, b.count));
            inv().setSlotItem(b.from.first, b.from.second, bundles.back());
        }
        // Chosen after the grid is filled, since a kind without arrows in the inventory is not
        // accepted. Where all bundles are of one kind, the one in slot 0,0 counts as the one in
        // use.
        inv().setAmmoType(c.bundles.front().itemType);
        inv().sort();
        for (std::size_t i = 0; i < bundles.size(); ++i)
            EXPECT_EQ(slotOf(bundles[i]), c.to[i]) << i;
    }
}

TEST_F(InventoryDropTest, RestoringRefusesPositionsOutsideTheGrid)
{
    const auto dagger = place(DAGGER, 0.f, 0.f);
    // One position past each edge of the grid, which has columns 0 to 6 and rows 0 to 4.
    for (const auto& [x, y] : { std::pair { 7, 0 }, { -1, 0 }, { 0, 5 }, { 3, -2 } }) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        inv().setSlotItem(x, y, dagger);
        EXPECT_FALSE(inv().hasItem(dagger));
        EXPECT_TRUE(dagger->owner.expired()) << "not taken";
        EXPECT_TRUE(logContains("lies outside the grid"));
    }
    // The same item is accepted once the position is valid, and only then gets the player as its
    // owner.
    inv().setSlotItem(2, 3, dagger);
    EXPECT_EQ(inv().items[2][3], dagger);
    EXPECT_EQ(dagger->owner.lock(), player);

    struct Case {
        std::vector<std::pair<int, int>> slots;
        // The melee index to restore, counted with bare hands at 0. The ranged list has no such
        // entry, so it is given one less: 1 for melee becomes 0 for ranged.
        int index;
        std::size_t entries; // without bare hands
        unsigned current;
    };
    const Case cases[] = {
        { { { 2, 3 } }, 1, 1, 1 }, // as saved
        { { { 2, 3 }, { 9, 9 } }, 1, 0, 0 }, // a position outside the grid: nothing restored
        { { { 2, 3 } }, 5, 1, 0 }, // an index past the list
        { { { 2, 3 } }, -1, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Both lists go back to those of a player without weapons, so that the sizes checked below
        // come from this case alone.
        player->inventory.meleeWeapons.assign(1, inv().unarmedItem);
        player->inventory.rangedWeapons.clear();
        inv().currMeleeWeaponIndex = 0;
        inv().currRangeWeapon = 0;
        inv().setMeleeWeapons(c.slots, c.index);
        EXPECT_EQ(inv().meleeWeapons.size(), c.entries + 1);
        EXPECT_EQ(inv().currMeleeWeaponIndex, c.current);
        // The same dagger slot serves for the ranged list; this restore goes by position and does
        // not turn the item away for being a melee weapon.
        inv().setRangeWeapons(c.slots, c.index - 1);
        EXPECT_EQ(inv().rangedWeapons.size(), c.entries);
        // An index that cannot be restored becomes 0 in either list. A valid melee index of 1
        // corresponds to 0 here, so the ranged expectation is 0 in all four cases.
        EXPECT_EQ(inv().currRangeWeapon, c.current == 0 ? 0u : c.current - 1);
    }
}

} // namespace

// Equipment through the menu's confirm, the weapon quick slots with the player's weapon switch, and the arrows.
#include "items/EquipWorld.h"

#include "game/GameEngine.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The item types given to the player below. Their numbers also show up in log text: the
// missing-ammunition line at the end of the arrow test starts with 3 for ARROWS.
constexpr std::int32_t SWORD = 49;
constexpr std::int32_t STEEL_SWORD = 50;
constexpr std::int32_t BROAD_SWORD = 51;
constexpr std::int32_t SHORT_BOW = 93;
constexpr std::int32_t LONGBOW = 94;
constexpr std::int32_t ARROWS = 3;
constexpr std::int32_t EXPLOSIVE_ARROWS = 4;
constexpr std::int32_t KERCHIEF = 107;
constexpr std::int32_t WOODEN_HELM = 123;
constexpr std::int32_t OLD_HOOD = 124;
constexpr std::int32_t RING = 140;
constexpr std::int32_t DAMAGED_RING = 141;
constexpr std::int32_t WOOD_RING = 143;

class InventoryEquipTest : public EquipWorldTest {
protected:
    // One press of swap with melee held, the switch indicator of the last one run out.
    void cycle()
    {
        // Both latches are cleared by hand so that calls made one after another each count as a
        // new press; with the latch still set or the timer running, the tables below could not
        // step through the list.
        player->weaponCycleLatch = false;
        player->prevWeaponCycleLatch = false;
        player->weaponCycleTimer = Player::SWAP_TIMER_REST;
        player->cycleWeapon();
    }
};

// Each case confirms on a series of items and then compares every equipment position, so an item
// landing in a wrong place fails as surely as a missing one.
TEST_F(InventoryEquipTest, WornEquipmentTakesItsPositionAndCursedItemsRefuse)
{
    struct Given {
        std::int32_t itemType;
        bool cursed;
    };
    struct Case {
        const char* name;
        std::vector<Given> items;
        // Indexes into items. Naming the same item twice means confirming on it again, which takes
        // a worn item off unless it is cursed.
        std::vector<int> uses; // confirms on these items, in order
        std::map<int, int> worn; // position -> item index; the other positions stay empty
        int flashed; // the item that flashed red, or -1
    };
    // With two rings worn, a third goes to the first position. If the ring there is cursed, the
    // third is not worn at all, even though the second position holds an uncursed ring.
    const Case cases[] = {
        { "a ring", { { RING, false } }, { 0 }, { { EQUIP_RING, 0 } }, -1 },
        { "a second ring takes the second position", { { RING, false }, { DAMAGED_RING, false } }, { 0, 1 },
            { { EQUIP_RING, 0 }, { EQUIP_RING_2, 1 } }, -1 },
        { "a third ring replaces the first", { { RING, false }, { DAMAGED_RING, false }, { WOOD_RING, false } },
            { 0, 1, 2 }, { { EQUIP_RING, 2 }, { EQUIP_RING_2, 1 } }, -1 },
        { "a cursed first ring stays", { { RING, true }, { DAMAGED_RING, false }, { WOOD_RING, false } }, { 0, 1, 2 },
            { { EQUIP_RING, 0 }, { EQUIP_RING_2, 1 } }, 0 },
        { "a plain helmet is replaced", { { WOODEN_HELM, false }, { OLD_HOOD, false } }, { 0, 1 },
            { { EQUIP_HEAD, 1 } }, -1 },
        { "a cursed helmet blocks another", { { WOODEN_HELM, true }, { OLD_HOOD, false } }, { 0, 1 },
            { { EQUIP_HEAD, 0 } }, 0 },
        { "a worn helmet comes off", { { WOODEN_HELM, false } }, { 0, 0 }, {}, -1 },
        { "a worn cursed helmet does not", { { WOODEN_HELM, true } }, { 0, 0 }, { { EQUIP_HEAD, 0 } }, 0 },
        { "a neck item beside a helmet", { { WOODEN_HELM, false }, { KERCHIEF, false } }, { 0, 1 },
            { { EQUIP_HEAD, 0 }, { EQUIP_NECK, 1 } }, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Worn and cursed items would carry over into the next case without a new player.
        restart();
        std::vector<std::shared_ptr<Item>> items;
        for (const Given& g : c.items)
            items.push_back(give(g.itemType, g.cursed));
        for (const int i : c.uses)
            use(items[static_cast<std::size_t>(i)]);
        // A position that the case does not name must be empty.
        for (int position = 0; position < Inventory::EQUIP_SLOT_COUNT; ++position) {
            const auto found = c.worn.find(position);
            const std::shared_ptr<Item> expected
                = found == c.worn.end() ? nullptr : items[static_cast<std::size_t>(found->second)];
            EXPECT_EQ(inventory().equipment[position], expected) << "position " << position;
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_TRUE(inGrid(items[i])) << "item " << i << " stays in the grid";
            // The flash marks the cursed item that blocks the change, not the one the player tried
            // to put on; 20 is its starting value, and no step runs here to count it down.
            EXPECT_EQ(items[i]->redFlash, static_cast<int>(i) == c.flashed ? 20 : 0) << "item " << i;
            // Whether an item counts as equipped must agree with the expected positions, so a
            // replaced ring or helmet has to lose its equipped state as well.
            const bool worn = std::any_of(
                c.worn.begin(), c.worn.end(), [&](const auto& entry) { return entry.second == static_cast<int>(i); });
            EXPECT_EQ(items[i]->isEquipped(), worn) << "item " << i;
        }
    }

    // Only force takes a cursed item off.
    restart();
    const auto helm = give(WOODEN_HELM, true);
    use(helm);
    // The first argument is the force flag: without it the cursed helmet stays on, with it the
    // same call removes it.
    inventory().unequipItem(false, helm);
    EXPECT_EQ(inventory().equipment[EQUIP_HEAD], helm);
    inventory().unequipItem(true, helm);
    EXPECT_EQ(inventory().equipment[EQUIP_HEAD], nullptr);
    EXPECT_FALSE(helm->isEquipped());
}

// Bare hands are entry 0 of the melee list. With two weapons and the second in use, a step would
// wrap to bare hands but goes on to the first weapon, giving 0, 1, 0. With a single weapon they
// are a real stop, giving -1, 0, -1.
TEST_F(InventoryEquipTest, CyclingSkipsBareHandsWithTwoWeaponsAndThePlayerFightsWithTheSlot)
{
    struct Case {
        const char* name;
        std::vector<std::int32_t> weapons; // used in order: the last one is current
        bool cursed; // the last one is cursed
        std::vector<int> afterEachCycle; // weapon index, -1 for bare hands
    };
    const Case cases[] = {
        { "one weapon: bare hands are part of the cycle", { SWORD }, false, { -1, 0, -1 } },
        { "two weapons: bare hands are skipped", { SWORD, STEEL_SWORD }, false, { 0, 1, 0 } },
        { "three weapons", { SWORD, STEEL_SWORD, BROAD_SWORD }, false, { 0, 1, 2, 0 } },
        { "a cursed current weapon stays", { SWORD, STEEL_SWORD }, true, { 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        std::vector<std::shared_ptr<Item>> weapons;
        // Only the last weapon may be cursed. An earlier cursed one would keep its place as the
        // current weapon, and the later ones would only be quick-slotted.
        for (std::size_t i = 0; i < c.weapons.size(); ++i)
            weapons.push_back(give(c.weapons[i], c.cursed && i + 1 == c.weapons.size()));
        // Using a weapon equips it and makes it current, so after the loop the last one is in hand
        // and the first cycle step starts from there.
        for (const auto& weapon : weapons)
            use(weapon);
        ASSERT_EQ(inventory().currMeleeItem, weapons.back());
        EXPECT_EQ(player->currentWeaponItem, weapons.back());
        for (std::size_t step = 0; step < c.afterEachCycle.size(); ++step) {
            cycle();
            const int expected = c.afterEachCycle[step];
            SCOPED_TRACE(step);
            // Bare hands are seen in two ways: getMeleeWeaponItem() and the player's weapon item
            // are null, while currMeleeItem points at the inventory's unarmed item.
            if (expected < 0) {
                EXPECT_EQ(inventory().getMeleeWeaponItem(), nullptr);
                EXPECT_EQ(inventory().currMeleeItem, inventory().unarmedItem);
                EXPECT_EQ(player->currentWeaponItem, nullptr);
                EXPECT_EQ(player->currentWeapon, player->unarmedWeapon);
            } else {
                const auto& weapon = weapons[static_cast<std::size_t>(expected)];
                EXPECT_EQ(inventory().getMeleeWeaponItem(), weapon);
                EXPECT_EQ(inventory().currMeleeItem, weapon);
                EXPECT_EQ(player->currentWeaponItem, weapon);
                // Checked apart from the item, because the player fights with a weapon object of
                // its own, which must exist and differ from the unarmed one.
                ASSERT_NE(player->currentWeapon, nullptr);
                EXPECT_NE(player->currentWeapon, player->unarmedWeapon);
            }
        }
    }
}

TEST_F(InventoryEquipTest, ACursedWeaponLeavesANewOneOnlyQuickSlotted)
{
    const auto cursed = give(SWORD, true);
    const auto other = give(STEEL_SWORD);
    use(cursed);
    // The second sword still enters the quick-slot list, but the cursed one cannot be put away, so
    // the current weapon does not change.
    use(other);
    EXPECT_EQ(inventory().currMeleeItem, cursed);
    EXPECT_TRUE(other->isInQuickSlot());
    EXPECT_FALSE(other->isEquipped());
    EXPECT_EQ(player->currentWeaponItem, cursed);
    // Using the quick-slotted weapon again takes it out of the slots; the cursed one refuses.
    use(other);
    EXPECT_FALSE(other->isInQuickSlot());
    // Confirming on the cursed weapon itself would normally unequip it; it stays and flashes
    // instead.
    use(cursed);
    EXPECT_EQ(inventory().currMeleeItem, cursed);
    EXPECT_EQ(cursed->redFlash, 20);
}

TEST_F(InventoryEquipTest, TheCurrentSlotIsRepairedAndTheDisplaySkipsBareHands)
{
    Inventory& inv = inventory();
    // A single bare-hands entry with the index past it: the index goes back to 0.
    inv.currMeleeWeaponIndex = 5;
    EXPECT_EQ(inv.getMeleeWeaponItem(), nullptr);
    EXPECT_EQ(inv.currMeleeWeaponIndex, 0u);
    EXPECT_TRUE(logContains("currMeleeWeaponIndex out of bounds! Resetting currMeleeWeaponIndex to 0."));

    const auto a = give(SWORD);
    const auto b = give(STEEL_SWORD);
    // Quick-slotting adds to the list without equipping, which makes it bare hands, a, b at
    // indexes 0 to 2.
    inv.quickSlotItem(a);
    inv.quickSlotItem(b);
    struct Case {
        unsigned index;
        int offset;
        std::shared_ptr<Item> expected;
    };
    // The offset wraps around the list and passes over entry 0. From index 1, one to the left is
    // bare hands, so the display goes on to b at 2; from 2, one to the right wraps to 0 and goes
    // on to a at 1.
    const Case cases[] = {
        { 1, 0, a },
        { 1, 1, b },
        { 1, -1, b }, // bare hands skipped towards the left
        { 2, 0, b },
        { 2, -1, a },
        { 2, 1, a }, // bare hands skipped towards the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.offset));
        inv.currMeleeWeaponIndex = c.index;
        EXPECT_EQ(inv.getMeleeSlot(c.offset), c.expected);
    }
    // Unlike the display, the getter for the current weapon does not skip bare hands.
    inv.currMeleeWeaponIndex = 0;
    EXPECT_EQ(inv.getMeleeWeaponItem(), nullptr) << "slot 0 is bare hands";

    // The ranged list: its index starts past the empty list; the first bow sets it.
    EXPECT_EQ(inv.getRangeWeaponItem(), nullptr);
    const auto bow = give(SHORT_BOW);
    use(bow);
    // There is no bare-hands entry in the ranged list, so the first bow is at index 0.
    EXPECT_EQ(inv.currRangeWeapon, 0u);
    EXPECT_EQ(inv.getRangeWeaponItem(), bow);
    // With one bow, one step to the right wraps back to that bow.
    EXPECT_EQ(inv.getRangeSlot(1), bow);
}

TEST_F(InventoryEquipTest, UnequippingKeepsTheIndexesOnTheirItems)
{
    Inventory& inv = inventory();
    const auto a = give(SWORD);
    const auto b = give(STEEL_SWORD);
    const auto c = give(BROAD_SWORD);
    inv.quickSlotItem(a);
    inv.quickSlotItem(b);
    use(c);
    // The list is bare hands, a, b, c, and using c made it current at index 3.
    ASSERT_EQ(inv.currMeleeWeaponIndex, 3u);
    // Removing a moves c from index 3 to 2, and the index has to move along or it would point past
    // the end.
    use(a); // quick-slotted only: it leaves the list
    EXPECT_EQ(inv.meleeWeapons.size(), 3u);
    EXPECT_EQ(inv.currMeleeWeaponIndex, 2u);
    EXPECT_EQ(inv.getMeleeWeaponItem(), c);
    // Taking out c leaves bare hands and b, so its old index 2 is past the end and falls to 0. The
    // player ends up unarmed rather than with b in hand.
    use(c); // the current one: the slot at its index follows
    EXPECT_EQ(inv.meleeWeapons.size(), 2u);
    EXPECT_EQ(inv.currMeleeWeaponIndex, 0u);
    EXPECT_EQ(inv.currMeleeItem, inv.unarmedItem);
    EXPECT_EQ(player->currentWeapon, player->unarmedWeapon);
    EXPECT_FALSE(c->isEquipped());

    const auto bow = give(SHORT_BOW);
    const auto longbow = give(LONGBOW);
    use(bow);
    use(longbow);
    ASSERT_EQ(inv.currRangeWeapon, 1u);
    // The bow at index 0 leaves while the longbow at 1 is current: the longbow stays in use and
    // its index becomes 0.
    use(bow);
    EXPECT_EQ(inv.currRangeWeapon, 0u);
    EXPECT_EQ(inv.currRangeItem, longbow);
    // Without a bare-hands entry to fall back on, removing the last ranged weapon leaves an empty
    // list and a null current item.
    use(longbow);
    EXPECT_TRUE(inv.rangedWeapons.empty());
    EXPECT_EQ(inv.currRangeItem, nullptr);
}

TEST_F(InventoryEquipTest, UnequipAllGivesBackWhatWasEquippedInOrder)
{
    Inventory& inv = inventory();
    // With nothing equipped the result is empty, and the bare-hands entry must survive the call,
    // since the melee list always needs its entry 0.
    EXPECT_TRUE(inv.unequipAll().empty());
    ASSERT_EQ(inv.meleeWeapons.size(), 1u);
    EXPECT_EQ(inv.meleeWeapons[0].lock(), inv.unarmedItem);
    EXPECT_TRUE(inv.rangedWeapons.empty());

    const auto ring = give(RING);
    const auto helm = give(WOODEN_HELM);
    const auto bow = give(SHORT_BOW);
    const auto sword = give(SWORD);
    for (const auto& item : { ring, helm, bow, sword })
        use(item);
    // The vector is compared in order: melee weapon, ranged weapon, helmet, ring. Here that is
    // also the reverse of the order in which they were used.
    EXPECT_EQ(inv.unequipAll(), (std::vector<std::shared_ptr<Item>> { sword, bow, helm, ring }));
    for (const auto& item : { ring, helm, bow, sword })
        EXPECT_FALSE(item->isEquipped());
    EXPECT_EQ(inv.meleeWeapons.size(), 1u);
    EXPECT_TRUE(inv.rangedWeapons.empty());
    EXPECT_EQ(player->currentWeapon, player->unarmedWeapon);
}

TEST_F(InventoryEquipTest, TheAmmunitionFollowsTheFirstArrowBundle)
{
    Inventory& inv = inventory();
    // The last two arguments are column and row. Scanning row by row meets 3,0 before 0,1;
    // scanning by columns would find the ordinary arrows first, so the placement tells the two
    // apart.
    const auto explosive = give(EXPLOSIVE_ARROWS, false, 1, 3, 0);
    const auto arrows = give(ARROWS, false, 2, 0, 1);
    EXPECT_EQ(inv.getAmmoType(), EXPLOSIVE_ARROWS) << "row 0 comes first";
    // Cleared so that the kind seen after equipping the bow can only have been set by equipping
    // it. The field keeps the chosen kind, while getAmmoType() looks for arrows in the grid.
    inv.ammoType = Inventory::NO_AMMO;
    use(give(SHORT_BOW)); // equipping a bow selects the ammunition
    EXPECT_EQ(inv.ammoType, EXPLOSIVE_ARROWS);
    EXPECT_EQ(inv.getAmmoItem(), explosive);
    inv.setAmmoType(Inventory::NO_AMMO);
    EXPECT_EQ(inv.ammoType, EXPLOSIVE_ARROWS) << "no arrows of that kind: the kind stays";
    inv.setAmmoType(ARROWS);
    EXPECT_EQ(inv.ammoType, ARROWS);

    // The first use only lowers the count from 2 to 1. The second takes the last arrow, empties
    // the slot and switches the chosen kind to the explosive arrows still carried.
    inv.useAmmo(ARROWS);
    EXPECT_EQ(arrows->count, 1);
    EXPECT_EQ(inv.items[0][1], arrows);
    inv.useAmmo(ARROWS);
    EXPECT_EQ(inv.items[0][1], nullptr) << "the last arrow empties its slot";
    // Nothing is left to switch to, so the search reports no ammunition while the field still
    // names the explosive kind.
    inv.useAmmo(EXPLOSIVE_ARROWS);
    EXPECT_EQ(inv.items[3][0], nullptr);
    EXPECT_EQ(inv.getAmmoType(), Inventory::NO_AMMO);
    EXPECT_EQ(inv.ammoType, EXPLOSIVE_ARROWS) << "the arrows' end selected the others; theirs keeps the kind";
    // Using arrows when none are left is logged and otherwise tolerated.
    inv.useAmmo(ARROWS);
    EXPECT_TRUE(logContains("Tried Inventory::useAmmo(3,1), but no ammo was found!"));
}

TEST_F(InventoryEquipTest, TheMenusQuickDisplaysFlashWhenTheirSlotChanges)
{
    GameEngine engine; // its menus register how a player flashes them
    const std::shared_ptr<PlayerMenu> menu = engine.playerMenus[0];
    player->setPlayerMenu(menu);
    use(give(SWORD));
    // Entry 0 is the melee display, 1 the ranged one and 3 the ammunition. Equipping a sword may
    // flash only the first.
    EXPECT_EQ(menu->slotFlash, (std::vector<float> { 1.f, 0.f, 0.f, 0.f }));
    use(give(SHORT_BOW));
    EXPECT_EQ(menu->slotFlash[1], 1.f);
    EXPECT_EQ(menu->slotFlash[3], 0.f) << "no arrows yet";
    give(ARROWS);
    // The arrows are selected explicitly here: getAmmoType() finds the new bundle, and setting
    // that kind is what flashes the ammunition display.
    inventory().setAmmoType(inventory().getAmmoType());
    EXPECT_EQ(menu->slotFlash[3], 1.f);
    // The player lives until TearDown, longer than the local engine that owns the menus, so it is
    // detached before the engine goes.
    player->setPlayerMenu(nullptr);
}

TEST_F(InventoryEquipTest, TheWeaponComesAlongIntoTheNextLevel)
{
    const auto sword = give(SWORD);
    use(sword);
    // Leaving the level drops the weapon object but not the equipped sword. Entering a level has
    // to build the weapon again from that item, or the player would arrive unarmed.
    player->setLevel(nullptr);
    EXPECT_EQ(player->currentWeapon, nullptr);
    player->setLevel(world->level.get());
    EXPECT_EQ(player->currentWeaponItem, sword);
    ASSERT_NE(player->currentWeapon, nullptr);
    EXPECT_NE(player->currentWeapon, player->unarmedWeapon);
}

} // namespace

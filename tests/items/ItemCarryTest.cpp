// Taking items out of the world and giving them back: picking up (pedestal, shop, statistics, pork chop, rune
// orbs), collecting gold, equipping and unequipping (identification, sounds, counters, curses, blessings) and
// dropping, with real players in a level stepped by the engine's entity pass.
#include "base/Translation.h"
#include "combat/CombatText.h"
#include "items/ItemWorld.h"
#include "net/events/NetEvent.h"
#include "objects/Doodad.h"
#include "objects/Shop.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Puts items into a small level with one player and checks what changes on the item, the player,
// the level and the statistics when an item changes hands. The fixture builds the level, puts a
// recorder in place of its sound hook and adds the player; the tests then call methods such as
// pickUp, equip and drop directly, and step the level only where time or collision matters. Two
// small classes supply a pedestal and a shop that do nothing when stepped. Equip tests play the
// inventory's part themselves: an item needs its owner before equip and its equipment slot before
// unequip, which refuses what is not worn.
struct StandDoodad : Doodad {
    StandDoodad(float px, float py, std::int32_t kind)
        : Doodad(px, py, kind)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// A shop whose wares are the items the test names.
struct WaresShop : Shop {
    WaresShop()
        : Shop(0.f, 0.f)
    {
    }
    std::int32_t getWareCount() const override { return static_cast<std::int32_t>(wares.size()); }
    void activate(const std::shared_ptr<Player>&) override { }
    std::int32_t getGoldTaken() const override { return 0; }
    // Compares by identity, not by kind: a second item of the same type that is not in the list
    // does not count as a ware.
    bool offersItem(const Item& item) const override
    {
        return std::any_of(wares.begin(), wares.end(), [&](const auto& ware) { return ware.get() == &item; });
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    std::vector<std::shared_ptr<Item>> wares;
};

// One recorded request for a sound. The hook's third argument is not kept, so tests can check only
// the name and the place.
struct Sound {
    std::string name;
    sf::Vector2f position;
};

class ItemCarryTest : public ItemWorldTest {
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        // The level has to exist before its sound hook can be replaced, and the hook is set before
        // the player joins so that the recorder is in place from then on. It returns null, so a
        // sound leaves no event of its own behind.
        makeLevel({ "....................", "....................", "....................", "....................",
            "####################" });
        level->makeSoundEvent = [this](const std::string& name, sf::Vector2f position, std::uint8_t) {
            sounds.push_back({ name, position });
            return nullptr;
        };
        // The accumulators are static and outlive a test, so counts from an earlier one would
        // otherwise add to this one's.
        Stats::resetRunAccumulators();
        player = addPlayer(64.f, 40.f);
    }

    // The item as the inventory holds it: owned by the player (and worn once the inventory puts it in place).
    std::shared_ptr<Item> owned(std::int32_t itemType)
    {
        // Without attributes the item brings only the effects of its kind and those a test adds.
        // Setting the owner directly bypasses pickUp, so no name text and no pick-up statistic
        // gets in the way.
        auto item = place(itemType, 16.f, 16.f);
        item->clearAttributes();
        item->owner = player;
        return item;
    }
    // What the inventory does around Item::equip: the item takes its place once it is equipped.
    bool wear(const std::shared_ptr<Item>& item, bool quiet = false)
    {
        // A refused equip leaves the slot as it was. The order matters because equip turns down an
        // item that is already worn.
        if (!item->equip(quiet))
            return false;
        player->inventory.equipment[item->equipSlot] = item;
        return true;
    }
    // Keeps the order of the entity list, so back() gives the match that stands latest in it; the
    // name text tests use this to find the newest text.
    template <class T> std::vector<std::shared_ptr<T>> entitiesOf() const
    {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& entity : entities)
            if (auto typed = std::dynamic_pointer_cast<T>(entity))
                found.push_back(typed);
        return found;
    }
    // Counts the particle events in the entity list at this moment. Older ones may still be there,
    // so compare with a count taken beforehand.
    int particleEvents() const
    {
        int n = 0;
        for (const auto& event : entitiesOf<NetEvent>())
            n += event->kind == NetEvent::KIND_PARTICLES ? 1 : 0;
        return n;
    }

    // Grows through the whole test; a test that counts sounds per case has to clear it before each
    // one.
    std::vector<Sound> sounds;
    std::shared_ptr<Player> player;
};

TEST_F(ItemCarryTest, APickUpTakesTheItemOutOfTheWorldAndOnlyAnAudibleOneFliesAndShowsItsName)
{
    for (const bool quiet : { false, true }) {
        SCOPED_TRACE(quiet ? "quiet" : "audible");
        auto sword = place(50, 100.f, 40.f);
        // These three are set by hand to values the pick-up must undo. Left alone, they might
        // already hold the expected values and the checks below would prove nothing.
        sword->glowing = true;
        sword->touchGlow = 30;
        sword->droppedFromInventory = true;
        const std::size_t textsBefore = entitiesOf<CombatText>().size();

        ASSERT_TRUE(sword->pickUp(player, quiet));
        EXPECT_EQ(sword->owner.lock(), player);
        EXPECT_EQ(sword->team, 0);
        EXPECT_FALSE(sword->collidesWithEntities);
        EXPECT_FALSE(sword->glowing);
        EXPECT_EQ(sword->touchGlow, 0);
        EXPECT_FALSE(sword->droppedFromInventory);
        EXPECT_FALSE(sword->removeWhenDead);
        EXPECT_TRUE(sword->pickedUpBefore);
        // The quiet flag decides only about the show, that is the flight and the name. Ownership,
        // team and collision change the same way in both passes.
        EXPECT_EQ(sword->pickupAnimation, !quiet);
        EXPECT_EQ(sword->pickupTween.running(), !quiet);
        const auto texts = entitiesOf<CombatText>();
        ASSERT_EQ(texts.size(), textsBefore + (quiet ? 0 : 1));
        if (!quiet) {
            EXPECT_EQ(texts.back()->getText(), sword->getDisplayName());
            EXPECT_EQ(texts.back()->x, player->getCenterX());
            EXPECT_EQ(texts.back()->y, player->y);
        }
        EXPECT_FALSE(sword->pickUp(player, quiet)) << "a held item cannot be picked up again";

        // The audible one flies into the player and waits out of sight; the quiet one is simply not drawn.
        passes(35);
        // After 35 passes the flight is over: the audible sword is parked at x -100, while the
        // quiet one still has the 100 it was placed at. Neither may be dead, since a held item has
        // to outlast its flight.
        EXPECT_EQ(sword->x, quiet ? 100.f : -100.f);
        EXPECT_FALSE(sword->dead);
    }
}

// Items picked up together show their names one above the other, a line apart, not on one spot; once those have
// risen away a new name starts at the player again.
TEST_F(ItemCarryTest, NamesOfItemsPickedUpTogetherStandOneAboveTheOther)
{
    // The items lie at x 100, 101 and 102 but at the same height, so a vertical spread of the
    // names cannot come from where the items lay.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(place(50, 100.f + static_cast<float>(i), 40.f)->pickUp(player, false));
    std::vector<float> heights;
    for (const auto& text : entitiesOf<CombatText>())
        heights.push_back(text->y);
    ASSERT_EQ(heights.size(), 3u);
    // Smaller y is higher on the screen, so after sorting the last entry is the lowest name, the
    // one at the player. Heights such as 40, 32 and 24 would just pass.
    std::sort(heights.begin(), heights.end());
    EXPECT_FLOAT_EQ(heights[2], player->y);
    EXPECT_GE(heights[2] - heights[1], 8.f);
    EXPECT_GE(heights[1] - heights[0], 8.f);

    passes(40);
    ASSERT_TRUE(place(50, 100.f, 40.f)->pickUp(player, false));
    EXPECT_FLOAT_EQ(entitiesOf<CombatText>().back()->y, player->y);
}

TEST_F(ItemCarryTest, OnlyTheFirstPickUpOfAnItemCountsAndArrowsNever)
{
    struct Case {
        std::int32_t itemType;
        bool clientCopy;
        std::int32_t counted;
    };
    // Every case picks the item up twice. Counting each pick-up would give 2 for the sword, so the
    // expected 1 shows that the second is ignored; arrows and a client-side copy stay at 0 even
    // the first time.
    const Case cases[] = { { 50, false, 1 }, { Item::ARROWS_ITEM_TYPE, false, 0 }, { 50, true, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.itemType << (c.clientCopy ? " client copy" : ""));
        // All cases share one player and so one statistics index; without the reset the sword's 1
        // would still be there when the arrows are checked.
        Stats::resetRunAccumulators();
        auto item = place(c.itemType, 16.f, 16.f);
        item->isClientSide = c.clientCopy;
        ASSERT_TRUE(item->pickUp(player, true));
        item->drop(false, false);
        ASSERT_TRUE(item->pickUp(player, true)) << "picked up again after the drop";
        EXPECT_EQ(Stats::getAccumulator("items_picked_up", player->playerIndex), c.counted);
    }
}

TEST_F(ItemCarryTest, APedestalLetsGoOfItsItemAndAnUnpaidWareIsStolen)
{
    auto stand = std::make_shared<StandDoodad>(32.f, 48.f, Doodad::DOODAD_BOOK_PEDESTAL);
    std::shared_ptr<Entity> standEntity = stand;
    level->addEntity(standEntity);
    auto book = place(216, 0.f, 0.f);
    stand->setPedestalItem(book);
    // The link runs both ways, from the stand to the book and back. It is checked here first, so
    // that finding both ends empty after the pick-up means something.
    ASSERT_EQ(book->pedestal.lock(), stand);
    ASSERT_TRUE(book->pickUp(player, true));
    EXPECT_EQ(stand->pedestalItem, nullptr);
    EXPECT_TRUE(book->pedestal.expired());

    auto shop = std::make_shared<WaresShop>();
    std::shared_ptr<Entity> shopEntity = shop;
    level->addEntity(shopEntity);
    auto ware = place(123, 16.f, 16.f);
    auto bought = place(124, 32.f, 16.f);
    // Only the first item is on the shop's list. The second lies in the same level but is not
    // offered, and it must keep both its flag and its description.
    shop->wares = { ware };
    const std::string plainDescription = bought->description;
    ASSERT_TRUE(ware->pickUp(player, true));
    ASSERT_TRUE(bought->pickUp(player, true));
    EXPECT_TRUE(ware->stolen);
    EXPECT_EQ(ware->description, translate("This doesn't belong to you!.. Thief!!!"));
    EXPECT_FALSE(bought->stolen);
    EXPECT_EQ(bought->description, plainDescription);
}

TEST_F(ItemCarryTest, APorkChopIsEatenAtOnceAndASkeletonGetsNothingFromIt)
{
    for (const bool skeleton : { false, true }) {
        SCOPED_TRACE(skeleton ? "skeleton" : "living");
        player->isSkeleton = skeleton;
        // Half health leaves room for the whole gain: 50 rises to 90, below the maximum of 100, so
        // no upper limit can hide a wrong amount. The skeleton stays at 50, without particles or
        // sound.
        player->hp = 50.f;
        player->maxHp = 100.f;
        sounds.clear();
        const int particlesBefore = particleEvents();
        auto chop = place(217, 70.f, 40.f);

        ASSERT_TRUE(chop->pickUp(player, false));
        // Unlike other items the chop gets a taker instead of an owner, and removeWhenDead stays
        // true, because no inventory will hold it and it has to leave the level by itself.
        EXPECT_TRUE(chop->owner.expired()) << "never in an inventory";
        EXPECT_EQ(chop->taker.lock(), player);
        EXPECT_TRUE(chop->removeWhenDead);
        EXPECT_FALSE(chop->isPickuable());
        EXPECT_EQ(player->hp, skeleton ? 50.f : 90.f);
        EXPECT_EQ(particleEvents(), particlesBefore + (skeleton ? 0 : 1));
        ASSERT_EQ(sounds.size(), skeleton ? 0u : 1u);
        if (!skeleton) {
            EXPECT_EQ(sounds[0].name, "player/drink_potion1.wav");
            EXPECT_EQ(sounds[0].position, player->getCenter());
        }
    }
}

TEST_F(ItemCarryTest, RuneOrbsAndTheGrapplingHookMarkTheirHolderUntilDropped)
{
    struct Case {
        std::int32_t itemType;
        int orbBit; // -1: not an orb
        int levelMark; // -1: none
    };
    // There are four orb bits but only two level marks: 218 and 219 set a bit and a mark, 220 and
    // 221 a bit alone, and 212 sets neither but gives the grappling hook.
    const Case cases[] = { { 212, -1, -1 }, { 218, 0, 0 }, { 219, 1, 1 }, { 220, 2, -1 }, { 221, 3, -1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemType);
        // The marks survive a drop, so those of one case would still be set in the next unless
        // they are cleared here.
        level->runeOrbPickedUp[0] = level->runeOrbPickedUp[1] = false;
        auto item = place(c.itemType, 16.f, 16.f);
        ASSERT_TRUE(item->pickUp(player, true));
        // False for an item that is no orb and for a list too short to have the bit, so the index
        // is never out of range. It reads the player anew at each call and serves before and after
        // the drop.
        const auto orbHeld = [&] {
            return c.orbBit >= 0 && static_cast<std::size_t>(c.orbBit) < player->runeOrbs.size()
                && player->runeOrbs[static_cast<std::size_t>(c.orbBit)];
        };
        EXPECT_EQ(player->hasGrapplingHook, c.itemType == 212);
        EXPECT_EQ(orbHeld(), c.orbBit >= 0);
        for (int mark = 0; mark < 2; ++mark)
            EXPECT_EQ(level->runeOrbPickedUp[mark], mark == c.levelMark) << mark;

        item->drop(false, false);
        EXPECT_FALSE(player->hasGrapplingHook);
        EXPECT_FALSE(orbHeld());
        for (int mark = 0; mark < 2; ++mark)
            EXPECT_EQ(level->runeOrbPickedUp[mark], mark == c.levelMark) << "the level remembers the find";
    }
}

TEST_F(ItemCarryTest, CollectedGoldFliesToThePlayerAndEndsWithItsFlight)
{
    // Lies within the player's reach, so a single pass collects it through the collision; the test
    // does not call pickUpGold for this first time.
    auto gold = place(Item::GOLD_ITEM_TYPE, player->x, player->y + 4.f);
    gold->value = 9;
    pass();
    EXPECT_EQ(player->coinsCollected, 9);
    EXPECT_EQ(gold->owner.lock(), player);
    EXPECT_FALSE(gold->dead) << "it flies first";
    EXPECT_FALSE(gold->collidesWithEntities);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].name, "player/gold_get1.wav");

    // By now the coin has an owner. A second collection would add another sound here and bring the
    // total to 18 instead of 9.
    gold->pickUpGold(player);
    EXPECT_EQ(sounds.size(), 1u) << "a held coin is not collected twice";
    passes(35);
    // Either state is accepted, since the passes may already have taken the dead coin off the
    // entity list.
    EXPECT_TRUE(gold->dead || std::find(entities.begin(), entities.end(), gold) == entities.end());
    EXPECT_EQ(player->coinsCollected, 9);
}

TEST_F(ItemCarryTest, EquippingIdentifiesWornAndWieldedItemsAndSoundsWornOnesUnlessQuiet)
{
    struct Case {
        std::int32_t itemType;
        bool quiet;
        const char* sound; // null: none
    };
    // The quiet cases, 140 and 155, must still be identified, bounced and logged; only their sound
    // is missing. The sword makes none although it is not quiet.
    const Case cases[] = {
        { 139, false, "menu/equip_jewelry1.wav" }, // ring
        { 107, false, "menu/equip_jewelry1.wav" }, // amulet
        { 140, true, nullptr }, { 123, false, "menu/equip_armor1.wav" }, // helmet
        { 155, true, nullptr }, { 50, false, nullptr }, // a sword is identified silently
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemType);
        player->inventory.equipment[EQUIP_RING] = nullptr;
        sounds.clear();
        auto item = owned(c.itemType);
        item->identified = false;
        item->prefix = "Sturdy";
        // Read while the item is still unidentified. With a base name of X the log has to say
        // "equips X, identifying it to be Sturdy X", so the prefix shows up only in the second
        // half.
        const std::string oldName = item->getBaseName();

        ASSERT_TRUE(item->equip(c.quiet));
        EXPECT_TRUE(item->identified);
        EXPECT_EQ(item->equipBounce, 25);
        EXPECT_TRUE(logContains(player->getName() + " equips " + oldName + ", identifying it to be Sturdy " + oldName));
        ASSERT_EQ(sounds.size(), c.sound != nullptr ? 1u : 0u);
        if (c.sound != nullptr) {
            EXPECT_EQ(sounds[0].name, c.sound);
            EXPECT_EQ(sounds[0].position, player->getCenter());
        }
    }
}

TEST_F(ItemCarryTest, EquipRefusesWhatCannotBeWornAndUnequipWhatIsNotWorn)
{
    auto potion = owned(6);
    auto worn = owned(139);
    ASSERT_TRUE(wear(worn));
    // Putting the ring on has started its bounce. Back at zero, a bounce after the refused second
    // equip would show.
    worn->equipBounce = 0;
    // Placed without owned(), so it has no holder; that is the third ground for refusal, after the
    // wrong kind and being worn already.
    auto loose = place(140, 16.f, 16.f);
    loose->identified = false;
    struct Case {
        const char* what;
        std::shared_ptr<Item> item;
        const char* line;
    };
    const Case cases[] = {
        { "not equipable", potion, "Item::equip: equipable=0 equipped()=0" },
        { "already worn", worn, "Item::equip: equipable=1 equipped()=1" },
        { "nobody's", loose, "Item::equip: holder is null!" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared with the state before the call because it differs by case: the worn ring was
        // identified when it was put on, the loose one is set unidentified above.
        const bool identified = c.item->identified;
        EXPECT_FALSE(c.item->equip(false));
        EXPECT_TRUE(logContains(c.line));
        EXPECT_EQ(c.item->equipBounce, 0);
        EXPECT_EQ(c.item->identified, identified);
    }
    EXPECT_FALSE(potion->unequip(false)) << "not worn";
    EXPECT_FALSE(loose->unequip(false)) << "nobody's";
}

TEST_F(ItemCarryTest, TheArmCannonAndTheReflectingRingCountWhileWorn)
{
    struct Case {
        std::int32_t itemType;
        int bow;
        int reflection;
    };
    // Item 96 adds one to both bow perks, item 207 one to the reflection count. The perks are
    // compared with what the player had before, the reflection count with plain numbers, so each
    // case must leave it at zero for the next.
    for (const Case c : { Case { 96, 1, 0 }, Case { 207, 0, 1 } }) {
        SCOPED_TRACE(c.itemType);
        const int strafing = player->perks.bowStrafing;
        const int jumping = player->perks.bowJumping;
        auto item = owned(c.itemType);
        ASSERT_TRUE(item->equip(true));
        EXPECT_EQ(player->perks.bowStrafing, strafing + c.bow);
        EXPECT_EQ(player->perks.bowJumping, jumping + c.bow);
        EXPECT_EQ(player->projectileReflectionCount, c.reflection);
        // The inventory puts the item in place: a weapon among its current items, a ring in its slot.
        player->inventory.equipment[EQUIP_RING] = item;
        ASSERT_TRUE(item->unequip(false));
        player->inventory.equipment[EQUIP_RING] = nullptr;
        EXPECT_EQ(player->perks.bowStrafing, strafing);
        EXPECT_EQ(player->perks.bowJumping, jumping);
        EXPECT_EQ(player->projectileReflectionCount, 0);
    }
}

TEST_F(ItemCarryTest, TakingABlessedItemOffForGoodEndsTheBlessingAndATemporaryUnequipKeepsIt)
{
    for (const bool temporary : { false, true }) {
        SCOPED_TRACE(temporary ? "temporary" : "for good");
        auto ring = owned(139);
        ItemAttribute blessing = ItemAttribute::make(2.f, ATTRIBUTE_STR);
        blessing.blessed = true;
        ring->addAttribute(blessing);
        // A second, unblessed attribute shows that only the blessed one goes. For good leaves one
        // entry, dexterity; a temporary unequip leaves both, with strength at the back although it
        // was added first, so the list is not in order of adding.
        ring->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_DEX));
        ASSERT_TRUE(wear(ring));
        const std::uint8_t version = ring->attributeVersion;

        ASSERT_TRUE(ring->unequip(temporary));
        player->inventory.equipment[EQUIP_RING] = nullptr;
        ASSERT_EQ(ring->attributes.size(), temporary ? 2u : 1u);
        EXPECT_EQ(ring->attributes.back().type, temporary ? ATTRIBUTE_STR : ATTRIBUTE_DEX);
        // The version rises only when the attributes change. It is a single byte, and the cast
        // lets 255 plus 1 compare as 0.
        EXPECT_EQ(ring->attributeVersion, static_cast<std::uint8_t>(version + (temporary ? 0 : 1)));
    }
}

TEST_F(ItemCarryTest, ACurseChangeOnAWornItemMovesItsEffectsToTheNewVariant)
{
    struct Case {
        bool cursed, godCursed;
        int greedy, repelling; // the player's counts while worn
    };
    // The cases build on each other with one ring that stays on. A plain curse moves the count
    // from greedy to repelling, while a god curse counts like no curse at all.
    const Case cases[] = { { true, false, 0, 1 }, { true, true, 1, 0 }, { false, false, 1, 0 } };
    auto ring = owned(139);
    ring->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_GREEDY));
    ASSERT_TRUE(wear(ring));
    ASSERT_EQ(player->greedyCount, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursed << c.godCursed);
        // The old variant's effect has to come off before the flags change. Turned round, going
        // from uncursed to cursed would subtract from the repelling count and add to it again,
        // ending at 1 and 0 instead of 0 and 1.
        ring->setCursed(c.cursed, c.godCursed);
        EXPECT_EQ(player->greedyCount, c.greedy);
        EXPECT_EQ(player->cursedGreedyCount, c.repelling);
    }
    // The last case left the ring uncursed; cursing it once more makes the final removal work on
    // the repelling count.
    ring->setCursed(true, false);
    ASSERT_TRUE(ring->unequip(false));
    EXPECT_EQ(player->greedyCount, 0);
    EXPECT_EQ(player->cursedGreedyCount, 0) << "the removal matches the variant in force";
}

TEST_F(ItemCarryTest, EnchantingAWornItemTakesItOffForAMomentAndKeepsItsBlessing)
{
    auto ring = owned(139);
    ItemAttribute blessing = ItemAttribute::make(1.f, ATTRIBUTE_GREEDY);
    blessing.blessed = true;
    ring->addAttribute(blessing);
    // Set directly and before the ring is worn, so equip applies the cursed variant from the start
    // and no change on a worn item is involved.
    ring->cursed = true;
    ASSERT_TRUE(wear(ring));
    ASSERT_EQ(player->cursedGreedyCount, 1);

    ASSERT_TRUE(ring->enchant(true, false));
    EXPECT_TRUE(ring->isEquipped()) << "worn again";
    EXPECT_FALSE(ring->cursed) << "a good enchantment lifts the curse";
    // The unequip inside enchant has to be the temporary kind, as taking the ring off for good
    // would end the blessing. The attribute is searched for because its place in the list is not
    // fixed.
    EXPECT_TRUE(std::any_of(ring->attributes.begin(), ring->attributes.end(),
        [](const ItemAttribute& a) { return a.blessed && a.type == ATTRIBUTE_GREEDY; }));
    EXPECT_EQ(player->greedyCount, 1) << "applied once, in the uncursed variant";
    EXPECT_EQ(player->cursedGreedyCount, 0);
}

TEST_F(ItemCarryTest, ADropTossesTheItemUpAndAwayFromItsHolder)
{
    struct Case {
        bool toLeft;
        bool keepPosition;
        bool ownerless;
    };
    // The ownerless case has to stay last: the log is not cleared between cases, so its line would
    // also be found by any case that came after it.
    const Case cases[]
        = { { true, false, false }, { false, false, false }, { true, true, false }, { false, false, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.toLeft << c.keepPosition << c.ownerless);
        auto item = place(123, 16.f, 16.f);
        ASSERT_TRUE(item->pickUp(player, false));
        // A spot away from the player, so that keeping the position and moving to the holder give
        // different results.
        item->x = 5.f;
        item->y = 6.f;
        if (c.ownerless) {
            item->owner.reset();
            item->stored = true; // still held: by a container
        }
        item->drop(c.toLeft, c.keepPosition);

        EXPECT_NEAR(item->vx, c.toLeft ? -1.f : 1.f, 0.005f);
        EXPECT_NEAR(item->vy, -1.f, 0.005f);
        if (c.keepPosition || c.ownerless) {
            EXPECT_EQ(item->x, 5.f);
            EXPECT_EQ(item->y, 6.f);
        } else {
            // Centred on the holder and one unit above its top. Were the player at x 64 and 10
            // wide and the item 16 wide, it would start at 64 + 5 - 8 = 61.
            EXPECT_EQ(item->x, player->x + player->width / 2.f - item->width / 2.f);
            EXPECT_EQ(item->y, player->y - 1.f);
        }
        EXPECT_EQ(logContains("Item::drop() - Tried to drop item, but holder == nullptr."), c.ownerless);
        EXPECT_EQ(item->team, 2);
        EXPECT_TRUE(item->collidesWithEntities);
        EXPECT_TRUE(item->removeWhenDead);
        EXPECT_EQ(item->pickupDelay, 60);
        EXPECT_TRUE(item->owner.expired());
        EXPECT_TRUE(item->popTween.running());
        EXPECT_EQ(item->drawScale, item->popTween.tween.getValue());
        EXPECT_GT(item->drawScale, 0.2f);
        item->stored = false;
    }
    // Neither owned nor stored, so there is nothing to drop it from: the call only logs, and the
    // item gets no toss.
    auto free = place(123, 16.f, 16.f);
    free->drop(true, false);
    EXPECT_EQ(free->vx, 0.f);
    EXPECT_TRUE(logContains("Item::drop" + free->getBaseName() + "[" + std::to_string(free->netId)
        + "] is already dropped (0, or dead(0)."));
}

} // namespace

// Using carried items: drinking, pouring and transmuting potions, eating, the free extra drink, the bomb on arrows
// and the containers. Every use goes through Item::use on an item in a real player's inventory grid, which is how
// the inventory's use calls it.
#include "combat/Skill.h"
#include "entity/StatusEffect.h"
#include "items/Inventory.h"
#include "items/ItemWorld.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The level is twelve tiles wide with its floor in the bottom row. It has to exist before a test
// calls user() or carried(), because both put what they make into it.
class ItemUseTest : public ItemWorldTest {
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        makeLevel({ "............", "............", "............", "............", "############" });
        // The statistics are reached through static calls, so they outlive a test. They are reset
        // here and again in TearDown to keep one test's counts out of the next.
        Stats::reset();
        Stats::resetRunAccumulators();
    }
    void TearDown() override
    {
        Stats::reset();
        ItemWorldTest::TearDown();
    }
    // Each call adds one more player at the same spot, and earlier ones stay in the level. Tests
    // that loop over cases therefore take a fresh player per case and read only that one.
    std::shared_ptr<Player> user(std::uint8_t background = 0) { return addPlayerWithEmptyGrid(48.f, 16.f, background); }
    // The grid's items other than the ones named.
    static std::vector<std::shared_ptr<Item>> others(
        const Player& player, const std::vector<std::shared_ptr<Item>>& known)
    {
        // Items are compared by pointer, not by kind, so a new stack of a kind already in known is
        // still reported. Listing the same item twice in known does no harm.
        std::vector<std::shared_ptr<Item>> found;
        for (const auto& column : player.inventory.items)
            for (const std::shared_ptr<Item>& item : column)
                if (item && std::find(known.begin(), known.end(), item) == known.end())
                    found.push_back(item);
        return found;
    }
};

// Level times duration comes to 19 for a plain drink (7200 long). With stronger potions it is 2 *
// 19 / 7200 * 10800 = 57.
constexpr float POISON_LEVEL = 19.f / 7200.f;

TEST_F(ItemUseTest, EffectPotionsGiveTheirStatusEffect)
{
    struct Case {
        const char* what;
        std::int32_t itemType;
        std::uint8_t background;
        bool stronger;
        int status;
        int duration;
        float level;
        // The expected permanent flag of the effect. It goes with a finite duration: the effects
        // marked true here still last 3600 or 5400.
        bool floorLong;
    };
    // Background 10 halves regeneration from 300 to 150 and turns poison into that same shortened
    // regeneration. Stronger potions multiply the duration by 1.5 and double the level: quickness
    // goes from 3600 at 2 to 5400 at 4.
    const Case cases[] = {
        { "regeneration", 6, 0, false, STATUS_REGENERATION, 300, 0.02f, false },
        { "regeneration, snake eater", 6, 10, false, STATUS_REGENERATION, 150, 0.02f, false },
        { "poison", 7, 0, false, STATUS_POISONED, 7200, POISON_LEVEL, false },
        { "poison, snake eater", 7, 10, false, STATUS_REGENERATION, 150, 0.02f, false },
        { "featherfall", 8, 0, false, STATUS_FEATHERFALL, 3600, 1.f, true },
        { "quickness", 9, 0, false, STATUS_SPEEDY, 3600, 2.f, true },
        { "defense", 10, 0, false, STATUS_STONE_SKIN, 3600, 6.f, true },
        { "vigor", 11, 0, false, STATUS_STRENGTH, 3600, 4.f, true },
        { "magic", 12, 0, false, STATUS_MAGIC_POWER, 3600, 3.f, true },
        { "quickness, stronger potions", 9, 0, true, STATUS_SPEEDY, 5400, 4.f, true },
        { "poison, stronger potions", 7, 0, true, STATUS_POISONED, 10800, 2.f * POISON_LEVEL, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<Player> player = user(c.background);
        player->perks.strongerPotions = c.stronger;
        // A stack of two leaves one behind, so the potion must stay alive after the drink. The
        // stat potions below start with one and cover the last drink.
        std::shared_ptr<Item> potion = carried(player, c.itemType, 2, 0);
        // The counter runs on through the loop, so only its difference is checked. It rises by one
        // for item 7 even when the background turns the effect into regeneration.
        const int poisonBefore = Stats::getInteger("poison_drank");

        ASSERT_TRUE(potion->use(nullptr));
        const StatusEffect* effect = player->getStatusEffect(c.status);
        // A missing effect ends the test here, before the pointer is read.
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->duration, c.duration);
        EXPECT_FLOAT_EQ(effect->level, c.level);
        EXPECT_EQ(effect->permanent, c.floorLong);
        EXPECT_EQ(potion->count, 1);
        EXPECT_FALSE(potion->dead);
        EXPECT_TRUE(potion->identified) << "drinking teaches the kind";
        EXPECT_EQ(Stats::getInteger("poison_drank") - poisonBefore, c.itemType == 7 ? 1 : 0);
        // The display name is read after the drink, so the log line has to carry the name the
        // potion has once it is identified.
        EXPECT_TRUE(logContains(player->getName() + " drinks a " + potion->getDisplayName()));
    }
}

TEST_F(ItemUseTest, PotionOfMagicRechargesAThirdOfEachLimitedSkill)
{
    std::shared_ptr<Player> player = user();
    // The starting skills and the slots that refer to skills are emptied together, which leaves
    // just the three skills pushed below to be recharged.
    player->skills.clear();
    player->controlledSkills.assign(4, nullptr);
    player->quickSkills.clear();
    auto fireball = std::make_unique<Skill>(Skill::FIREBALL); // tier 2
    auto dash = std::make_unique<Skill>(Skill::DASH); // tier 1
    auto lance = std::make_unique<Skill>(Skill::ELECLANCE); // tier 0: no charge limit
    // Index 5 is intelligence, the same order the stat potion test uses. The charge limits depend
    // on it, so they are computed from this player's own value.
    const std::int32_t intelligence = player->getStat(5);
    const std::int32_t fireballMost = fireball->computeMaxCharges(intelligence, false, false);
    const std::int32_t dashMost = dash->computeMaxCharges(intelligence, false, false);
    fireball->charges = 0;
    dash->charges = dashMost; // full: it stays at its limit
    lance->charges = 0;
    // The references are taken before the pointers are moved into the list. Moving a unique_ptr
    // does not move the skill it owns, so they stay valid as long as the player keeps the skills.
    Skill& fireballRef = *fireball;
    Skill& dashRef = *dash;
    Skill& lanceRef = *lance;
    player->skills.push_back(std::move(fireball));
    player->skills.push_back(std::move(dash));
    player->skills.push_back(std::move(lance));

    ASSERT_TRUE(carried(player, 12, 1, 0)->use(nullptr));
    // Fireball started at zero, so its charges are exactly the amount restored. The division
    // rounds down: a limit of 10 would give back 3.
    EXPECT_EQ(fireballRef.charges, fireballMost / 3);
    EXPECT_EQ(dashRef.charges, dashMost);
    EXPECT_EQ(lanceRef.charges, 0);
}

TEST_F(ItemUseTest, StatPotionsMoveOneStatOrResistanceByOne)
{
    // These are indices for getStat. Index 4 has no name because no case moves it, but the loop
    // below still checks that it stays put.
    constexpr int STR = 0, DEX = 1, VIT = 2, SPD = 3, INT = 5, LUK = 6, NONE = -1;
    struct Case {
        std::int32_t itemType;
        int stat; // stat order, or NONE for a resistance
        // A pointer to member lets a row name the resistance field it moves. It is null in the
        // rows that move a stat.
        std::int32_t Unit::*resistance;
        int change;
    };
    // Items 13 to 22 raise and 23 to 31 lower. Speed (18) has no lowering row, so the two halves
    // are 10 apart up to vitality (17 and 27) but 9 apart from fire resistance on (19 and 28).
    const Case cases[] = {
        { 13, STR, nullptr, 1 },
        { 14, INT, nullptr, 1 },
        { 15, DEX, nullptr, 1 },
        { 16, LUK, nullptr, 1 },
        { 17, VIT, nullptr, 1 },
        { 18, SPD, nullptr, 1 },
        { 19, NONE, &Unit::fireResistance, 1 },
        { 20, NONE, &Unit::coldResistance, 1 },
        { 21, NONE, &Unit::electricResistance, 1 },
        { 22, NONE, &Unit::poisonResistance, 1 },
        { 23, STR, nullptr, -1 },
        { 24, INT, nullptr, -1 },
        { 25, DEX, nullptr, -1 },
        { 26, LUK, nullptr, -1 },
        { 27, VIT, nullptr, -1 },
        { 28, NONE, &Unit::fireResistance, -1 },
        { 29, NONE, &Unit::coldResistance, -1 },
        { 30, NONE, &Unit::electricResistance, -1 },
        { 31, NONE, &Unit::poisonResistance, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemType);
        std::shared_ptr<Player> player = user();
        std::vector<std::int32_t> statsBefore;
        for (int i = 0; i < 7; ++i)
            statsBefore.push_back(player->getStat(i));
        // Applying a null member pointer is undefined, so the rows for stats take 0 and skip the
        // resistance check further down.
        const std::int32_t resistanceBefore = c.resistance != nullptr ? (*player).*c.resistance : 0;
        std::shared_ptr<Item> potion = carried(player, c.itemType, 1, 0);

        ASSERT_TRUE(potion->use(nullptr));
        // All seven stats are compared, so a potion that also moved a second stat would fail. NONE
        // is -1 and matches no index, which means a resistance potion must leave every stat
        // unchanged.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(player->getStat(i) - statsBefore[i], i == c.stat ? c.change : 0) << "stat " << i;
        if (c.resistance != nullptr) {
            EXPECT_EQ((*player).*c.resistance - resistanceBefore, c.change);
        }
        EXPECT_EQ(potion->count, 0);
        EXPECT_TRUE(potion->dead);
    }
}

TEST_F(ItemUseTest, APotionAddictHealsFromEveryDrink)
{
    // Background 0 is the control. It shows that item 13 does not heal by itself, so the 4 points
    // gained with background 20 come from the background.
    for (const std::uint8_t background : { std::uint8_t { 0 }, std::uint8_t { 20 } }) {
        SCOPED_TRACE(static_cast<int>(background));
        std::shared_ptr<Player> player = user(background);
        player->hp = 50.f;
        ASSERT_TRUE(carried(player, 13, 1, 0)->use(nullptr));
        EXPECT_FLOAT_EQ(player->hp, background == 20 ? 54.f : 50.f);
    }
}

TEST_F(ItemUseTest, FoodHealsAndGivesItsEffect)
{
    struct Case {
        std::int32_t itemType;
        float heal;
        int status; // -1: none
        int duration;
        float level;
    };
    const Case cases[] = {
        { 224, 10.f, STATUS_STRENGTH, 3600, 2.f }, // Roasted Chicken
        { 225, 0.f, STATUS_POISONED, 7200, POISON_LEVEL }, // Rotten Chicken
        { 226, 0.f, STATUS_UNBOUNDED_SIGHT, 10800, 1.f }, // Cooked Eye
        { 227, 2.f, STATUS_BREATH_UNDERWATER, 10800, 1.f }, // Sashimi
        { 228, 10.f, STATUS_SPEEDY, 3600, 2.f }, // Cooked Rat
        { 229, 5.f, STATUS_SUGAR_RUSH, 1200, 1.f }, // Candy
        { 217, 0.f, -1, 0, 0.f }, // Pork Chop: only eaten
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemType);
        std::shared_ptr<Player> player = user();
        // Health is set to a known value that leaves room for the largest heal in the table, 10,
        // to show in full as 60.
        player->hp = 50.f;
        std::shared_ptr<Item> food = carried(player, c.itemType, 1, 0);

        ASSERT_TRUE(food->use(nullptr));
        EXPECT_FLOAT_EQ(player->hp, 50.f + c.heal);
        if (c.status >= 0) {
            const StatusEffect* effect = player->getStatusEffect(c.status);
            ASSERT_NE(effect, nullptr);
            EXPECT_EQ(effect->duration, c.duration);
            EXPECT_FLOAT_EQ(effect->level, c.level);
            // An expired instigator means the effect is credited to nobody, not even the player
            // who ate.
            EXPECT_TRUE(effect->instigator.expired());
        } else {
            // The whole list must be empty, so food without an effect may not add one of any kind.
            EXPECT_TRUE(player->statusEffects.empty());
        }
        EXPECT_EQ(food->count, 0);
        EXPECT_TRUE(food->dead);
    }
}

TEST_F(ItemUseTest, AFreeDrinkIsNeverFollowedByAnother)
{
    std::shared_ptr<Player> player = user();
    // A chance of 1 takes the luck out of the test: whether a drink is free then depends only on
    // the pending flag.
    player->perks.extraQuaffChance = 1.f; // every roll succeeds
    std::shared_ptr<Item> first = carried(player, 9, 1, 0);
    std::shared_ptr<Item> second = carried(player, 10, 1, 1);

    ASSERT_TRUE(first->use(nullptr));
    EXPECT_EQ(first->count, 1) << "the free drink keeps the potion";
    EXPECT_FALSE(first->dead);
    // The flag sits on the player, not on the potion. That is why the next drink is of another
    // kind: it must still be paid for, and paying clears the flag.
    EXPECT_TRUE(player->perks.extraQuaffPending);

    ASSERT_TRUE(second->use(nullptr));
    EXPECT_EQ(second->count, 0) << "the next drink is paid for";
    EXPECT_TRUE(second->dead);
    EXPECT_FALSE(player->perks.extraQuaffPending);

    // Without the perk every drink is paid for.
    player->perks.extraQuaffChance = 0.f;
    // The first potion still has its count of 1 from the free drink, so it can be drunk again. The
    // flag is clear by now, which leaves the chance of 0 to decide.
    ASSERT_TRUE(first->use(nullptr));
    EXPECT_EQ(first->count, 0);
}

TEST_F(ItemUseTest, AClientCopyNeitherRollsTheFreeDrinkNorLowersTheCount)
{
    std::shared_ptr<Player> player = user();
    player->isClientSide = true;
    player->perks.extraQuaffChance = 1.f;
    std::shared_ptr<Item> potion = carried(player, 9, 1, 0);
    // Player and item are both marked as client copies, since each carries its own flag.
    potion->isClientSide = true;

    // A remote player's copy: its count and its effect come from the server.
    player->locallyControlled = false;
    // The use reports success even though it changes neither the count nor the effects on this
    // copy.
    ASSERT_TRUE(potion->use(nullptr));
    EXPECT_FALSE(player->perks.extraQuaffPending) << "the roll is the server's";
    EXPECT_EQ(potion->count, 1);
    EXPECT_FALSE(player->hasStatusEffect(STATUS_SPEEDY));

    // The locally controlled player feels its drink at once.
    player->locallyControlled = true;
    ASSERT_TRUE(potion->use(nullptr));
    EXPECT_FALSE(player->perks.extraQuaffPending);
    EXPECT_EQ(potion->count, 1);
    EXPECT_TRUE(player->hasStatusEffect(STATUS_SPEEDY));
}

TEST_F(ItemUseTest, TwoPotionStacksTransmuteIntoAPotionOfNeitherKind)
{
    std::shared_ptr<Player> player = user();
    player->perks.potionTransmutation = 1;
    // Ten of each with five pours means neither stack runs out, so both stay usable throughout the
    // loop.
    std::shared_ptr<Item> poured = carried(player, 6, 10, 0);
    std::shared_ptr<Item> target = carried(player, 8, 10, 1);

    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(poured->use(target));
        // One pour takes one potion from each stack: after the third, both hold 7.
        EXPECT_EQ(poured->count, 10 - i);
        EXPECT_EQ(target->count, 10 - i);
    }
    std::int32_t made = 0;
    for (const std::shared_ptr<Item>& item : others(*player, { poured, target })) {
        EXPECT_TRUE(item->isPotion());
        EXPECT_NE(item->itemType, 6);
        EXPECT_NE(item->itemType, 8);
        EXPECT_EQ(item->owner.lock(), player);
        // The potions made can differ in kind and be spread over several stacks, so their counts
        // are added up instead of counting stacks. The sum also catches the case where nothing was
        // made and the loop never ran.
        made += item->count;
    }
    EXPECT_EQ(made, 5);
}

TEST_F(ItemUseTest, ATransmutationThatIsNotAllowedChangesNothing)
{
    struct Case {
        const char* what;
        std::int32_t targetType;
        std::int32_t targetCount;
        bool self;
        std::int32_t perk;
        bool generator;
        const char* line;
    };
    // Each row breaks one condition of a transmutation and keeps the others, so a refusal can be
    // traced to that condition.
    const Case cases[] = {
        { "onto itself", 8, 3, true, 1, true, "Cannot do this to potions!" },
        { "onto an empty stack", 8, 0, false, 1, true, "Cannot do this to potions!" },
        { "without the perk", 8, 3, false, 0, true, "Cannot do this to potions!" },
        { "onto a sword", 45, 1, false, 1, true, "Cannot do this to potions!" },
        { "without an item generator", 8, 3, false, 1, false, ": itemGenerator for this is null?!" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<Player> player = user();
        player->perks.potionTransmutation = c.perk;
        std::shared_ptr<Item> poured = carried(player, 6, 3, 0);
        // For the first row both names refer to the same item. The others are created with a count
        // of 1 that is then overwritten, which is how a stack of 0 gets into the grid.
        std::shared_ptr<Item> target = c.self ? poured : carried(player, c.targetType, 1, 1);
        target->count = c.self ? poured->count : c.targetCount;
        if (!c.generator) {
            // The generator is cleared on both items, so neither can supply one to the other.
            poured->itemGenerator = nullptr;
            target->itemGenerator = nullptr;
        }

        EXPECT_FALSE(poured->use(target));
        EXPECT_EQ(poured->count, 3);
        EXPECT_FALSE(poured->dead);
        EXPECT_EQ(target->count, c.self ? 3 : c.targetCount);
        EXPECT_TRUE(others(*player, { poured, target }).empty());
        EXPECT_TRUE(logContains(c.line));
    }
}

TEST_F(ItemUseTest, PoisonOnAWeaponPoisonsItAndOnAPotionTransmutes)
{
    struct Case {
        std::int32_t targetType;
        bool poisoned;
    };
    // The first three rows are weapons and take the poison. The last is a potion, and the perk set
    // below matters for it.
    const Case cases[] = { { 231, true }, { 45, true }, { 90, true }, { 9, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetType);
        std::shared_ptr<Player> player = user();
        player->perks.potionTransmutation = 1;
        std::shared_ptr<Item> poison = carried(player, 7, 2, 0);
        std::shared_ptr<Item> target = carried(player, c.targetType, 1, 1);
        const std::size_t attributesBefore = target->attributes.size();

        ASSERT_TRUE(poison->use(target));
        EXPECT_EQ(poison->count, 1);
        // The attribute is looked up by type, because an item may carry others as well.
        const auto found = std::find_if(target->attributes.begin(), target->attributes.end(),
            [](const ItemAttribute& a) { return a.type == ATTRIBUTE_WEAPON_POISON; });
        if (c.poisoned) {
            ASSERT_NE(found, target->attributes.end());
            EXPECT_FLOAT_EQ(found->value, 50.f);
            EXPECT_EQ(target->count, 1);
            EXPECT_TRUE(logContains(
                player->getName() + " uses a " + poison->getDisplayName() + " on " + target->getDisplayName()));
        } else {
            EXPECT_EQ(found, target->attributes.end());
            // The size is compared too, so a potion target may not gain an attribute of some other
            // type either.
            EXPECT_EQ(target->attributes.size(), attributesBefore);
            EXPECT_EQ(target->count, 0) << "an ordinary transmutation";
            EXPECT_EQ(others(*player, { poison, target }).size(), 1u);
        }
    }
}

TEST_F(ItemUseTest, ABombTurnsOneArrowIntoThreeExplosiveArrows)
{
    std::shared_ptr<Player> player = user();
    std::shared_ptr<Item> bomb = carried(player, 100, 2, 0);
    std::shared_ptr<Item> arrows = carried(player, Item::ARROWS_ITEM_TYPE, 5, 1);
    // The sword is in the grid for the refused use. It has to be named in the call to others()
    // below, or it would count as something the bomb made.
    std::shared_ptr<Item> sword = carried(player, 45, 1, 2);

    EXPECT_FALSE(bomb->use(sword)) << "only arrows take a bomb";
    EXPECT_EQ(bomb->count, 2);

    ASSERT_TRUE(bomb->use(arrows));
    EXPECT_EQ(bomb->count, 1);
    EXPECT_EQ(arrows->count, 4);
    const std::vector<std::shared_ptr<Item>> made = others(*player, { bomb, arrows, sword });
    // This must stop the test when nothing was made, since the next lines index the first element.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->itemType, 4);
    EXPECT_EQ(made[0]->count, 3);
}

TEST_F(ItemUseTest, ContainersEmptyIntoTheInventoryOrAroundThePlayer)
{
    std::shared_ptr<Player> player = user();

    // A backpack's contents go into the grid; a content that no longer exists is skipped.
    std::shared_ptr<Item> backpack = carried(player, 222, 1, 0);
    // The potion starts out in the level without an owner, so the owner checked after unpacking
    // must have been set by the use.
    std::shared_ptr<Item> potion = place(9, 0.f, 0.f);
    backpack->addStoredItem(potion);
    // An empty weak pointer locks to null just as one whose item is gone does, so it stands for a
    // vanished content.
    backpack->storedItems.push_back(std::weak_ptr<Item>());
    ASSERT_TRUE(backpack->use(nullptr));
    EXPECT_TRUE(backpack->storedItems.empty());
    EXPECT_TRUE(backpack->dead);
    EXPECT_FALSE(potion->stored);
    EXPECT_EQ(potion->owner.lock(), player);
    const std::vector<std::shared_ptr<Item>> unpacked = others(*player, { backpack });
    // The test does not fix which slot the potion lands in, only that it is somewhere in the grid.
    EXPECT_NE(std::find(unpacked.begin(), unpacked.end(), potion), unpacked.end());

    // A sack's contents fall out around the player, gold higher than the rest.
    std::shared_ptr<Item> sack = carried(player, 230, 1, 2);
    std::vector<std::shared_ptr<Item>> gold;
    std::vector<std::shared_ptr<Item>> loot;
    for (int i = 0; i < 20; ++i) {
        gold.push_back(place(Item::GOLD_ITEM_TYPE, 0.f, 0.f));
        loot.push_back(place(9, 0.f, 0.f));
        sack->addStoredItem(gold.back());
        sack->addStoredItem(loot.back());
    }
    sack->storedItems.push_back(std::weak_ptr<Item>());
    ASSERT_TRUE(sack->use(nullptr));
    EXPECT_TRUE(sack->storedItems.empty());
    EXPECT_TRUE(logContains(": null stored item!!"));
    // Each pair holds a list and the lowest vertical speed allowed for it. Negative is upward, so
    // gold may leave at up to 3.5 and the rest at up to 2.5, and both at no less than 1.5.
    for (const auto& [list, lowest] : { std::pair { &gold, -3.5f }, std::pair { &loot, -2.5f } }) {
        for (const std::shared_ptr<Item>& item : *list) {
            EXPECT_FALSE(item->stored);
            EXPECT_TRUE(item->owner.expired());
            EXPECT_GE(item->vy, lowest);
            EXPECT_LE(item->vy, -1.5f);
            EXPECT_GE(item->vx, -0.5f);
            EXPECT_LT(item->vx, 0.5f);
            EXPECT_FLOAT_EQ(item->getCenterX(), player->getCenterX());
        }
    }
    // Zero lies above the allowed range, so the result comes from the gold itself. If the speeds
    // are spread evenly from -3.5 to -1.5, half of them fall below -2.5, and twenty misses in a
    // row have a chance of about one in a million.
    float goldLowest = 0.f;
    for (const std::shared_ptr<Item>& item : gold)
        goldLowest = std::min(goldLowest, item->vy);
    EXPECT_LT(goldLowest, -2.5f) << "twenty gold draws all below the other items' reach is beyond chance";
}

TEST_F(ItemUseTest, AUseIsRefusedWithoutAnOwnerOrOnceFinished)
{
    std::shared_ptr<Player> player = user();
    std::shared_ptr<Item> orphan = place(9, 0.f, 0.f);
    EXPECT_FALSE(orphan->use(nullptr));
    EXPECT_EQ(orphan->count, 1);

    std::shared_ptr<Item> finished = carried(player, 9, 1, 0);
    // The count is left at 1, so it is the dead flag that refuses the use and not an empty stack.
    finished->dead = true;
    EXPECT_FALSE(finished->use(nullptr));
    EXPECT_EQ(finished->count, 1);

    // An item applied to others needs a target.
    std::shared_ptr<Item> bomb = carried(player, 100, 1, 1);
    EXPECT_FALSE(bomb->use(nullptr));
    EXPECT_EQ(bomb->count, 1);
}

} // namespace

/*
 * Kills monsters in a small tiled level and checks which items turn up in the entity list, first
 * right after the death and then once passes() has let them settle. The fixture puts the real item
 * kind line and loot hooks in place through registerItemKinds() and restores the previous ones
 * afterwards. Each test adds a monster with addMonster(), ends it with kill() and reads the result
 * with items(), which skips dead items. Between seeds the entity list is emptied by hand, so that
 * one monster's drops are not counted for the next.
 */
#include "../entity/EntityTestSupport.h"
#include "base/Random.h"
#include "entity/DamageInfo.h"
#include "entity/EntityFactory.h"
#include "items/ItemKinds.h"
#include "items/ItemWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

// What creatures leave behind, made by the item kinds' own hooks and the run's item generator, then stepped by the
// entity pass.
class ItemLootTest : public ItemWorldTest {
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        // The kind line and the loot hooks outlive a single test, so both are read before
        // registerItemKinds() can replace them.
        saved = EntityFactory::getKind(EntityType::ITEM);
        savedHooks = Monster::getLootHooks();
        registerItemKinds();
        makeLevel({ "....................", "....................", "....................", "....................",
            "####################" });
        level->experience = &experience;
    }
    void TearDown() override
    {
        Monster::setLootHooks(savedHooks);
        EntityFactory::registerKind(EntityType::ITEM, saved);
        ItemWorldTest::TearDown();
    }
    std::shared_ptr<TestMonster> addMonster(float px, float py)
    {
        auto monster = std::make_shared<TestMonster>();
        monster->x = px;
        monster->y = py;
        // With 5 hit points, the 99 damage in kill() ends the monster in a single hit.
        monster->hp = monster->maxHp = 5.f;
        std::shared_ptr<Entity> entity = monster;
        level->addEntity(entity);
        return monster;
    }
    // ASSERT_EQ needs a void function and returns from this helper only: the calling test goes on
    // after a failed hit.
    void kill(Unit& unit)
    {
        DamageInfo hit;
        hit.damage = 99;
        hit.type = DamageType::PURE;
        ASSERT_EQ(unit.hurt(hit), 1);
    }
    std::vector<std::shared_ptr<Item>> items() const
    {
        std::vector<std::shared_ptr<Item>> found;
        for (const auto& entity : entities)
            if (auto item = std::dynamic_pointer_cast<Item>(entity); item && !item->dead)
                found.push_back(item);
        return found;
    }

    EntityFactory::KindLine saved;
    Monster::LootHooks savedHooks;
    std::int32_t experience = 0;
};

TEST_F(ItemLootTest, AKilledMonstersGoldFallsToTheFloorAndAChampionsSackHoldsGeneratedLoot)
{
    const float floorTop = 4 * 16.f;
    // Loot is random; eight fixed seeds vary the rolls while a failure stays repeatable.
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        seedRandom(seed);
        for (const auto& entity : entities)
            entity->setLevel(nullptr);
        entities.clear();

        auto goblin = addMonster(100.f, 20.f);
        kill(*goblin);
        auto coins = items();
        ASSERT_FALSE(coins.empty());
        passes(200);
        for (const auto& coin : coins) {
            EXPECT_EQ(coin->itemType, Item::GOLD_ITEM_TYPE);
            EXPECT_TRUE(coin->isFree());
            EXPECT_TRUE(coin->onGround) << "landed";
            // Four rows of 16 put the floor's top at 64, where the coin's bottom edge (y + height)
            // must rest.
            EXPECT_NEAR(coin->y + coin->height, floorTop, 0.5f);
        }

        for (const auto& entity : entities)
            entity->setLevel(nullptr);
        entities.clear();
        level->floor = 4;
        auto champion = addMonster(100.f, 20.f);
        champion->championLevel = 1;
        kill(*champion);
        const auto all = items();
        const auto sack = std::find_if(all.begin(), all.end(), [](const auto& i) { return i->itemType == 230; });
        ASSERT_NE(sack, all.end());
        const std::size_t storedCount = (*sack)->storedItems.size();
        // One generated item and three coins make four the least a sack may hold.
        EXPECT_GE(storedCount, 1u + 3u) << "loot and the champion's three extra coins";
        int loot = 0;
        // The sack keeps weak pointers only: a stored item lives as long as something else, here
        // the entity list, owns it.
        for (const auto& weak : (*sack)->storedItems) {
            const auto stored = weak.lock();
            ASSERT_NE(stored, nullptr);
            EXPECT_TRUE(stored->stored);
            EXPECT_EQ(stored->level, level.get()) << "stored items live in the level's entity list";
            EXPECT_TRUE(std::find(entities.begin(), entities.end(), stored) != entities.end());
            if (stored->itemType != Item::GOLD_ITEM_TYPE) {
                ++loot;
                EXPECT_TRUE(ItemKindTable::isInTable(stored->itemType));
                EXPECT_FALSE(stored->getDisplayName().empty());
            }
        }
        EXPECT_GE(loot, 1);
        passes(200);
        EXPECT_TRUE((*sack)->onGround);
        EXPECT_FALSE((*sack)->getDisplayName().empty());
    }
}

TEST_F(ItemLootTest, AUnitThatDropsCandyLeavesItWhereItDied)
{
    auto crate = addMonster(60.f, 40.f);
    // With ordinary loot switched off the candy is the one item left, which the exact count below
    // relies on.
    crate->dropsLoot = false;
    crate->dropsCandy = true;
    kill(*crate);
    const auto dropped = items();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0]->itemType, 229);
    EXPECT_EQ(dropped[0]->getBaseName(), "Candy");
    EXPECT_NEAR(dropped[0]->getCenterX(), crate->getCenterX(), 0.01f);
}

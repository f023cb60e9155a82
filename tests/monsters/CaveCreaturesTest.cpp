// The cave creatures as a player meets them. They wear their own sheets: every sprite a creature registers (the
// ones its palette reaches and that it draws) is cut from the plain or palette-swapped sheet, never from the white
// mask rendition the game keeps for flashes and overlays (a creature drawn from the mask shows as a flat white
// shape). And the gold a creature leaves when it dies: each coin it drops is worth one gold to whoever takes it.
#include "monsters/CaveFloorTest.h"

#include "entity/DamageInfo.h"
#include "items/Item.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

namespace {

class CaveCreaturesTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        makeLevel({
            "##########",
            "#........#",
            "#........#",
            "#........#",
            "##########",
        });
    }
};

TEST_F(CaveCreaturesTest, EveryCaveCreatureDrawsItsOwnSheetNotTheMask)
{
    for (const EntityType type : { EntityType::GOBLIN, EntityType::SLIME, EntityType::MIMIC, EntityType::BAT,
             EntityType::DIVEBOMBER, EntityType::LURKER, EntityType::PIRANHA, EntityType::MINNOW }) {
        const std::shared_ptr<Entity> creature = spawn<Entity>(type, 48.f, 32.f);
        ASSERT_NE(creature, nullptr) << static_cast<int>(type);
        gameStep();
        EXPECT_FALSE(creature->getSprites().empty()) << creature->getName();
        for (const Sprite* sprite : creature->getSprites())
            EXPECT_FALSE(sprite->usesMask()) << creature->getName() << " " << sprite->getFileName();
        creature->dead = true;
        creature->removeWhenDead = true;
        gameStep();
    }
}

TEST_F(CaveCreaturesTest, EachCoinAKilledGoblinDropsIsWorthOneGold)
{
    const std::shared_ptr<Monster> goblin = spawn<Monster>(EntityType::GOBLIN, 48.f, 40.f);
    ASSERT_NE(goblin, nullptr);
    goblin->goldMin = goblin->goldMax = 3;
    gameStep();
    DamageInfo blow(9999, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
    goblin->hurt(blow);
    ASSERT_TRUE(goblin->dead);
    gameStep();
    int coins = 0;
    for (const auto& entity : entities)
        if (auto coin = std::dynamic_pointer_cast<Item>(entity); coin && coin->itemType == Item::GOLD_ITEM_TYPE) {
            ++coins;
            EXPECT_EQ(coin->value, 1);
        }
    EXPECT_EQ(coins, 3);
}

} // namespace

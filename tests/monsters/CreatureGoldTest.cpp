// The gold a creature leaves when it dies: each coin it drops is worth one gold to the player who takes it.
#include "monsters/CaveFloorTest.h"

#include "entity/DamageInfo.h"
#include "items/Item.h"

#include <gtest/gtest.h>

namespace {

class CreatureGoldTest : public CaveFloorTest {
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

TEST_F(CreatureGoldTest, EachCoinAKilledGoblinDropsIsWorthOneGold)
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

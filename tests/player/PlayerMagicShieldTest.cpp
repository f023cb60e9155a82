// The force-shield armour's three shields go with its wearer from floor to floor: the engine's level change
// leaves the old ones behind with the old level, and the player makes three new ones as it enters the next.

#include "combat/Projectile.h"
#include "entity/EntityHandler.h"
#include "game/EngineTestSupport.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "items/ItemKindTable.h"
#include "level/TileGridSupport.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t BREAST_PLATE = 155;

class PlayerMagicShieldTest : public EngineTest {
protected:
    void TearDown() override
    {
        for (const auto& entity : engine->entities) {
            entity->setLevel(nullptr);
            entity->clearEntityListMark();
        }
        engine->entities.clear();
        EngineTest::TearDown();
    }
    // A breast plate of the force shield, picked up and put on.
    std::shared_ptr<Item> wearShieldArmour(Player& player)
    {
        auto armour = std::make_shared<Item>(engine->currLevel.get(), player.x, player.y, BREAST_PLATE, 1);
        armour->attributes.push_back(ItemAttribute::make(1.f, ATTRIBUTE_MAGIC_SHIELD));
        std::shared_ptr<Entity> entity = armour;
        engine->currLevel->addEntity(entity);
        EXPECT_TRUE(player.inventory.pickUp(armour, true, false));
        player.inventory.equipItem(armour);
        EXPECT_EQ(player.inventory.equipment[EQUIP_BODY], armour);
        return armour;
    }
    // The live shields in the engine's list that circle the player, and whether all of them are on its level.
    int shieldsOf(const Player& player, bool* onPlayersLevel = nullptr) const
    {
        int count = 0;
        for (const auto& entity : engine->entities) {
            const auto* shield = dynamic_cast<const Projectile*>(entity.get());
            if (shield == nullptr || shield->dead || shield->projectileType != Projectile::MAGIC_SHIELD
                || shield->instigator.get() != &player)
                continue;
            ++count;
            if (onPlayersLevel != nullptr && shield->level != player.level)
                *onPlayersLevel = false;
        }
        return count;
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            EntityHandler::step(engine->entities, engine->broadPhaseTree, false);
    }
    static std::unique_ptr<Level> floor()
    {
        std::vector<std::string> rows(6, std::string(12, '.'));
        rows.resize(8, std::string(12, '#'));
        std::unique_ptr<Level> level = makeTileLevel(rows);
        level->entrances = { { 3, 5 } };
        return level;
    }
};

TEST_F(PlayerMagicShieldTest, TheShieldsOfTheWornArmourComeAlongThroughEveryLevelChange)
{
    giveEngineLevel(*engine);
    engine->runStarting = false;
    const auto player = seatPlayer(*engine, 0);
    const auto wearer = seatPlayer(*engine, 1);
    wearShieldArmour(*wearer);
    ASSERT_EQ(shieldsOf(*wearer), 3);

    for (int change = 0; change < 2; ++change) {
        SCOPED_TRACE(change);
        engine->loadNextLevel(floor());
        ASSERT_EQ(wearer->level, engine->currLevel.get());
        bool onLevel = true;
        EXPECT_EQ(shieldsOf(*wearer, &onLevel), 3) << "three new ones, none left over";
        EXPECT_TRUE(onLevel);
        EXPECT_EQ(shieldsOf(*player), 0) << "a player without the armour has none";
        // They keep circling the wearer.
        steps(90);
        EXPECT_EQ(shieldsOf(*wearer), 3);
        for (const auto& entity : engine->entities) {
            const auto* shield = dynamic_cast<const Projectile*>(entity.get());
            if (shield != nullptr && shield->projectileType == Projectile::MAGIC_SHIELD)
                EXPECT_LT(std::hypot(shield->getCenterX() - wearer->getCenterX(),
                              shield->getCenterY() - wearer->getCenterY()),
                    30.f);
        }
    }

    // Taken off, the shields go, and the next floor brings none.
    wearer->inventory.unequipItem(false, wearer->inventory.equipment[EQUIP_BODY]);
    EXPECT_EQ(shieldsOf(*wearer), 0);
    engine->loadNextLevel(floor());
    EXPECT_EQ(shieldsOf(*wearer), 0);
}

} // namespace

// A knight by keys on the default keyboard layout wears the force-shield breast plate: its three shields circle him
// in the camp, and they are still about him, on the new level, after he walks out of the camp onto the first floor
// and after the floor's exit takes him on to the rest stop. With TARNVEL_SCREENSHOTS set the pictures are saved
// there.
#include "support/KnightKeysFixture.h"

#include "combat/Projectile.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "items/ItemKindTable.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int KEY_DOWN = 74;
constexpr std::int32_t BREAST_PLATE = 155;

class ForceShieldKeysWindowTest : public KnightKeysFixture {
protected:
    // Puts the camera over the knight at once (it eases after a knight who has just arrived somewhere).
    void centreCamera() { client->cameraCenter = knight()->getCenter(); }
    // The live shields of the current level that circle the knight.
    std::vector<std::shared_ptr<Projectile>> shields() const
    {
        std::vector<std::shared_ptr<Projectile>> found;
        for (const std::shared_ptr<Entity>& entity : *level().getEntities()) {
            auto shield = std::dynamic_pointer_cast<Projectile>(entity);
            if (shield && !shield->dead && shield->projectileType == Projectile::MAGIC_SHIELD
                && shield->instigator == knight())
                found.push_back(shield);
        }
        return found;
    }
    // Three shields on the knight's level, each on its orbit around him (some 17 to 20 pixels out).
    void expectShieldsAround(const std::string& where) const
    {
        SCOPED_TRACE(where);
        const std::vector<std::shared_ptr<Projectile>> found = shields();
        ASSERT_EQ(found.size(), 3u);
        for (const std::shared_ptr<Projectile>& shield : found) {
            EXPECT_EQ(shield->level, knight()->level);
            const sf::Vector2f d = shield->getCenter() - knight()->getCenter();
            EXPECT_LT(std::hypot(d.x, d.y), 24.f);
        }
    }
};

TEST_F(ForceShieldKeysWindowTest, TheShieldsStayWithTheirWearerThroughTheFloorChanges)
{
    newKnightRun();
    settled(60, "shield-camp-arrival");
    ASSERT_NE(knight(), nullptr);
    ASSERT_TRUE(arrived(600));

    // The breast plate lies at the knight's feet; down picks it up, and it goes on as the menu puts it on.
    Player& k = *knight();
    auto armour = std::make_shared<Item>(&level(), k.x, k.y, BREAST_PLATE, 1);
    armour->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_MAGIC_SHIELD));
    std::shared_ptr<Entity> lying = armour;
    level().addEntity(lying);
    step(30, "shield-armour-lies");
    hold(KEY_DOWN, 3, "shield-armour-picked");
    ASSERT_TRUE(k.inventory.hasItem(armour)) << "the knight carries the breast plate";
    k.inventory.equipItem(armour);
    ASSERT_EQ(k.inventory.equipment[EQUIP_BODY], armour);
    centreCamera();
    step(90, "shield-camp");
    expectShieldsAround("in the camp");

    // Out of the camp by the knight's own walk onto its exit.
    ASSERT_TRUE(walkOntoExit("shield-camp-exit")) << "the knight at " << knight()->x;
    ASSERT_TRUE(advanceUntil([&] { return !client->gameEngine->runStarting; }, 900)) << "the camp's exit";
    ASSERT_TRUE(arrived(900));
    ASSERT_FALSE(client->gameEngine->inIntermission);
    centreCamera();
    settled(90, "shield-first-floor");
    expectShieldsAround("on the first floor");

    // The floor's exit leads to the rest stop (the level change its fade ends in).
    client->loadNextLevel();
    ASSERT_TRUE(client->gameEngine->inIntermission);
    ASSERT_TRUE(arrived(900));
    centreCamera();
    settled(90, "shield-rest-stop");
    expectShieldsAround("at the rest stop");
}

} // namespace

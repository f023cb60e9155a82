// A knight through the real Client on the first floor, wearing the ring that reflects projectiles: a spriggan set
// down near it on open floor (through the kind table, as the generator sets creatures down) shoots at the knight,
// and its arrow flies back the way it came on the knight's side. With TARNVEL_SCREENSHOTS set the pictures are
// saved there.
#include "support/CreatureKeysFixture.h"

#include "combat/Projectile.h"
#include "entity/Monster.h"
#include "items/Item.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>

namespace {

constexpr std::int32_t REFLECTING_RING = 207;

// The level's entities, copied: the step adds and removes them.
EntityList getEntitiesOf(const Level& level)
{
    return level.getEntities() != nullptr ? *level.getEntities() : EntityList();
}

class ReflectPotionKeysWindowTest : public CreatureKeysFixture {
protected:
    // Open floor seven tiles wide, searched outwards from the knight: the middle column's centre and floor line.
    std::optional<sf::Vector2f> openFloor() const { return openFloorOutwards(0, 60, 3); }
};

TEST_F(ReflectPotionKeysWindowTest, AGuardReflectsAnArrow)
{
    newKnightRun();
    run(30);
    ASSERT_NE(knight(), nullptr);
    enterFloor(0, false);
    ASSERT_TRUE(arrived(900));

    // The ring comes as a pick-up does, into the inventory, and goes on as the menu puts it on.
    Player& k = *knight();
    auto ring = std::make_shared<Item>(&level(), k.x, k.y, REFLECTING_RING, 1);
    std::shared_ptr<Entity> lying = ring;
    level().addEntity(lying);
    ASSERT_TRUE(k.inventory.pickUp(ring, false, true));
    k.inventory.equipItem(ring);
    ASSERT_TRUE(ring->isEquipped());

    // The knight on open floor, an archer three tiles to its right.
    const std::optional<sf::Vector2f> spot = openFloor();
    ASSERT_TRUE(spot);
    standAt(spot->x - 1.5f * TILE, spot->y);
    const auto archer = std::dynamic_pointer_cast<Monster>(Entity::spawnEntity(EntityType::SPRIGGAN, {}));
    ASSERT_TRUE(archer);
    archer->x = spot->x + 1.5f * TILE - archer->width / 2.f;
    archer->y = spot->y - archer->height;
    std::shared_ptr<Entity> added = archer;
    level().addEntity(added);
    centreCamera();
    look("reflect-start");

    // The spriggan's arrows in flight, until one turns back on the knight's side.
    std::shared_ptr<Projectile> reflected;
    float flight = 0.f; // its horizontal velocity as it turned
    std::set<Projectile*> shot;
    for (int i = 0; i < 3000 && !reflected; ++i) {
        run(1);
        for (const std::shared_ptr<Entity>& entity : getEntitiesOf(level())) {
            const auto arrow = std::dynamic_pointer_cast<Projectile>(entity);
            if (!arrow || arrow->projectileType != Projectile::ARROW)
                continue;
            if (arrow->team == 1)
                shot.insert(arrow.get());
            else if (arrow->team == 0 && shot.count(arrow.get()) != 0) {
                reflected = arrow;
                flight = arrow->vx;
            }
        }
        if (archer->dead || knight()->dead)
            break;
    }
    ASSERT_TRUE(reflected) << shot.size() << " arrows shot, none came back";
    EXPECT_GT(flight * (archer->getCenterX() - knight()->getCenterX()), 0.f) << "it flies back at the archer";
    EXPECT_GT(knight()->deflectTimer, 0) << "the ring's cooldown runs";
    centreCamera();
    look("reflect-arrow-flies-back", 4);
}

} // namespace

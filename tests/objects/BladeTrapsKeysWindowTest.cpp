// A knight walks into the blade traps of a cave floor by keys through the real Client: a saw spinning on the floor
// ahead of it and an axe swinging from the ceiling above it cut him on contact, and the combat numbers show over
// him. The traps are made by the kind table where a cave room would hold them, beside the knight where he stands;
// he walks into the saw with the arrow key. With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "entity/EntityFactory.h"
#include "objects/PendulumAxe.h"
#include "objects/SawBlade.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int KEY_RIGHT = 72;

class BladeTrapsKeysWindowTest : public KnightKeysFixture {
protected:
    // A trap of the kind made by the kind table at the point and added to the level, as a room's record makes it.
    std::shared_ptr<Entity> place(EntityType type, float x, float y, int argument)
    {
        EntityFactory::Making making;
        making.x = x;
        making.y = y;
        making.level = &level();
        making.argument = argument;
        std::shared_ptr<Entity> made = EntityFactory::getKind(type).make(making);
        if (made)
            level().addEntity(made);
        return made;
    }
    int combatTexts() const
    {
        int n = 0;
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            n += entity && entity->type == EntityType::COMBAT_TEXT && !entity->dead ? 1 : 0;
        return n;
    }
    // Steps until the knight has lost hit points, at most limit steps (the last one drawn).
    bool hurtWithin(float before, int limit, const char* name)
    {
        for (int i = 0; i < limit && knight()->hp >= before; ++i)
            step(1, name);
        return knight()->hp < before;
    }
};

TEST_F(BladeTrapsKeysWindowTest, ASawAndAnAxeCutAKnightAndTheNumbersShow)
{
    newKnightRun();
    enterFloor(1, false);
    settled(150, "traps-floor");
    ASSERT_TRUE(arrived(600));
    knight()->hp = knight()->maxHp = 200.f;

    // A saw spinning in place on the floor just ahead: the knight walks into it.
    const auto saw = place(EntityType::SAW_BLADE, knight()->x + knight()->width + 2.f,
        knight()->y + knight()->height - 15.f, SAW_BLADE_NONE);
    ASSERT_NE(saw, nullptr);
    float before = knight()->hp;
    keys.set(KEY_RIGHT);
    const bool sawCut = hurtWithin(before, 120, "traps-saw-walk");
    keys.reset(KEY_RIGHT);
    ASSERT_TRUE(sawCut) << "the saw cuts the knight walking into it";
    EXPECT_LE(before - knight()->hp, 6.f);
    const sf::Image sawPicture = step(2, "traps-saw-cut");
    EXPECT_GE(combatTexts(), 1) << "the cut's number shows";
    EXPECT_GT(colours(sawPicture), 20);

    // Past the knight's blink, an axe hung from the ceiling above him swings through where he stands.
    saw->dead = true;
    step(90, "traps-axe-wait");
    const auto axe = place(EntityType::PENDULUM_AXE, knight()->getCenterX() - 4.5f, knight()->getCenterY() - 4.5f, 0);
    ASSERT_NE(axe, nullptr);
    before = knight()->hp;
    ASSERT_TRUE(hurtWithin(before, 200, "traps-axe-swing")) << "the axe cuts the knight under it";
    EXPECT_LE(before - knight()->hp, 10.f);
    const sf::Image axePicture = step(2, "traps-axe-cut");
    EXPECT_GE(combatTexts(), 1) << "the cut's number shows";
    EXPECT_GT(litShare(axePicture), 0.05f);
}

} // namespace

// A knight on the first floor through the real Client, by keys on the default keyboard layout: a goblin of the floor
// stabs it until its blows fill the knight's stagger meter, and the knight is stunned: it lies on the ground, its keys
// do nothing for the stun's 30 steps, and then it walks again. The knight is put beside the goblin (walking there is
// the movement tests' business). With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/CreatureKeysFixture.h"

#include "combat/Weapon.h"
#include "entity/Monster.h"
#include "entity/StatusEffect.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>

namespace {

class StunKeysWindowTest : public CreatureKeysFixture { };

TEST_F(StunKeysWindowTest, AGoblinsBlowsFillTheKnightsStaggerMeterAndStunIt)
{
    newKnightRun();
    run(30);
    ASSERT_NE(knight(), nullptr);

    // A first floor with a goblin alone on open floor: no boss near it and no other creature within eight tiles,
    // whose blow would wake the stunned knight early. A floor without one is left for another.
    std::shared_ptr<Monster> goblin;
    for (int attempt = 0; attempt < 16 && !goblin; ++attempt) {
        enterFloorPastEntrance(1, false);
        run(10);
        for (const std::shared_ptr<Monster>& creature : creatures()) {
            bool crowded = false;
            for (const std::shared_ptr<Monster>& other : creatures()) {
                const float apart = std::hypot(
                    other->getCenterX() - creature->getCenterX(), other->getCenterY() - creature->getCenterY());
                crowded = crowded || (other->isBoss && apart < 480.f) || (other != creature && apart < 128.f);
            }
            if (creature->type == EntityType::GOBLIN && creature->onGround && !goblin && !crowded
                && spotBeside(*creature, 40.f))
                goblin = creature;
        }
    }
    ASSERT_NE(goblin, nullptr) << "sixteen first floors without a goblin alone on open floor";

    // A new knight stands a few blows before the stagger: its meter fills by the goblin's stabs, less what it sheds
    // between them.
    Player& k = *knight();
    ASSERT_TRUE(standBeside(*goblin, 40.f));
    look("stun-goblin", 1);
    int blows = 0;
    for (int i = 0; i < 3000 && !k.stunned && !k.dead; ++i) {
        const float hp = k.hp;
        run(1);
        if (k.hp < hp)
            ++blows;
    }
    ASSERT_FALSE(k.dead);
    ASSERT_TRUE(k.stunned) << "the goblin's " << blows << " blows filled the knight's stagger meter";
    EXPECT_GE(blows, 1);
    const StatusEffect* stun = k.getStatusEffect(STATUS_STUNNED);
    ASSERT_NE(stun, nullptr);
    EXPECT_EQ(stun->duration, Player::HIT_STUN_STEPS);
    EXPECT_GE(k.staggerCooldown, k.staggerCooldownLength - 2) << "the stagger stunned it: none again for a while";

    // Stunned, it lies on the ground, and neither walking away nor the sword answers.
    const int away = goblin->getCenterX() < k.getCenterX() ? KEY_RIGHT : KEY_LEFT;
    const int left = stun->remaining;
    keys.set(static_cast<std::size_t>(away));
    keys.set(static_cast<std::size_t>(KEY_MELEE));
    bool swung = false;
    bool stillStunned = true;
    bool walked = false;
    for (int i = 0; i < left - 6; ++i) {
        run(1);
        stillStunned = stillStunned && k.stunned;
        swung = swung || (k.currentWeapon && k.currentWeapon->attacking);
        walked = walked || k.walking;
    }
    keys.reset(static_cast<std::size_t>(KEY_MELEE));
    centreCamera();
    settleFog();
    const sf::Image lying = step(1, "stun-lying");
    EXPECT_TRUE(stillStunned) << "stunned for the stun's steps";
    EXPECT_FALSE(swung) << "no swing while stunned";
    EXPECT_FALSE(walked) << "no walking while stunned";
    EXPECT_TRUE(k.onGround);
    EXPECT_EQ(k.currentSprite, &k.deadSprite) << "the stunned knight lies on the ground";
    EXPECT_GT(litShare(lying), 0.05f);

    // The stun runs out: the knight gets up and the held key walks it away.
    bool freed = false;
    for (int i = 0; i < 20 && !freed; ++i) {
        run(1);
        freed = !k.stunned;
    }
    ASSERT_TRUE(freed) << "the stun ran out";
    const float freedAt = k.getCenterX();
    const sf::Image up = step(20, "stun-up");
    keys.reset(static_cast<std::size_t>(away));
    EXPECT_NE(k.currentSprite, &k.deadSprite) << "on its feet again";
    EXPECT_GT(std::abs(k.getCenterX() - freedAt), 4.f) << "the knight walks once the stun is over";
    EXPECT_GT(litShare(up), 0.05f);
}

} // namespace

// Three local players fighting on the first floor, driven by keys through the real Client: each on a keyboard
// layout of its own (the default, the classic and the home-row keys), on one screen. The knight swings and, once it
// has learnt Defensive Stance, blocks; the mage charges and casts its spell; the rogue (the class that starts with
// the bow) draws and looses an arrow; and the knight goes down and comes back by its holy reincarnation. With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/RunWindowFixture.h"

#include "combat/Projectile.h"
#include "combat/Skill.h"
#include "combat/Weapon.h"
#include "entity/DamageInfo.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <gtest/gtest.h>

#include <bitset>
#include <memory>
#include <string>

namespace {

// Keys of the three layouts (the key codes of the multimedia library).
constexpr int KNIGHT_MELEE = 3; // D, default layout
constexpr int KNIGHT_DOWN = 74; // the down arrow, default layout (the classic layout shares the arrows)
constexpr int MAGE_SKILL = 21; // V, classic layout
constexpr int ARCHER_RANGE = 10; // K, home-row layout

class FightKeysWindowTest : public RunWindowFixture {
protected:
    void SetUp() override
    {
        RunWindowFixture::SetUp();
        if (IsSkipped())
            return;
        useKeyboards({ "Default Keyboard", "Classic Keyboard", "Keyboard Home-Row" });
        Stats::setInteger("started_tutorial", 1);
    }

    std::shared_ptr<Player> player(std::size_t slot) const { return client->gameEngine->players[slot]; }
};

TEST_F(FightKeysWindowTest, AKnightAMageAndAnArcherFightByKeysOnOneScreen)
{
    client->newGame({ CLASS_KNIGHT, CLASS_MAGE, CLASS_ROGUE, 7 }, { 0, 1, 2, 0 });
    client->titleScreenOpen = false;
    advance(30);
    for (std::size_t slot = 0; slot < 3; ++slot)
        ASSERT_NE(player(slot), nullptr) << slot;
    enterFloor(1, false);
    // Past the floor's fade-in: the party stands on the first floor.
    sf::Image image = settled(150, "fight-floor");
    EXPECT_GT(litShare(image), 0.05f);
    const std::shared_ptr<Player> knight = player(0);
    const std::shared_ptr<Player> mage = player(1);
    const std::shared_ptr<Player> archer = player(2);

    // The knight swings its sword: pressed for two steps, the swing is under way a few steps later.
    hold(KNIGHT_MELEE, 2, "fight-knight-press");
    bool swung = false;
    for (int i = 0; i < 20 && !swung; ++i) {
        swung = knight->currentWeapon && knight->currentWeapon->attacking;
        if (!swung)
            step(1, "fight-knight-swing");
    }
    EXPECT_TRUE(swung) << "the knight's swing";
    step(1, "fight-knight-swing");
    EXPECT_FALSE(mage->isAttacking) << "only the knight's keys were pressed";
    // The swing plays out and ends.
    step(60, "fight-knight-after");
    EXPECT_FALSE(knight->isAttacking);

    // Down held while standing: the knight, having spent a point on Defensive Stance, raises its shield.
    Affinity* defense = nullptr;
    for (const std::unique_ptr<Affinity>& tree : knight->affinities)
        if (tree && tree->type == AFFINITY_DEFENSE)
            defense = tree.get();
    ASSERT_NE(defense, nullptr) << "a knight has the defense tree";
    knight->levelUpAffinity(*defense);
    ASSERT_TRUE(knight->perks.blockEnabled);
    keys.set(KNIGHT_DOWN);
    step(20, "fight-knight-block");
    EXPECT_TRUE(knight->isBlocking) << "the knight's block stance";
    keys.reset(KNIGHT_DOWN);
    step(10, "fight-knight-unblock");
    EXPECT_FALSE(knight->isBlocking);

    // The mage charges its spell while the key is held and casts it on release: the charge is spent.
    Skill* spell = mage->getCurrentSkill();
    ASSERT_NE(spell, nullptr) << "a mage starts with a spell";
    const int chargesBefore = spell->charges;
    keys.set(MAGE_SKILL);
    step(10, "fight-mage-charge");
    EXPECT_TRUE(mage->isCasting) << "the mage charges " << spell->name;
    image = hold(MAGE_SKILL, 60, "fight-mage-charge");
    EXPECT_FALSE(mage->isCasting);
    EXPECT_TRUE(spell->maxCharges == -1 || spell->charges == chargesBefore - 1) << spell->name;
    EXPECT_GT(spell->cooldownLeft + mage->castCooldown, 0) << "the cast started its cool-downs";
    image = step(8, "fight-mage-cast");

    // The rogue draws its bow while the key is held and looses an arrow on release.
    const std::int32_t shotsBefore = Stats::getInteger("arrows_shot");
    hold(ARCHER_RANGE, 30, "fight-archer-draw");
    EXPECT_EQ(Stats::getInteger("arrows_shot"), shotsBefore + 1) << "one arrow loosed";
    int arrows = 0;
    for (const auto& entity : *client->gameEngine->currLevel->getEntities())
        if (auto shot = std::dynamic_pointer_cast<Projectile>(entity); shot && shot->projectileType == Projectile::ARROW)
            ++arrows;
    EXPECT_GE(arrows, 1) << "the arrow is in the level";
    image = step(4, "fight-archer-shot");
    EXPECT_GT(litShare(image), 0.05f);

    // The knight goes down under a heavy blow and its holy reincarnation brings it back after 120 steps, with
    // half its health and a spell of invulnerability, while the others play on.
    knight->holyReincarnations = 1;
    DamageInfo blow(9999, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
    knight->hurt(blow);
    ASSERT_TRUE(knight->dead);
    step(60, "fight-knight-down");
    EXPECT_TRUE(knight->dead);
    step(70, "fight-knight-back");
    EXPECT_FALSE(knight->dead) << "revived";
    EXPECT_EQ(knight->holyReincarnations, 0);
    EXPECT_GT(knight->hp, 0.f);
    EXPECT_GT(knight->invulFrames, 0);
    EXPECT_FALSE(client->gameEngine->gameOver);

    // Down again with no reincarnation left: while the others play on, after 200 steps out of play its bones
    // lie there as a skeleton, and its owner's melee key puts the skeleton back together.
    step(130, "fight-knight-invulnerable");
    knight->hurt(blow);
    ASSERT_TRUE(knight->dead);
    step(190, "fight-knight-out");
    EXPECT_FALSE(knight->isSkeleton);
    step(20, "fight-knight-bones");
    ASSERT_TRUE(knight->isSkeleton) << "a skeleton while the mage and the rogue play";
    EXPECT_TRUE(knight->dead);
    // The bones settle for a second before they answer a key.
    step(60, "fight-skeleton-down");
    hold(KNIGHT_MELEE, 2, "fight-skeleton-press");
    image = step(25, "fight-skeleton-back");
    EXPECT_FALSE(knight->dead) << "reassembled";
    EXPECT_TRUE(knight->isSkeleton);
    EXPECT_GT(knight->hp, 0.f);
    EXPECT_FALSE(client->gameEngine->gameOver);
    EXPECT_GT(litShare(image), 0.05f);
}

} // namespace

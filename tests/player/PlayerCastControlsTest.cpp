// Casting a skill from the skill press, the skeleton's one spell, and cycling weapons once per hold of swap.
#include "items/EquipWorld.h"

#include "combat/Skill.h"
#include "entity/StatusEffect.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr std::int32_t SWORD = 49;
constexpr std::int32_t STEEL_SWORD = 50;

class PlayerCastControlsTest : public EquipWorldTest {
protected:
    // The player learns the skill, selected.
    Skill& learn(SkillType type)
    {
        player->addSkill(std::make_unique<Skill>(type), false);
        player->selectSkill(static_cast<std::uint32_t>(player->skills.size() - 1), false);
        return *player->skills.back();
    }
    // One step of a hold of swap with melee: the input pass's start of the step, the cycle, then the step.
    void holdSwapAndMelee()
    {
        player->prevWeaponCycleLatch = player->weaponCycleLatch;
        player->weaponCycleLatch = false;
        player->cycleWeapon();
        world->run(1);
    }
    void releaseMelee()
    {
        player->prevWeaponCycleLatch = player->weaponCycleLatch;
        player->weaponCycleLatch = false;
        world->run(1);
    }
};

TEST_F(PlayerCastControlsTest, TheSkillPressCastsChargesOrRefuses)
{
    struct Case {
        const char* name;
        SkillType type;
        bool skeleton;
        int cooldownLeft;
        int status; // a status running on the player, -1 none
        bool handled;
        bool casting;
    };
    const Case cases[] = {
        { "a charged skill starts charging", Skill::FIREBALL, false, 0, -1, true, true },
        { "on cooldown nothing starts", Skill::FIREBALL, false, 30, -1, true, false },
        { "berserk casts nothing", Skill::FIREBALL, false, 0, STATUS_BERSERK, true, false },
        { "a skeleton ignores any spell but its bone", Skill::FIREBALL, true, 0, -1, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        Skill& skill = learn(c.type);
        ASSERT_GT(skill.chargeTime, 1) << "a charged skill";
        skill.cooldownLeft = c.cooldownLeft;
        player->isSkeleton = c.skeleton;
        if (c.status >= 0)
            player->inflictStatusEffect(c.status, 100, 1.f, nullptr);
        player->cast();
        EXPECT_EQ(player->castHandled, c.handled);
        EXPECT_EQ(player->isCasting, c.casting);
        EXPECT_EQ(player->castOrigin, player->getCenter());
    }
}

TEST_F(PlayerCastControlsTest, TheCurrentSkillIsNullOutsideTheListOrWhenInvalid)
{
    EXPECT_EQ(player->getCurrentSkill(), nullptr);
    Skill& skill = learn(Skill::FIREBALL);
    EXPECT_EQ(player->getCurrentSkill(), &skill);
    skill.valid = false;
    EXPECT_EQ(player->getCurrentSkill(), nullptr);
    skill.valid = true;
    player->currentSkill = 5;
    EXPECT_EQ(player->getCurrentSkill(), nullptr);
    player->currentSkill = -1;
    EXPECT_EQ(player->getCurrentSkill(), nullptr);
}

TEST_F(PlayerCastControlsTest, SwapWithMeleeCyclesOncePerHoldAndAgainOnceTheTimerRanOut)
{
    use(give(SWORD));
    use(give(STEEL_SWORD));
    const auto first = inventory().currMeleeItem;
    ASSERT_NE(first, nullptr);

    holdSwapAndMelee();
    const auto second = inventory().currMeleeItem;
    EXPECT_NE(second, first);
    EXPECT_EQ(player->currentWeaponItem, second);
    EXPECT_EQ(player->weaponCycleTimer, Player::SWAP_TIMER_START - 1);
    holdSwapAndMelee();
    holdSwapAndMelee();
    // Melee let go and pressed again at once: the switch timer still runs.
    releaseMelee();
    holdSwapAndMelee();
    EXPECT_EQ(inventory().currMeleeItem, second);
    for (int i = 0; i < 40; ++i)
        holdSwapAndMelee();
    EXPECT_EQ(inventory().currMeleeItem, second) << "a held combination cycles once";
    // The timer has run out: a new press cycles again.
    releaseMelee();
    holdSwapAndMelee();
    EXPECT_NE(inventory().currMeleeItem, second);
}

TEST_F(PlayerCastControlsTest, SwapWithMeleeCancelsAnInterruptibleSwing)
{
    player->meleePress();
    ASSERT_TRUE(player->currentWeapon && player->currentWeapon->attacking);
    holdSwapAndMelee();
    EXPECT_FALSE(player->currentWeapon->attacking);
    EXPECT_TRUE(player->cancelledAttack);
}

} // namespace

/*
 * Checks the rules of a player's growth without running a game loop: levels, the skill list, cast
 * timings, casts from a weapon, and the affinity trees that raise stats and grant perks. Each test
 * gets its own player from the fixture, sets public fields directly, calls one or two player
 * methods and reads the fields back. Three views of the skills have to agree throughout: the
 * owning list skills, the raw pointers in quickSkills and controlledSkills, and the index
 * currentSkill with the selected flag on the skill it points to. Where a cast matters, an
 * overridden useSkill records it instead of performing it.
 */
#include "base/Random.h"
#include "character/Affinity.h"
#include "character/AffinityStats.h"
#include "combat/Skill.h"
#include "entity/Entity.h"
#include "entity/StatusEffect.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A player whose casts are recorded: what the selected skill and the INT entries looked like during the cast.
struct CastingPlayer : Player {
    CastingPlayer()
        : Player(nullptr, 16.f, 24.f, CLASS_MAGE, 0)
    {
    }
    // The empty overrides keep stepping, drawing and collisions from changing the fields under
    // test.
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }

    // Holds plain copies, not a pointer to the skill, because castSkillFromWeapon restores the
    // skill and stats before it returns; a pointer would show the restored values.
    struct Cast {
        float strength;
        bool ignoreCharges;
        bool fromWeapon;
        std::int32_t skillLevel, minDamage, maxDamage, baseInt, bonusInt;
    };
    std::vector<Cast> casts;
    // Reads skills[currentSkill] unchecked, so a test must add a skill before it triggers a cast.
    void useSkill(float castStrength, bool ignoreCharges) override
    {
        const Skill& skill = *skills[currentSkill];
        casts.push_back({ castStrength, ignoreCharges, castingFromWeapon, static_cast<std::int32_t>(skill.level), skill.minDamage, skill.maxDamage,
            baseStats[5], bonusStats[5] });
    }
};

std::unique_ptr<Skill> skillOf(std::int32_t type)
{
    auto skill = std::make_unique<Skill>(type);
    return skill;
}

class PlayerProgressionTest : public ::testing::Test {
protected:
    // Held by shared_ptr like the game's entities. GoogleTest builds a new fixture for each test,
    // so no skill, stat or timer carries over to the next one.
    std::shared_ptr<CastingPlayer> player = std::make_shared<CastingPlayer>();

    // Adds n skills of types 0, 1, 2 ... without showing the selection.
    void addSkills(int n)
    {
        // On an empty player type and index are the same number, which lets tests use either. Each
        // added skill takes the selection, so after addSkills(3) currentSkill is 2.
        for (int i = 0; i < n; ++i)
            player->addSkill(skillOf(i), false);
    }
    // Gives types in quick list order, so a comparison checks both which skills are left and how
    // they are arranged.
    std::vector<std::int32_t> quickTypes() const
    {
        std::vector<std::int32_t> types;
        for (const Skill* skill : player->quickSkills)
            types.push_back(skill->type);
        return types;
    }
    // Counts the flags on the skills themselves rather than trusting currentSkill, so a flag left
    // behind on a previously selected skill shows up as a count of 2.
    std::int32_t selectedCount() const
    {
        std::int32_t count = 0;
        for (const auto& skill : player->skills)
            count += skill->selected ? 1 : 0;
        return count;
    }
};

TEST_F(PlayerProgressionTest, LevelUpAddsLevelsAndPointsAndShowsItOnlyForAPlayerInPlay)
{
    struct Row {
        const char* name;
        bool serverSide, reportedDead, wraith;
        std::int32_t timer;
    };
    // Which flag hides the level-up depends on the copy: reportedDead on the server side,
    // isSpectatingWraith elsewhere. The last row sets the wraith flag on a server copy and still
    // expects the timer.
    const Row rows[] = {
        { "in play", false, false, false, 87 },
        { "spectating as a wraith", false, false, true, 0 },
        { "server copy reported dead", true, true, false, 0 },
        { "server copy not reported dead", true, false, true, 87 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto p = std::make_shared<CastingPlayer>();
        p->isServerSide = row.serverSide;
        p->reportedDead = row.reportedDead;
        p->isSpectatingWraith = row.wraith;
        p->levelUp(2);
        // A new player starts at level 1, so two levels give 3, with one affinity point for each
        // level gained.
        EXPECT_EQ(p->experienceLevel, 3);
        EXPECT_EQ(p->affinityPoints, 2);
        EXPECT_EQ(p->levelUpTimer, row.timer);
    }
}

TEST_F(PlayerProgressionTest, TheFirstSkillIsSelectedQuickAndWithQuickCastTakesTheFirstDirection)
{
    player->addSkill(skillOf(4), true);
    EXPECT_EQ(player->currentSkill, 0);
    EXPECT_TRUE(player->skills[0]->selected);
    EXPECT_TRUE(player->skills[0]->controlled);
    EXPECT_EQ(quickTypes(), (std::vector<std::int32_t> { 4 }));
    // Without quickCastOption the slot stays empty although controlled is already true, so that
    // flag alone doesn't prove that controlledSkills holds the skill.
    EXPECT_EQ(player->controlledSkills[0], nullptr);

    auto caster = std::make_shared<CastingPlayer>();
    // Has to be set before the skills are added, since addSkill is what hands out the directions:
    // first skill to slot 0, second to slot 1.
    caster->quickCastOption = true;
    caster->addSkill(skillOf(4), false);
    caster->addSkill(skillOf(5), false);
    EXPECT_EQ(caster->controlledSkills[0], caster->skills[0].get());
    EXPECT_EQ(caster->controlledSkills[1], caster->skills[1].get());
}

TEST_F(PlayerProgressionTest, AFifthDirectionIsRefusedAndChangesNothing)
{
    addSkills(5);
    // Slots run from 0 to 3. Passing 4 asks for the first free one, so these calls put skill i in
    // slot i and leave none for the fifth skill.
    for (std::uint32_t i = 0; i < 4; ++i)
        player->controlSkill(i, 4);
    const std::vector<Skill*> bound = player->controlledSkills;
    EXPECT_EQ(bound[3], player->skills[3].get());
    player->toggleQuickSkill(4, false); // the fifth is off the quick list
    player->controlSkill(4, 4);
    EXPECT_EQ(player->controlledSkills, bound);
    EXPECT_FALSE(player->skills[4]->controlled);
    // An explicit slot takes it and puts it back on the quick list.
    player->controlSkill(4, 2);
    // Slot 2 held skill 2 until now; naming a slot explicitly replaces its holder, where asking
    // for a free one was refused.
    EXPECT_EQ(player->controlledSkills[2], player->skills[4].get());
    EXPECT_TRUE(player->skills[4]->controlled);
    // An index beyond the list clears the slot.
    player->controlSkill(99, 2);
    EXPECT_EQ(player->controlledSkills[2], nullptr);
}

TEST_F(PlayerProgressionTest, TakingASkillOffTheQuickListMovesTheSelectionAndClearsItsDirections)
{
    addSkills(3);
    // One skill may sit in several slots. Skill 1 takes 0 and 3, and both must be empty once it
    // leaves the quick list.
    player->controlSkill(1, 0);
    player->controlSkill(1, 3);
    player->selectSkill(1, false);
    player->toggleQuickSkill(1, false);
    EXPECT_EQ(quickTypes(), (std::vector<std::int32_t> { 0, 2 }));
    // currentSkill indexes skills, not quickSkills: the skill of type 2 is now second on the quick
    // list, but its index is still 2.
    EXPECT_EQ(player->currentSkill, 2) << "the skill that took its place";
    EXPECT_EQ(player->controlledSkills, (std::vector<Skill*>(4, nullptr)));
    player->toggleQuickSkill(2, false);
    EXPECT_EQ(player->currentSkill, 0) << "at the end: the last one left";
    player->toggleQuickSkill(0, false);
    EXPECT_TRUE(player->quickSkills.empty());
    EXPECT_EQ(selectedCount(), 0) << "the only quick skill gone, nothing is selected";
}

TEST_F(PlayerProgressionTest, SelectingShowsAChangeOnlyWhenAskedAndIgnoresBadIndexes)
{
    addSkills(2);
    // With two skills index 7 is out of range, so the selection stays on 1, the last skill added.
    player->selectSkill(7, true);
    EXPECT_EQ(player->currentSkill, 1);
    // Both timers start from values that differ from the expected ones, so the checks below prove
    // that a shown selection starts the skill timer and resets the weapon timer.
    player->skillCycleTimer = -22;
    player->weaponCycleTimer = 5;
    player->selectSkill(0, true);
    EXPECT_EQ(player->skillCycleTimer, 14);
    EXPECT_EQ(player->weaponCycleTimer, -22);
    EXPECT_EQ(selectedCount(), 1);
    player->skillCycleTimer = 3;
    player->selectSkill(0, true);
    EXPECT_EQ(player->skillCycleTimer, 3) << "no change, nothing shown";
}

TEST_F(PlayerProgressionTest, RemovingTheThrowBoneKeepsTheSelectionOnItsSkill)
{
    player->addSkill(skillOf(3), false);
    player->addSkill(skillOf(22), false);
    player->addSkill(skillOf(5), false);
    player->controlSkill(1, 1);
    // The removal takes out index 1, below the selection. The skill of type 5 slides from index 2
    // to 1, and currentSkill has to follow it or it would point past the end of the list.
    ASSERT_EQ(player->currentSkill, 2);
    EXPECT_TRUE(player->removeThrowBoneSkill());
    ASSERT_EQ(player->skills.size(), 2u);
    EXPECT_EQ(player->skills[player->currentSkill]->type, 5);
    EXPECT_TRUE(player->skills[player->currentSkill]->selected);
    EXPECT_EQ(quickTypes(), (std::vector<std::int32_t> { 3, 5 }));
    // The slot held a raw pointer to the removed skill, so it has to be cleared along with it.
    EXPECT_EQ(player->controlledSkills[1], nullptr);
    EXPECT_FALSE(player->removeThrowBoneSkill());

    player->addSkill(skillOf(22), false); // selected, then removed: the selection goes to index 0
    EXPECT_TRUE(player->removeThrowBoneSkill());
    EXPECT_EQ(player->currentSkill, 0);
}

TEST_F(PlayerProgressionTest, SkillTimingsAfterTheReductions)
{
    struct Row {
        const char* name;
        std::int32_t type, time, reduction;
        bool castSpeedPerk;
        std::int32_t cooldown, castDelay, chargeTime;
    };
    // Charge times are cut by castTimeReduction (set to reduction / 3 here).
    const Row rows[] = {
        { "eleclance: a quarter of the reduction", 10, 100, 9, false, 98, 91, 97 },
        { "any other skill", 11, 100, 9, false, 91, 91, 97 },
        { "perk: a quarter of the time", 11, 100, 9, true, 66, 66, 97 },
        { "perk: at most 60", 11, 400, 0, true, 340, 340, 400 },
        { "never below 0", 11, 5, 9, true, 0, 0, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Skill skill(row.type);
        skill.cooldown = row.time;
        skill.castTime = row.time;
        skill.chargeTime = row.time;
        // Set 10 above chargeTime, and both lose the same castTimeReduction, so the gap of 10
        // survives in each row: for time 5 the results are 2 and 12.
        skill.minChargeTime = row.time + 10;
        player->cooldownReduction = row.reduction;
        player->castDelayReduction = row.reduction;
        player->castTimeReduction = row.reduction / 3;
        player->perks.spellCooldownReduction = row.castSpeedPerk ? 1 : 0;
        EXPECT_EQ(player->getAdjustedCooldownTime(&skill), row.cooldown);
        EXPECT_EQ(player->getAdjustedCastDelay(&skill), row.castDelay);
        EXPECT_EQ(player->getAdjustedChargeTime(&skill), row.chargeTime);
        EXPECT_EQ(player->getAdjustedFullChargeTime(&skill), row.chargeTime + 10);
    }
}

TEST_F(PlayerProgressionTest, ASureFreeCastHasNoDelayExceptInSkeletonForm)
{
    Skill skill(11);
    skill.castTime = 30;
    // A chance of 1 makes the free cast certain, so the result doesn't depend on a random roll.
    player->freeCastChance = 1.f;
    EXPECT_EQ(player->getAdjustedCastDelay(&skill), 0);
    player->isSkeleton = true;
    EXPECT_EQ(player->getAdjustedCastDelay(&skill), 30);
}

TEST_F(PlayerProgressionTest, CastPercentWhileChargingAndRecovering)
{
    EXPECT_EQ(player->castPercent(), 0.f) << "no skill";
    player->addSkill(skillOf(11), false);
    Skill& skill = *player->skills[0];
    struct Row {
        const char* name;
        std::int32_t chargeTime, castTimer, castCooldown, castCooldownTime;
        float percent;
    };
    // A running castCooldown selects the recovery share, 3 / 12 = 0.25; otherwise it is castTimer
    // over chargeTime, 5 / 10 = 0.5, with 25 / 10 capped at 1. The two rows with a zero divisor
    // pin the results that avoid a division: 1 for an instant charge, 0 for a recovery without
    // length.
    const Row rows[] = {
        { "instant charge", 0, 0, 0, 1, 1.f },
        { "half charged", 10, 5, 0, 1, 0.5f },
        { "over charged", 10, 25, 0, 1, 1.f },
        { "recovering", 10, 0, 3, 12, 0.25f },
        { "no cooldown length", 10, 0, 3, 0, 0.f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        skill.chargeTime = row.chargeTime;
        player->castTimer = row.castTimer;
        player->castCooldown = row.castCooldown;
        player->castCooldownTime = row.castCooldownTime;
        EXPECT_FLOAT_EQ(player->castPercent(), row.percent);
    }
}

TEST_F(PlayerProgressionTest, AWeaponCastWithoutChargesIsWeakenedAndPutsEverythingBack)
{
    player->addSkill(skillOf(11), false);
    Skill& skill = *player->skills[0];
    skill.rodCastable = true;
    skill.level = 3;
    skill.minDamage = 25;
    skill.maxDamage = 9;
    player->baseStats[5] = 14;
    player->bonusStats[5] = 7;

    // Three calls follow: one with charges, one without, and one with rodCastable off. The last
    // must not reach useSkill, which is why just two casts are recorded.
    skill.charges = 2;
    player->castSkillFromWeapon(0.f);
    skill.charges = 0;
    skill.maxCharges = 0;
    player->castSkillFromWeapon(0.f);
    skill.rodCastable = false;
    player->castSkillFromWeapon(0.f);

    ASSERT_EQ(player->casts.size(), 2u);
    const CastingPlayer::Cast& full = player->casts[0];
    EXPECT_EQ(full.strength, 1.f);
    EXPECT_TRUE(full.ignoreCharges);
    EXPECT_TRUE(full.fromWeapon);
    EXPECT_EQ(full.skillLevel, 3);
    const CastingPlayer::Cast& weak = player->casts[1];
    EXPECT_FLOAT_EQ(weak.strength, 0.1f);
    EXPECT_TRUE(weak.ignoreCharges);
    EXPECT_EQ(weak.skillLevel, 0);
    // The weak cast works on tenths, cut to whole numbers: damage 25 becomes 2, INT 14 becomes 1
    // and bonus 7 becomes 0. Damage 9 would drop to 0 but is kept at 1.
    EXPECT_EQ(weak.minDamage, 2);
    EXPECT_EQ(weak.maxDamage, 1);
    EXPECT_EQ(weak.baseInt, 1);
    EXPECT_EQ(weak.bonusInt, 0);

    EXPECT_FALSE(player->castingFromWeapon);
    EXPECT_EQ(skill.level, 3);
    EXPECT_EQ(skill.minDamage, 25);
    EXPECT_EQ(skill.maxDamage, 9);
    EXPECT_EQ(player->baseStats[5], 14);
    EXPECT_EQ(player->bonusStats[5], 7);
}

TEST_F(PlayerProgressionTest, RaisingTheIntTreeTopsUpTheChargesOfEverySkill)
{
    player->baseStats = { 0, 0, 0, 0, 0, 3, 0 };
    // Works out the stats before the tree is raised, so the old charge maximum is measured with
    // INT 3.
    player->updateStats(true, true);
    player->addSkill(skillOf(11), false); // tier 1
    player->addSkill(skillOf(18), false); // Circle of Light: always 4
    Skill& nova = *player->skills[0];
    Skill& circle = *player->skills[1];
    nova.tier = 1;
    nova.maxCharges = 2;
    nova.charges = 1;
    circle.charges = 0;
    player->affinities.push_back(Affinity::getNewAffinity(AFFINITY_STATS, 5));
    Affinity& tree = *player->affinities.back();
    tree.buildTexts();

    player->levelUpAffinity(tree);
    EXPECT_EQ(tree.level, 1);
    EXPECT_EQ(player->getStat(5), 4);
    // 2 + 1.5 x 4 = 8 now against 2 + 1.5 x 3 = 6 before: two more.
    EXPECT_EQ(nova.charges, 3);
    EXPECT_EQ(circle.charges, 0);
}

TEST_F(PlayerProgressionTest, NewPerksIdentifyPotionsAndGrantTheHolySpirit)
{
    struct PerkTree : Affinity {
        PerkTree()
            : Affinity(AFFINITY_ALCHEMY, 4)
        {
        }
        void buildTexts() override { }
        // Turns on both perks in one level, so a single levelUpAffinity call has to act on each
        // newly gained one.
        void levelUp(PlayerPerks& perks) override
        {
            ++level;
            perks.potionsIdentified = true;
            perks.secondChance = 1;
        }
    };
    Level level(1, 1, 20, 10, 0);
    ItemGenerator generator(5);
    // levelUpAffinity reaches the generator through the player's level, so both links must be in
    // place before the call.
    level.itemGenerator = &generator;
    player->level = &level;
    PerkTree tree;
    player->levelUpAffinity(tree);
    // The level is a local that dies before the fixture's player, so the pointer is dropped here
    // rather than left dangling.
    player->level = nullptr;

    // Checks both edges: 6 and 31 become identified, while their outer neighbours 5 and 32 do not.
    EXPECT_FALSE(generator.isIdentified(5));
    EXPECT_TRUE(generator.isIdentified(6));
    EXPECT_TRUE(generator.isIdentified(31));
    EXPECT_FALSE(generator.isIdentified(32));
    EXPECT_TRUE(player->hasStatusEffect(STATUS_HOLY_SPIRIT));
    EXPECT_EQ(player->holySpiritAnchor, player->getCenter());
}

TEST_F(PlayerProgressionTest, StatTreesAddAPointPerLevelAndTheirPerksAtLevelsThreeAndFive)
{
    std::unique_ptr<Affinity> intTree = Affinity::getNewAffinity(AFFINITY_STATS, 5);
    intTree->buildTexts();
    PlayerPerks perks;
    for (int i = 0; i < 6; ++i) // the sixth is refused
        intTree->levelUp(perks);
    EXPECT_EQ(intTree->level, 5);
    // This is the stat's index, not the level, though both are 5 here: the unlevelled tree made
    // for stat 1 further down returns 1.
    EXPECT_EQ(intTree->getValue(), 5);
    EXPECT_EQ(perks.bonusIntelligence, 5);
    EXPECT_EQ(perks.spellChargeBonus, 1);
    EXPECT_EQ(perks.spellChargeBonusGreat, 1);

    std::unique_ptr<Affinity> strength = Affinity::getNewAffinity(AFFINITY_STATS, 0);
    strength->buildTexts();
    EXPECT_EQ(strength->name, "Strength");
    // Entry 0 describes level 1. The third and fifth entries put the perk's name first and the
    // stat total in brackets.
    EXPECT_EQ(strength->levelNames,
        (std::vector<std::string> { "+1 Total Strength", "+2 Total Strength", "Heavy Blows(+3 Total Strength)",
            "+4 Total Strength", "Brute Force(+5 Total Strength)" }));
    // A type outside the table falls back to a stat tree.
    EXPECT_EQ(Affinity::getNewAffinity(26, 1)->getValue(), 1);
    EXPECT_EQ(Affinity::getNewAffinity(AFFINITY_ROD, 0)->maxLevel, 5);
}

TEST_F(PlayerProgressionTest, StatOutsideTheBlockIsZero)
{
    player->baseStats = { 1, 2, 3, 4, 5, 6, 7 };
    player->updateStats(true, true);
    EXPECT_EQ(player->getStat(6), 7);
    // The block has seven entries, 0 to 6, so 7 is the first index past it and -1 the first before
    // it; both give 0 instead of reading outside.
    EXPECT_EQ(player->getStat(7), 0);
    EXPECT_EQ(player->getStat(-1), 0);
}

} // namespace

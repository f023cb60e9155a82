/*
 * Checks how Unit turns a DamageInfo into lost hit points and what a hit leaves behind: a combat
 * number, a log sentence, stagger, death and drops. Two tests call calculateFinalDamage directly
 * on units without a level; the fixture tests add a level, an entity list and a combat-text hook,
 * and go through hurt, hurtOrPredict or heal. Fighter, Hero and Tool stand for target, player and
 * damage source, and record calls or return plain fields that a test sets. The hook is shared by
 * all units, so SetUp installs it and TearDown removes it.
 */
#include "entity/DamageInfo.h"
#include "entity/EntityTestSupport.h"

#include "base/Random.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "support/LeaveWorld.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int INT_MAX_32 = std::numeric_limits<std::int32_t>::max();
constexpr int INT_MIN_32 = std::numeric_limits<std::int32_t>::min();

// A named unit that counts its hit-stuns.
struct Fighter : TestUnit {
    explicit Fighter(std::string unitName, float hitPoints = 40.f)
        : name(std::move(unitName))
    {
        hp = hitPoints;
        maxHp = hitPoints;
    }
    std::string getName() override { return name; }
    void stun() override { ++stuns; }
    std::string name;
    int stuns = 0;
};

// A player with the parts of a player that damage reads.
struct Hero : TestPlayer {
    explicit Hero(std::uint8_t index)
        : TestPlayer(index)
    {
    }
    std::int32_t getMortalAttributeCount() const override { return mortal; }
    std::int32_t getRodSyphonPerk() const override { return syphonPerk; }
    void rodSpellSyphon(float amount) override { syphoned.push_back(amount); }
    int getPlayerIndex() const override { return playerIndex; }
    std::int32_t mortal = 0;
    std::int32_t syphonPerk = 0;
    std::vector<float> syphoned;
};

// A weapon, projectile or spell as damage sees it: a kind, a name, a stagger bonus and the credited entity.
struct Tool : TestEntity {
    Tool(EntityType kind, std::string toolName)
        : TestEntity(kind)
        , name(std::move(toolName))
    {
    }
    std::string getName() override { return name; }
    float getStaggerBonus() const override { return staggerBonus; }
    // The player behind a bolt or spell. Damage can find him here even when the DamageInfo names
    // no instigator, as in the syphon test.
    std::shared_ptr<Entity> getHitInstigator() const override { return credited; }
    std::string name;
    float staggerBonus = 0.f;
    std::shared_ptr<Entity> credited;
};

// Places a unit's centre at the point.
void centre(Entity& e, float cx, float cy)
{
    e.x = cx - e.width / 2.f;
    e.y = cy - e.height / 2.f;
}

// ---- The formula ------------------------------------------------------------------------------------------------

TEST(UnitDamageFormulaTest, TableOfCases)
{
    struct Case {
        const char* label;
        int type;
        int damage;
        bool critical;
        int armor;
        int resistance; // all four
        bool inWater;
        float mortalDistance; // < 0: no mortal instigator
        int lo;
        int hi;
        int kind; // -1: left unchanged
    };
    // Each point of resistance takes away a quarter: fire 10 against 2 gives 5, poison 8 against 1
    // gives 6, and -1 turns 10 into 12.5, cut to 12. Critical hits pass through water and
    // immunity. The rows with extreme numbers expect a result held at the ends of the int range
    // instead of one that wraps around.
    const Case cases[] = {
        { "armour 3 takes 1 to 3", 0, 10, false, 3, 0, false, -1.f, 7, 9, -1 },
        { "armour 1 takes 0 or 1", 0, 10, false, 1, 0, false, -1.f, 9, 10, -1 },
        { "physical never below 1", 0, 3, false, 10, 0, false, -1.f, 1, 1, -1 },
        { "negative armour adds 0 to 2", 0, 10, false, -2, 0, false, -1.f, 10, 12, -1 },
        { "armour ignores resistances", 0, 10, false, 0, 4, false, -1.f, 10, 10, -1 },
        { "fire resistance 2 halves", 2, 10, false, 0, 2, false, -1.f, 5, 5, 1 },
        { "a resisted 1 is 1 or 0", 2, 1, false, 0, 2, false, -1.f, 0, 1, 1 },
        { "resistance 4 is immune", 2, 10, false, 0, 4, false, -1.f, 0, 0, 1 },
        { "resistance -1 adds a quarter", 2, 10, false, 0, -1, false, -1.f, 12, 12, 1 },
        { "fire in water is nothing", 2, 10, false, 0, 0, true, -1.f, 0, 0, 1 },
        { "critical fire in water", 2, 10, true, 0, 0, true, -1.f, 10, 10, -1 },
        { "critical cold through immunity", 3, 10, true, 0, 4, false, -1.f, 10, 10, -1 },
        { "critical is at least 1", 3, 0, true, 0, 0, false, -1.f, 1, 1, -1 },
        { "poison resistance 1", 4, 8, false, 0, 1, false, -1.f, 6, 6, 4 },
        { "electric resistance 3", 5, 8, false, 0, 3, false, -1.f, 2, 2, 3 },
        { "cold in water is not reduced", 3, 8, false, 0, 0, true, -1.f, 8, 8, 2 },
        { "acid is never reduced", 6, 10, false, 5, 4, false, -1.f, 10, 10, 5 },
        { "pure is never reduced", 1, 10, false, 5, 4, false, -1.f, 10, 10, 6 },
        { "type 7 is not reduced", 7, 10, false, 5, 4, true, -1.f, 10, 10, -1 },
        { "type -3 is not reduced", -3, 10, false, 5, 4, true, -1.f, 10, 10, -1 },
        { "type 1000 is not reduced", 1000, 10, false, 5, 4, true, -1.f, 10, 10, -1 },
        { "mortal at 5 px is 7 times", 1, 4, false, 0, 0, false, 5.f, 28, 28, 6 },
        { "mortal at 40 px", 1, 4, false, 0, 0, false, 40.f, 7, 7, 6 },
        { "mortal at 60 px is no bonus", 1, 4, false, 0, 0, false, 60.f, 4, 4, 6 },
        { "mortal after armour, critical", 0, 5, true, 0, 0, false, 0.f, 35, 35, -1 },
        { "mortal does not lift 0", 2, 10, false, 0, 4, false, 0.f, 0, 0, 1 },
        { "huge damage, negative armour", 0, INT_MAX_32, false, -100, 0, false, -1.f, INT_MAX_32, INT_MAX_32, -1 },
        { "most negative armour", 0, 10, false, INT_MIN_32, 0, false, -1.f, 10, INT_MAX_32, -1 },
        { "most negative damage", 0, INT_MIN_32, false, 5, 0, false, -1.f, 1, 1, -1 },
        { "most negative resistance", 2, 10, false, 0, INT_MIN_32, false, -1.f, INT_MAX_32, INT_MAX_32, 1 },
        { "huge resistance", 2, 10, false, 0, INT_MAX_32, false, -1.f, INT_MIN_32, 0, 1 },
        { "mortal saturates", 1, INT_MAX_32 / 2, false, 0, 0, false, 0.f, INT_MAX_32, INT_MAX_32, 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto unit = std::make_shared<Fighter>("Target");
        // With the target centred at x = 100 and the hero at 100 plus the distance on the same
        // height, mortalDistance is the exact gap between the two centres.
        centre(*unit, 100.f, 100.f);
        unit->armor = c.armor;
        unit->fireResistance = unit->coldResistance = unit->electricResistance = unit->poisonResistance = c.resistance;
        unit->inWater = c.inWater;
        std::shared_ptr<Hero> hero;
        if (c.mortalDistance >= 0.f) {
            hero = std::make_shared<Hero>(0);
            hero->mortal = 1;
            centre(*hero, 100.f + c.mortalDistance, 100.f);
        }
        const DamageInfo info(c.damage, c.type, c.critical, nullptr, hero);
        bool sawLo = false;
        bool sawHi = false;
        // The result can be random, so each row is drawn 400 times. If three outcomes are equally
        // likely, one end is missed with a chance of (2/3) to the 400th power, which is
        // practically never.
        for (int draw = 0; draw < 400; ++draw) {
            // Starts at -1, a value that survives only if the call writes no kind. The rows for
            // physical damage, for critical hits and for types such as 7 expect it to survive.
            int kind = -1;
            const int d = unit->calculateFinalDamage(info, kind);
            ASSERT_GE(d, c.lo);
            ASSERT_LE(d, c.hi);
            ASSERT_EQ(kind, c.kind);
            sawLo = sawLo || d == c.lo;
            sawHi = sawHi || d == c.hi;
        }
        // Ranged outcomes reach both ends (the saturating cases name bounds, not outcomes).
        if (c.lo != INT_MIN_32 && c.hi != INT_MAX_32) {
            EXPECT_TRUE(sawLo);
            EXPECT_TRUE(sawHi);
        }
    }
}

TEST(UnitDamageFormulaTest, ResistedSingleDamageIsZeroHalfTheTime)
{
    auto unit = std::make_shared<Fighter>("Target");
    unit->fireResistance = 2;
    const DamageInfo info(1, 2, false, nullptr, nullptr);
    // One point against resistance 2 would be half a point, so chance settles it as 0 or 1. Over
    // 4000 draws the standard deviation is about 32; the tolerance of 200 is more than six of
    // them, so a fair draw hardly ever fails.
    int zeros = 0;
    for (int i = 0; i < 4000; ++i) {
        int kind = 0;
        zeros += unit->calculateFinalDamage(info, kind) == 0 ? 1 : 0;
    }
    EXPECT_NEAR(zeros, 2000, 200);
}

TEST(UnitDamageFormulaTest, TextFormNamesTheTypeAndBothEnds)
{
    struct Case {
        int type;
        const char* name;
    };
    const Case cases[] = { { 0, "PHYSICAL" }, { 6, "ACID" }, { 7, "NONE" }, { 9, "INVALID" }, { -1, "INVALID" } };
    for (const Case& c : cases) {
        std::ostringstream out;
        DamageInfo::toString(out, DamageInfo(9, c.type, c.type == 0, nullptr, nullptr));
        EXPECT_EQ(out.str(),
            std::string("{damage=9, type=") + c.name + ", critical=" + (c.type == 0 ? "1" : "0")
                + ", source=NULL, instigator=NULL}");
    }
    // A type without a word of its own, and one below zero, must give an empty string and not a
    // null pointer, which EXPECT_STREQ tells apart.
    EXPECT_STREQ(getDamageVerb(static_cast<DamageType>(7)), "");
    EXPECT_STREQ(getDamageAdjective(static_cast<DamageType>(-1)), "");
}

// ---- Hurting ----------------------------------------------------------------------------------------------------

// One floor with an entity list and four player slots; a recording combat-text maker while the test runs.
class UnitDamageTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        level = makeTileLevel({
            "....................",
            "....................",
            "....................",
            "....................",
            "####################",
        });
        // The level works on the fixture's own list, so a test sees dropped items by looking at
        // list.
        level->setEntities(&list);
        // The hook captures this and is set on the class, not on one unit, so it would outlive the
        // fixture if TearDown did not remove it.
        Unit::setCombatTextMaker([this](Level&, const Unit::CombatTextRequest& r, const std::shared_ptr<Unit>& unit) {
            texts.push_back(r);
            textUnits.push_back(unit);
        });
    }
    void TearDown() override
    {
        // Removed first, so that nothing done while the world is taken down can still write into
        // texts. Members are destroyed in reverse order, the level before the list; leaveWorld
        // therefore runs here, while both exist.
        Unit::setCombatTextMaker(nullptr);
        leaveWorld(list);
        TempFolderTest::TearDown();
    }

    // Puts the entity's corner, not its centre, at the point before the level gets it, and hands
    // back the same object in its concrete type. Units added with the default point lie on top of
    // each other, which does not matter where a test calls hurt directly.
    template <class T> std::shared_ptr<T> add(std::shared_ptr<T> e, float x = 32.f, float y = 32.f)
    {
        e->x = x;
        e->y = y;
        std::shared_ptr<Entity> asEntity = e;
        level->addEntity(asEntity);
        return e;
    }

    // The sentences of the GAME lines written so far (GAME lines carry no time or level in front).
    std::vector<std::string> combatLines() const
    {
        const std::string pad(22, ' ');
        std::vector<std::string> out;
        for (const std::string& line : logLines()) {
            if (line.compare(0, pad.size(), pad) == 0)
                out.push_back(line.substr(pad.size()));
        }
        return out;
    }

    EntityList list;
    std::unique_ptr<Level> level;
    std::vector<Unit::CombatTextRequest> texts;
    std::vector<std::shared_ptr<Unit>> textUnits;
};

// Two units fight it out: weapon hits, armour, resistances, fire in water, criticals, stagger and death, with the
// combat log and the combat numbers they leave.
TEST_F(UnitDamageTest, ScriptedFight)
{
    auto hero = add(std::make_shared<Hero>(1));
    auto sword = add(std::make_shared<Tool>(EntityType::WEAPON, "Short Sword"));
    auto imp = add(std::make_shared<Fighter>("Imp"));
    auto bat = add(std::make_shared<Fighter>("Bat", 50.f));
    bat->isCreature = true;
    bat->fireResistance = -1;
    bat->coldResistance = 2;

    auto hit = [&](int damage, DamageType type, bool critical, std::shared_ptr<Entity> source,
                   std::shared_ptr<Entity> instigator) {
        DamageInfo info(damage, static_cast<int>(type), critical, source, instigator);
        return bat->hurt(info);
    };

    EXPECT_EQ(hit(4, DamageType::PHYSICAL, false, sword, hero), 1); // 46, meter 4
    EXPECT_EQ(hit(1, DamageType::PHYSICAL, false, sword, nullptr), 1); // 45, meter 5
    EXPECT_EQ(bat->stuns, 0);
    // The meter has grown by the damage dealt, 4 + 1 + 2. 7 is past the threshold of 6, so this
    // hit stuns, empties the meter and starts the cool-down of 180 steps.
    EXPECT_EQ(hit(2, DamageType::PHYSICAL, true, sword, hero), 1); // 43, meter 7: stun
    EXPECT_EQ(bat->stuns, 1);
    EXPECT_EQ(bat->staggerMeter, 0.f);
    EXPECT_EQ(bat->staggerCooldown, 180);

    bat->armor = 3;
    // Armour takes a random 1 to 3 here, so the real loss is read back from hp and later put into
    // the expected sentence.
    const float before = bat->hp;
    EXPECT_EQ(hit(10, DamageType::PHYSICAL, false, sword, hero), 1);
    const int armoured = static_cast<int>(before - bat->hp);
    EXPECT_GE(armoured, 7);
    EXPECT_LE(armoured, 9);
    bat->armor = 0;

    EXPECT_EQ(hit(10, DamageType::FIRE, false, nullptr, nullptr), 1); // 12 with fire resistance -1
    EXPECT_EQ(bat->stuns, 1); // the cool-down holds the meter back

    bat->inWater = true;
    // Water takes the whole of this fire damage. canBeHurt answers 2, a code of its own beside 0
    // and 1, and hurt returns 0 without a sentence or a number, which is why the expected lists
    // below have no entry for it.
    DamageInfo doused(10, static_cast<int>(DamageType::FIRE), false, imp, nullptr);
    EXPECT_EQ(bat->canBeHurt(doused, false), 2);
    EXPECT_EQ(bat->hurt(doused), 0);
    // A critical hit is not doused: the same element in the same water deals its full 5.
    EXPECT_EQ(hit(5, DamageType::FIRE, true, imp, nullptr), 1);
    bat->inWater = false;
    EXPECT_EQ(hit(10, DamageType::COLD, false, imp, nullptr), 1); // 5 with cold resistance 2
    // Whatever the armour drew, hp is now 12 to 14: 43 less 7 to 9, then less 12, 5 and 5. The
    // last blow is sized from it, so that it overshoots by exactly 2.
    const float left = bat->hp;
    EXPECT_FALSE(bat->dead);
    EXPECT_EQ(hit(static_cast<int>(left) + 2, DamageType::ACID, false, nullptr, nullptr), 1);
    EXPECT_TRUE(bat->dead);
    EXPECT_EQ(bat->hp, -2.f);
    EXPECT_EQ(hit(5, DamageType::PURE, false, imp, nullptr), 0);

    // The wording depends on who is known: a player instigator is named by index, a source unit by
    // name with the verb of the damage type, a weapon alone after "from a", and with neither of
    // them the bat just takes damage of a named type.
    const std::vector<std::string> expected = {
        "Player 1 hits Bat for 4 damage.",
        "Bat takes 1 from a Short Sword.",
        "Player 1 critically hits Bat for 2 damage.",
        "Player 1 hits Bat for " + std::to_string(armoured) + " damage.",
        "Bat takes 12 fire damage.",
        "Imp critically burns Bat for 5 damage.",
        "Imp chills Bat for 5 damage.",
        "Bat takes " + std::to_string(static_cast<int>(left) + 2) + " acid damage.",
        "Bat is slain.",
    };
    EXPECT_EQ(combatLines(), expected);

    // One number per landed hit, coloured by type; a critical keeps the physical colour.
    std::vector<int> kinds;
    std::vector<bool> criticals;
    for (const auto& t : texts) {
        kinds.push_back(t.kind);
        criticals.push_back(t.critical);
        EXPECT_TRUE(t.pop);
        EXPECT_FALSE(t.playerTeam);
        EXPECT_EQ(t.playerIndex, -1);
        EXPECT_NEAR(t.x, bat->getCenterX(), 1.5f);
        EXPECT_NEAR(t.y, bat->getCenterY(), 1.5f);
    }
    // Eight landed hits, eight entries. The sixth is the critical burn, which stays 0 although
    // plain fire is 1.
    EXPECT_EQ(kinds, (std::vector<int> { 0, 0, 0, 0, 1, 0, 2, 5 }));
    EXPECT_EQ(criticals, (std::vector<bool> { false, false, true, false, false, true, false, false }));
    EXPECT_EQ(texts.back().number, static_cast<int>(left) + 2);
    EXPECT_EQ(textUnits.back(), bat);
}

TEST_F(UnitDamageTest, DeathLinesCandyAndTheServersSilence)
{
    StandInMakers makers;
    makers.set(EntityType::ITEM, [](const EntityFactory::Making& making) -> std::shared_ptr<Entity> {
        auto item = std::make_shared<TestEntity>(EntityType::ITEM, making.x, making.y, 6.f, 6.f);
        item->uid = std::to_string(making.argument);
        return item;
    });
    auto crate = add(std::make_shared<Fighter>("Crate", 3.5f), 40.f, 20.f);
    crate->dropsCandy = true;
    DamageInfo blow(3, 0, false, nullptr, nullptr);
    EXPECT_EQ(crate->hurt(blow), 1);
    // hp 0.5 is 0 as an integer: destroyed, with hp 0.
    EXPECT_TRUE(crate->dead);
    EXPECT_EQ(crate->hp, 0.f);
    ASSERT_EQ(list.size(), 2u);
    const auto candy = list.back();
    EXPECT_EQ(candy->type, EntityType::ITEM);
    EXPECT_EQ(candy->uid, "229");
    EXPECT_EQ(candy->getCenter(), crate->getCenter());
    EXPECT_EQ(candy->vy, 0.f);

    // On the server: no sentence, but the Candy; on a client: the sentence, but no Candy.
    auto served = add(std::make_shared<Fighter>("Barrel", 2.f));
    served->dropsCandy = true;
    served->isServerSide = true;
    auto predicted = add(std::make_shared<Fighter>("Pot", 2.f));
    predicted->dropsCandy = true;
    predicted->isClientSide = true;
    DamageInfo a(5, 0, false, nullptr, nullptr);
    DamageInfo b(5, 0, false, nullptr, nullptr);
    EXPECT_EQ(served->hurt(a), 1);
    EXPECT_EQ(predicted->hurt(b), 1);
    // Crate, its candy, Barrel, Pot and Barrel's candy. Pot is client-side and drops none.
    EXPECT_EQ(list.size(), 5u);
    EXPECT_EQ(served->hp, -3.f);
    // Barrel's hit and death are missing because the server-side unit writes no sentences, though
    // its hp went from 2 to -3.
    EXPECT_EQ(combatLines(),
        (std::vector<std::string> { "Crate takes 3 physical damage.", "Crate is destroyed.",
            "Pot takes 5 physical damage.", "Pot is destroyed." }));
}

TEST_F(UnitDamageTest, ArenaDeathQueuesTwoGateChecksAndPlayersNumbersCarryTheirIndex)
{
    level->levelType = Level::LEVEL_TYPE_ARENA;
    auto goblin = add(std::make_shared<TestMonster>());
    DamageInfo kill(5, 1, false, nullptr, nullptr);
    EXPECT_EQ(goblin->hurt(kill), 1);
    // The one death puts the same centre into the queue twice, and both entries are expected.
    EXPECT_EQ(level->queuedArenaGateChecks, (std::vector<sf::Vector2f> { goblin->getCenter(), goblin->getCenter() }));

    auto hero = add(std::make_shared<Hero>(2));
    hero->hp = 50.f;
    hero->isServerSide = true;
    // The server hurts a player only in a replay of its client's report.
    hero->isReplayingHurt = true;
    DamageInfo scratch(1, 0, false, nullptr, nullptr);
    EXPECT_EQ(hero->hurt(scratch), 1);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].playerIndex, 2);
    EXPECT_TRUE(texts[1].playerTeam);

    // No pop-up for a unit that shows none; without a level it is still hurt and logged.
    auto quiet = add(std::make_shared<Fighter>("Quiet"));
    quiet->noCombatText = true;
    auto loose = std::make_shared<Fighter>("Loose");
    DamageInfo q(1, 0, false, nullptr, nullptr);
    DamageInfo l(1, 0, false, nullptr, nullptr);
    quiet->hurt(q);
    loose->hurt(l);
    // Still the two from before: Quiet suppresses its number, and Loose has no level to show one
    // in.
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_EQ(loose->hp, 39.f);
    EXPECT_TRUE(logContains("Loose takes 1 physical damage."));
}

TEST_F(UnitDamageTest, RefusedHitsChangeNothing)
{
    auto plant = add(std::make_shared<Fighter>("Plant"));
    auto other = add(std::make_shared<Fighter>("Other"));
    auto victim = add(std::make_shared<Fighter>("Victim"));
    // While swallowed, a unit can be hurt by the plant that holds it and by damage without a
    // source, but not by another entity. Zero or negative damage is refused even from the plant.
    victim->swallowedBy = plant;
    struct Case {
        const char* label;
        std::shared_ptr<Entity> source;
        int damage;
        int canBeHurt;
    };
    const Case cases[] = {
        { "another source", other, 5, 0 },
        { "the plant", plant, 5, 1 },
        { "no source", nullptr, 5, 1 },
        { "no damage", plant, 0, 0 },
        { "negative damage", plant, -4, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DamageInfo info(c.damage, 1, false, c.source, nullptr);
        EXPECT_EQ(victim->canBeHurt(info, false), c.canBeHurt);
    }
    DamageInfo fromOther(5, 1, false, other, nullptr);
    EXPECT_EQ(victim->hurt(fromOther), 0);
    victim->swallowedBy.reset();
    victim->invulnerable = true;
    DamageInfo plain(5, 1, false, nullptr, nullptr);
    EXPECT_EQ(victim->hurt(plain), 0);
    EXPECT_EQ(victim->hp, 40.f);
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(combatLines().empty());
}

TEST_F(UnitDamageTest, StaggerBuildsByTypeAndDecaysBetweenSteps)
{
    auto unit = add(std::make_shared<Fighter>("Dummy", 100.f));
    auto physical = [&] {
        DamageInfo info(3, 0, false, nullptr, nullptr);
        unit->hurt(info);
    };
    physical();
    // Named with its class, the call runs Unit's own step even if a derived class overrides it. It
    // drains 0.1 from the meter: 3 becomes 2.9, and the next hit of 3 makes 5.9, just short of 6.
    unit->Unit::step();
    physical();
    EXPECT_NEAR(unit->staggerMeter, 5.9f, 1e-5f);
    EXPECT_EQ(unit->stuns, 0);
    physical(); // 8.9: fires
    EXPECT_EQ(unit->stuns, 1);
    for (int i = 0; i < 179; ++i)
        unit->Unit::step();
    // The cool-down holds back the stun but not the build-up. These two hits bring the meter to 6
    // while one step is left; after that step a single hit of 3 is enough, which it could not be
    // from an empty meter.
    physical();
    physical();
    EXPECT_EQ(unit->stuns, 1); // cool-down 1 left
    unit->Unit::step();
    physical();
    EXPECT_EQ(unit->stuns, 2);

    // Acid never builds the meter; poison a tenth, fire three quarters, a weapon adds its bonus.
    auto sword = add(std::make_shared<Tool>(EntityType::WEAPON, "Axe"));
    sword->staggerBonus = 2.f;
    struct Case {
        int type;
        std::shared_ptr<Entity> source;
        float meter;
    };
    // The bonus is added before the type's share is taken: 4 poison with the axe gives (4 + 2) /
    // 10 = 0.6, not 0.4 + 2. Plain fire gives 4 * 0.75 = 3.
    const Case cases[]
        = { { 6, nullptr, 0.f }, { 4, nullptr, 0.4f }, { 2, nullptr, 3.f }, { 0, sword, 6.f }, { 4, sword, 0.6f } };
    for (const Case& c : cases) {
        auto fresh = add(std::make_shared<Fighter>("Fresh", 100.f));
        // Out of reach, so that no row empties its meter by firing before it is read.
        fresh->staggerThreshold = 1000.f;
        DamageInfo info(4, c.type, false, c.source, nullptr);
        fresh->hurt(info);
        EXPECT_NEAR(fresh->staggerMeter, c.meter, 1e-5f) << c.type;
    }
}

TEST_F(UnitDamageTest, RodSyphonOnlyForAPlayersSpellsAndProjectilesOnMonsters)
{
    auto hero = add(std::make_shared<Hero>(0));
    hero->syphonPerk = 1;
    auto bolt = add(std::make_shared<Tool>(EntityType::PROJECTILE, "Bolt"));
    bolt->credited = hero;
    auto spell = add(std::make_shared<Tool>(EntityType::SPELL, "Spark"));
    spell->credited = hero;
    auto sword = add(std::make_shared<Tool>(EntityType::WEAPON, "Sword"));
    auto goblin = add(std::make_shared<TestMonster>());
    // Enough to outlive the five strikes of 7 it takes; a dead monster would refuse the later ones
    // and so hide what they show.
    goblin->hp = 100.f;
    auto wall = add(std::make_shared<Fighter>("Wall", 100.f));

    auto strike = [](const std::shared_ptr<Unit>& target, const std::shared_ptr<Entity>& source) {
        // The instigator stays null, so the hero can be found only through the source's
        // getHitInstigator.
        DamageInfo info(7, 1, false, source, nullptr);
        target->hurt(info);
    };
    strike(goblin, bolt);
    strike(goblin, spell);
    strike(goblin, sword); // not a spell or projectile
    strike(wall, bolt); // not a monster
    bolt->sourcePlayerMark = true;
    strike(goblin, bolt); // marked off
    bolt->sourcePlayerMark = false;
    hero->syphonPerk = 0;
    strike(goblin, bolt); // no perk
    EXPECT_EQ(hero->syphoned, (std::vector<float> { 7.f, 7.f }));
}

TEST_F(UnitDamageTest, MortalBonusIsLoggedAtDebug)
{
    auto hero = add(std::make_shared<Hero>(0));
    hero->mortal = 2;
    auto unit = add(std::make_shared<Fighter>("Dummy"));
    // At 40 pixels the 4 points become 7, so hp goes from 40 to 33. The formula table has the same
    // result for a mortal count of 1, where this hero has 2.
    centre(*hero, unit->getCenterX() + 40.f, unit->getCenterY());
    DamageInfo info(4, 1, false, nullptr, hero);
    unit->hurt(info);
    EXPECT_EQ(unit->hp, 33.f);
    EXPECT_TRUE(logContains("Unit::calculateFinalDamage: mortalMultiplier=0.25"));
}

TEST_F(UnitDamageTest, HealShowsTheAmountAndCapsAtMaxHp)
{
    auto unit = add(std::make_shared<Fighter>("Dummy", 10.f));
    // 8 + 5 is capped at the maxHp of 10, yet the number shows the 5 asked for and not the 2
    // gained. A negative heal lowers hp and is shown with its minus sign.
    unit->hp = 8.f;
    unit->heal(5);
    EXPECT_EQ(unit->hp, 10.f);
    unit->heal(-3);
    EXPECT_EQ(unit->hp, 7.f);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].kind, 7);
    EXPECT_EQ(texts[0].number, 5);
    EXPECT_EQ(texts[1].number, -3);
    EXPECT_EQ(texts[0].x, unit->getCenterX());
    EXPECT_EQ(texts[0].y, unit->getCenterY());
    EXPECT_FALSE(texts[0].pop);
    EXPECT_FALSE(texts[0].playerTeam);
    EXPECT_EQ(texts[0].playerIndex, -1);
}

// The second argument marks the caller as a client. With true, the goblin's hit is reported as
// landed but its hp is kept, while the locally controlled player really loses hp. With false the
// goblin is hurt at once: 10 - 4 = 6.
TEST_F(UnitDamageTest, ClientsPredictOthersAndHurtTheirOwnPlayer)
{
    auto goblin = add(std::make_shared<TestMonster>());
    goblin->hp = 10.f;
    auto hero = add(std::make_shared<Hero>(0));
    hero->hp = 10.f;
    hero->locallyControlled = true;
    DamageInfo a(4, 1, false, nullptr, nullptr);
    DamageInfo b(4, 1, false, nullptr, nullptr);
    DamageInfo c(4, 1, false, nullptr, nullptr);
    EXPECT_EQ(goblin->hurtOrPredict(a, true), 1);
    EXPECT_EQ(goblin->hp, 10.f);
    EXPECT_EQ(hero->hurtOrPredict(b, true), 1);
    EXPECT_EQ(hero->hp, 6.f);
    EXPECT_EQ(goblin->hurtOrPredict(c, false), 1);
    EXPECT_EQ(goblin->hp, 6.f);
}

} // namespace

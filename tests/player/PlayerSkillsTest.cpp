// Casting skills: charges and cooldowns, which casts count on which side of a networked game, and the utility
// skills (Blink, Spirits, Summon Monster, Portal, Telekinesis, Throw Potion, Fire Shield, the charge refill).
#include "entity/EntityTestSupport.h"
#include "player/PlayerTestSupport.h"

#include "base/Random.h"
#include "combat/Projectile.h"
#include "combat/Skill.h"
#include "combat/SpellEntity.h"
#include "entity/EntityFactory.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "level/Level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The two lengths differ so that a test can tell a started cooldown from a started cast pose.
constexpr std::int32_t COOLDOWN = 40;
constexpr std::int32_t CAST_TIME = 12;

// A player in an open room with one selected skill of the kind: 3 of 3 charges, a cooldown of 40 steps and a
// cast pose of 12, so a counted cast shows as one charge gone and the cooldown started.
struct Caster {
    // The player is a reference to one that the world makes, so the world has to be declared
    // first: members are initialised in the order of declaration.
    PlayerWorld world { OPEN_ROOM };
    SteppedPlayer& player = world.addPlayer(48.f, 48.f);

    // The values are written after the skill has been added, so they replace those that came from
    // its kind. The skill learned last is the one the next cast uses. The returned reference stays
    // usable when another skill is learned, because the player holds its skills through pointers.
    Skill& learn(SkillType type)
    {
        player.addSkill(std::make_unique<Skill>(type), false);
        Skill& skill = *player.skills.back();
        skill.maxCharges = 3;
        skill.charges = 3;
        skill.cooldown = COOLDOWN;
        skill.castTime = CAST_TIME;
        return skill;
    }
    // True after exactly one counted cast from the state learn sets up. After a second one the
    // charges are at 1, so tests that cast more than once look at the charges themselves.
    bool counted(const Skill& skill) const { return skill.charges == 2 && skill.cooldownLeft == COOLDOWN; }
};

// Puts a make function of the test's own into a kind's line, and puts the kind's own line back after.
class FactoryKind {
public:
    // The old line is saved before anything is registered, and the new one starts as a copy of it,
    // so fields other than the make function and the spawn rule keep their values.
    FactoryKind(EntityType type, EntityFactory::MakeFunction make, EntityFactory::SpawnRule rule)
        : type(type)
        , saved(EntityFactory::getKind(type))
    {
        EntityFactory::KindLine line = saved;
        line.make = make;
        line.spawnRule = rule;
        EntityFactory::registerKind(type, line);
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT, so
    // the replacement can't leak into later tests.
    ~FactoryKind() { EntityFactory::registerKind(type, saved); }
    // A copy would register the saved line a second time when it goes away, possibly over a newer
    // replacement, so copying is ruled out.
    FactoryKind(const FactoryKind&) = delete;
    FactoryKind& operator=(const FactoryKind&) = delete;

private:
    EntityType type;
    EntityFactory::KindLine saved;
};

std::shared_ptr<Entity> makeWisp(const EntityFactory::Making& making)
{
    return std::make_shared<TestWisp>(making.argument);
}

// The fixed 10 health gives the summon test a known base to add the player's INT to.
std::shared_ptr<Entity> makeBat(const EntityFactory::Making&)
{
    auto bat = std::make_shared<TestMonster>(EntityType::BAT);
    bat->maxHp = bat->hp = 10.f;
    return bat;
}

// Matches types derived from T too, and takes no notice of whether an entity is dead.
template <class T> std::size_t countOf(const EntityList& entities)
{
    std::size_t n = 0;
    for (const auto& entity : entities)
        n += dynamic_cast<T*>(entity.get()) != nullptr ? 1 : 0;
    return n;
}

TEST(PlayerSkillsTest, ChargesAndCooldownsDecideWhetherACastRuns)
{
    // The fields ending in 2 are the expected state after one cast; the others are put in place
    // before it.
    struct Row {
        const char* what;
        std::int32_t maxCharges, charges, cooldownLeft;
        bool ignoreCharges, selected, noChargeLevel;
        // After the cast:
        std::int32_t charges2, cooldownLeft2, castCooldown2;
    };
    const Row rows[] = {
        { "no charge left: the mana sound and nothing else", 3, 0, 0, false, true, false, 0, 0, 0 },
        { "unlimited charges cast", -1, 0, 0, false, true, false, 0, COOLDOWN, CAST_TIME },
        { "a weapon cast runs without charges", 3, 0, 0, true, true, false, 0, COOLDOWN, CAST_TIME },
        { "on cooldown: nothing", 3, 2, 5, false, true, false, 2, 5, 0 },
        { "a skill that is not selected: nothing", 3, 2, 0, false, false, false, 2, 0, 0 },
        { "a counted cast spends a charge", 3, 2, 0, false, true, false, 1, COOLDOWN, CAST_TIME },
        { "a no-charge level spends none", 3, 2, 0, false, true, true, 2, COOLDOWN, CAST_TIME },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Caster caster;
        Skill& whistle = caster.learn(Skill::WHISTLE);
        whistle.maxCharges = row.maxCharges;
        whistle.charges = row.charges;
        whistle.cooldownLeft = row.cooldownLeft;
        whistle.selected = row.selected;
        caster.world.level->noSkillCharges = row.noChargeLevel;
        // A marker value. A cast that is turned away leaves the 1 standing, while one that runs
        // overwrites it with the skill's cast time of 12.
        caster.player.castCooldownTime = 1;
        caster.player.useSkill(1.f, row.ignoreCharges);
        EXPECT_EQ(whistle.charges, row.charges2);
        EXPECT_EQ(whistle.cooldownLeft, row.cooldownLeft2);
        EXPECT_EQ(caster.player.castCooldown, row.castCooldown2);
        EXPECT_EQ(caster.player.castCooldownTime, row.castCooldown2 == 0 ? 1 : CAST_TIME);
    }
}

TEST(PlayerSkillsTest, SpellCostReductionMakesOneCastInThreeFreeButTheCooldownAlwaysRestarts)
{
    Caster caster;
    auto helmet = std::make_shared<Item>(caster.world.level.get(), 40.f, 40.f, 123, 1);
    helmet->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_SPELL_COST_REDUCTION));
    caster.world.add(helmet);
    // The attribute has to come from a worn item, so the helmet is picked up and then equipped.
    // The assertion on the equipment slot keeps a failed equip from looking like a fault in the
    // cost rule.
    ASSERT_TRUE(caster.player.inventory.pickUp(helmet, true, false));
    caster.player.inventory.equipItem(helmet, 1);
    ASSERT_EQ(caster.player.inventory.equipment[0], helmet);
    Skill& whistle = caster.learn(Skill::WHISTLE);
    // More charges than the 24 casts can use, so no cast is refused for lack of them.
    whistle.maxCharges = whistle.charges = 30;

    // Each cast draws once for the free-cast chance of its delay, then once for the cost.
    constexpr int CASTS = 24;
    seedRandom(2024);
    // Predicts the free casts by making the same draws in the same order. The first draw of each
    // pair is thrown away because it belongs to the delay; the second gives a free cast when it
    // divides by 3.
    std::vector<bool> free;
    for (int i = 0; i < CASTS; ++i) {
        randomCanonical();
        free.push_back(randomInt() % 3 == 0);
    }
    // The same seed again, so the casts see the numbers the prediction was made from. Any draw
    // added to or taken out of the cast shifts the sequence and breaks this test.
    seedRandom(2024);
    int freeCasts = 0;
    for (int i = 0; i < CASTS; ++i) {
        const std::int32_t before = whistle.charges;
        // Without this the second cast would be refused, as the first one leaves the cooldown at
        // 40.
        whistle.cooldownLeft = 0;
        caster.player.useSkill(1.f, false);
        EXPECT_EQ(before - whistle.charges, free[i] ? 0 : 1) << "cast " << i;
        EXPECT_EQ(whistle.cooldownLeft, COOLDOWN) << "cast " << i;
        freeCasts += free[i] ? 1 : 0;
    }
    // Shows that the chosen seed yields both free and paid casts. With one kind alone, the loop
    // would say nothing about the other.
    EXPECT_GT(freeCasts, 0);
    EXPECT_LT(freeCasts, CASTS);
}

TEST(PlayerSkillsTest, WhetherACastCountsDependsOnTheKindAndTheSide)
{
    // OFFLINE is neither server nor client, so both flags stay false for it.
    enum Side { OFFLINE, HOST, CLIENT };
    struct Row {
        int type;
        Side side;
        bool counts;
    };
    std::vector<Row> rows = {
        { Skill::DASH, OFFLINE, true },
        { Skill::FIRE_SHIELD, OFFLINE, true },
        { Skill::FIRE_SHIELD, CLIENT, true },
        { Skill::FIRE_SHIELD, HOST, false }, // the host only keeps the shield's power
        { Skill::BLINK, HOST, true },
        { Skill::EVIL_TRANSFORMATION, OFFLINE, true },
        { Skill::EVIL_TRANSFORMATION, HOST, true },
        { Skill::CHARM, HOST, true },
        { Skill::CHARM, OFFLINE, true }, // without a target: logged, still counted
        { Skill::THROW_POTION, OFFLINE, false }, // no potion to throw
        { Skill::CREATE_POTION, OFFLINE, true },
        { Skill::WHISTLE, HOST, true },
        { Skill::WHISTLE, CLIENT, true },
        { 16, OFFLINE, false },
        { Skill::HOLY_SHIELD, OFFLINE, false },
        { Skill::ICE_SPIRE, HOST, false },
        { Skill::FLARE_NOVA, CLIENT, false },
        { 30, OFFLINE, false },
        { 255, OFFLINE, false },
    };
    // What only the host runs is only counted on a client.
    for (const int hostOnly : { 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 17, 18, 19, 22, 25, 26 })
        rows.push_back({ hostOnly, CLIENT, true });
    // The plain numbers in the table are cast to a skill type below, so values such as 255 can be
    // tried as well. A kind that does not count here must leave both the charges and Stealth
    // untouched.
    for (const Row& row : rows) {
        SCOPED_TRACE("type " + std::to_string(row.type) + " side " + std::to_string(row.side));
        Caster caster;
        caster.player.isServerSide = row.side == HOST;
        caster.player.isClientSide = row.side == CLIENT;
        // A second sign of a counted cast, independent of the charges: the effect is gone if the
        // cast counted and still there if not.
        caster.player.inflictStatusEffect(STATUS_STEALTH, 100, 1.f, nullptr);
        Skill& skill = caster.learn(static_cast<SkillType>(row.type));
        // Taken after the skill is learned and right before the cast, so any difference comes from
        // the cast alone.
        const std::size_t entities = caster.world.entities.size();
        caster.player.useSkill(1.f, false);
        EXPECT_EQ(caster.counted(skill), row.counts);
        // Stricter than the line above for a cast that does not count: a charge spent without a
        // cooldown would pass there and fail here.
        EXPECT_EQ(skill.charges, row.counts ? 2 : 3);
        EXPECT_EQ(caster.player.hasStatusEffect(STATUS_STEALTH), !row.counts) << "a counted cast ends Stealth";
        EXPECT_EQ(caster.player.castCooldown, CAST_TIME) << "the cast pose starts in any case";
        if (row.side == CLIENT && row.type != Skill::CREATE_POTION) {
            EXPECT_EQ(caster.world.entities.size(), entities) << "a client makes no spell of the host's";
        }
    }
}

TEST(PlayerSkillsTest, DashAndDivineWeaponCountOnlyWhenTheyStart)
{
    Caster caster;
    Player& p = caster.player;
    Skill& dash = caster.learn(Skill::DASH);
    // Up held in the last step is what turns the dash upward.
    p.upHeldLastStep = true;
    p.useSkill(1.f, false);
    EXPECT_TRUE(caster.counted(dash));
    EXPECT_EQ(p.dashTimer, dash.duration);
    EXPECT_TRUE(p.dashUpward);
    // Clears the cooldown so that the running dash is the one thing left to refuse the second
    // cast.
    dash.cooldownLeft = 0;
    p.useSkill(1.f, false);
    EXPECT_EQ(dash.charges, 2) << "no second dash while one runs";

    Skill& divine = caster.learn(Skill::DIVINE_WEAPON);
    // The refused cast must not start the cooldown either, since the next one is made without
    // clearing it and has to count.
    p.divineWeaponPending = true;
    p.useSkill(1.f, false);
    EXPECT_EQ(divine.charges, 3) << "not while a divine attack is under way";
    p.divineWeaponPending = false;
    p.useSkill(1.f, false);
    EXPECT_TRUE(caster.counted(divine));
    EXPECT_TRUE(p.divineWeaponPending);
}

TEST(PlayerSkillsTest, BlinkLandsOnTheNearestFreeTileOfItsTarget)
{
    struct Row {
        const char* what;
        float x;
        bool facingLeft, upHeld;
        float strength;
        // A tile, found from a reach of 150 pixels times the strength and tiles of 16. From x 48
        // at full strength: 198 / 16 gives column 12. At half strength: 123 / 16 gives 7. From 100
        // to the left: -50 / 16 rounds down to -4. From 200 to the right: 350 / 16 gives 21,
        // outside the room, so column 18 is used.
        sf::Vector2i destination;
    };
    // The room is 20 x 8 tiles with a solid ring; the player's top-left corner stands in tile (column 3, row 3).
    const Row rows[] = {
        { "right at full strength: 150 pixels on", 48.f, false, false, 1.f, { 12, 3 } },
        { "half strength: half as far", 48.f, false, false, 0.5f, { 7, 3 } },
        { "strength 0: where the player stands", 48.f, false, false, 0.f, { 3, 3 } },
        { "left from x 100: column -4, then the nearest free tile", 100.f, true, false, 1.f, { 1, 3 } },
        { "up: rows above the room, then the nearest free tile", 48.f, false, true, 1.f, { 3, 1 } },
        { "right into the wall: the free tile beside it", 200.f, false, false, 1.f, { 18, 3 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Caster caster;
        Player& p = caster.player;
        p.x = row.x;
        p.facingLeft = row.facingLeft;
        p.upHeldLastStep = row.upHeld;
        // Asked before the cast, which moves the player and would change the starting point.
        EXPECT_EQ(p.getBlinkDestination(row.strength), row.destination);
        Skill& blink = caster.learn(Skill::BLINK);
        p.useSkill(row.strength, false);
        EXPECT_TRUE(caster.counted(blink));
        // The player lands with its top-left corner on the tile's corner, so column 12 means x
        // 192.
        EXPECT_EQ(p.x, row.destination.x * 16.f);
        EXPECT_EQ(p.y, row.destination.y * 16.f);
    }
}

TEST(PlayerSkillsTest, SpiritsCallsTheWispsTheLevelAndStrengthAskFor)
{
    // Stays in force until the end of the test, because the dismissal part at the bottom also has
    // wisps made.
    FactoryKind wisps(EntityType::WISP, &makeWisp, EntityFactory::SpawnRule::REQUIRED);
    // The present count includes the dead ones. Five present with one dead leaves four to keep and
    // one to make.
    struct Row {
        const char* what;
        std::uint32_t level;
        float strength;
        int present, dead;
        std::int32_t wanted;
        bool counts;
    };
    const Row rows[] = {
        { "level 0 at full strength: 5", 0, 1.f, 0, 0, 5, true },
        { "5 already there: nothing missing", 0, 1.f, 5, 0, 5, false },
        { "3 there: 2 more", 0, 1.f, 3, 0, 5, true },
        { "a dead wisp is replaced", 0, 1.f, 5, 1, 5, true },
        { "level 4 at half strength: 5", 4, 0.5f, 0, 0, 5, true },
        { "level 4 at full strength: 7", 4, 1.f, 0, 0, 7, true },
        { "level 9 stays at 7", 9, 1.f, 0, 0, 7, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Caster caster;
        Player& p = caster.player;
        Skill& spirits = caster.learn(Skill::SPIRITS);
        spirits.level = row.level;
        std::vector<std::shared_ptr<TestWisp>> old;
        for (int i = 0; i < row.present; ++i) {
            old.push_back(caster.world.add(std::make_shared<TestWisp>(2)));
            // A value above a full turn marks the old wisps. A kept one comes out wrapped to 7 -
            // 6.283 = 0.717, while a new one starts at its own place on the orbit.
            old.back()->currentAngle = 7.f;
            // The dead ones come first in the list, so the survivors have to move up when they are
            // removed.
            old.back()->dead = i < row.dead;
            p.wispFamiliars.push_back(old.back());
        }
        p.useSkill(row.strength, false);
        EXPECT_EQ(p.wispTarget, row.wanted);
        EXPECT_EQ(caster.counted(spirits), row.counts);
        if (!row.counts)
            continue;
        ASSERT_EQ(p.wispFamiliars.size(), static_cast<std::size_t>(row.wanted));
        // A dead wisp leaves the player's list but is still in the world's, so the replacement row
        // finds 5 + 1 = 6 there.
        EXPECT_EQ(countOf<TestWisp>(caster.world.entities), static_cast<std::size_t>(row.wanted + row.dead));
        for (std::size_t i = 0; i < p.wispFamiliars.size(); ++i) {
            auto* wisp = dynamic_cast<TestWisp*>(p.wispFamiliars[i].get());
            ASSERT_NE(wisp, nullptr);
            // The wisps share the circle evenly: with 5 of them, neighbours are a fifth of a turn
            // apart, and wisp 0 is at angle 0.
            EXPECT_FLOAT_EQ(wisp->orbitAngle, i * 2.f * std::numbers::pi_v<float> / row.wanted) << i;
            EXPECT_EQ(wisp->orbitRadius, 14.f);
            EXPECT_TRUE(wisp->orbiting);
            // Survivors keep the front places and new wisps follow. With 5 present and 1 dead,
            // places 0 to 3 are old and place 4 is new.
            const bool kept = i < static_cast<std::size_t>(row.present - row.dead);
            EXPECT_FLOAT_EQ(wisp->currentAngle, kept ? std::fmod(7.f, 2.f * std::numbers::pi_v<float>) : wisp->orbitAngle);
        }
    }

    // Strength 0 sends them all away.
    Caster caster;
    Skill& spirits = caster.learn(Skill::SPIRITS);
    caster.player.useSkill(1.f, false);
    ASSERT_EQ(caster.player.wispFamiliars.size(), 5u);
    // Holds on to one wisp, since the player's list is empty after the dismissal and its dead flag
    // could not be read from there.
    const std::shared_ptr<Entity> first = caster.player.wispFamiliars.front();
    spirits.cooldownLeft = 0;
    caster.player.useSkill(0.f, false);
    EXPECT_TRUE(caster.player.wispFamiliars.empty());
    EXPECT_TRUE(first->dead);
    EXPECT_EQ(spirits.charges, 1) << "a dismissal counts";
}

TEST(PlayerSkillsTest, SummonMonsterBringsBatsToughenedByIntOnThePlayersSide)
{
    FactoryKind bats(EntityType::BAT, &makeBat, EntityFactory::SpawnRule::FLAG);
    Caster caster;
    Player& p = caster.player;
    // Index 5 is INT. The base value takes effect through updateStats, so that has to run before
    // the cast reads the stat.
    p.baseStats[5] = 6;
    p.updateStats(true, false);
    Skill& summon = caster.learn(Skill::SUMMON_MONSTER);
    p.useSkill(1.f, false);
    EXPECT_TRUE(caster.counted(summon));
    ASSERT_EQ(p.summons.size(), 2u);
    for (const auto& bat : p.summons) {
        // Compared with the computed stat and not with the 6 written above, so that anything else
        // adding to INT is covered too.
        EXPECT_EQ(bat->maxHp, 10.f + p.getStat(5));
        EXPECT_EQ(bat->hp, bat->maxHp);
        EXPECT_EQ(bat->team, p.team);
        EXPECT_EQ(bat->level, caster.world.level.get());
    }
}

TEST(PlayerSkillsTest, PortalOpensThePortalThenItsEntranceThenClosesBoth)
{
    // A wall right of the player: the entrance goes behind it.
    const std::vector<std::string> room = {
        "##########",
        "#........#",
        "#........#",
        "#....#...#",
        "#........#",
        "##########",
    };
    PlayerWorld world(room);
    SteppedPlayer& p = world.addPlayer(60.f, 50.f); // centre (64, 56): the wall tile (5, 3) is 16 pixels ahead
    p.addSkill(std::make_unique<Skill>(Skill::PORTAL), false);
    Skill& portal = *p.skills.back();
    portal.maxCharges = portal.charges = 5;
    // Clears the cooldown before each cast, so what happens depends on the portals already open
    // and not on the time since the last cast.
    auto cast = [&](float strength) {
        portal.cooldownLeft = 0;
        p.useSkill(strength, false);
    };

    // A failed cast costs a charge but opens nothing, so the next cast still starts with the
    // portal itself.
    cast(0.f);
    EXPECT_EQ(portal.charges, 4) << "strength 0 counts";
    EXPECT_FALSE(p.heldSpell);
    cast(1.f);
    EXPECT_EQ(portal.charges, 3);
    ASSERT_TRUE(p.heldSpell);
    EXPECT_EQ(p.heldSpell->spellType, SpellEntity::PORTAL);
    cast(1.f);
    EXPECT_EQ(portal.charges, 3) << "the entrance does not count";
    ASSERT_TRUE(p.heldSpell2);
    // The wall starts at x 80, exactly 16 pixels ahead of the centre at 64, so the place in front
    // is taken. Behind it the point is 48, and half of the 16 pixel spell brings the left edge to
    // 40.
    EXPECT_EQ(p.heldSpell2->spellType, SpellEntity::PORTAL_ENTRANCE);
    EXPECT_EQ(p.heldSpell2->x, 40.f); // 16 pixels behind the centre, less half the spell
    EXPECT_EQ(p.heldSpell2->y, 48.f);
    // With both ends open the cast closes them and costs nothing. A whole round of portal,
    // entrance and closing thus uses one charge.
    cast(1.f);
    EXPECT_EQ(portal.charges, 3);
    EXPECT_FALSE(p.heldSpell);
    EXPECT_FALSE(p.heldSpell2);
}

TEST(PlayerSkillsTest, TelekinesisThrowsTheFirstLinkedUnitForwardAndUp)
{
    struct Row {
        const char* what;
        bool facingLeft, upHeld;
        // Change in speed, with negative y pointing up. The first two rows have length 3 at 22.5
        // degrees: 3 * cos = 2.772 and 3 * sin = 1.148. With up held the length is 6 at 60
        // degrees: 6 * cos = 3 and 6 * sin = 5.196.
        float dvx, dvy;
    };
    const Row rows[] = {
        { "right", false, false, 2.772f, -1.148f },
        { "left", true, false, -2.772f, -1.148f },
        { "right with up: twice as fast, steeper", false, true, 3.f, -5.196f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Caster caster;
        Player& p = caster.player;
        auto unit = caster.world.add(std::make_shared<TestUnit>(EntityType::GOBLIN));
        auto other = caster.world.add(std::make_shared<TestUnit>(EntityType::GOBLIN));
        unit->forceFactor = 0.5f;
        // A starting speed of 1 shows that the throw is added to the unit's motion and does not
        // replace it.
        unit->vx = 1.f;
        // The order of these two calls matters: the unit linked first is the one thrown, and the
        // other must still be linked afterwards.
        unit->attachTelepathicallyTo(std::static_pointer_cast<Unit>(p.shared_from_this()), {});
        other->attachTelepathicallyTo(std::static_pointer_cast<Unit>(p.shared_from_this()), {});
        p.facingLeft = row.facingLeft;
        p.upHeldLastStep = row.upHeld;
        Skill& tk = caster.learn(Skill::TELEKINESIS);
        p.useSkill(1.f, false);
        EXPECT_NEAR(unit->vx, 1.f + row.dvx, 1e-3f);
        EXPECT_NEAR(unit->vy, row.dvy, 1e-3f);
        EXPECT_EQ(p.telepathicTargets, std::vector<std::shared_ptr<Unit>> { other });
        EXPECT_EQ(tk.charges, 3) << "a throw does not count";
    }

    // Down held drops them all; with none linked the wave goes out and counts.
    Caster caster;
    Player& p = caster.player;
    auto unit = caster.world.add(std::make_shared<TestUnit>(EntityType::GOBLIN));
    unit->attachTelepathicallyTo(std::static_pointer_cast<Unit>(p.shared_from_this()), {});
    Skill& tk = caster.learn(Skill::TELEKINESIS);
    // Stays held for the second cast as well. That one still sends out the wave, because no unit
    // is linked any more.
    p.downHeldLastStep = true;
    p.useSkill(1.f, false);
    EXPECT_TRUE(p.telepathicTargets.empty());
    // The link has two ends, the player's list and the unit's pointer back to its owner, and both
    // must be cleared.
    EXPECT_TRUE(unit->telepathicOwner.expired());
    EXPECT_EQ(tk.charges, 3);
    // The cooldown is not reset here, so this cast also shows that dropping the units did not
    // start one.
    p.useSkill(0.6f, false);
    EXPECT_TRUE(caster.counted(tk));
    ASSERT_EQ(countOf<SpellEntity>(caster.world.entities), 1u);
}

TEST(PlayerSkillsTest, ThrowPotionThrowsTheFirstPotionAimedByTheHeldDirections)
{
    Caster caster;
    Player& p = caster.player;
    auto potion = caster.world.add(std::make_shared<Item>(caster.world.level.get(), 40.f, 40.f, 6, 1));
    ASSERT_TRUE(p.inventory.pickUp(potion, true, false));
    Skill& skill = caster.learn(Skill::THROW_POTION);
    // Up and right together should give a diagonal throw, checked below as 3 to the right and 4
    // upward.
    p.heldUp = true;
    p.heldRight = true;
    p.useSkill(1.f, false);
    EXPECT_TRUE(caster.counted(skill));
    EXPECT_FALSE(p.inventory.hasItemOfType(6));
    Projectile* thrown = nullptr;
    for (const auto& entity : caster.world.entities)
        if (auto* projectile = dynamic_cast<Projectile*>(entity.get()))
            thrown = projectile;
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->projectileType, Projectile::POTION);
    EXPECT_EQ(thrown->vx, 3.f);
    EXPECT_EQ(thrown->vy, -4.f);
    // Compares pointers: the projectile carries the very item that left the inventory, not a new
    // one of the same kind.
    EXPECT_EQ(thrown->potionItem, potion);
    EXPECT_EQ(thrown->getHitInstigator(), p.shared_from_this());
}

TEST(PlayerSkillsTest, ASecondFireShieldRefreshesTheFirst)
{
    Caster caster;
    Player& p = caster.player;
    Skill& shield = caster.learn(Skill::FIRE_SHIELD);
    shield.level = 2;
    p.useSkill(1.f, false);
    // The pointer is kept across the second cast. The checks through it hold only if that cast
    // renews this effect instead of putting another in its place.
    StatusEffect* effect = p.getStatusEffect(STATUS_FIRE_SHIELD);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->remaining, shield.duration);
    EXPECT_EQ(p.fireShieldPower, 2);
    // Lowers the time left so that the refresh has something to change; otherwise the value would
    // be the full duration with or without it.
    effect->remaining = 100;
    shield.cooldownLeft = 0;
    p.useSkill(1.f, false);
    EXPECT_EQ(effect->remaining, shield.duration);
    EXPECT_EQ(effect->duration, shield.duration);
    // Rules out a second shield next to the refreshed one, which the checks through the pointer
    // would not notice.
    std::size_t shields = 0;
    for (const auto& e : p.statusEffects)
        shields += e->type == STATUS_FIRE_SHIELD ? 1 : 0;
    EXPECT_EQ(shields, 1u);

    // Strength 0 miscasts: counted, no shield.
    Caster other;
    Skill& failed = other.learn(Skill::FIRE_SHIELD);
    other.player.useSkill(0.f, false);
    EXPECT_TRUE(other.counted(failed));
    EXPECT_FALSE(other.player.hasStatusEffect(STATUS_FIRE_SHIELD));

    // The host keeps the shield's power for the damage it deals, and nothing else.
    Caster host;
    host.player.isServerSide = true;
    Skill& hosted = host.learn(Skill::FIRE_SHIELD);
    // A level other than the 2 used above, so that the power is seen to follow the skill's level.
    hosted.level = 3;
    host.player.useSkill(1.f, false);
    EXPECT_EQ(host.player.fireShieldPower, 3);
    EXPECT_EQ(hosted.charges, 3);
    // No charge and no cooldown on this side: the cast is counted on the client, and counting it
    // here too would charge it twice.
    EXPECT_EQ(hosted.cooldownLeft, 0);
    EXPECT_FALSE(host.player.hasStatusEffect(STATUS_FIRE_SHIELD));
}

TEST(PlayerSkillsTest, RefreshAllSkillsRefillsChargesForIntAndPerksAndCircleOfLightKeepsFour)
{
    Caster caster;
    Player& p = caster.player;
    p.baseStats[5] = 20;
    // The refill works from the computed stat, so a changed base value has to go through
    // updateStats first. The assertion after it confirms that nothing else adds to the 20.
    p.updateStats(true, false);
    ASSERT_EQ(p.getStat(5), 20);
    p.addSkill(std::make_unique<Skill>(Skill::FIREBALL), false);
    p.addSkill(std::make_unique<Skill>(Skill::CIRCLE_OF_LIGHT), false);
    p.addSkill(std::make_unique<Skill>(Skill::WHISTLE), false);
    p.skills[0]->charges = 0;
    p.skills[1]->charges = 9; // above its full count: lowered
    p.perks.spellChargeBonus = 1; // Meditation
    p.refreshAllSkills();
    EXPECT_EQ(p.skills[0]->charges, 3 + 14 + 3); // tier 2: 3, 0.7 a point of INT, Meditation's 3
    EXPECT_EQ(p.skills[1]->charges, 4);
    // A skill without a limit keeps its -1; INT and the perks must not turn it into a real count.
    EXPECT_EQ(p.skills[2]->charges, -1);
    p.perks.spellChargeBonusGreat = 1; // Preparation
    p.baseStats[5] = 90;
    p.updateStats(true, false);
    p.refreshAllSkills();
    // The tier's 3, then 0.7 * 90 = 63 for INT, then 7 from both perks together, of which
    // Meditation gave 3 above. The total is 73.
    EXPECT_EQ(p.skills[0]->charges, 3 + 63 + 7);
    // The fixed count holds against high INT and both perks.
    EXPECT_EQ(p.skills[1]->charges, 4);
}

} // namespace

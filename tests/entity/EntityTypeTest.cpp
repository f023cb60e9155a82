/*
 * Checks the entity kinds from three sides: their names, the editor's lists and links, and the
 * factory that spawns them. The fixtures build on each other: the first fills the name maps, and
 * the factory's adds the game's kind table with recording make functions on top. Those functions
 * leave the argument they got in static fields, which the tests read after a spawn. Refusals are
 * checked through the null result and the logged text.
 */
#include "entity/EntityTestSupport.h"

#include "base/Random.h"
#include "entity/EntityFactory.h"
#include "game/Kinds.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

class EntityTypeTest : public TempFolderTest {
protected:
    // The base goes first, and the maps are filled anew for each test, since the lookups and the
    // log check below depend on that call.
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Entity::initEntityStringIdentifiers();
    }
};

// ---- The kind table ---------------------------------------------------------------------------------------------

TEST_F(EntityTypeTest, HundredTwentyThreeOfHundredTwentySixValuesAreAssigned)
{
    std::vector<int> unassigned;
    for (int value = 0; value < ENTITY_TYPE_COUNT; ++value) {
        if (!isAssignedEntityType(value))
            unassigned.push_back(value);
    }
    // Values 0 to 125 make 126, and these three gaps leave the 123 counted further down. A kind
    // given one of these numbers must change both tests.
    EXPECT_EQ(unassigned, (std::vector<int> { 1, 8, 68 }));
    EXPECT_FALSE(isAssignedEntityType(-1));
    EXPECT_FALSE(isAssignedEntityType(126));
    EXPECT_FALSE(isAssignedEntityType(255));
    for (int value : unassigned) {
        // An unassigned value is answered with an empty string, not with an error.
        EXPECT_EQ(Entity::getEntityStringIdentifier(static_cast<EntityType>(value)), "");
        EXPECT_EQ(Entity::getDisplayName(static_cast<EntityType>(value)), "");
    }
    // 200 lies past ENTITY_TYPE_COUNT, so the lookup must also cope with a value outside the
    // range.
    EXPECT_EQ(Entity::getEntityStringIdentifier(static_cast<EntityType>(200)), "");
}

// One row of expected names. The two strings may differ, as with 15, which is "Crawler" in data
// and "Rock Worm Larva" on display.
struct KindCase {
    int value;
    const char* identifier;
    const char* displayName;
};

class KindNameTest : public EntityTypeTest, public ::testing::WithParamInterface<KindCase> { };

TEST_P(KindNameTest, IdentifierAndDisplayName)
{
    const KindCase& c = GetParam();
    const auto type = static_cast<EntityType>(c.value);
    EXPECT_EQ(Entity::getEntityStringIdentifier(type), c.identifier);
    EXPECT_EQ(Entity::getDisplayName(type), c.displayName);
    // For row 0 the right answer equals this start value, so there the returned true is what
    // proves the match; in the other rows the value must change.
    EntityType found = EntityType::PLAYER;
    ASSERT_TRUE(Entity::getEntityTypeFromString(c.identifier, found));
    EXPECT_EQ(found, type);
}

// Cases are named by their number, which must therefore be unique among the rows. The identifier
// wouldn't do, as GoogleTest doesn't accept the hyphen of "NET-EVENT" in a test name.
INSTANTIATE_TEST_SUITE_P(Entity, KindNameTest,
    ::testing::Values(KindCase { 0, "Player", "Player" }, KindCase { 2, "Familiar", "Familiar" },
        KindCase { 4, "ShopKeeper", "Shopkeeper" }, KindCase { 14, "Divebomber", "Divebomber" },
        KindCase { 15, "Crawler", "Rock Worm Larva" }, KindCase { 25, "ManeatingPlant", "Man-eating Plant" },
        KindCase { 35, "Hopper", "Hopper" }, KindCase { 49, "BossGoblin", "Goblin King" },
        KindCase { 54, "BossSprigganWeight", "BossSprigganWeight" }, KindCase { 66, "BossMech", "Rust Fiend" },
        KindCase { 67, "FinalBoss", "Lost Adventurer" }, KindCase { 69, "Spikes", "Spikes" },
        KindCase { 75, "SpikeTrap", "Knife Trap" }, KindCase { 80, "GasTrapSpout", "GasTrapSpout" },
        KindCase { 91, "Spell", "Spell" }, KindCase { 109, "NET-EVENT", "NET-EVENT" },
        KindCase { 116, "Conveyor", "Conveyor" }, KindCase { 121, "Spring", "Spring" },
        KindCase { 125, "PlayerMod", "PlayerMod" }),
    [](const auto& info) { return std::to_string(info.param.value); });

TEST_F(EntityTypeTest, EveryIdentifierIsUniqueAndMapsBackToItsKind)
{
    std::set<std::string> seen;
    for (int value = 0; value < ENTITY_TYPE_COUNT; ++value) {
        if (!isAssignedEntityType(value))
            continue;
        const auto type = static_cast<EntityType>(value);
        const std::string identifier = Entity::getEntityStringIdentifier(type);
        ASSERT_FALSE(identifier.empty()) << value;
        // insert() gives false in second when the string is already there, so a duplicate is
        // reported by name.
        EXPECT_TRUE(seen.insert(identifier).second) << identifier;
        EntityType back = EntityType::PLAYER;
        // Two kinds sharing an identifier could not both map back to themselves, so this checks
        // the reverse map as well as the names.
        ASSERT_TRUE(Entity::getEntityTypeFromString(identifier, back)) << identifier;
        EXPECT_EQ(back, type);
    }
    EXPECT_EQ(seen.size(), 123u);
}

TEST_F(EntityTypeTest, UnknownIdentifiersAreNotFoundAndLeaveTheOutputAlone)
{
    // Near misses show that the match is exact: "hopper" differs from "Hopper" in case, "Player "
    // has a trailing space, "GasTrap" is just the start of "GasTrapSpout" and "BossGoblinKing"
    // runs on past "BossGoblin".
    for (const char* identifier : { "", "Fleaman", "hopper", "BossGoblinKing", "Player ", "GasTrap" }) {
        // Preset to a kind that none of the strings names, so any write on failure would show.
        EntityType out = EntityType::SIGN;
        EXPECT_FALSE(Entity::getEntityTypeFromString(identifier, out)) << identifier;
        EXPECT_EQ(out, EntityType::SIGN);
    }
}

TEST_F(EntityTypeTest, FillingTheMapsLogsAtDebug)
{
    // The line comes from the call in SetUp, so the test body has nothing to do itself.
    EXPECT_TRUE(logContains("DEBUG  : Entity::initEntityStringIdentifiers"));
}

// ---- Editor lists -----------------------------------------------------------------------------------------------

TEST_F(EntityTypeTest, EditorListHoldsTheEightySevenPlaceableKinds)
{
    const std::vector<EntityType>& list = Entity::getEditorEntityTypes();
    ASSERT_EQ(list.size(), 87u);
    // The order matters as well as the content: the first two entries and the last are pinned.
    EXPECT_EQ(list.front(), EntityType::DOODAD);
    EXPECT_EQ(list[1], EntityType::EXIT_DESTINATION);
    EXPECT_EQ(list.back(), EntityType::FINAL_BOSS);
    for (EntityType absent : { EntityType::PLAYER, EntityType::BOSS_SPRIGGAN_WEIGHT, EntityType::BOSS_TOWER_SERPENT,
             EntityType::BOSS_EVIL_MAGE, EntityType::BOSS_CHIMERA, EntityType::BOSS_CHIMERA_TAIL, EntityType::FLOATER })
        EXPECT_EQ(std::count(list.begin(), list.end(), absent), 0) << static_cast<int>(absent);
    // A set drops repeats, so equal sizes mean that no kind is listed twice.
    const std::set<EntityType> distinct(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), list.size());
    // Equal addresses show that both calls give the same list and not a fresh copy.
    EXPECT_EQ(&list, &Entity::getEditorEntityTypes());
}

TEST_F(EntityTypeTest, EditorLinksAreDirectional)
{
    using T = EntityType;
    EXPECT_TRUE(Entity::isValidEditorLink(T::TRIGGER, T::TRIGGER));
    EXPECT_TRUE(Entity::isValidEditorLink(T::CHEST, T::ITEM));
    EXPECT_TRUE(Entity::isValidEditorLink(T::LEVER, T::TRIGGER));
    EXPECT_TRUE(Entity::isValidEditorLink(T::SIGN, T::HOVER_TEXT));
    EXPECT_TRUE(Entity::isValidEditorLink(T::ITEM, T::DOODAD));
    // The reverse of the chest and item link above, which must be refused.
    EXPECT_FALSE(Entity::isValidEditorLink(T::ITEM, T::CHEST));
    EXPECT_FALSE(Entity::isValidEditorLink(T::TRIGGER, T::LEVER));
    EXPECT_FALSE(Entity::isValidEditorLink(T::DOODAD, T::DOODAD));
    int valid = 0;
    // Tries all 65,536 ordered pairs, values without a kind included. Five of the 11 valid links
    // are named above, so the total also guards the other six: adding or dropping a link fails
    // here.
    for (int from = 0; from < 256; ++from) {
        for (int to = 0; to < 256; ++to)
            valid += Entity::isValidEditorLink(static_cast<T>(from), static_cast<T>(to)) ? 1 : 0;
    }
    EXPECT_EQ(valid, 11);
}

// ---- The factory ------------------------------------------------------------------------------------------------

// Gives a few kinds of the game's table a make function that records the argument the factory derived.
class EntityFactoryTest : public EntityTypeTest {
protected:
    // Static because the make function has no fixture object to write to. The values outlast a
    // test, hence the reset in SetUp.
    static inline int lastArgument = -1;
    static inline int calls = 0;

    // Makes a CULTIST whatever kind was asked for, so tests judge by the recorded argument and not
    // by the type of the result.
    static std::shared_ptr<Entity> spawnTestCreature(const EntityFactory::Making& making)
    {
        lastArgument = making.argument;
        ++calls;
        return std::make_shared<TestMonster>(EntityType::CULTIST);
    }

    void SetUp() override
    {
        EntityTypeTest::SetUp();
        registerGameKinds();
        lastArgument = -1;
        calls = 0;
        for (EntityType type : registered)
            standIns.set(type, &spawnTestCreature);
    }

    // The argument the factory passed for these parameters, or -1 when nothing was made.
    int argumentFor(EntityType type, const std::vector<std::int32_t>& parameters)
    {
        // Cleared first, so that an entity made by some other function gives -1 and not the
        // argument of an earlier spawn.
        lastArgument = -1;
        return Entity::spawnEntity(type, parameters) ? lastArgument : -1;
    }

    const std::vector<EntityType> registered = { EntityType::CULTIST, EntityType::WISP, EntityType::SLIME,
        EntityType::BAT, EntityType::PIRANHA, EntityType::LURKER, EntityType::SUMMONED_BONES, EntityType::DEMON_DOG,
        EntityType::BOSS_CHIMERA_TAIL, EntityType::GOBLIN };
    // GoogleTest builds a new fixture for each test, so the table is restored between tests when
    // this member is destroyed.
    StandInMakers standIns;
};

TEST_F(EntityFactoryTest, UnbuiltKindLogsAWarningAndGivesNull)
{
    // A kind whose line has no make function: the test takes the boss's out.
    standIns.set(EntityType::FINAL_BOSS, nullptr);
    EXPECT_EQ(Entity::spawnEntity(EntityType::FINAL_BOSS, {}), nullptr);
    EXPECT_TRUE(logContains("WARNING: Entity::spawnEntity: FinalBoss (67) has no make function"));
}

TEST_F(EntityFactoryTest, KindsTheFactoryDoesNotMakeGiveNull)
{
    // Mixes named kinds such as 5 and 54, the unassigned 1 and 68, and 126 and 255 from past the
    // end. The parameter is there so that a null can't come from a missing one.
    for (int value : { 5, 54, 0, 1, 68, 89, 125, 126, 255 }) {
        EXPECT_EQ(Entity::spawnEntity(static_cast<EntityType>(value), { 1 }), nullptr) << value;
    }
    EXPECT_TRUE(logContains("Entity::spawnEntity: Doodad (5) is not made by this factory"));
    EXPECT_TRUE(logContains("Entity::spawnEntity: BossSprigganWeight (54) is not made by this factory"));
    EXPECT_TRUE(logContains("Entity::spawnEntity: unassigned kind (255) is not made by this factory"));
    EXPECT_EQ(calls, 0);
}

TEST_F(EntityFactoryTest, RegisteredKindIsMadeAtTheOrigin)
{
    std::shared_ptr<Entity> made = Entity::spawnEntity(EntityType::CULTIST, { 2 });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(lastArgument, 2);
    EXPECT_EQ(made->x, 0.f);
    EXPECT_EQ(made->y, 0.f);
    EXPECT_TRUE(made->isMonster);
}

TEST_F(EntityFactoryTest, MissingRequiredKindIsAnErrorAndGivesNull)
{
    EXPECT_EQ(Entity::spawnEntity(EntityType::WISP, {}), nullptr);
    EXPECT_TRUE(logContains("ERROR  : Entity::spawnEntity: WispType parameter not provided!"));
    EXPECT_EQ(Entity::spawnEntity(EntityType::CULTIST, {}), nullptr);
    EXPECT_TRUE(logContains("ERROR  : Entity::spawnEntity: CultistType parameter not provided!"));
    EXPECT_EQ(calls, 0);
}

// One spawn and the argument that the make function should receive. The name becomes part of the
// test name, so it has to be unique and free of spaces.
struct ArgumentCase {
    const char* name;
    EntityType type;
    std::vector<std::int32_t> parameters;
    int argument;
};

class SpawnArgumentTest : public EntityFactoryTest, public ::testing::WithParamInterface<ArgumentCase> { };

TEST_P(SpawnArgumentTest, OnlyTheFirstParameterIsRead)
{
    const ArgumentCase& c = GetParam();
    EXPECT_EQ(argumentFor(c.type, c.parameters), c.argument);
}

// The rows cover the ways an argument is derived: taken as given (4 from { 4, 9 }), defaulted when
// empty (slime gives 0), turned into a flag (-7 gives 1), or fixed whatever is passed (lurker
// gives 1 for 5).
INSTANTIATE_TEST_SUITE_P(Entity, SpawnArgumentTest,
    ::testing::Values(ArgumentCase { "SlimeEmptyIsVariantZero", EntityType::SLIME, {}, 0 },
        ArgumentCase { "SlimeVariant", EntityType::SLIME, { 4, 9 }, 4 },
        ArgumentCase { "BatEmptyIsFalse", EntityType::BAT, {}, 0 },
        ArgumentCase { "BatNonzeroIsTrue", EntityType::BAT, { -7 }, 1 },
        ArgumentCase { "PiranhaFlag", EntityType::PIRANHA, { 1 }, 1 },
        ArgumentCase { "WispKind", EntityType::WISP, { 2 }, 2 },
        ArgumentCase { "LurkerFixedOne", EntityType::LURKER, { 5 }, 1 },
        ArgumentCase { "BonesFixedThree", EntityType::SUMMONED_BONES, {}, 3 },
        ArgumentCase { "ChimeraTailFixedZero", EntityType::BOSS_CHIMERA_TAIL, { 8 }, 0 },
        ArgumentCase { "GoblinNone", EntityType::GOBLIN, { 8 }, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntityFactoryTest, DemonFlagIsDrawnFromTheGameGenerator)
{
    for (std::uint32_t seed : { 1u, 2u, 3u, 4u, 5u, 6u }) {
        seedRandom(seed);
        // Works out the flag from the first number after seeding. Comparing with 0 also suits a
        // negative odd number, whose remainder is -1.
        const int expected = (randomInt() % 2 != 0) ? 1 : 0;
        // Seeding again rewinds the generator, so the factory draws the same number. An extra draw
        // before the flag would break the match, and the 7 passed in must have no effect.
        seedRandom(seed);
        EXPECT_EQ(argumentFor(EntityType::DEMON_DOG, { 7 }), expected) << seed;
    }
}

TEST_F(EntityFactoryTest, UnregisteredKindDrawsNothingFromTheGenerator)
{
    standIns.set(EntityType::DEMON_DOG, nullptr);
    standIns.set(EntityType::DEMON_ARMOR, nullptr);
    seedRandom(42);
    EXPECT_EQ(Entity::spawnEntity(EntityType::DEMON_ARMOR, {}), nullptr);
    // If the refused spawn had drawn a number, this would be the second of the sequence for seed
    // 42 and would be compared with the first one below.
    const int next = randomInt();
    seedRandom(42);
    EXPECT_EQ(randomInt(), next);
}

} // namespace

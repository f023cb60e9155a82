// The game's kind table as the kind folders fill it: every kind that room records or Entity::spawnEntity
// make has its line, and no other kind has one of those rules.

#include "game/Kinds.h"
#include "entity/Entity.h"
#include "entity/EntityFactory.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The identifiers are set up before a test asks for names, and registering the kinds fills the
// table that both tests read.
class KindsTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
};

// Checks both directions: a listed kind must be placeable by room records, and a kind that is not
// listed must not be. A new placeable kind therefore needs its name here and a higher count below.
TEST_F(KindsTest, RoomRecordsMakeTheEightyEightPlaceableKinds)
{
    const std::set<std::string> handled = { "Shop", "Doodad", "FairyCage", "Goblin", "Bat", "Lurker", "Slime", "Mimic",
        "Divebomber", "Crawler", "Piranha", "Minnow", "Rat", "Spider", "Spriggan", "Wisp", "Golem", "Harpy", "Thief",
        "ManeatingPlant", "Cultist", "Hand", "DemonDog", "DemonArmor", "Poltergeist", "Zombie", "Ghost",
        "SummonedBones", "ElementalMage", "Hopper", "Swooper", "Juggernaut", "FishMan", "Imp", "Tortoise", "TikiMan",
        "MiniMech", "FlyingMech", "BossGoblin", "BossDragon", "BossWorm", "BossWisp", "BossSpriggan", "BossGolem",
        "BossNecromancer", "BossAbomination", "BossZombieDragon", "BossBroodDemon", "BossBehemoth", "BossShadowKnight",
        "BossMech", "FinalBoss", "Spikes", "DartTrap", "BoulderTrap", "Boulder", "BoulderBlocker", "MagicTrap",
        "SpikeTrap", "SawBlade", "FireSpinner", "PendulumAxe", "GasTrapSpout", "Chest", "Shrine", "HoverText",
        "Trigger", "Item", "BreakableWall", "FallingDoor", "FallingDoorTrap", "Checkpoint", "LoadSavePoint", "Bonfire",
        "Grave", "MagicBlock", "TowerDoor", "Platform", "ElecTrap", "Conveyor", "Firefly", "Lever", "ExitDestination",
        "Spring", "Sign", "Haystack", "HealingStation", "PlayerMod" };
    // A set drops duplicates, so a name entered twice would show up here as 87.
    ASSERT_EQ(handled.size(), 88u);
    for (int value = 0; value < 256; ++value) {
        const auto type = static_cast<EntityType>(value);
        // The table is indexed by number and the list holds names; the identifier joins the two,
        // so a renamed kind fails here as well.
        const std::string identifier = entityTypeIdentifier(value);
        EXPECT_EQ(EntityFactory::getKind(type).fromRooms, handled.count(identifier) != 0) << value << " " << identifier;
    }
}

// Expected are 9 to 67 without 54, and 115 besides: 59 kinds. So 8, 54 and 68 must have no spawn
// rule.
TEST_F(KindsTest, SpawnEntityMakesTheCreaturesAndBossesButTheSprigganWeight)
{
    for (int value = 0; value < 256; ++value) {
        // A seed makes its vine (115) through the factory too.
        const bool spawned = (value >= 9 && value <= 67 && value != 54) || value == 115;
        // Which rule a kind has is left open; the test asks just whether it has one.
        EXPECT_EQ(
            EntityFactory::getKind(static_cast<EntityType>(value)).spawnRule != EntityFactory::SpawnRule::NOT_SPAWNED,
            spawned)
            << value;
    }
}

} // namespace

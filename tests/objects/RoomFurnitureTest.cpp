// The room furniture that acts on what touches it: levers, player modifiers, magic blocks, conveyor belts,
// springs, haystacks, healing stations, boulder blockers and fireflies. Made through the kind table and stepped
// by the engine's entity pass.

#include "entity/DamageInfo.h"
#include "entity/EntityFactory.h"
#include "entity/StatusEffect.h"
#include "level/EntityLocation.h"
#include "level/Tile.h"
#include "level/TileGridSupport.h"
#include "level/Trigger.h"
#include "objects/Conveyor.h"
#include "objects/HealingStation.h"
#include "objects/Lever.h"
#include "objects/MagicBlock.h"
#include "objects/PlayerModifier.h"
#include "objects/Spring.h"
#include "player/PlayerLevelTest.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 20 x 12 room with a floor on its last two rows.
const std::vector<std::string> ROOM
    = { "....................", "....................", "....................", "....................",
          "....................", "....................", "....................", "....................",
          "....................", "....................", "####################", "####################" };
constexpr float FLOOR_Y = 160.f;

class RoomFurnitureTest : public PlayerLevelTest {
protected:
    void SetUp() override
    {
        PlayerLevelTest::SetUp();
        level = makeTileLevel(ROOM);
        level->setEntities(&entities);
    }
    void pass(int steps)
    {
        for (int i = 0; i < steps; ++i)
            PlayerLevelTest::pass();
    }
    // A kind made as a room makes it: through the kind table, added to the level, then its record loaded.
    template <class T> std::shared_ptr<T> place(EntityType type, float px, float py, const EntityLocation& record)
    {
        std::shared_ptr<Entity> made = EntityFactory::createFromRecord(type, px, py, level.get(), record);
        EXPECT_NE(made, nullptr);
        if (!made)
            return nullptr;
        level->addEntity(made);
        made->load(record);
        return std::dynamic_pointer_cast<T>(made);
    }
    template <class T> std::shared_ptr<T> place(EntityType type, float px, float py)
    {
        return place<T>(type, px, py, EntityLocation(Entity::getEntityStringIdentifier(type), px, py));
    }
};

// Every kind saves its properties and reads them back: saving a loaded record and loading it again gives the same
// properties. The spring keeps a stun duration written under the old spelling "stunduration" and writes
// "stunDuration" only; a fresh healing station saves the spring's defaults; out-of-range values are kept in range.
TEST_F(RoomFurnitureTest, PropertiesSaveAndLoadAsOneTable)
{
    struct Case {
        EntityType type;
        std::vector<EntityVariable> given;
        std::vector<EntityVariable> saved; // what a save of the loaded record writes after the base record
    };
    const Case cases[] = {
        { EntityType::SPRING,
            { { "facing", std::int32_t { 2 } }, { "stuns", false }, { "stunduration", std::int32_t { 90 } },
                { "strength", std::int32_t { 8 } }, { "cooldown", std::int32_t { 12 } } },
            { { "facing", std::int32_t { 2 } }, { "stuns", false }, { "stunDuration", std::int32_t { 90 } },
                { "strength", std::int32_t { 8 } }, { "cooldown", std::int32_t { 12 } } } },
        { EntityType::SPRING, { { "facing", std::int32_t { -3 } }, { "strength", std::int32_t { 400 } } },
            { { "facing", std::int32_t { 1 } }, { "stuns", true }, { "stunDuration", std::int32_t { 30 } },
                { "strength", std::int32_t { 255 } }, { "cooldown", std::int32_t { 30 } } } },
        { EntityType::HEALING_STATION, {},
            { { "facing", std::int32_t { 1 } }, { "stuns", true }, { "stunDuration", std::int32_t { 30 } },
                { "strength", std::int32_t { 5 } }, { "cooldown", std::int32_t { 30 } } } },
        { EntityType::HEALING_STATION, { { "stunDuration", std::int32_t { 7 } }, { "facing", std::int32_t { 3 } } },
            { { "facing", std::int32_t { 3 } }, { "stuns", true }, { "stunDuration", std::int32_t { 7 } },
                { "strength", std::int32_t { 5 } }, { "cooldown", std::int32_t { 30 } } } },
        { EntityType::HAYSTACK, { { "facing", std::int32_t { 0 } } }, { { "facing", std::int32_t { 0 } } } },
        { EntityType::CONVEYOR, { { "tileW", std::int32_t { 5 } }, { "facingLeft", true } },
            { { "tileW", std::int32_t { 5 } }, { "facingLeft", true } } },
        { EntityType::CONVEYOR, { { "tileW", std::int32_t { 1000000 } } },
            { { "tileW", std::int32_t { 7 } }, { "facingLeft", false } } },
        { EntityType::CONVEYOR, { { "tileW", std::int32_t { -4 } } },
            { { "tileW", std::int32_t { 1 } }, { "facingLeft", false } } },
        { EntityType::PLAYER_MOD,
            { { "modType", std::int32_t { 4 } }, { "amount", std::int32_t { 3 } }, { "vec.x", std::int32_t { -2 } },
                { "vec.y", std::int32_t { -6 } }, { "w", std::int32_t { 40 } }, { "h", std::int32_t { 24 } } },
            { { "modType", std::int32_t { 4 } }, { "amount", std::int32_t { 3 } }, { "vec.x", std::int32_t { -2 } },
                { "vec.y", std::int32_t { -6 } }, { "w", std::int32_t { 40 } }, { "h", std::int32_t { 24 } } } },
        { EntityType::MAGIC_BLOCK, { { "blockType", std::int32_t { 2 } } }, { { "blockType", std::int32_t { 2 } } } },
        { EntityType::BOULDER_BLOCKER, { { "facingLeft", true } }, { { "facingLeft", true } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Entity::getEntityStringIdentifier(c.type));
        EntityLocation record(Entity::getEntityStringIdentifier(c.type), 32.f, 32.f);
        record.variables = c.given;
        auto first = place<Entity>(c.type, 32.f, 32.f, record);
        ASSERT_NE(first, nullptr);
        EntityLocation saved;
        first->save(saved);
        ASSERT_EQ(saved.variables.size(), c.saved.size());
        for (std::size_t i = 0; i < c.saved.size(); ++i) {
            EXPECT_EQ(saved.variables[i].name, c.saved[i].name);
            EXPECT_EQ(saved.variables[i].kind, c.saved[i].kind) << c.saved[i].name;
            EXPECT_EQ(saved.variables[i].value, c.saved[i].value) << c.saved[i].name;
        }
        // The saved record loads back to the same properties.
        auto second = place<Entity>(c.type, 32.f, 32.f, saved);
        EntityLocation again;
        second->save(again);
        ASSERT_EQ(again.variables.size(), saved.variables.size());
        for (std::size_t i = 0; i < saved.variables.size(); ++i)
            EXPECT_EQ(again.variables[i].value, saved.variables[i].value) << saved.variables[i].name;
        EXPECT_EQ(second->width, first->width);
        EXPECT_EQ(second->height, first->height);
    }
}

// Sizes from a room: a belt of five tiles is 80 pixels wide; a player zone saved as 40 x 24 covers that.
TEST_F(RoomFurnitureTest, RoomDataSizesTheBeltAndTheZone)
{
    EntityLocation belt("Conveyor", 0.f, 0.f);
    belt.variables.emplace_back("tileW", std::int32_t { 5 });
    EXPECT_EQ(place<ConveyorBelt>(EntityType::CONVEYOR, 16.f, 144.f, belt)->width, 80.f);
    EntityLocation zone("PlayerMod", 0.f, 0.f);
    zone.variables.emplace_back("w", std::int32_t { 40 });
    zone.variables.emplace_back("h", std::int32_t { 24 });
    auto mod = place<PlayerMod>(EntityType::PLAYER_MOD, 16.f, 16.f, zone);
    EXPECT_EQ(mod->width, 40.f);
    EXPECT_EQ(mod->height, 24.f);
}

// A spring facing up under a falling knight stops the fall, throws him up with its strength, stuns him for its
// stun duration and cannot fire again until it has relaxed (30 steps by default); with a cooldown of 0 it relaxes
// in one step.
TEST_F(RoomFurnitureTest, ASpringLaunchesAndStunsAndRelaxesBeforeItFiresAgain)
{
    auto spring = place<Spring>(EntityType::SPRING, 96.f, FLOOR_Y - 16.f);
    auto knight = newPlayer(96.f, FLOOR_Y - 16.f - 40.f);
    knight->vy = 3.f;
    int launchedAt = -1;
    for (int i = 0; i < 40 && launchedAt < 0; ++i) {
        pass(1);
        if (spring->compression > 0.f)
            launchedAt = i;
    }
    ASSERT_GE(launchedAt, 0) << "the falling knight reached the spring";
    EXPECT_LT(knight->vy, -2.f) << "thrown upward";
    EXPECT_TRUE(knight->hasStatusEffect(STATUS_STUNNED));
    const StatusEffect* stun = knight->getStatusEffect(STATUS_STUNNED);
    ASSERT_NE(stun, nullptr);
    EXPECT_GE(stun->duration, 28);
    EXPECT_LE(stun->duration, 30);

    // It relaxes over 30 steps; until then a knight in it is not thrown again.
    knight->hp = knight->maxHp;
    int relaxed = 0;
    while (spring->compression > 0.f && relaxed < 100) {
        spring->step();
        ++relaxed;
    }
    EXPECT_GE(relaxed, 29);
    EXPECT_LE(relaxed, 31);

    spring->cooldown = 0;
    spring->compression = 1.f;
    spring->step();
    EXPECT_EQ(spring->compression, 0.f);
}

// Only bodies with mass that are solid, units, chests or weapons are launched.
TEST_F(RoomFurnitureTest, ASpringLeavesWeightlessAndLooseThingsAlone)
{
    auto spring = place<Spring>(EntityType::SPRING, 96.f, FLOOR_Y - 16.f);
    auto other = place<Spring>(EntityType::SPRING, 96.f, FLOOR_Y - 16.f);
    spring->doCollision(other);
    EXPECT_EQ(spring->compression, 0.f) << "another spring has no mass and is not solid";
    auto station = place<HealingStation>(EntityType::HEALING_STATION, 96.f, FLOOR_Y - 16.f);
    station->mass = 10.f;
    spring->doCollision(station);
    EXPECT_EQ(spring->compression, 0.f) << "a non-solid thing that is neither unit, chest nor weapon";
}

// The player-modifier zones, one per kind, on a knight standing in them for a few steps.
TEST_F(RoomFurnitureTest, PlayerModifierTable)
{
    struct Case {
        std::int32_t modType;
        std::int32_t amount;
        float startHp; // < 0: leave as made
        std::int32_t startLevel;
        float hp; // < 0: not checked
        std::int32_t level; // < 0: not checked
    };
    const Case cases[] = {
        { PlayerMod::SET_HP_VALUE, 5, -1.f, 1, 5.f, -1 },
        // A zone never takes a living player to 0 hit points.
        { PlayerMod::SET_HP_VALUE, 0, -1.f, 1, 1.f, -1 },
        { PlayerMod::SET_HP_VALUE, -20, -1.f, 1, 1.f, -1 },
        { PlayerMod::SET_HP_PERCENT, 0, -1.f, 1, 1.f, -1 },
        { PlayerMod::SET_HP_PERCENT, 150, 3.f, 1, -2.f, -1 }, // -2: full
        { PlayerMod::LEVEL_UP, 2, -1.f, 1, -1.f, 3 },
        { PlayerMod::LEVEL_UP_TO, 5, -1.f, 3, -1.f, 5 },
        { PlayerMod::LEVEL_UP_TO, 5, -1.f, 6, -1.f, 6 },
        // A room's amount is held to what a level can be: no wrap, no level taken away.
        { PlayerMod::LEVEL_UP, 2147483647, -1.f, 1, -1.f, 1 + PlayerMod::MOST_LEVELS },
        { PlayerMod::LEVEL_UP, -3, -1.f, 4, -1.f, 4 },
        { PlayerMod::LEVEL_UP_TO, 2147483647, -1.f, 3, -1.f, PlayerMod::MOST_LEVELS },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PlayerMod::modTypeToString(c.modType) + " " + std::to_string(c.amount));
        EntityLocation record("PlayerMod", 0.f, 0.f);
        record.variables.emplace_back("modType", c.modType);
        record.variables.emplace_back("amount", c.amount);
        record.variables.emplace_back("w", std::int32_t { 48 });
        record.variables.emplace_back("h", std::int32_t { 48 });
        auto zone = place<PlayerMod>(EntityType::PLAYER_MOD, 64.f, FLOOR_Y - 48.f, record);
        auto knight = newPlayer(72.f, FLOOR_Y - 32.f);
        knight->experienceLevel = c.startLevel;
        if (c.startHp >= 0.f)
            knight->hp = c.startHp;
        const std::int32_t pointsBefore = knight->affinityPoints;
        pass(5);
        EXPECT_EQ(knight->affinityPoints - pointsBefore, knight->experienceLevel - c.startLevel);
        EXPECT_GE(zone->useCounts[0], 1);
        if (c.hp == -2.f) {
            EXPECT_EQ(knight->hp, knight->maxHp);
        } else if (c.hp >= 0.f) {
            EXPECT_EQ(knight->hp, c.hp);
        }
        if (c.level >= 0) {
            EXPECT_EQ(knight->experienceLevel, c.level);
        }
        EXPECT_FALSE(knight->dead);
        release();
        level = makeTileLevel(ROOM);
        level->setEntities(&entities);
    }
}

// A push zone stuns for 5 steps and sets the velocity; monsters and other things are not touched.
TEST_F(RoomFurnitureTest, APushZoneStunsAndThrowsOnlyPlayers)
{
    EntityLocation record("PlayerMod", 0.f, 0.f);
    record.variables.emplace_back("modType", std::int32_t { PlayerMod::PUSH });
    record.variables.emplace_back("vec.x", std::int32_t { 3 });
    record.variables.emplace_back("vec.y", std::int32_t { -4 });
    auto zone = place<PlayerMod>(EntityType::PLAYER_MOD, 64.f, FLOOR_Y - 16.f, record);
    auto knight = newPlayer(64.f, FLOOR_Y - 32.f);
    zone->doCollision(knight);
    EXPECT_EQ(knight->vx, 3.f);
    EXPECT_EQ(knight->vy, -4.f);
    ASSERT_TRUE(knight->hasStatusEffect(STATUS_STUNNED));
    EXPECT_EQ(knight->getStatusEffect(STATUS_STUNNED)->duration, 5);
    auto spring = place<Spring>(EntityType::SPRING, 64.f, FLOOR_Y - 16.f);
    zone->doCollision(spring);
    EXPECT_EQ(spring->vx, 0.f);
    EXPECT_EQ(zone->useCounts[1], 0);
}

// The vector of a push or teleport zone comes from a room record or the wire: a push is held to the strongest
// spring's, and a teleport leads only to a point of the level.
TEST_F(RoomFurnitureTest, APushOrTeleportZoneKeepsThePlayerOnTheLevel)
{
    struct Case {
        std::int32_t modType;
        std::int32_t vecX;
        std::int32_t vecY;
        float x; // the player's place or velocity after contact
        float y;
    };
    const Case cases[] = {
        { PlayerMod::PUSH, 2147483647, -2147483647 - 1, PlayerMod::MOST_PUSH, -PlayerMod::MOST_PUSH },
        { PlayerMod::TELEPORT, 200, 96, 200.f, 96.f },
        { PlayerMod::TELEPORT, 2147483647, 96, 64.f, FLOOR_Y - 32.f },
        { PlayerMod::TELEPORT, 200, -5000, 64.f, FLOOR_Y - 32.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PlayerMod::modTypeToString(c.modType) + " " + std::to_string(c.vecX) + ", "
            + std::to_string(c.vecY));
        EntityLocation record("PlayerMod", 0.f, 0.f);
        record.variables.emplace_back("modType", c.modType);
        record.variables.emplace_back("vec.x", c.vecX);
        record.variables.emplace_back("vec.y", c.vecY);
        auto zone = place<PlayerMod>(EntityType::PLAYER_MOD, 64.f, FLOOR_Y - 16.f, record);
        auto knight = newPlayer(64.f, FLOOR_Y - 32.f);
        zone->doCollision(knight);
        if (c.modType == PlayerMod::PUSH) {
            EXPECT_EQ(knight->vx, c.x);
            EXPECT_EQ(knight->vy, c.y);
        } else {
            EXPECT_EQ(knight->x, c.x);
            EXPECT_EQ(knight->y, c.y);
        }
        release();
        level = makeTileLevel(ROOM);
        level->setEntities(&entities);
    }
}

// A toggle lever flips once for two hits 5 steps apart and back for a hit 10 steps after the first; a one-way
// lever that is on stays on, though the hit lands. A linked trigger's input follows the lever.
TEST_F(RoomFurnitureTest, LeverToggleAndOneWayModes)
{
    auto lever = place<Lever>(EntityType::LEVER, 64.f, FLOOR_Y - 16.f);
    auto knight = newPlayer(200.f, FLOOR_Y - 32.f);
    DamageInfo hit(5, 0, false, knight, knight);
    EXPECT_EQ(lever->hurt(hit), 1);
    EXPECT_TRUE(lever->on);
    pass(5);
    EXPECT_EQ(lever->hurt(hit), 0);
    EXPECT_TRUE(lever->on);
    pass(5);
    EXPECT_EQ(lever->hurt(hit), 1);
    EXPECT_FALSE(lever->on);
    EXPECT_EQ(lever->hp, lever->maxHp);

    auto oneWay = place<Lever>(EntityType::LEVER, 96.f, FLOOR_Y - 16.f);
    oneWay->mode = Lever::LEVER_ONE_WAY;
    EXPECT_EQ(oneWay->hurt(hit), 1);
    EXPECT_TRUE(oneWay->on);
    pass(10);
    EXPECT_FALSE(oneWay->toggle());
    EXPECT_EQ(oneWay->cooldown, 0) << "a refused flip starts no cooldown";
    EXPECT_EQ(oneWay->hurt(hit), 1) << "the hit still lands";
    EXPECT_TRUE(oneWay->on);

    // Linked in the editor to a trigger (and to the other lever): only the trigger's input follows.
    auto trigger = place<Trigger>(EntityType::TRIGGER, 160.f, 64.f);
    ASSERT_NE(trigger, nullptr);
    trigger->uid = "t1";
    lever->links = { "t1", "missing", "l2" };
    oneWay->uid = "l2";
    lever->processEditorLinks({ { "t1", trigger }, { "l2", oneWay } });
    EXPECT_EQ(lever->linkedEntities.size(), 2u);
    lever->hurt(hit);
    pass(1);
    EXPECT_TRUE(trigger->inputValue);
    EXPECT_TRUE(oneWay->on);
}

// A belt carries a knight resting on it 30 pixels a second in its direction and stays where it is; one beside
// it is not carried.
TEST_F(RoomFurnitureTest, ABeltCarriesWhatRestsOnIt)
{
    EntityLocation record("Conveyor", 0.f, 0.f);
    record.variables.emplace_back("tileW", std::int32_t { 7 });
    auto belt = place<ConveyorBelt>(EntityType::CONVEYOR, 64.f, FLOOR_Y - 16.f, record);
    auto rider = newPlayer(80.f, FLOOR_Y - 16.f - 32.f);
    auto beside = newPlayer(200.f, FLOOR_Y - 32.f);
    pass(30); // settle onto the belt
    const float riderStart = rider->x;
    const float besideStart = beside->x;
    pass(60);
    EXPECT_NEAR(rider->x - riderStart, 30.f, 1.5f);
    EXPECT_EQ(belt->x, 64.f);
    EXPECT_EQ(beside->x, besideStart);
}

// A collapsing block: a knight landing on it makes it fall exactly 60 steps later; it comes back no sooner than
// 120 steps after and then stands untriggered; a knight jumping up through it does not trigger it.
TEST_F(RoomFurnitureTest, ACollapsingBlockFallsUnderALandingPlayerAndRebuilds)
{
    auto block = place<MagicBlock>(EntityType::MAGIC_BLOCK, 96.f, 96.f);
    pass(1);
    EXPECT_EQ(level->getTile(6, 6)->type, Tile::PLATFORM);
    auto jumper = newPlayer(96.f, 96.f);
    jumper->vy = -3.f;
    block->doCollision(jumper);
    EXPECT_FALSE(block->triggered);
    auto knight = newPlayer(96.f, 96.f - 32.f + 1.f);
    knight->vy = 0.f;
    block->doCollision(knight);
    ASSERT_TRUE(block->triggered);
    int fell = 0;
    while (block->collidesWithEntities && fell < 200) {
        block->step();
        ++fell;
    }
    EXPECT_EQ(fell, 60);
    EXPECT_EQ(level->getTile(6, 6)->type, Tile::EMPTY);
    int back = 0;
    while (!block->collidesWithEntities && back < 400) {
        block->step();
        ++back;
    }
    EXPECT_GE(back, 120);
    EXPECT_LT(back, 160);
    EXPECT_EQ(level->getTile(6, 6)->type, Tile::PLATFORM);
    EXPECT_FALSE(block->triggered);
}

// States from the wire are checked: a belt's width stays 1 to 7 tiles, a zone's size a finite 1 to 4096, a lever's
// mode one of the three, a spring's facing one of the four.
TEST_F(RoomFurnitureTest, CopiesKeepWireValuesInRange)
{
    ClientLevel client;
    auto belt = makeClientCopy<ConveyorBelt>(EntityType::CONVEYOR, *client.level);
    EntityState state(EntityType::CONVEYOR, 10.f, 20.f);
    state.owner = 250;
    state.dx = 1e9f;
    belt->setEntityState(state);
    EXPECT_EQ(belt->tileW, ConveyorBelt::MAX_TILE_W);
    EXPECT_EQ(belt->width, 112.f);
    state.owner = 0;
    belt->setEntityState(state);
    EXPECT_EQ(belt->tileW, ConveyorBelt::MIN_TILE_W);

    auto zone = makeClientCopy<PlayerMod>(EntityType::PLAYER_MOD, *client.level);
    EntityState zoneState(EntityType::PLAYER_MOD, 0.f, 0.f);
    zoneState.dx = std::numeric_limits<float>::quiet_NaN();
    zoneState.dy = 1e30f;
    zone->setEntityState(zoneState);
    EXPECT_TRUE(std::isfinite(zone->width));
    EXPECT_EQ(zone->height, PlayerMod::MAX_SIDE);

    auto lever = makeClientCopy<Lever>(EntityType::LEVER, *client.level);
    EntityState leverState(EntityType::LEVER, 0.f, 0.f);
    leverState.flags2 = 77;
    lever->setEntityState(leverState);
    EXPECT_EQ(lever->mode, Lever::LEVER_TOGGLE);

    auto spring = makeClientCopy<Spring>(EntityType::SPRING, *client.level);
    EntityState springState(EntityType::SPRING, 0.f, 0.f);
    springState.flags = 0x1FF07u; // facing 7, strength 255, stuns
    spring->setEntityState(springState);
    EXPECT_EQ(spring->facing, 3);
    EXPECT_EQ(spring->strength, 255);
    EXPECT_TRUE(spring->stuns);
}

// The copy's first state makes its tile agree with the received standing flag, even when its own flag matches.
TEST_F(RoomFurnitureTest, ABlockCopyTakesItsTileFromItsFirstState)
{
    ClientLevel client;
    auto block = makeClientCopy<MagicBlock>(EntityType::MAGIC_BLOCK, *client.level);
    client.level->setTilePlatform(2, 2, false, false, false);
    EntityState state(EntityType::MAGIC_BLOCK, 32.f, 32.f);
    state.flags = 2u; // standing
    block->setEntityState(state);
    EXPECT_EQ(client.level->getTile(2, 2)->type, Tile::PLATFORM);
}

// A custom world's static block (type 3) reaches a client as what it is: the copy shows the type's cell and leaves
// its tile as the host has it; a type no room gives (negative) is not taken.
TEST_F(RoomFurnitureTest, ABlockCopyTakesItsTypeFromTheState)
{
    EntityLocation record("MagicBlock", 32.f, 32.f);
    record.variables.emplace_back("blockType", 3);
    const auto block = place<MagicBlock>(EntityType::MAGIC_BLOCK, 32.f, 32.f, record);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->blockType, 3);
    pass(2);

    ClientLevel client;
    auto copy = makeClientCopy<MagicBlock>(EntityType::MAGIC_BLOCK, *client.level);
    ASSERT_TRUE(copy);
    const int before = client.level->getTile(2, 2)->type;
    copy->setEntityState(block->getEntityState());
    EXPECT_EQ(copy->blockType, 3);
    EXPECT_EQ(copy->blockSprite.getFrame(), block->blockSprite.getFrame());
    EXPECT_EQ(client.level->getTile(2, 2)->type, before) << "no platform the host lacks";

    EntityState forged = block->getEntityState();
    forged.flags2 = static_cast<std::uint32_t>(-1);
    copy->setEntityState(forged);
    EXPECT_EQ(copy->blockType, 3);
}

} // namespace

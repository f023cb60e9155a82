// Falling doors and the traps that drop them, made through the kind table and stepped by the entity pass: the
// trap's count of players facing it, the drop and landing, the cells a door holds and gives back, the crush, the
// hits a door takes, the gas chamber's two doors and the states a client takes.
#include "entity/EntityFactory.h"
#include "level/EntityLocation.h"
#include "level/TileGridSupport.h"
#include "objects/FallingDoor.h"
#include "objects/GasTrap.h"
#include "player/PlayerLevelTest.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class FallingDoorTest : public PlayerLevelTest {
protected:
    void SetUp() override
    {
        PlayerLevelTest::SetUp();
        // Sixteen tiles wide and nine high; the ceiling is row 0, the floor row 8 (y = 128); a one-way platform
        // crosses column 7 at row 5.
        level = makeTileLevel({
            "################",
            "#..............#",
            "#..............#",
            "#..............#",
            "#..............#",
            "#.....---......#",
            "#..............#",
            "#..............#",
            "################",
        });
        level->setEntities(&entities);
    }
    template <class T> std::shared_ptr<T> make(EntityType type, float x, float y, const EntityLocation* record = nullptr)
    {
        EntityFactory::Making making;
        making.x = x;
        making.y = y;
        making.level = level.get();
        making.record = record;
        const EntityFactory::KindLine& line = EntityFactory::getKind(type);
        std::shared_ptr<Entity> made = line.make != nullptr ? line.make(making) : nullptr;
        if (made) {
            level->addEntity(made);
            if (record != nullptr)
                made->load(*record);
        }
        return std::dynamic_pointer_cast<T>(made);
    }
    // Passes until the condition holds; the number of passes run, or -1 when it never held within the limit.
    template <class F> int passUntil(F condition, int limit)
    {
        for (int i = 1; i <= limit; ++i) {
            pass();
            if (condition())
                return i;
        }
        return -1;
    }
    bool solidColumn(int column, int fromRow, int toRow) const
    {
        for (int row = fromRow; row <= toRow; ++row)
            if (!level->isTileSolid(column, row))
                return false;
        return true;
    }
};

// Players facing the zone's centre count one contact each per pass; the tenth drops the door. A player facing
// away from the centre never counts.
TEST_F(FallingDoorTest, ATrapDropsItsDoorAtTheTenthContactOfAPlayerFacingItsCentre)
{
    struct Case {
        const char* name;
        std::vector<std::pair<float, bool>> players; // x and facing left
        int passes;
    };
    const Case cases[] = {
        { "one player left of the centre facing right", { { 80.f, false } }, 10 },
        { "two players, one on each side, facing the centre", { { 80.f, false }, { 150.f, true } }, 5 },
        { "a player left of the centre facing away", { { 80.f, true } }, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        release();
        SetUp();
        const auto trap = make<FallingDoorTrap>(EntityType::FALLING_DOOR_TRAP, 120.f, 112.f);
        ASSERT_TRUE(trap);
        ASSERT_TRUE(trap->door);
        pass(); // the trap lays itself out on its first step
        EXPECT_FLOAT_EQ(trap->width, 96.f);
        EXPECT_FLOAT_EQ(trap->y, 16.f); // from the ceiling down to its floor
        for (const auto& [px, left] : c.players) {
            const auto player = newPlayer(px, 100.f);
            player->facingLeft = left;
        }
        // The players' own steps settle them on the floor and keep their facing (no input).
        EXPECT_EQ(passUntil([&] { return trap->door->shut; }, 30), c.passes);
        EXPECT_EQ(trap->collidesWithEntities, c.passes < 0);
    }
}

// A dropped door starts one tile below the ceiling, lands with its bottom one pixel inside the floor and holds
// every free cell of its column, the one-way platform's included; raised, it gives the cells back and the
// platform is a platform again.
TEST_F(FallingDoorTest, ADoorHoldsItsColumnWhileDownAndGivesThePlatformBack)
{
    const auto trap = make<FallingDoorTrap>(EntityType::FALLING_DOOR_TRAP, 112.f, 112.f);
    ASSERT_TRUE(trap);
    pass();
    const std::shared_ptr<FallingDoor> door = trap->door;
    trap->slamDoorShut();
    EXPECT_FLOAT_EQ(door->y, 16.f);
    EXPECT_FLOAT_EQ(door->height, 0.f);
    const int landed = passUntil([&] { return !door->falling; }, 120);
    ASSERT_GT(landed, 0);
    EXPECT_FLOAT_EQ(door->y + door->height, 129.f);
    pass(); // the last row fills once the door is full
    EXPECT_TRUE(solidColumn(7, 1, 7));
    EXPECT_EQ(door->heldTiles.size(), 7u);
    EXPECT_FALSE(door->invulnerable);

    door->raise();
    EXPECT_TRUE(door->heldTiles.empty());
    for (int row = 1; row <= 7; ++row)
        EXPECT_EQ(level->isTileSolid(7, row), false) << row;
    EXPECT_EQ(level->getTile(7, 5)->type, Tile::PLATFORM);
    EXPECT_TRUE(level->getTile(7, 5)->platform);
    EXPECT_EQ(passUntil([&] { return !door->raising; }, 400) > 0, true);
    EXPECT_FLOAT_EQ(door->height, 0.f);
}

// A knight under a dropping door is pushed aside and takes the door's damage once; the door does not hit him
// again within its cooldown. He stands on the platform, where the door is still slower than half his height,
// so that its lower edge passes over his middle in one of its steps.
TEST_F(FallingDoorTest, AFallingDoorCrushesAKnightUnderItOnce)
{
    const auto knight = newPlayer(108.f, 60.f);
    knight->hp = knight->maxHp = 1000.f;
    for (int i = 0; i < 10; ++i)
        pass();
    const auto door = make<FallingDoor>(EntityType::FALLING_DOOR, 112.f, 64.f);
    ASSERT_TRUE(door);
    door->slamShut();
    const float before = knight->hp;
    const float startX = knight->getCenterX();
    std::vector<float> hits; // the hp each hit took
    float last = before;
    for (int i = 0; i < 61 && knight->hp > 0.f; ++i) {
        pass();
        if (knight->hp < last)
            hits.push_back(last - knight->hp);
        last = knight->hp;
    }
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_LT(knight->getCenterX(), startX); // pushed away from the door's centre
}

// Hits on a door that never dropped or on an arena gate do nothing; a dropped door dies after 50 points and its
// cells become free.
TEST_F(FallingDoorTest, OnlyADroppedDoorThatIsNoGateCanBeBroken)
{
    EntityLocation gateRecord("FallingDoor", 48.f, 64.f);
    gateRecord.variables.emplace_back("arenaGate", true);
    const auto gate = make<FallingDoor>(EntityType::FALLING_DOOR, 48.f, 64.f, &gateRecord);
    const auto door = make<FallingDoor>(EntityType::FALLING_DOOR, 176.f, 64.f);
    ASSERT_TRUE(gate && door);
    EXPECT_FLOAT_EQ(gate->y, 16.f);
    EXPECT_FLOAT_EQ(gate->height, 112.f); // ceiling to floor
    for (const auto& target : { gate, door }) {
        DamageInfo hit(60, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
        EXPECT_EQ(target->hurt(hit), 0);
        EXPECT_FALSE(target->dead);
    }
    door->slamShut();
    ASSERT_GT(passUntil([&] { return !door->falling; }, 120), 0);
    pass();
    ASSERT_TRUE(solidColumn(11, 1, 7));
    DamageInfo hit(60, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
    door->hurt(hit);
    EXPECT_TRUE(door->dead);
    for (int row = 1; row <= 7; ++row)
        EXPECT_FALSE(level->isTileSolid(11, row)) << row;
}

// A gas chamber builds its two trapped doors; a player tripping the left one shuts both and releases the gas;
// when the gas runs out, the doors go and give their cells back.
TEST_F(FallingDoorTest, AGasChamberShutsBothDoorsAndOpensWhenTheGasIsGone)
{
    const auto spout = make<GasTrap>(EntityType::GAS_TRAP_SPOUT, 120.f, 40.f);
    ASSERT_TRUE(spout);
    pass();
    ASSERT_TRUE(spout->leftDoorTrap && spout->rightDoorTrap);
    const auto left = std::dynamic_pointer_cast<FallingDoorTrap>(spout->leftDoorTrap);
    const auto right = std::dynamic_pointer_cast<FallingDoorTrap>(spout->rightDoorTrap);
    ASSERT_TRUE(left && right);
    // Inside the chamber, right of the left door's zone centre, walking out towards it.
    const auto player = newPlayer(left->getCenterX() + 20.f, 100.f);
    player->facingLeft = true;
    ASSERT_GT(passUntil([&] { return spout->cloudReleased; }, 40), 0);
    EXPECT_TRUE(left->door->shut);
    EXPECT_TRUE(right->door->shut);
    ASSERT_GT(passUntil([&] { return !left->door->falling && !right->door->falling; }, 120), 0);
    pass();
    const int leftColumn = static_cast<int>(left->door->getCenterX()) / 16;
    EXPECT_TRUE(level->isTileSolid(leftColumn, 6));
    ASSERT_GT(passUntil([&] { return !spout->cloud; }, GasTrapCloud::LIFE + 60), 0);
    pass();
    EXPECT_FALSE(level->isTileSolid(leftColumn, 6));
}

// What a client takes from the wire: a door type outside the three kinds is refused and the copy keeps its own;
// a valid state is taken whole.
TEST_F(FallingDoorTest, AClientCopyRefusesAnUnknownDoorType)
{
    ClientLevel client;
    const auto copy = client.copy<FallingDoor>(EntityType::FALLING_DOOR);
    ASSERT_TRUE(copy);
    struct Case {
        std::uint32_t flags;
        std::int32_t doorType;
    };
    const Case cases[] = {
        { (2u << 24) | 4u, FALLING_DOOR_FOREST_TEMPLE },
        { (7u << 24) | 4u, FALLING_DOOR_FOREST_TEMPLE }, // refused: keeps the last
        { (255u << 24), FALLING_DOOR_FOREST_TEMPLE },
        { (1u << 24), FALLING_DOOR_ARENA_GATE },
    };
    for (const Case& c : cases) {
        EntityState state;
        state.x = 32.f;
        state.y = 16.f;
        state.dx = 40.f;
        state.flags = c.flags;
        copy->setEntityState(state);
        EXPECT_EQ(copy->doorType, c.doorType) << (c.flags >> 24);
        EXPECT_FLOAT_EQ(copy->height, 40.f);
    }
}

// The editor's modify action walks the four pairs of facing and entrance.
TEST_F(FallingDoorTest, EditorModCyclesFacingAndEntrance)
{
    const auto door = make<FallingDoor>(EntityType::FALLING_DOOR, 48.f, 64.f);
    ASSERT_TRUE(door);
    for (const char* ending : { "0/0", "1/1", "0/1", "1/0", "0/0" }) {
        const std::string text = door->editorMod();
        EXPECT_EQ(text.substr(text.size() - 3), ending) << text;
    }
}

} // namespace

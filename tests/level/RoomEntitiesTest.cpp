/*
 * Checks how a room turns its stored records into live entities and back. The fixture registers
 * the game's kinds and swaps the goblin's make function for one that returns a LinkRecorder, so a
 * test can read what an entity was loaded from and what it was offered for its links. Tests fill
 * entityLocations, call createEntities and look entities up by index, which relies on them being
 * appended in record order. With a Level, entities go to the level's list instead, and the tests
 * then keep the lifetimes of entity, list and level in step. Skipped and unknown records are
 * recognised by their log lines.
 */
#include "base/Random.h"
#include "entity/Entity.h"
#include "entity/EntityFactory.h"
#include "entity/EntityTestSupport.h"
#include "game/Kinds.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/Trigger.h"
#include "objects/BoulderBlocker.h"
#include "objects/Checkpoint.h"
#include "objects/ExitDestination.h"
#include "objects/Firefly.h"
#include "objects/HoverText.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A stand-in creature that remembers the uids offered to it for its links and what it was loaded from.
class LinkRecorder : public Entity {
public:
    LinkRecorder()
        : Entity(0.f, EntityType::GOBLIN, 0.f, 10.f, 10.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid) override
    {
        // Cleared first, so offered shows the latest call alone, while linkCalls adds up and would
        // reveal a second round of linking.
        offered.clear();
        for (const auto& [key, entity] : entitiesByUid)
            offered[key] = entity.get(); // not owned: the map offered holds this recorder too
        ++linkCalls;
    }
    void load(const EntityLocation& location) override { loadedFrom = location.uid; }
    void save(EntityLocation& location) override
    {
        // Fixed text, whatever kind the recorder was made for; the storing test at the end expects
        // this name.
        location.type = "Goblin";
        location.uid = uid;
        location.x = x;
        location.y = y;
    }

    std::map<std::string, Entity*> offered;
    int linkCalls = 0;
    // Tells "load was not called" apart from "loaded from a record with an empty uid".
    std::string loadedFrom = "-";
};

std::shared_ptr<Entity> makeRecorder(const EntityFactory::Making&)
{
    return std::make_shared<LinkRecorder>();
}

// Builds a record with its position in pixels from the corner of the room's cell. Without a uid
// the entity is not offered to others as a link target.
EntityLocation place(
    const std::string& type, float x, float y, const std::string& uid = "", std::vector<std::string> links = {})
{
    EntityLocation location;
    location.type = type;
    location.x = x;
    location.y = y;
    location.uid = uid;
    location.links = std::move(links);
    return location;
}

class RoomEntitiesTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
        // The static_casts to LinkRecorder in the tests below are valid only because every
        // "Goblin" record is made by this function.
        standIns.set(EntityType::GOBLIN, &makeRecorder);
    }
    void TearDown() override
    {
        // Detaches the entities before the fixture's list is destroyed. Each pointer is
        // dereferenced, so a test must not leave a null in this list.
        for (auto& entity : entities)
            entity->setLevel(nullptr);
        TempFolderTest::TearDown();
    }

    // One cell of 12 x 8 tiles. At 16 pixels a tile that is 192 x 128 pixels, the step between
    // neighbouring cells in the position checks.
    Room room { 0, 5, 1, 1, 12, 8 };
    EntityList entities;
    StandInMakers standIns;
};

TEST_F(RoomEntitiesTest, PositionsAreRelativeToTheRoomCellAndRounded)
{
    // The sum is rounded, not the record's own offset: in cell (1, 0) the second record gives 192
    // - 4.5 = 187.5 and so 188, whereas rounding -4.5 first would give 187.
    room.entityLocations = { place("Checkpoint", 4.5f, 7.49f), place("Checkpoint", -4.5f, 0.5f) };
    room.createEntities(entities, nullptr, nullptr, 1, 0);
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0]->x, 197.f); // 192 + 4.5 rounds away from zero
    EXPECT_EQ(entities[0]->y, 7.f);
    EXPECT_EQ(entities[1]->x, 188.f); // 187.5
    EXPECT_EQ(entities[1]->y, 1.f);

    entities.clear();
    // Cell (2, 3) starts at 384, 384, so the first record lands on 388.5, rounded to 389, and on
    // 391.49, rounded to 391.
    room.createEntities(entities, nullptr, nullptr, 2, 3);
    EXPECT_EQ(entities[0]->x, 16.f * 2 * 12 + 5.f);
    EXPECT_EQ(entities[0]->y, 16.f * 3 * 8 + 7.f);
}

// The room editor's input reaches every hover text of the list, those of rooms made before too; a level being
// built gives none.
TEST_F(RoomEntitiesTest, TheEditorsInputReachesEveryHoverTextOfTheList)
{
    Input input;
    room.entityLocations = { place("HoverText", 0, 0), place("Checkpoint", 16, 0) };
    room.createEntities(entities, nullptr, nullptr, 0, 0);
    // The second call appends to the same list, so the hover texts sit at 0 and 2. The one at 0
    // was made without an input and must receive it now.
    room.createEntities(entities, nullptr, &input, 1, 0);
    ASSERT_EQ(entities.size(), 4u);
    for (const std::size_t index : { 0u, 2u }) {
        const auto text = std::dynamic_pointer_cast<HoverText>(entities[index]);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->input, &input) << "hover text " << index;
    }

    // Also drops the hover texts that point to the local input before it goes out of scope.
    entities.clear();
    room.createEntities(entities, nullptr, nullptr, 0, 0);
    EXPECT_EQ(std::dynamic_pointer_cast<HoverText>(entities[0])->input, nullptr);
}

TEST_F(RoomEntitiesTest, TheFiveKindsBuiltHereStartAsTheRoomExpects)
{
    // Placed 16 pixels apart, so that a position taken from the wrong record would show, as in the
    // firefly's homeX of 32.
    room.entityLocations = { place("BoulderBlocker", 0, 0), place("HoverTextTrigger", 16, 0), place("Firefly", 32, 0),
        place("ExitDestination", 48, 0), place("Checkpoint", 64, 0) };
    room.createEntities(entities, nullptr, nullptr, 0, 0);
    ASSERT_EQ(entities.size(), 5u);

    auto blocker = std::dynamic_pointer_cast<BoulderBlocker>(entities[0]);
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(blocker->width, 16.f);
    EXPECT_FALSE(blocker->solid);
    EXPECT_FALSE(blocker->collidesWithTiles);
    EXPECT_TRUE(blocker->invulnerable);
    EXPECT_EQ(blocker->mass, 0.f);
    EXPECT_TRUE(blocker->alwaysLit);

    auto trigger = std::dynamic_pointer_cast<Trigger>(entities[1]);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->width, 32.f);
    EXPECT_EQ(trigger->height, 32.f);
    EXPECT_EQ(trigger->condition.type, Condition::TOUCHING_PLAYER);
    EXPECT_FALSE(trigger->condition.negation);
    EXPECT_TRUE(trigger->condition.subConditions.empty());
    EXPECT_FALSE(trigger->collidesWithTiles);
    EXPECT_TRUE(trigger->collidesWithEntities);

    auto firefly = std::dynamic_pointer_cast<Firefly>(entities[2]);
    ASSERT_NE(firefly, nullptr);
    EXPECT_EQ(firefly->width, 8.f);
    EXPECT_EQ(firefly->homeX, 32.f);
    // No seed is set here, so only the half-open ranges can be checked: an age of 0 to 999 and
    // speeds from -0.1 up to, but not including, 0.1.
    EXPECT_GE(firefly->age, 0);
    EXPECT_LT(firefly->age, 1000);
    EXPECT_GE(firefly->vx, -0.1f);
    EXPECT_LT(firefly->vx, 0.1f);
    EXPECT_GE(firefly->vy, -0.1f);
    EXPECT_LT(firefly->vy, 0.1f);
    EXPECT_EQ(firefly->depth, 99);
    EXPECT_FALSE(firefly->removeWhenDead);
    EXPECT_FALSE(firefly->collidesWithEntities);

    auto exit = std::dynamic_pointer_cast<ExitDestination>(entities[3]);
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->destUid.empty());
    EXPECT_FALSE(exit->locked);
    EXPECT_TRUE(exit->invulnerable);
    EXPECT_FALSE(exit->collidesWithTiles);

    auto checkpoint = std::dynamic_pointer_cast<Checkpoint>(entities[4]);
    ASSERT_NE(checkpoint, nullptr);
    EXPECT_EQ(checkpoint->height, 64.f);
}

TEST_F(RoomEntitiesTest, UnhandledAndUnbuiltKindsAreSkippedAndTheRestIsMade)
{
    // A kind whose line has no make function: the test takes the boss's out.
    standIns.set(EntityType::FINAL_BOSS, nullptr);
    // Player is a known name that createEntity does not handle, and FinalBoss reaches the factory
    // but has nothing to make it. Neither ends the loop, which the checkpoint in last place
    // proves.
    room.entityLocations = { place("Player", 0, 0), place("FinalBoss", 0, 0), place("Checkpoint", 0, 0) };
    room.createEntities(entities, nullptr, nullptr, 0, 0);
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0]->type, EntityType::CHECKPOINT);
    EXPECT_TRUE(logContains("ERROR  : Room::createEntity Unhandled entity:Player"));
    EXPECT_TRUE(logContains("WARNING: Entity::spawnEntity: FinalBoss (67) has no make function"));
}

TEST_F(RoomEntitiesTest, CreatureRecordsGoThroughTheFactoryAndKeepTheirUidLinksAndRecord)
{
    EntityLocation goblin = place("Goblin", 20, 30, "g1", { "c1" });
    // Called directly, without createEntities, so no cell offset is added and no links are
    // resolved: the made entity just carries the uids in links. With a null level it joins the
    // list passed in.
    std::shared_ptr<Entity> made = Room::createEntity(20.4f, 29.6f, EntityType::GOBLIN, entities, nullptr, goblin);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->x, 20.f);
    EXPECT_EQ(made->y, 30.f);
    EXPECT_EQ(made->uid, "g1");
    EXPECT_EQ(made->links, (std::vector<std::string> { "c1" }));
    EXPECT_EQ(static_cast<LinkRecorder&>(*made).loadedFrom, "g1");
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0], made);
}

// What the last stand-in creature was made with (the record only lives through the call).
struct MadeWith {
    // The defaults match no expected argument, position or uid, so a make function that was not
    // called fails the checks.
    int argument = -1;
    float x = -1.f;
    float y = -1.f;
    const Level* level = nullptr;
    std::string recordUid = "-";
};
// At file scope because the make function is a free function and cannot reach the fixture.
MadeWith lastMade;

std::shared_ptr<Entity> makeRecordingCreature(const EntityFactory::Making& making)
{
    lastMade = { making.argument, making.x, making.y, making.level,
        making.record != nullptr ? making.record->uid : std::string("-") };
    return std::make_shared<LinkRecorder>();
}

TEST_F(RoomEntitiesTest, CreatureRecordsPassTheirRoomParametersToTheSpawnRule)
{
    struct Case {
        const char* name;
        EntityType type;
        int levelType; // -1: no level
        int argument; // -1: the cultist's drawn kind
    };
    // The piranha appears three times because its argument depends on the level: type 5 gives 1,
    // type 3 gives 0, and a null level must also give 0.
    const Case cases[] = {
        { "bat", EntityType::BAT, 0, 0 },
        { "slime", EntityType::SLIME, 0, 0 },
        { "wisp", EntityType::WISP, 0, 0 },
        { "piranha in the tower is lit", EntityType::PIRANHA, 5, 1 },
        { "piranha elsewhere", EntityType::PIRANHA, 3, 0 },
        { "piranha without a level", EntityType::PIRANHA, -1, 0 },
        { "cultist of the drawn kind", EntityType::CULTIST, 0, -1 },
        { "lurker's fixed argument", EntityType::LURKER, 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standIns.set(c.type, &makeRecordingCreature);
        std::unique_ptr<Level> level;
        EntityList levelEntities;
        if (c.levelType >= 0) {
            level = std::make_unique<Level>(1, 1, 12, 8, c.levelType);
            level->setEntities(&levelEntities);
        }
        // Works out the expected cultist kind by making the same draw from the same seed, then
        // seeds again so that createEntity repeats it. This holds only while the kind is the first
        // number createEntity draws.
        seedRandom(7);
        const int drawnKind = (randomInt() % 2 != 0) ? 2 : 1;
        seedRandom(7);
        // Reset for each case, or values left from the previous one could satisfy the checks.
        lastMade = MadeWith();
        // The kind comes from c.type; the record's type name plays no part in choosing it.
        std::shared_ptr<Entity> made
            = Room::createEntity(40.4f, 49.6f, c.type, entities, level.get(), place("Stand-in", 40, 50, "s1"));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(lastMade.argument, c.argument >= 0 ? c.argument : drawnKind);
        // The make function gets the rounded position, the level and the record.
        EXPECT_EQ(lastMade.x, 40.f);
        EXPECT_EQ(lastMade.y, 50.f);
        EXPECT_EQ(lastMade.level, level.get());
        EXPECT_EQ(lastMade.recordUid, "s1");
        // Detaches the entities while the level still exists, since both are destroyed at the end
        // of this iteration.
        for (auto& entity : levelEntities)
            entity->setLevel(nullptr);
    }
}

TEST_F(RoomEntitiesTest, LinksResolveAmongTheRoomsOwnEntitiesAndTheFirstOfAUidWins)
{
    // Behind the outsider at index 0 these land at 1 to 4. The second "b" loses to the one at
    // index 2, and the checkpoint without a uid is not offered at all.
    room.entityLocations = { place("Goblin", 0, 0, "a", { "b" }), place("Checkpoint", 0, 0, "b"),
        place("Checkpoint", 0, 0, "b"), place("Checkpoint", 0, 0) };
    auto outsider = std::make_shared<Checkpoint>(0.f, 0.f);
    outsider->uid = "c";
    entities.push_back(outsider);
    room.createEntities(entities, nullptr, nullptr, 0, 0);
    ASSERT_EQ(entities.size(), 5u);
    auto& recorder = static_cast<LinkRecorder&>(*entities[1]);
    EXPECT_EQ(recorder.linkCalls, 1);
    ASSERT_EQ(recorder.offered.size(), 2u); // "a" and the first "b"; never the outsider
    EXPECT_EQ(recorder.offered.at("b"), entities[2].get());
    EXPECT_EQ(recorder.offered.count("c"), 0u);
}

TEST_F(RoomEntitiesTest, AnUnknownNameStopsTheRoomButEarlierLinksStillResolve)
{
    // Unlike an unhandled kind, an unknown name ends the loop, so "late" is not made. Linking runs
    // after the loop and still covers the two entities made before it.
    room.entityLocations = { place("Goblin", 0, 0, "a", { "b" }), place("Checkpoint", 0, 0, "b"),
        place("NoSuchThing", 0, 0), place("Checkpoint", 0, 0, "late") };
    room.createEntities(entities, nullptr, nullptr, 0, 0);
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_TRUE(logContains("ERROR  : Room::createEntities Unknown entity name: NoSuchThing"));
    EXPECT_EQ(static_cast<LinkRecorder&>(*entities[0]).offered.count("b"), 1u);
}

TEST_F(RoomEntitiesTest, WithALevelEntitiesJoinTheLevel)
{
    Level level(2, 1, 12, 8, 0);
    EntityList levelEntities;
    level.setEntities(&levelEntities);
    // setRoom takes ownership of the room, so the level gets a copy and the fixture keeps its own.
    auto placed = std::make_unique<Room>(room);
    placed->entityLocations = { place("Checkpoint", 8, 16), place("Firefly", 0, 0) };
    ASSERT_TRUE(level.setRoom(1, 0, std::move(placed)));
    level.createRoomEntities();
    ASSERT_EQ(levelEntities.size(), 2u);
    EXPECT_EQ(levelEntities[0]->x, 192.f + 8.f);
    EXPECT_EQ(levelEntities[0]->level, &level);
    EXPECT_TRUE(entities.empty());
    for (auto& entity : levelEntities)
        entity->setLevel(nullptr);
}

// Links are not ownership: a trigger, lever or sign linked to itself, or round a circle of them, is freed with its
// level's entity list like any other entity.
TEST_F(RoomEntitiesTest, LinksToThemselvesOrRoundACircleFreeWithTheLevel)
{
    // Declared outside the block, and weak, so the pointers outlive the level without keeping any
    // entity alive.
    std::vector<std::weak_ptr<Entity>> made;
    {
        // The list is declared after the level and is therefore destroyed first, which frees the
        // entities while their level still exists.
        Level level(1, 1, 12, 8, 0);
        EntityList levelEntities;
        level.setEntities(&levelEntities);
        auto placed = std::make_unique<Room>(room);
        // Besides the self-links there are two circles: t1, t2, l1 and back to t1, and t2, l1, s1
        // and back to t2.
        placed->entityLocations
            = { place("Trigger", 0, 0, "t1", { "t1", "t2" }), place("Trigger", 0, 0, "t2", { "l1" }),
                  place("Lever", 0, 0, "l1", { "l1", "t1", "s1" }), place("Sign", 0, 0, "s1", { "s1", "t2" }) };
        ASSERT_TRUE(level.setRoom(0, 0, std::move(placed)));
        level.createRoomEntities();
        ASSERT_EQ(levelEntities.size(), 4u);
        for (const auto& entity : levelEntities)
            made.push_back(entity);
        const auto& trigger = static_cast<const Trigger&>(*levelEntities[0]);
        ASSERT_EQ(trigger.linked.size(), 2u);
        EXPECT_EQ(trigger.linked[0].lock(), levelEntities[0]);
    }
    // A single owning link would be enough to fail this: t1 holding itself would keep its count at
    // one after the list is gone.
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_TRUE(made[i].expired()) << "entity " << i;
}

TEST_F(RoomEntitiesTest, StoringLiveEntitiesRebuildsTheRecords)
{
    room.entityLocations = { place("Checkpoint", 1, 1) };
    auto goblin = std::make_shared<LinkRecorder>();
    goblin->uid = "g";
    goblin->x = 40.f;
    // The old checkpoint record is replaced rather than added to, and the null is skipped, so two
    // records remain in list order.
    room.storeEntities({ goblin, nullptr, std::make_shared<Checkpoint>(3.f, 4.f) });
    ASSERT_EQ(room.entityLocations.size(), 2u);
    EXPECT_EQ(room.entityLocations[0].type, "Goblin");
    EXPECT_EQ(room.entityLocations[0].uid, "g");
    EXPECT_EQ(room.entityLocations[0].x, 40.f);
}

} // namespace

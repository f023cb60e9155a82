// The kind table decides what travels: every kind whose line says clients make it is marked for the server's game
// updates however the server made it, a kind sent as an event is not, and a client's copy of each such kind is
// marked as one. A kind added to the table later is walked here too.

#include "net/ClientWorld.h"

#include "entity/EntityFactory.h"
#include "level/EntityLocation.h"
#include "monsters/Goblin.h"
#include "support/LeaveWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class KindReplicationTest : public ClientWorld {
protected:
    void TearDown() override
    {
        leaveWorld(serverEntities);
        ClientWorld::TearDown();
    }

    // An entity of the kind made the way the server's game makes one: from a room record for a kind that rooms
    // place, through Entity::spawnEntity's rule for one that is spawned, else by its line's make function (a
    // shop's keeper, a summon, a loot drop); then placed in the server's level. Null when the line makes none.
    std::shared_ptr<Entity> makeOnServer(EntityType type)
    {
        const EntityFactory::KindLine& line = EntityFactory::getKind(type);
        std::shared_ptr<Entity> made;
        if (line.fromRooms) {
            const EntityLocation record(Entity::getEntityStringIdentifier(type), 64.f, 64.f);
            made = EntityFactory::createFromRecord(type, 64.f, 64.f, &serverLevel, record);
        } else if (line.spawnRule != EntityFactory::SpawnRule::NOT_SPAWNED) {
            EntityFactory::Making making;
            making.level = &serverLevel;
            made = EntityFactory::spawn(type, { 0 }, making);
        } else if (line.make != nullptr) {
            EntityFactory::Making making;
            making.x = 64.f;
            making.y = 64.f;
            making.level = &serverLevel;
            made = line.make(making);
        }
        if (made)
            serverLevel.addEntity(made);
        return made;
    }

    EntityList serverEntities;
    Level serverLevel { 1, 1, 12, 10, 0 };
};

TEST_F(KindReplicationTest, EveryKindClientsMakeIsMarkedOnTheServerAndOnTheClient)
{
    serverLevel.isServerSide = true;
    serverLevel.setEntities(&serverEntities);
    // The kinds that went unmarked before the table decided.
    const std::vector<EntityType> namedKinds = { EntityType::ITEM, EntityType::GOBLIN, EntityType::SLIME,
        EntityType::GHOST, EntityType::GOLEM, EntityType::ZOMBIE, EntityType::SUMMONED_BONES, EntityType::SPRIGGAN };
    std::vector<EntityType> walked;
    int32_t number = 1;
    for (int value = 0; value < ENTITY_TYPE_COUNT; ++value) {
        const auto type = static_cast<EntityType>(value);
        const EntityFactory::KindLine& line = EntityFactory::getKind(type);
        if (line.make == nullptr && line.networkMake == nullptr)
            continue;
        SCOPED_TRACE(Entity::getEntityStringIdentifier(type) + " (" + std::to_string(value) + ")");

        if (const std::shared_ptr<Entity> made = makeOnServer(type)) {
            walked.push_back(type);
            EXPECT_EQ(made->networked, line.fromNetwork && !line.sentAsEvent)
                << "the server sends exactly the kinds clients make, less those sent as events";
        }
        if (!line.fromNetwork)
            continue;
        EntityState state = stateOf(type, number++);
        const std::shared_ptr<Entity> copy = client->createNewNetworkedEntity(state);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->networked);
        EXPECT_TRUE(copy->isClientSide);
    }
    for (EntityType type : namedKinds) {
        EXPECT_NE(std::find(walked.begin(), walked.end(), type), walked.end())
            << Entity::getEntityStringIdentifier(type) << " was not made";
        EXPECT_TRUE(EntityFactory::isReplicated(type)) << Entity::getEntityStringIdentifier(type);
    }
    EXPECT_FALSE(EntityFactory::isReplicated(EntityType::COMBAT_TEXT)) << "a combat text is sent as an event";
    EXPECT_FALSE(EntityFactory::isReplicated(EntityType::WEAPON)) << "a weapon's wielder replays it";
}

// Whatever makes an entity of a replicated kind, it is marked once it is in the server's world; the same making
// in a client's own level marks nothing (a client's own entities are its own).
TEST_F(KindReplicationTest, AnEntityMadeOutsideTheTableIsMarkedOnlyInTheServersWorld)
{
    for (const bool serverSide : { true, false }) {
        SCOPED_TRACE(serverSide ? "server" : "client");
        EntityList list;
        Level level(1, 1, 12, 10, 0);
        level.isServerSide = serverSide;
        level.isClientSide = !serverSide;
        level.setEntities(&list);
        // As a summon or a trap makes its creature.
        std::shared_ptr<Entity> goblin = std::make_shared<Goblin>(64.f, 64.f);
        EXPECT_FALSE(goblin->networked) << "not yet in a level";
        level.addEntity(goblin);
        EXPECT_EQ(goblin->networked, serverSide);
        leaveWorld(list);
    }
}

} // namespace

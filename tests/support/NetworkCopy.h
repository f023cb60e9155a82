#pragma once

#include "entity/EntityFactory.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "support/LeaveWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// A client's copy of a replicated kind, made the way ClientConnection::createNewNetworkedEntity makes one when the
// server's game update names an entity the client has not seen: the kind table makes it (client-side and
// replicated) and the client's level takes it. Null (and a failed expectation) when the kind has no network copy.
template <class T = Entity> std::shared_ptr<T> makeClientCopy(EntityType type, Level& clientLevel)
{
    // The game fills the kind table at start-up; a suite run on its own may not have done so yet.
    static const bool kindsRegistered = (registerGameKinds(), true);
    (void)kindsRegistered;
    std::shared_ptr<Entity> made = EntityFactory::makeNetworkCopy(type, &clientLevel);
    EXPECT_TRUE(made) << "the kind table makes a client's copy of kind " << static_cast<int>(type);
    if (!made)
        return nullptr;
    clientLevel.addEntity(made);
    auto copy = std::dynamic_pointer_cast<T>(made);
    EXPECT_TRUE(copy) << "the copy of kind " << static_cast<int>(type) << " is of the expected class";
    return copy;
}

// A networked client's level (an open room of width x height tiles) for copies made in a test. With a shared list
// (the test's own world's) a copy finds the entities its state names, by their ids, among the test's; without one
// the level keeps a list of its own. Whatever the level took leaves the world with it.
struct ClientLevel {
    explicit ClientLevel(EntityList* shared = nullptr, int width = 20, int height = 12)
        : level(std::make_unique<Level>(1, 1, width, height, 0))
        , list(shared != nullptr ? shared : &entities)
    {
        level->isClientSide = true;
        level->setEntities(list);
    }
    ~ClientLevel()
    {
        if (list == &entities) {
            leaveWorld(entities);
            return;
        }
        EntityList leaving;
        for (const std::shared_ptr<Entity>& entity : *list)
            if (entity && entity->level == level.get())
                leaving.push_back(entity);
        std::erase_if(*list, [this](const std::shared_ptr<Entity>& e) { return e && e->level == level.get(); });
        leaveWorld(leaving);
    }
    ClientLevel(const ClientLevel&) = delete;
    ClientLevel& operator=(const ClientLevel&) = delete;

    template <class T = Entity> std::shared_ptr<T> copy(EntityType type) { return makeClientCopy<T>(type, *level); }

    EntityList entities;
    std::unique_ptr<Level> level;
    EntityList* list;
};

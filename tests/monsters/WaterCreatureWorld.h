#pragma once

#include "entity/EntityHandler.h"
#include "entity/EntityTestSupport.h"
#include "entity/bvhTree.h"
#include "game/EngineTestSupport.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "net/events/NetEvent.h"
#include "support/EngineTest.h"
#include "support/NetworkCopy.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// A real engine whose level is drawn as a tile picture ('#' solid, '~' water, '-' one-way platform), the
// creatures added with Level::addEntity and stepped by the local game's passes. Sounds played through the level
// are recorded by name.
class WaterCreatureWorld : public EngineTest {
protected:
    void TearDown() override
    {
        for (const auto& e : clientEntities)
            e->setLevel(nullptr);
        clientEntities.clear();
        EngineTest::TearDown();
    }

    Level& makeLevel(const std::vector<std::string>& rows, int partySize = 1, bool newGamePlus = false)
    {
        // A fresh world: whatever the previous level held leaves with it.
        for (const auto& e : engine->entities)
            e->setLevel(nullptr);
        engine->entities.clear();
        engine->resetBroadPhaseTree();
        sounds.clear();
        engine->currLevel = makeTileLevel(rows);
        level = engine->currLevel.get();
        level->numPlayers = partySize;
        level->newGamePlus = newGamePlus;
        level->setEntities(&engine->entities);
        level->initWaterFromTiles();
        engine->bindLevel(*level);
        level->makeSoundEvent = [this](const std::string& name, sf::Vector2f, std::uint8_t) {
            sounds.push_back(name);
            return std::shared_ptr<Entity>();
        };
        for (const auto& e : clientEntities)
            e->setLevel(nullptr);
        clientEntities.clear();
        clientLevel = makeTileLevel(rows);
        clientLevel->isClientSide = true;
        clientLevel->setEntities(&clientEntities);
        clientLevel->initWaterFromTiles();
        return *level;
    }

    // A networked client's copy of a replicated creature, made as the client's connection makes one, in the
    // client's level of the same picture.
    template <class T> std::shared_ptr<T> addCopy(EntityType type) { return makeClientCopy<T>(type, *clientLevel); }

    // The client's pass over its copies.
    void interpolateClient(int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            clientLevel->revealEvents.clear();
            EntityHandler::interpolate(clientEntities, clientTree, clientIds);
        }
    }

    template <class T> std::shared_ptr<T> add(const std::shared_ptr<T>& made)
    {
        std::shared_ptr<Entity> entity = made;
        level->addEntity(entity);
        return made;
    }

    // A player standing still (no step of its own) with its centre at (cx, cy), counted by the level.
    std::shared_ptr<TestPlayer> standingPlayer(float cx, float cy)
    {
        auto player = std::make_shared<TestPlayer>(0);
        player->hp = player->maxHp = 1000.f;
        player->collidesWithTiles = false;
        player->x = cx - player->width / 2.f;
        player->y = cy - player->height / 2.f;
        engine->players[0] = player;
        return add(player);
    }

    // The level's own step (targets, reveals) and the local game's entity and collision passes.
    void stepWorld(int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            level->step(nullptr);
            EntityHandler::step(engine->entities, engine->broadPhaseTree, false);
            EntityHandler::collide(engine->entities, engine->broadPhaseTree, {}, false);
        }
    }

    bool inWorld(const std::shared_ptr<Entity>& e) const
    {
        return std::find(engine->entities.begin(), engine->entities.end(), e) != engine->entities.end();
    }

    // Entities of the kind in the world.
    int count(EntityType type) const
    {
        return static_cast<int>(std::count_if(engine->entities.begin(), engine->entities.end(),
            [type](const std::shared_ptr<Entity>& e) { return e && e->type == type && !e->dead; }));
    }

    // Replicated events of the kind added so far.
    int netEvents(NetEvent::Kind kind) const
    {
        return static_cast<int>(
            std::count_if(engine->entities.begin(), engine->entities.end(), [kind](const std::shared_ptr<Entity>& e) {
                const auto* event = dynamic_cast<const NetEvent*>(e.get());
                return event != nullptr && event->kind == kind;
            }));
    }

    Level* level = nullptr;
    EntityList clientEntities;
    std::unique_ptr<Level> clientLevel;
    bvhTree clientTree;
    EntityHandler::NetIdMap clientIds;
    std::vector<std::string> sounds;
};

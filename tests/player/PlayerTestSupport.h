#pragma once

#include "support/LeaveWorld.h"
#include "entity/EntityHandler.h"
#include "entity/Unit.h"
#include "entity/bvhTree.h"
#include "level/TileGridSupport.h"
#include "player/Player.h"

#include <memory>
#include <string>
#include <vector>

// A player whose step is the real one; drawing and contacts are left out.
struct SteppedPlayer : Player {
    SteppedPlayer(float px, float py)
        : Player(nullptr, px, py, CLASS_KNIGHT, 0)
    {
    }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// A player whose step and contacts are the real ones; only drawing is left out.
struct TouchingPlayer : Player {
    TouchingPlayer(float px, float py)
        : Player(nullptr, px, py, CLASS_KNIGHT, 0)
    {
    }
    void draw(sf::RenderTarget&) override { }
};

// A plain unit of a chosen kind, for what a player holds or carries.
struct HeldUnit : Unit {
    explicit HeldUnit(EntityType kind)
        : Unit(0.f, kind, 0.f, 8.f, 8.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// A tile fixture (see makeTileLevel) with its own entity list; run() is the engine's entity pass: every
// entity's step, then its tile collision.
// Open air over a floor: 20 x 8 tiles, solid on the outer ring.
inline const std::vector<std::string> OPEN_ROOM = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "####################",
};

struct PlayerWorld {
    explicit PlayerWorld(const std::vector<std::string>& rows, int levelType = 0)
        : level(makeTileLevel(rows, levelType))
    {
        level->setEntities(&entities);
    }
    ~PlayerWorld() { leaveWorld(entities); }
    PlayerWorld(const PlayerWorld&) = delete;
    PlayerWorld& operator=(const PlayerWorld&) = delete;

    // A player of 100 hp at rest at (px, py); like every player it stays in the list when dead.
    template <class P = SteppedPlayer> P& addPlayer(float px, float py)
    {
        auto player = std::make_shared<P>(px, py);
        player->hp = player->maxHp = 100.f;
        player->onGround = false;
        player->removeWhenDead = false;
        std::shared_ptr<Entity> entity = player;
        level->addEntity(entity);
        return *player;
    }
    std::shared_ptr<Unit> addUnit(EntityType kind)
    {
        auto unit = std::make_shared<HeldUnit>(kind);
        std::shared_ptr<Entity> entity = unit;
        level->addEntity(entity);
        return unit;
    }
    void run(int steps)
    {
        for (int i = 0; i < steps; ++i)
            EntityHandler::step(entities, tree, false);
    }
    // The local game's whole entity pass: the steps and tile collisions, then the contacts between entities.
    void play(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            EntityHandler::step(entities, tree, false);
            EntityHandler::collide(entities, tree, {}, false);
        }
    }
    // Adds an entity made elsewhere (a prop, a monster) to the level.
    template <class E> std::shared_ptr<E> add(std::shared_ptr<E> made)
    {
        std::shared_ptr<Entity> entity = made;
        level->addEntity(entity);
        return made;
    }

    EntityList entities;
    bvhTree tree;
    std::unique_ptr<Level> level;
};

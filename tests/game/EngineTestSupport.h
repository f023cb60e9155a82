#pragma once

#include "game/GameEngine.h"
#include "level/Level.h"
#include "player/Player.h"

#include <memory>

// A player as the engine holds it, without drawing or contacts.
struct EnginePlayer : Player {
    explicit EnginePlayer(std::int32_t playerClass = CLASS_KNIGHT)
        : Player(nullptr, 0.f, 0.f, playerClass, 0)
    {
    }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// A small one-room level bound to the engine's entity list, installed as the engine's current level.
inline Level& giveEngineLevel(GameEngine& engine, int floor = 1)
{
    engine.currLevel = std::make_unique<Level>(1, 1, 20, 12, 0);
    engine.currLevel->floor = floor;
    engine.currLevel->setEntities(&engine.entities);
    return *engine.currLevel;
}

// Puts a fresh player into the slot (and into the level when there is one) and returns it.
inline std::shared_ptr<EnginePlayer> seatPlayer(
    GameEngine& engine, unsigned slot, std::int32_t playerClass = CLASS_KNIGHT)
{
    auto player = std::make_shared<EnginePlayer>(playerClass);
    player->playerIndex = static_cast<std::uint8_t>(slot);
    player->hp = player->maxHp = 100.f;
    if (engine.players.size() <= slot)
        engine.players.resize(4);
    engine.players[slot] = player;
    if (engine.currLevel) {
        std::shared_ptr<Entity> entity = player;
        engine.currLevel->addEntity(entity);
    }
    return player;
}

// A player who died with no way back.
inline void fell(Player& player)
{
    player.dead = true;
    player.hp = 0.f;
}

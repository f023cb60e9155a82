#include "base/Random.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// The step of four players standing on a floor, alone and with 16 network events in flight: the entity pass
// (each player's own step, Player::step, with its tile step; the events' steps and removal), then the light
// each player casts.

namespace {

// A player with no drawing and no contacts of its own.
struct QuietPlayer : Player {
    using Player::Player;
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

using BenchPlayer = QuietPlayer;

struct PlayerFloor {
    PlayerFloor()
        : level(2, 1, 40, 30, 0)
    {
        // A solid floor row under open air.
        for (int tx = 0; tx < level.width; ++tx) {
            for (int ty = 0; ty < level.height; ++ty) {
                Tile* tile = level.getTile(tx, ty);
                tile->light = 200;
                level.setTileSolid(tx, ty, ty >= 20, false);
            }
        }
        level.setEntities(&entities);
        level.players.count = [this] { return players.size(); };
        level.players.at = [this](std::size_t i) { return std::static_pointer_cast<Unit>(players[i]); };
        for (int i = 0; i < 4; ++i) {
            auto player = std::make_shared<BenchPlayer>(nullptr, 100.f + 40.f * i, 20.f * 16.f - 12.f, i, 0);
            player->playerIndex = static_cast<std::uint8_t>(i);
            player->locallyControlled = true;
            std::shared_ptr<Entity> entity = player;
            level.addEntity(entity);
            players.push_back(player);
        }
        // Settle on the floor.
        for (int i = 0; i < 10; ++i)
            stepPlayers();
    }

    // Leaves the world as the engine does: a player's fist weapon holds its wielder until it leaves the level.
    ~PlayerFloor()
    {
        for (const auto& entity : entities) {
            entity->setLevel(nullptr);
            entity->clearEntityListMark();
        }
    }

    // One entity pass over the players (and whatever else is in the list), then each player's light.
    void stepPlayers()
    {
        level.lightRequests.clear();
        EntityHandler::step(entities, tree, false);
        for (const auto& player : players)
            player->emitLight();
    }

    // Keeps 16 events in flight: those that ended are replaced by new ones of the three kinds.
    void keepEventsInFlight(int wanted)
    {
        int live = 0;
        for (const auto& entity : entities)
            live += entity->type == EntityType::NET_EVENT && !entity->dead ? 1 : 0;
        for (int i = live; i < wanted; ++i) {
            const sf::Vector2f at(64.f + 16.f * static_cast<float>(i), 280.f);
            std::shared_ptr<Entity> event;
            switch (i % 3) {
            case 0:
                event = makeSoundNetEvent("player/land1.wav", at, 4);
                break;
            case 1:
                event = makeParticleNetEvent(at, sf::Vector2f(8.f, 12.f), 15, 7, 0, false);
                break;
            default:
                event = makeScreenShakeNetEvent(at, 512, 5, 5.f);
                break;
            }
            level.addEntity(event);
        }
    }

    EntityList entities;
    Level level;
    std::vector<std::shared_ptr<BenchPlayer>> players;
    bvhTree tree;
};

void BM_PlayerStep(benchmark::State& state)
{
    seedRandom(2024);
    PlayerFloor floor;
    for (auto _ : state)
        floor.stepPlayers();
    benchmark::DoNotOptimize(floor.players.front()->y);
}
BENCHMARK(BM_PlayerStep);

void BM_PlayerStepWithNetEvents(benchmark::State& state)
{
    seedRandom(2024);
    PlayerFloor floor;
    for (auto _ : state) {
        floor.keepEventsInFlight(16);
        floor.stepPlayers();
    }
    benchmark::DoNotOptimize(floor.level.shakeTime);
}
BENCHMARK(BM_PlayerStepWithNetEvents);

} // namespace

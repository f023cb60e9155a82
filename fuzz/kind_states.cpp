// Applies received entity states of one kind to a networked client's copy, the way the client applies the server's
// game updates: the first state makes the copy through ClientConnection::createNewNetworkedEntity (the kind table's
// network line, in the client's current level), each later one is applied to that copy as a game update applies a
// state to an entity it knows, and between states the client's world steps as the client steps it: the replicated
// entities interpolate, the own player (when the state made one) steps, the collision pass runs and the level steps.
// Every kind whose line says clients make it is reached this way, so a kind that joins the table is fuzzed with it.
// Whatever the bytes, every step returns (libFuzzer's -timeout is the budget), and the copy keeps its kind.
//
// Input: one byte, the kind (the state's type as it travels, 0 to 255; a kind clients do not make is refused as
// the client refuses it), then states of 56 bytes each, at most 8 (a shorter tail is ignored): x, y, dx, dy as
// little-endian float bits, flags, flags2 ... flags6, statusEffectFlags, statusEffectFlags2, the hp's float bits,
// then the owner byte, the special flags byte and two unused bytes.
#include "FuzzWorkFolder.h"
#include "RecordBytes.h"
#include "base/Log.h"
#include "base/Random.h"
#include "entity/Entity.h"
#include "entity/EntityHandler.h"
#include "entity/EntityState.h"
#include "entity/EntityType.h"
#include "game/GameEngine.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "net/ClientConnection.h"
#include "player/Player.h"
#include "progression/Stats.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr size_t STATE_BYTES = 56;
constexpr int MAX_STATES = 8;
// Client steps after each state, and after the last one.
constexpr int STEPS_BETWEEN_STATES = 4;
constexpr int STEPS_AFTER_LAST = 24;
// The net id the server gave the entity.
constexpr std::int32_t NET_ID = 20;
// The client's level: an open room with a floor and walls, 96 x 128 tiles, so that the states taken on the
// server's floors (the corpus) stand inside it.
constexpr int LEVEL_WIDTH = 96;
constexpr int LEVEL_HEIGHT = 128;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

EntityState readState(std::uint8_t kind, const std::uint8_t* at)
{
    EntityState state(static_cast<EntityType>(kind), std::bit_cast<float>(recordWord(at)),
        std::bit_cast<float>(recordWord(at + 4)));
    state.number = NET_ID;
    state.dx = std::bit_cast<float>(recordWord(at + 8));
    state.dy = std::bit_cast<float>(recordWord(at + 12));
    state.flags = recordWord(at + 16);
    state.flags2 = recordWord(at + 20);
    state.flags3 = recordWord(at + 24);
    state.flags4 = recordWord(at + 28);
    state.flags5 = recordWord(at + 32);
    state.flags6 = recordWord(at + 36);
    state.statusEffectFlags = recordWord(at + 40);
    state.statusEffectFlags2 = recordWord(at + 44);
    state.hp = std::bit_cast<float>(recordWord(at + 48));
    state.owner = at[52];
    state.specialFlags = at[53];
    return state;
}

std::unique_ptr<Level> makeClientLevel(GameEngine& engine)
{
    auto level = std::make_unique<Level>(1, 1, LEVEL_WIDTH, LEVEL_HEIGHT, 0);
    level->isClientSide = true;
    for (int x = 0; x < LEVEL_WIDTH; ++x) {
        for (int y = 0; y < LEVEL_HEIGHT; ++y) {
            const bool wall = x == 0 || x == LEVEL_WIDTH - 1 || y == 0 || y >= LEVEL_HEIGHT - 3;
            level->getTile(x, y)->type = wall ? Tile::SOLID : Tile::EMPTY;
        }
    }
    level->generateAllCollisionFlags();
    level->setEntities(&engine.entities);
    return level;
}

// One step of the networked client's world, in the client's order.
void stepWorld(GameEngine& engine, ClientConnection& client)
{
    EntityHandler::interpolate(engine.entities, engine.broadPhaseTree, client.netEntities);
    if (client.myPlayer && client.myPlayer->level != nullptr) {
        const std::shared_ptr<Entity> own = client.myPlayer;
        EntityHandler::entityStep(own, false);
        EntityHandler::collideWithTiles(own);
    }
    EntityHandler::collide(engine.entities, engine.broadPhaseTree, {}, true);
    if (engine.currLevel)
        engine.currLevel->step(nullptr);
}

// Everything the input made leaves the world, and the engine has no game.
void leave(GameEngine& engine)
{
    while (!engine.entities.empty()) {
        EntityList leaving;
        leaving.swap(engine.entities);
        for (const std::shared_ptr<Entity>& entity : leaving) {
            if (entity) {
                entity->setLevel(nullptr);
                entity->clearEntityListMark();
            }
        }
    }
    engine.cleanUp();
    engine.resetBroadPhaseTree();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 + STATE_BYTES)
        return 0;
    FuzzWorkFolder folder("kind_states");
    Log::reportingLevel = L_GAME;
    static GameEngine& engine = *[] {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
        Stats::reset();
        Stats::buildUnlockTable();
        auto* made = new GameEngine();
        made->tutorialDeclined = true;
        made->setNetworked(true, true);
        return made;
    }();
    seedRandom(1);
    const std::uint8_t kind = data[0];

    engine.currLevel = makeClientLevel(engine);
    engine.bindLevel(*engine.currLevel);
    {
        ClientConnection client(engine);
        client.netState = ClientConnection::CLIENT_IN_GAME;
        client.myPlayerIndex = 0;
        engine.gameUpdateReceived = true;

        std::shared_ptr<Entity> copy;
        for (int i = 0; i < MAX_STATES && size >= 1 + STATE_BYTES * static_cast<size_t>(i + 1); ++i) {
            const EntityState state = readState(kind, data + 1 + STATE_BYTES * static_cast<size_t>(i));
            if (!copy) {
                // A net id the client has not seen: the table's copy, filed under its net id.
                copy = client.createNewNetworkedEntity(state);
                if (!copy)
                    break;
                client.netEntities[state.number] = copy;
                copy->receivedUpdate = true;
            } else {
                // A net id the client knows, of the same kind: its state is applied while it is in the level.
                if (copy->level == nullptr)
                    break;
                copy->setEntityState(state);
                copy->receivedUpdate = true;
            }
            check(static_cast<std::int32_t>(copy->type) == state.type);
            const bool last = i + 1 == MAX_STATES || size < 1 + STATE_BYTES * static_cast<size_t>(i + 2);
            const int steps = last ? STEPS_AFTER_LAST : STEPS_BETWEEN_STATES;
            for (int k = 0; k < steps && engine.currLevel; ++k)
                stepWorld(engine, client);
        }
        leave(engine);
    }
    return 0;
}

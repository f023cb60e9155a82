// The game itself in netcheck (--play): loading the game's data, steering the server's run to the floor asked for,
// seating the joining players, the scripted input and a networked client's step.

#include "netcheck_play.h"

#include "netcheck_options.h"

#include "app/ClientGui.h"
#include "combat/AttackScriptDatabase.h"
#include "entity/Entity.h"
#include "entity/EntityHandler.h"
#include "game/Kinds.h"
#include "game/ServiceHooks.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "levelgen/FloorReport.h"
#include "net/Server.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"
#include "resources/ResourceManager.h"
#include "ui/PlayerCustomizeMenu.h"

#include <SFML/Network/IpAddress.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <vector>

namespace netcheck {

// The game's data as its start loads it: the kinds, the world and the attack file. They are read from the
// current folder when it holds the world ("rooms.json"), else from the build's run folder beside the tool's
// folder, which then becomes the current folder (the attack file is read from there).
bool loadGameData(const char* self)
{
    if (!std::filesystem::exists("rooms.json")) {
        std::error_code error;
        const std::filesystem::path tool = std::filesystem::canonical("/proc/self/exe", error);
        const std::filesystem::path base = error ? std::filesystem::path(self).parent_path() : tool.parent_path();
        const std::filesystem::path run = base.parent_path() / "run";
        if (!std::filesystem::exists(run / "rooms.json"))
            return false;
        std::filesystem::current_path(run, error);
        if (error)
            return false;
    }
    Entity::initEntityStringIdentifiers();
    registerGameKinds();
    registerServiceHooks();
    const auto world = std::make_shared<RoomDatabase>(true, "rooms.json");
    if (world->countAllRooms() == 0)
        return false;
    ResourceManager::setBuiltInRoomDatabase(world);
    AttackScriptDatabase::initialize();
    return true;
}

FloorPlan planFloor(const Options& options)
{
    const FloorKind* kind
        = options.floorKind.empty() ? floorKindOfFloor(std::max(options.floor, 0)) : findFloorKind(options.floorKind);
    FloorPlan plan;
    plan.kind = kind->name;
    plan.floor = options.floor >= 0 ? options.floor : kind->defaultFloor;
    const std::string& name = kind->name;
    if (name == "main" || name == "islands" || (name == "final" && plan.floor >= 0)) {
        plan.way = FloorPlan::NEXT_FLOOR;
    } else if (name == "final") {
        plan.way = FloorPlan::FINAL_FIGHT;
    } else if (name == "arena") {
        plan.way = FloorPlan::ARENA;
    } else if (name == "camp") {
        plan.way = FloorPlan::CAMP;
    } else if (name == "tutorial") {
        plan.way = FloorPlan::NOT_ONLINE;
        plan.whyNot = "the tutorial is played alone: an online run never enters it";
    } else if (name.rfind("intermission-", 0) == 0) {
        plan.way = FloorPlan::NOT_ONLINE;
        plan.whyNot = "a run enters an intermission only from the floor before it, whose kind chooses it";
    } else {
        plan.way = FloorPlan::BRANCH;
    }
    return plan;
}

// The script of one client's player, by step: walk right, jump, attack, walk left, jump, attack, around again.
// The clients start at different points of it, so that they do not move as one. An action is pressed when it
// is down in a step and was up in the one before: the attacks and jumps are short taps.
std::bitset<ACTION_COUNT> scriptedActions(int64_t step, size_t client)
{
    constexpr int64_t CYCLE = 240;
    const int64_t t = (step + static_cast<int64_t>(client) * 61) % CYCLE;
    std::bitset<ACTION_COUNT> actions;
    if (t < 70)
        actions.set(ACTION_RIGHT);
    else if (t >= 120 && t < 190)
        actions.set(ACTION_LEFT);
    if ((t >= 40 && t < 52) || (t >= 160 && t < 172))
        actions.set(ACTION_JUMP);
    if ((t >= 80 && t < 115) || (t >= 200 && t < 235))
        actions.set(ACTION_MELEE, t % 8 < 3);
    return actions;
}

// The host's part of a client joining: its player in the server's game, made as the character-creation stage
// makes one (beside the caravan of the start camp) while the run starts, else at the floor's entrance as a new
// run places the party. Each client plays a class of its own.
void seatArrivals(Server& server)
{
    GameEngine& engine = *server.gameEngine;
    if (!engine.currLevel)
        return;
    auto* stage = dynamic_cast<PlayerCustomizeMenu*>(engine.playerCustomizeMenu.get());
    bool seated = false;
    for (size_t slot = 0; slot < server.clientData.size() && slot < engine.players.size(); ++slot) {
        ClientData* record = server.clientData[slot].get();
        if (!record || !record->active || record->player)
            continue;
        const auto playerClass = static_cast<PlayerClass>(slot % CLASS_RANGER);
        if (!engine.players[slot]) {
            if (engine.runStarting && stage) {
                Level* level = stage->caravan && stage->caravan->level ? stage->caravan->level : engine.currLevel.get();
                stage->addPlayer(static_cast<int>(slot), level, playerClass, 0, -1);
            } else {
                sf::Vector2i entrance(0, 0);
                if (!engine.currLevel->entrances.empty())
                    entrance = engine.currLevel->entrances.front();
                const float x = static_cast<float>(entrance.x * 16 + 70 + 15 * static_cast<int>(slot));
                const float y = static_cast<float>(entrance.y * 16 + 5);
                std::shared_ptr<Player> player = createPlayer(engine.currLevel.get(), x, y, playerClass, 0, 0);
                if (slot < engine.playerMenus.size() && engine.playerMenus[slot])
                    player->setPlayerMenu(engine.playerMenus[slot]);
                engine.players[slot] = player;
            }
        }
        std::shared_ptr<Player> player = engine.players[slot];
        if (!player)
            continue;
        player->playerIndex = static_cast<uint8_t>(slot);
        player->spawnLock = false;
        player->controlsLocked = false;
        record->player = player;
        seated = true;
    }
    if (seated)
        initAllPlayersBaseStats(std::vector<std::shared_ptr<Player>>(engine.players));
}

// Whether every client that joins has its player in the server's game.
bool partySeated(const Server& server, size_t expectedClients)
{
    size_t ready = 0;
    for (const auto& record : server.clientData)
        if (record && record->active && record->player)
            ++ready;
    return ready == expectedClients;
}

// The party leaves the start camp together once every client that joined has its player, as when the first
// of them walks through the camp's exit: the fade-out, then the server's step loads the next floor. The start
// camp itself is played without leaving it.
void leaveCampWhenReady(Server& server, size_t expectedClients, const FloorPlan& plan)
{
    GameEngine& engine = *server.gameEngine;
    if (plan.way == FloorPlan::CAMP || !engine.currLevel || !engine.runStarting || engine.fadeOut)
        return;
    if (partySeated(server, expectedClients))
        engine.transitionLevel();
}

// Once the party is leaving the start camp (whoever led it out), the run is set to reach the planned floor, as a
// run that came to it would stand: at its floor number, with the branch, arena or final fight coming next, and
// the floor's seed. True when the party is leaving.
bool steerToFloor(GameEngine& engine, const FloorPlan& plan, uint32_t floorSeed)
{
    if (!engine.runStarting || !engine.fadeOut || plan.way == FloorPlan::CAMP)
        return false;
    engine.floorIndex = std::max(plan.floor, 0);
    engine.branchPending = plan.way == FloorPlan::BRANCH;
    engine.arenaPending = plan.way == FloorPlan::ARENA;
    engine.finalFightPending = plan.way == FloorPlan::FINAL_FIGHT;
    engine.levelSeed = static_cast<int32_t>(floorSeed);
    // Such a run met a boss on each floor of the act before this one: the act's bosses in their order, so that the
    // third floor of an act holds the boss a run meets last.
    if (plan.way == FloorPlan::NEXT_FLOOR && plan.floor >= 0) {
        std::set<EntityType> met;
        if (const std::array<EntityType, 3>* bosses = LevelGenerator::actBosses(plan.floor / 3)) {
            for (int i = 0; i < plan.floor % 3; ++i)
                met.insert((*bosses)[static_cast<size_t>(i)]);
        }
        engine.levelGenerator.setSpawnedBosses(met);
    }
    return true;
}

// One step of a networked client's game after its connection's update, in the order the game's client keeps:
// the input pass (its own player takes the controller), the engine's rules, then the world, where replicated
// entities move towards the server's states and only the own player is stepped.
void stepClientGame(TestClient& client, const std::bitset<ACTION_COUNT>& actions)
{
    ClientConnection& c = *client.connection;
    GameEngine& engine = *client.engine;
    // The server started a new run (or the client joined before it had a floor): the client starts its own start
    // camp without players, as the game's client does on its next step; each player is made there.
    if (engine.newGamePending) {
        engine.newGamePending = false;
        if (engine.playerCustomizeMenu) {
            engine.playerCustomizeMenu->open(engine.networked, static_cast<int>(c.myPlayerIndex), false);
            engine.playerCustomizeMenu->park();
        }
        engine.cleanUp();
        engine.runFinished = false;
        engine.newGame({}, {}, {});
    }
    InputController& pad = client.input->controllers[0];
    pad.previousActions = pad.currentActions;
    pad.currentActions = actions;

    const bool inGame = c.netState == ClientConnection::CLIENT_IN_GAME;
    const size_t mine = c.myPlayerIndex;
    const bool hasPlayer = inGame && mine < engine.players.size() && engine.players[mine];
    if (hasPlayer)
        engine.handlePlayerInput(*client.input, static_cast<int>(mine), 0);
    if (inGame)
        c.queueInputFrame(client.input->getActionMask(), hasPlayer);
    engine.step();
    if (!engine.networked || !engine.currLevel || !engine.gameUpdateReceived)
        return;
    EntityHandler::interpolate(engine.entities, engine.broadPhaseTree, c.netEntities);
    if (hasPlayer && c.myPlayer) {
        const std::shared_ptr<Entity> own = c.myPlayer;
        EntityHandler::entityStep(own, false);
        EntityHandler::collideWithTiles(own);
    }
    EntityHandler::collide(engine.entities, engine.broadPhaseTree, {}, true);
    engine.currLevel->step(nullptr);
    // The level's entry fade runs with the drawing, one frame per step here; the client holds it while its
    // intermission flag and the server's fade differ (no server sends its fade, so only the flag counts).
    if (engine.fadeIn)
        advanceLevelFadeIn(engine, 1.0f, engine.inIntermission, false);
}

// A client's game as it starts: its engine, its connection to the proxy and its controller.
void openClientGame(TestClient& client, uint16_t port)
{
    ClientConnectionSettings settings;
    settings.serverPort = port;
    settings.bindAddress = sf::IpAddress::LocalHost;
    settings.libraryLookupFallback = false;
    client.connection = std::make_unique<ClientConnection>(*client.engine, settings);
    client.input = std::make_unique<Input>();
    client.input->setKeyboardSource([](int) { return false; });
    client.input->controllers[0].enabled = true;
    client.input->controllers[0].rebinding = false;
    client.connection->input = client.input.get();
}

} // namespace netcheck

#pragma once

// The game itself in netcheck (--play): the clients' games, the game's data, the floor a run is steered to, the
// host's seating of the joining players, the scripted input and one step of a networked client's game.

#include "game/GameEngine.h"
#include "input/Input.h"
#include "net/ClientConnection.h"
#include "net/CopyFields.h"
#include "netcheck_compare.h"

#include <SFML/System/Vector2.hpp>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Server;

namespace netcheck {

struct Options;

inline constexpr int64_t STEP_MICROSECONDS = 16667;
inline const std::string CHAT_PREFIX = "netcheck ";

struct TestClient {
    std::unique_ptr<GameEngine> engine = std::make_unique<GameEngine>();
    std::unique_ptr<ClientConnection> connection;
    // The client's controller: slot 0, whose actions the script sets each step.
    std::unique_ptr<Input> input;
    bool started = false;
    bool wasInGame = false;
    bool lost = false;
    // Its copies were compared with what the server held (--play).
    bool compared = false;
    // The places its own player took in the last steps, newest last (--play).
    std::deque<sf::Vector2f> ownPlaces;
    // What its own player held (stats, level, items, equipment) in the same steps, newest last (--play).
    std::deque<copy_fields::PlayerRecord> ownRecords;
    // The updates it applied that its copies may still show, newest last (--play).
    std::deque<AppliedUpdate> applied;
    // Per network id, the server clock at which it last held a one-shot effect's copy by that id (--play).
    std::unordered_map<int32_t, int64_t> eventsHeld;
    int32_t nextLine = 0;
    // Per origin client: the number of the last line taken from it.
    std::map<int32_t, int32_t> lastFrom;
    uint64_t chatRead = 0; // lines of the chat log read, counted from the connection's start
};

// How the server's run reaches the floor asked for: the way a run comes to it when the party leaves the start
// camp (the floor number it stands at, and the branch, arena or final-fight mark a run sets on its way), or
// none. The start camp itself is played without leaving it.
struct FloorPlan {
    enum Way { NEXT_FLOOR, BRANCH, ARENA, FINAL_FIGHT, CAMP, NOT_ONLINE };
    std::string kind;
    int32_t floor = -1;
    Way way = NEXT_FLOOR;
    std::string whyNot; // NOT_ONLINE: why an online run never plays the kind
};

// The game's data as its start loads it (the kinds, the world and the attack file); false when there is no world.
bool loadGameData(const char* self);

// How the server's run reaches the floor the options ask for.
FloorPlan planFloor(const Options& options);

// The script of one client's player in a step, outside a boss fight.
std::bitset<ACTION_COUNT> scriptedActions(int64_t step, size_t client);

// The host's part of a client joining: its player in the server's game.
void seatArrivals(Server& server);

// Whether every client that joins has its player in the server's game.
bool partySeated(const Server& server, size_t expectedClients);

// The party leaves the start camp together once every client that joined has its player.
void leaveCampWhenReady(Server& server, size_t expectedClients, const FloorPlan& plan);

// Once the party is leaving the start camp, the run is set to reach the planned floor; true when it is leaving.
bool steerToFloor(GameEngine& engine, const FloorPlan& plan, uint32_t floorSeed);

// One step of a networked client's game after its connection's update.
void stepClientGame(TestClient& client, const std::bitset<ACTION_COUNT>& actions);

// A client's game as it starts: its engine, its connection to the proxy and its controller.
void openClientGame(TestClient& client, uint16_t port);

} // namespace netcheck

#pragma once

// What netcheck compares (--play): what the server's game held over the last seconds, and one client's copies
// against it, where they stand and field by field.

#include "entity/EntityState.h"
#include "game/GameEngine.h"
#include "net/CopyFields.h"
#include "net/Server.h"
#include "net/Snapshot.h"
#include "player/Player.h"

#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class ClientConnection;
class Entity;
class Unit;

namespace netcheck {

// A game update a client applied: its number, the server clock it was taken at and the entity states it held.
struct AppliedUpdate {
    int32_t frame = 0;
    int64_t serverTime = 0;
    std::vector<EntityState> entities;
};

// Whether every client should hold a copy of the server's entity.
bool replicatedByServer(const Entity& entity);

// The kind's identifier (or "kind N" for one without).
std::string kindName(EntityType type);

// One entity of the server's game at one moment. An entity is known by a serial number of its own for as long
// as it lives (its address may go to another entity after it, and its network id may change).
struct Sighting {
    uint64_t serial = 0;
    int64_t firstSeen = 0; // the server clock at which the entity was first seen
    int32_t netId = -1;
    EntityType type = EntityType::PLAYER;
    float x = 0.f;
    float y = 0.f;
    bool dead = false;
    bool replicated = false;
    // An effect the server's updates leave out for a player slot (bit per slot): its own player caused it, or it is a
    // sound at a place or a burst of particles far off that player's screen.
    uint8_t unusedBy = 0;
    // An effect the server gave up sending to a player slot's client (bit per slot): that client's connection lags
    // and it had been sent as often as a lagging client is sent one, with no acknowledgement back.
    uint8_t givenUpBy = 0;
};

// Per player slot of the server's game, whether it leaves the effect out of that client's updates (Sighting::unusedBy).
uint8_t effectUnusedBy(const Entity& effect, const GameEngine& engine);
// Per player slot of the server's game, whether the server gave the effect up for that client (Sighting::givenUpBy).
uint8_t effectGivenUpBy(const Entity& effect, const Server& server);

// The server's game at one server clock: every entity it replicates or has marked.
struct Moment {
    int64_t clock = 0;
    std::vector<Sighting> entities;
    copy_fields::PartyRecord party; // the party's record the server's updates carried at this clock
    std::vector<std::optional<copy_fields::PlayerRecord>> players; // the server's record of each player slot
};

// What the server's game held over the last seconds of the run, noted once per step, and the entities of the
// played floor it replicated, by kind.
class ServerWatch {
public:
    // Long enough for the settle time, the wait for the slowest client's update and the time its copies take
    // to catch up.
    static constexpr int64_t KEPT = 20000000;

    void note(const Server& server, bool playedFloor)
    {
        const GameEngine& engine = *server.gameEngine;
        if (!moments.empty() && moments.back().clock == server.clock)
            moments.pop_back();
        Moment& moment = moments.emplace_back();
        moment.clock = server.clock;
        moment.party = copy_fields::partyRecordOf(engine);
        for (const std::shared_ptr<Player>& player : engine.players)
            moment.players.push_back(player ? std::optional(copy_fields::playerRecordOf(*player)) : std::nullopt);
        for (const std::shared_ptr<Entity>& entity : engine.entities) {
            if (!entity)
                continue;
            const bool replicated = replicatedByServer(*entity);
            if (!replicated && !entity->networked)
                continue;
            auto found = known_.find(entity.get());
            if (found == known_.end() || found->second.entity.expired()) {
                Known fresh;
                fresh.entity = entity;
                fresh.serial = nextSerial_++;
                fresh.firstSeen = server.clock;
                found = known_.insert_or_assign(entity.get(), fresh).first;
            }
            Sighting& seen = moment.entities.emplace_back();
            seen.serial = found->second.serial;
            seen.firstSeen = found->second.firstSeen;
            seen.netId = entity->networked ? entity->netId : -1;
            seen.type = entity->type;
            seen.x = entity->x;
            seen.y = entity->y;
            seen.dead = entity->dead;
            seen.replicated = replicated;
            if (entity->type == EntityType::NET_EVENT) {
                seen.unusedBy = effectUnusedBy(*entity, engine);
                seen.givenUpBy = effectGivenUpBy(*entity, server);
            }
            if (replicated && playedFloor && counted_.insert(seen.serial).second)
                ++replicatedKinds[kindName(entity->type)];
        }
        while (!moments.empty() && moments.front().clock < server.clock - KEPT)
            moments.pop_front();
        if (++notes_ % 600 == 0)
            std::erase_if(known_, [](const auto& entry) { return entry.second.entity.expired(); });
    }

    std::deque<Moment> moments;
    std::map<std::string, int64_t> replicatedKinds;

private:
    struct Known {
        std::weak_ptr<Entity> entity;
        uint64_t serial = 0;
        int64_t firstSeen = 0;
    };
    std::unordered_map<const Entity*, Known> known_;
    std::set<uint64_t> counted_;
    uint64_t nextSerial_ = 1;
    int64_t notes_ = 0;
};

struct DesyncCount {
    int64_t compared = 0;
    int64_t total = 0;
    std::map<std::string, int64_t> byKind;
    // Per kind (and "party" for the party's record), the fields a client's copies lost or kept otherwise.
    std::map<std::string, std::map<std::string, int64_t>> byField;
    void add(EntityType type)
    {
        ++total;
        ++byKind[kindName(type)];
    }
    // Fields kept otherwise are counted apart from the entities missing or misplaced (fields).
    int64_t fields = 0;
    void addField(const std::string& kind, const std::string& field)
    {
        ++fields;
        ++byField[kind][field];
    }
};

// A tile: a copy further than this from the server's entity on either axis strays.
constexpr float DESYNC_TOLERANCE = 16.0f;
// How long a client's copies may take to reach the last state it applied (their own smoothing: a remote player
// walks through the last states it received at the pace they came in), and how long before that state an entity
// must have been on the server to be expected (an update that was full leaves the rest to the next ones).
constexpr int64_t CATCH_UP = 1000000;
constexpr int64_t ARRIVAL = 1000000;
// The own player's places kept: the server's copy follows the client's reports a line's delay behind them.
constexpr size_t OWN_PLACES = 120;

// One client's copies, field by field, in the step in which it applied the update it is compared on.
void countFieldDesyncs(const ClientConnection& c, const GameEngine& client, const GameEngine& server,
    const ServerWatch& watch, const std::deque<copy_fields::PlayerRecord>& ownRecords,
    const std::deque<AppliedUpdate>& applied, const std::map<size_t, std::deque<uint32_t>>& ownStatus,
    const std::set<const Entity*>* heldBefore, DesyncCount& count);

// The first word of a unit's status effects as its state carries them (a bit per kind below 32).
uint32_t statusWordOf(const Unit& unit);

// The updates a client's copies are held to, field by field: its last SMOOTHED_UPDATES, and all of those within
// SMOOTHED_WHILE (in server time) of the newest.
constexpr size_t SMOOTHED_UPDATES = 4;
constexpr int64_t SMOOTHED_WHILE = 1000000;

// Notes the update the client has just applied in its history of applied updates (newest last), and lets go of
// those it is no longer held to.
void noteApplied(std::deque<AppliedUpdate>& applied, const Snapshot& update);

// One client's copies against what the server held: missing, of another kind, or more than a tile away.
void countDesyncs(const ServerWatch& watch, const ClientConnection& c, const std::deque<sf::Vector2f>& ownPlaces,
    const std::unordered_map<int32_t, int64_t>& eventsHeld, bool behind, DesyncCount& count);

// Notes, per network id, the server clock of the update at which the client last held a one-shot effect's copy by
// that id (eventsHeld), so that one that has played out on the client and left is not missing.
void noteEventsHeld(std::unordered_map<int32_t, int64_t>& eventsHeld, const ClientConnection& c);

} // namespace netcheck

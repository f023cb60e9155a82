#pragma once

// The boss fight of netcheck (--boss): the floor's boss found, the party sent to it, the fight's end watched, and
// each player's script in the fight.

#include "input/Input.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

class Entity;
class Level;
class Server;

namespace netcheck {

// The floor's boss and the party's fight with it: the party is sent to it once every client's player stands on the
// floor, and the fight ends when the boss falls, the whole party does or the play's time runs out.
struct BossFight {
    bool wanted = false;
    std::weak_ptr<Entity> boss;
    std::string kind; // the boss's kind identifier; empty while none was found
    bool sent = false; // the party was sent to it
    int64_t sentStep = -1;
    int64_t endStep = -1;
    std::string outcome = "timeUp";
    float hpLeft = 0.f;
    float maxHp = 0.f;
    // The players that came within reach of the boss after they were sent.
    std::set<size_t> arrived;
    size_t party = 0;

    bool over() const { return endStep >= 0; }
    bool ok() const { return !kind.empty() && sent && party > 0 && arrived.size() == party; }

    std::string json() const
    {
        const double seconds = sentStep >= 0 && endStep >= 0 ? static_cast<double>(endStep - sentStep) / 60.0 : 0.0;
        char buffer[384];
        std::snprintf(buffer, sizeof buffer,
            ",\"boss\":{\"kind\":\"%s\",\"outcome\":\"%s\",\"seconds\":%.1f,\"hpLeft\":%d,\"maxHp\":%d,"
            "\"arrived\":%zu,\"party\":%zu,\"ok\":%s}",
            kind.empty() ? "none" : kind.c_str(), kind.empty() ? "noBoss" : outcome.c_str(), seconds,
            static_cast<int>(std::lround(std::max(hpLeft, 0.f))), static_cast<int>(std::lround(maxHp)), arrived.size(),
            party, ok() ? "true" : "false");
        return buffer;
    }
};

// One step of the fight on the server's side, once the party stands on the floor; true in the step it ends.
bool stepBossFight(BossFight& fight, Server& server, const Level* floor, size_t clients);

// A player's script in the fight: walk to the boss, strike at it from close by, jump now and then.
std::bitset<ACTION_COUNT> fightActions(int64_t step, size_t client, const Entity& player, const Entity& boss);

} // namespace netcheck

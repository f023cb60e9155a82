#pragma once

#include <memory>

class Entity;
class Player;

// What a hosting server does with a client's reports about bosses, whose classes the network layer cannot name.
// Each boss kind installs its operation when it is registered; without it the server logs the report and drops
// it.
struct BossReportHooks {
    // The goblin king grabbed the player: when its grab is under way and it holds nobody, it now holds him.
    void (*goblinKingGrab)(Entity& boss, const std::shared_ptr<Player>& player) = nullptr;
    // The shadow knight's heal reported by a client: it gathers the fractional amount and heals by whole points.
    void (*shadowKnightHeal)(Entity& boss, float amount) = nullptr;
    // The worm grabbed the player.
    void (*wormGrab)(Entity& boss, const std::shared_ptr<Player>& player) = nullptr;

    // Installs the hooks (an empty set removes them).
    static void set(BossReportHooks hooks);
    static const BossReportHooks& get();
};

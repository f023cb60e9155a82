#pragma once

#include <memory>

class Entity;
class Player;

// What a hosting server does with a client's report that a swooper caught its player: the kind installs `carry`
// when it is registered; without it the report is logged and dropped.
struct SwooperHooks {
    // The swooper carries the player off: the player is grabbed and lets go of any ledge, the swooper's own grab
    // flag is reset, its carry time becomes 30 to 90 steps and the player is stunned for that long plus 30.
    void (*carry)(Entity& swooper, const std::shared_ptr<Player>& player) = nullptr;

    static void set(SwooperHooks hooks);
    static const SwooperHooks& get();
};

#pragma once

#include <cstdint>
#include <functional>

class Entity;
class Unit;

// What the level's scenes ask of kinds the level layer may not name (the final lift, the final boss, the
// players). The master kind table fills these when it registers the kinds; an empty one answers "no lift", "no
// arena line" and "nothing more to lock".
struct CutsceneHooks {
    // The final lift: the ride's scene keeps the party on its box and its camera follows it.
    std::function<bool(const Entity&)> isLift;
    // The row of the arena floor under a final boss, which the party is set above when the ride ends; -1 for
    // none.
    std::function<std::int32_t(const Entity&)> arenaRow;
    // An ending scene starts: a player's controls lock (every unit of the party is made invulnerable anyway).
    std::function<void(Unit&)> lockControls;
    // The ride takes a player's free movement (its teleports) away, and its end gives it back; a host tells the
    // player's client, which on the way up also puts its player where the host has it.
    std::function<void(Unit&, bool free)> setFreeMovement;

    static CutsceneHooks& get();
};

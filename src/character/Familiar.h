#pragma once

#include "entity/Monster.h"

#include <cstdint>
#include <memory>

class Player;

// A player's familiar: a companion creature of one kind. Only its kind exists so far, which the player reads to
// dismiss one; following, fighting and drawing join it with the companions.
class Familiar : public Monster {
public:
    std::int32_t familiarKind = 0;

    // A new familiar of the kind (0 shooter, 1 healer, 2 melee, 3 lifter) for the player, not yet in a level: a
    // 9 x 9 box at the player's centre x and top y (0, 0 without a player), replicated, invulnerable, on the
    // players' team, drawn on layer 6, always lit and passing through tiles; only the melee kind takes part in
    // contacts. Its hovering, helping and drawing come with the companions: until then its step logs a WARNING
    // once and leaves it where it is.
    static std::shared_ptr<Familiar> make(std::int32_t kind, const Player* player);

protected:
    Familiar(float x, float y, float width, float height, std::int32_t kind)
        : Monster(x, y, EntityType::FAMILIAR, width, height)
        , familiarKind(kind)
    {
        team = 0;
    }
};

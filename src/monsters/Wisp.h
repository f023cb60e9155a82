#pragma once

#include "entity/Monster.h"

// The wisp. Only its kind exists so far: a wisp of kind 2 goes with the players to the next level.
class Wisp : public Monster {
public:
    int wispKind = 0;
    // As a unit's familiar: its place on the orbit round that unit's centre (radians and pixels). The wisp
    // advances them; its unit places it (Player::orbitWispFamiliars).
    float orbitAngle = 0.f;
    float orbitRadius = 0.f;

    // A wisp of kind 2 goes along, except as a free copy on a client (a free monster there stays behind).
    bool persistsAcrossLevels() const override
    {
        return (wispKind == 2 && !isReplicaFromServer()) || Monster::persistsAcrossLevels();
    }

protected:
    Wisp(float x, float y, float width, float height, int kind)
        : Monster(x, y, EntityType::WISP, width, height)
        , wispKind(kind)
    {
    }
};

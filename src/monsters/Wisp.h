#pragma once

#include "entity/Monster.h"

// The wisp. Only its kind exists so far: a wisp of kind 2 goes with the players to the next level.
class Wisp : public Monster {
public:
    int wispKind = 0;

protected:
    Wisp(float x, float y, float width, float height, int kind)
        : Monster(x, EntityType::WISP, y, width, height)
        , wispKind(kind)
    {
    }
};

#pragma once

#include "entity/Entity.h"

// A sign with a text. So far only its read flag exists; the text and its drawing join it with the world objects.
class Sign : public Entity {
public:
    // A player has asked to read the sign.
    bool read = false;

protected:
    Sign(float x, float y)
        : Entity(x, EntityType::SIGN, y, 16.f, 16.f)
    {
    }
};

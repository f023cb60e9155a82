#pragma once

#include "entity/Entity.h"

#include <memory>

class Unit;

// A stored spell: a coloured orb that circles its owner until the owner casts from it or is hurt.
// Kind 0 fire (orange), 1 cold (blue), 2 lightning (yellow). Always made through a shared pointer.
class ManaOrb : public Entity {
public:
    ManaOrb(int kind, float x, float y);
    ~ManaOrb() override;

    // Puts the orb in orbit around the unit (its mana-orb list); nothing when it already follows a live unit.
    void attachTo(const std::shared_ptr<Unit>& unit);
    // Leaves the owner.
    void detach();
    // Bursts the orb and removes it from its owner; nothing on a dead orb.
    void shatter();

    int kind;
};

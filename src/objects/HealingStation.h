#pragma once

#include "objects/SpringFitting.h"

#include <memory>

// A healing station: every unit standing at it, of any team, regains 1 hit point a step up to its maximum.
// It keeps the spring's five editor properties (saved and loaded, never used) so rooms can swap the two.
class HealingStation : public SpringFitting {
public:
    // Its properties start as a spring's.
    HealingStation(float x, float y);

    void setLevel(Level* newLevel) override;
    void step() override;
    void updateSprite() override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
};

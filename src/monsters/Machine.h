#pragma once

#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <memory>

struct EntityState;

// The factory's walking machines, the sword grunt and the small spider mech: sprite creatures run by a numbered
// state, which their replicated state carries in its first flag word, and which spikes never touch.
class Machine : public SpriteCreature {
public:
    using SpriteCreature::SpriteCreature;

    // Spikes never touch a machine.
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;

    // The state the machine is in (a kind's own numbers) and the steps it has run or has left.
    std::int32_t state = 0;
    std::int32_t stateTimer = 0;

protected:
    // Whether a client's copy takes a received state: its numbers are finite (creature::acceptsState) and its state
    // number (the first flag word) lies below `stateCount`. Each of the two refusals is logged once per copy.
    bool takesMachineState(const EntityState& received, const char* logName, std::int32_t stateCount);

private:
    bool refusalLogged = false;
    bool stateRefusalLogged = false;
};

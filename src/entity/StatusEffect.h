#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Entity;
class Unit;

// One timed condition on a unit (poisoned, burning, frozen, ...). The unit owns it in its statusEffects list.
class StatusEffect {
public:
    StatusEffect(const std::shared_ptr<Unit>& unit, int type, int duration, float level);
    virtual ~StatusEffect();

    std::int32_t type = 0;
    bool unique = false;
    // The effect has ended (its end action ran).
    bool ended = false;
    std::string name = "UNKNOWN STATUS";
    std::string description = "???";
    std::weak_ptr<Unit> unit;
    // Who caused it; damage ticks are credited to it (may be null).
    std::shared_ptr<Entity> instigator;
    bool beneficial = true;
    std::int32_t duration = 0;
    float level = 1.f;
    std::int32_t remaining = 0;
    std::int32_t elapsed = 0;
    std::int32_t tickInterval = 1;
    float hudTargetX = 0.f;
    float hudTargetY = 0.f;
    float hudX = -1.f;
    float hudY = 600.f;
    float hudAlpha = 0.f;
    // Steps an ended effect still counts down before it is gone from view.
    std::int32_t fadeSteps = 14;
    // The remaining time never counts down.
    bool permanent = false;
    // A berserk that must not exhaust.
    bool noExhaustion = false;
    // The unit's team before Charmed.
    std::uint8_t savedTeam = 0;

    // Active: not ended and still in view.
    bool isActive() const { return !ended && fadeSteps != 0; }
};

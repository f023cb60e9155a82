#pragma once

#include "entity/DamageInfo.h"
#include "entity/Entity.h"

#include <cstdint>
#include <map>
#include <memory>

// An entity that can be hurt. What exists so far is what the entity base, the level and the entity pass use of
// it: the holder reference, the frozen flag, the shared physics step, hurting, the thrown-unit impact and the
// per-step hooks for status effects and held weapons. Resistances, armour, the status-effect list and the held
// weapons join it with the unit step.
class Unit : public Entity {
public:
    // The entity carrying this unit (a player holding it, a fairy in a hand); empty or expired when free.
    std::weak_ptr<Entity> pickedUpBy;
    // The unit that holds this one telepathically; empty or expired when free. A held unit is never aimed at.
    std::weak_ptr<Unit> telepathicOwner;
    // Cleared by units that must never be chosen as targets (doors, walls, shrines).
    bool targetable = true;
    // An ice block holds the unit: the entity pass runs applyPhysics instead of step.
    bool frozen = false;
    // Steps left of a throw (above 0 while the unit flies after being flung) and steps the throw has lasted.
    std::int32_t flungTimer = 0;
    std::int32_t flungSteps = 0;
    // Units this flung unit has hit, with the steps before each can be hit again.
    std::map<std::shared_ptr<Entity>, std::int32_t> impactVictims;

    bool isHeld() const { return !pickedUpBy.expired(); }

    // Applies one hit: returns 1 when it landed (whether or not the unit died), 0 when the unit is invulnerable,
    // dead or the damage is not positive. So far the damage is taken as it comes: armour, resistances, the
    // stagger meter and combat texts join with the damage rules.
    virtual int hurt(DamageInfo& info);
    // Gravity (the level's, or 0.16 without one), a sinking speed capped at five times gravity in water, then
    // the move by the velocity. No tile collision: the entity pass resolves tiles afterwards.
    virtual void applyPhysics();
    // Once per step after the unit's own step. The unit has no status-effect list yet, so there is nothing to
    // advance.
    void updateStatusEffects() { }
    // Once per step after the status effects. The unit holds no weapons yet, so there is nothing to place.
    void updateHeldWeapons() { }
    // A flung unit that has flown for 10 steps hurts a unit it touches by 1.75 x its speed (PHYSICAL), once per
    // victim every 20 steps.
    void applyImpactDamage(const std::shared_ptr<Unit>& other);
    // Whether this unit, when flung, hurts the units it hits (the collision pass asks it of targetable units):
    // monsters do; other kinds that do override it.
    virtual bool hurtsWhenFlung() const { return isMonster; }

    // A unit that is alive and not held takes the fall-out hit (EntityHandler::FALL_OUT_DAMAGE, PURE).
    void onFellOutOfLevel(const Level& level) override;

protected:
    Unit(float x, EntityType type, float y, float width, float height)
        : Entity(x, type, y, width, height)
    {
        isUnit = true;
    }
};

#pragma once

#include "entity/Monster.h"
#include "entity/Unit.h"

#include <cstdint>
#include <memory>

// The wisp. Only its kind exists so far: a wisp of kind 2 goes with the players to the next level.
class Wisp : public Monster {
public:
    int wispKind = 0;
    // As a unit's familiar: its place on the orbit round that unit's centre (radians and pixels). The wisp
    // advances them; its unit places it (Player::orbitWispFamiliars).
    float orbitAngle = 0.f;
    float orbitRadius = 0.f;
    // ---- skills38: a player's familiar ----
    bool orbiting = false; // the wisp circles the unit it is bound to
    std::int32_t orbitSteps = 0; // steps on the orbit since it was bound
    float currentAngle = 0.f; // where on the orbit the wisp is drawn now (radians)
    // Binds the wisp to the unit as one of its familiars (the unit's wispFamiliars); nothing when it already is.
    void summonTo(const std::shared_ptr<Unit>& unit)
    {
        if (!unit)
            return;
        const std::shared_ptr<Entity> self = shared_from_this();
        for (const std::shared_ptr<Entity>& familiar : unit->wispFamiliars)
            if (familiar == self)
                return;
        unit->wispFamiliars.push_back(self);
    }
    // ---- end of skills38 ----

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

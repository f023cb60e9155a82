#pragma once

#include <memory>

class Entity;

// What the level generator asks of a fairy cage. The cage is not built yet: when it is, its kind installs the hook
// (from its registration in objects/); until then no cage rides on a creature.
struct FairyCageHooks {
    // Makes the cage ride on the carrier: on a golem or a juggernaut it sits on the creature's back. Nothing for
    // an empty carrier.
    void (*attachToCarrier)(Entity& cage, const std::shared_ptr<Entity>& carrier) = nullptr;

    // Installs the hook (an empty set removes it).
    static void set(FairyCageHooks hooks);
    static const FairyCageHooks& get();
};

// The installed hook on a carrier that is there: true when the cage was attached. False for an empty carrier, and
// while no hook is installed (the first such call logs a WARNING).
bool attachFairyCageToCarrier(Entity& cage, const std::shared_ptr<Entity>& carrier);

#pragma once

#include "entity/Monster.h"

#include <memory>

// The players' pet dog. So far only what the entity pass uses exists: its owner and the warp back to it.
// Following, path finding and barking join it with the companions.
class PetDog : public Monster {
public:
    // The player the dog belongs to; empty or expired when it has none.
    std::weak_ptr<Entity> owner;

    // Moves the dog's centre onto its owner's centre and stops it. Without a live owner the dog stays where
    // it is (logged at WARNING).
    void warpToOwner();

    // The dog always goes with the party, on a client too.
    bool persistsAcrossLevels() const override { return true; }
    // A dog below the level warps back to its owner instead of taking the fall-out hit.
    void onFellOutOfLevel(const Level&) override { warpToOwner(); }

protected:
    PetDog(float x, float y, float width, float height)
        : Monster(x, y, EntityType::PET_DOG, width, height)
    {
        team = 0;
    }
};

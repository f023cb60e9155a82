#pragma once

#include "entity/Monster.h"
#include "character/PlayerPerks.h"

#include <functional>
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

    // ---- owner binding ----
    // A copy of the owner's perk record, refreshed on every level entry and tree level-up.
    PlayerPerks perks;
    // Binds the dog to the player.
    void setOwner(const std::shared_ptr<Entity>& player) { owner = player; }
    // Recomputes the dog's values from its owner and its copied perks, refilling its health when asked. The
    // dog's own values join it with the companions; until then nothing changes.
    virtual void updateStats(bool refillHealth) { }
    // ---- use37 additions ----
    // The dog drinks what its owner drank (the kind of the potion) when the owner shares potions. The dog's
    // potions join it with the companions: until then nothing happens and the first call logs a WARNING.
    virtual void quaff(std::int32_t potionType);
    // ---- end of use37 additions ----
    // Makes a dog whose centre is at (x, y), not yet in a level. The companions register the maker of the dog
    // kind once at start-up; without one no dog is made (null, logged at WARNING once).
    using Maker = std::function<std::shared_ptr<PetDog>(float x, float y)>;
    static void setMaker(Maker maker);
    static std::shared_ptr<PetDog> make(float x, float y);
    // ---- end of owner binding ----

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

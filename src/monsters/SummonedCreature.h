#pragma once

#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <memory>

struct EntityState;

// A sprite creature a player's summoning can call up (the harpy, the imp). It takes the first master it is given
// and then rebuilds its stat block, which keeps the hit points the summoner added on top and makes a summon wear
// its kind's blue palette. A client's copy learns its master from the master's net id in the state.
class SummonedCreature : public SpriteCreature {
public:
    using SpriteCreature::SpriteCreature;

    // The first master only (a null unit is ignored): Monster::setMaster, then the stats again (initSprites).
    void setMaster(const std::shared_ptr<Unit>& unit) override;

protected:
    // Opens a kind's stat block: the points a summoner added above the block's last maximum (creature::hpAboveBlock).
    float openStatBlock() const;
    // Closes it: the block's maximum is remembered and `added` goes back on top (creature::closeBlock); a summon then
    // wears `palette`'s blue look.
    void closeStatBlock(float added, const char* palette);
    // The master a client's copy receives: while the copy has none, the unit with the net id `masterId` (-1 for
    // none) in its level becomes its master, the copy keeping its received position and flight (`flying`,
    // `glide`). Then, on the first state or with a new master, the stats are rebuilt with the received hit points
    // kept (`previousMaster` is the master before the state).
    void takeReceivedMaster(
        std::int32_t masterId, bool flying, bool glide, const std::shared_ptr<Unit>& previousMaster);

private:
    // The maximum hit points the stat block gave last time (0 before it ran).
    float statBlockHp = 0.f;
};

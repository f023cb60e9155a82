/*
 * Ties a summoned creature to its master and rebuilds its stats when that tie changes. The rebuild
 * is initSprites, where a kind's stat block sits between openStatBlock and closeStatBlock, which
 * share statBlockHp from one run to the next.
 */
#include "monsters/SummonedCreature.h"

#include "level/Level.h"
#include "monsters/CreatureKit.h"

void SummonedCreature::setMaster(const std::shared_ptr<Unit>& unit)
{
    if (master || !unit)
        return;
    Monster::setMaster(unit);
    initSprites();
}

float SummonedCreature::openStatBlock() const
{
    return creature::hpAboveBlock(*this, statBlockHp);
}

void SummonedCreature::closeStatBlock(float added, const char* palette)
{
    creature::closeBlock(*this, statBlockHp, added);
    if (master)
        setPalette(palette, "blue");
}

void SummonedCreature::takeReceivedMaster(
    std::int32_t masterId, bool flying, bool glide, const std::shared_ptr<Unit>& previousMaster)
{
    if (masterId != -1 && !master && level != nullptr) {
        std::shared_ptr<Entity> found = level->getEntityByNetId(masterId);
        if (found && found->isUnit) {
            // The received position and flight stand; only the link and the look are new.
            const float keptX = x;
            const float keptY = y;
            // The base version is called directly because the override above would run initSprites
            // at once, before the received hit points are saved below.
            Monster::setMaster(std::static_pointer_cast<Unit>(found));
            x = keptX;
            y = keptY;
            flyingToMaster = flying;
            masterGlide = glide;
        }
    }
    if (awaitingFirstState || master != previousMaster) {
        awaitingFirstState = false;
        // The stats and the look are rebuilt; the received hit points stand.
        const float keptHp = hp;
        initSprites();
        hp = keptHp;
    }
}

/*
 * Gives creatures that differ only in their Traits one shared way to take hits, shake, draw and
 * die. A landed hit in hurt starts shakeTimer; beginStep counts it down and, once the creature is
 * dead, zeroes it and passes the body to leaveTheLiving. followOnCopy takes a dead copy down the
 * same path, and tookState lays the body down as soon as a state brings the death. holdAlert and
 * turnToTarget are helpers for derived classes.
 */
#include "monsters/ShakenCreature.h"

#include "entity/DamageInfo.h"
#include "monsters/CreatureKit.h"

ShakenCreature::ShakenCreature(float x, float y, EntityType type, float width, float height, const Traits& traits)
    : FlagStateCreature(x, y, type, width, height, traits.stateName, traits.cooldowns)
    , traits(traits)
{
}

int ShakenCreature::hurt(DamageInfo& info)
{
    bool killed = false;
    const int result = creature::takeHurt(*this, info, &killed);
    if (result != 1)
        return result;
    showHit(info, killed);
    shakeTimer = SHAKE_STEPS;
    hurtToggle = !hurtToggle;
    return 1;
}

void ShakenCreature::showHit(const DamageInfo& info, bool)
{
    creature::showHurt(*this, info, traits.hurtSound, traits.deathSound);
}

void ShakenCreature::applyPhysics()
{
    Unit::applyPhysics();
    updateSprite();
}

void ShakenCreature::draw(sf::RenderTarget& target)
{
    drawCurrentSprite(target, championLevel > 0, traits.glowColour, 20.f, stepCounter);
}

bool ShakenCreature::setChampion(int newChampionLevel)
{
    return becomeChampion(newChampionLevel, traits.palette, traits.championSpikes == ChampionSpikes::IGNORED);
}

bool ShakenCreature::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return other && other->team == team;
}

void ShakenCreature::beginStep()
{
    ++stepCounter;
    if (shakeTimer > 0)
        --shakeTimer;
    if (dead) {
        shakeTimer = 0;
        leaveTheLiving();
    }
}

void ShakenCreature::holdAlert(bool near, std::int32_t hold, std::int32_t engaged)
{
    // The alert ends on meeting engaged exactly, so hold has to lie above it: with hold 100 and
    // engaged 60, the fortieth call in a row without the target near reaches 60 and resets to 0.
    if (near)
        alertCounter = hold;
    else if (--alertCounter == engaged)
        alertCounter = 0;
}

void ShakenCreature::turnToTarget(bool visible, float towards, std::int32_t& timer)
{
    if (timer == 0) {
        if (visible)
            facingLeft = towards < 0.f;
        // Restarts even when the target is hidden, so a missed look costs a whole wait.
        timer = 40;
    } else {
        --timer;
    }
}

void ShakenCreature::followOnCopy()
{
    if (!dead)
        return;
    if (traits.deadBody == DeadBody::LIES_IN_FRONT)
        shakeTimer = 0;
    leaveTheLiving();
}

void ShakenCreature::tookState()
{
    if (dead && traits.deadBody == DeadBody::LIES_IN_FRONT)
        creature::lieDead(*this);
}

void ShakenCreature::leaveTheLiving()
{
    if (traits.deadBody == DeadBody::LIES_IN_FRONT)
        creature::lieDead(*this);
    else
        creature::stopTouching(*this);
}

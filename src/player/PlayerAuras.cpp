// The worn auras: a slowing, a freezing and a burning one, each reaching the nearest monster around its wearer.
// Only the authority's copy of the player runs them (a local game's or the server's); a client's copy of its own
// player leaves them to the server, whose hits and status effects come back with the monsters.

#include "player/Player.h"

#include "base/Random.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"

#include <cmath>
#include <memory>

namespace {

constexpr int FIRE_PARTICLE = 5;
constexpr int ICE_PARTICLE = 10;
constexpr int SLOW_PARTICLE = 12;

constexpr int SLOW_PERIOD = 33;
constexpr float SLOW_RADIUS = 64.f;
constexpr int SLOW_STEPS = 120;
constexpr float SLOW_MAGNITUDE = 0.21f;

constexpr int FREEZE_PERIOD = 90;
constexpr float FREEZE_RADIUS = 45.f;
constexpr int FREEZE_STEPS = 90;
constexpr float FREEZE_MAGNITUDE = 0.2f;

constexpr int FLAME_PERIOD = 60;
constexpr float FLAME_RADIUS = 35.f;

// The nearest living monster of another team whose centre lies within the radius of the player's centre.
std::shared_ptr<Unit> nearestWithin(const Player& player, float radius)
{
    const std::shared_ptr<Entity> nearest
        = player.level->getNearestMonster(player.getCenterX(), player.getCenterY(), player.team);
    if (!nearest)
        return nullptr;
    const float dx = nearest->getCenterX() - player.getCenterX();
    const float dy = nearest->getCenterY() - player.getCenterY();
    if (std::sqrt(dx * dx + dy * dy) > radius)
        return nullptr;
    return std::dynamic_pointer_cast<Unit>(nearest);
}

// A particle of the kind somewhere in the square of 45 pixels around the player's centre.
void sparkAround(const Player& player, int kind)
{
    const float px = player.getCenterX() + (randomFloat() - 0.5f) * 45.f;
    const float py = player.getCenterY() + (randomFloat() - 0.5f) * 45.f;
    player.level->addParticle(px, py, kind, 0, false);
}

} // namespace

void Player::stepItemAuras()
{
    if (isClientSide || level == nullptr)
        return;
    const std::shared_ptr<Entity> self = shared_from_this();

    // The slow aura glitters between its pulses; every 33rd step it slows a monster close by.
    if (slowAura > 0) {
        if (stepCounter % SLOW_PERIOD != 0) {
            if (randomInt() % 4 == 0)
                sparkAround(*this, SLOW_PARTICLE);
        } else if (const std::shared_ptr<Unit> target = nearestWithin(*this, SLOW_RADIUS)) {
            target->inflictStatusEffect(STATUS_SLOWED, SLOW_STEPS, SLOW_MAGNITUDE, nullptr);
        }
    }

    // The freezing aura mostly breathes frost; now and then it bites a monster close by and freezes it. A player
    // in stealth freezes without the bite.
    if (freezeAura > 0 && stepCounter % FREEZE_PERIOD == 0) {
        if (randomInt() % 7 > 1) {
            const float px = getCenterX() + (randomFloat() - 0.5f) * 15.f;
            const float py = getCenterY() + (randomFloat() - 0.8f) * 35.f;
            level->addParticle(px, py, ICE_PARTICLE, 0, false);
        } else if (const std::shared_ptr<Unit> target = nearestWithin(*this, FREEZE_RADIUS)) {
            if (!hasStatusEffect(STATUS_STEALTH)) {
                DamageInfo bite(1, static_cast<int>(DamageType::COLD), false, self, self);
                target->hurt(bite);
            }
            target->inflictStatusEffect(STATUS_FROZEN, FREEZE_STEPS, FREEZE_MAGNITUDE, nullptr);
        }
    }

    // The flame aura singes a monster close by two times in three, or else flickers around the player. A player
    // in stealth only shows the flame on the monster.
    if (flameAura > 0 && stepCounter % FLAME_PERIOD == 0) {
        const std::shared_ptr<Unit> target = randomInt() % 3 > 0 ? nearestWithin(*this, FLAME_RADIUS) : nullptr;
        if (target) {
            if (!hasStatusEffect(STATUS_STEALTH)) {
                DamageInfo singe(1, static_cast<int>(DamageType::FIRE), false, self, self);
                target->hurt(singe);
            }
            level->addParticle(target->getCenterX(), target->getCenterY(), FIRE_PARTICLE, 0, false);
        } else {
            sparkAround(*this, FIRE_PARTICLE);
        }
    }
}

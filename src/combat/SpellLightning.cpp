#include "combat/SpellEntity.h"
#include "combat/SpellHelpers.h"

// Lightning spells: the Elec Lance, the carried bolt of a patrolling ball, the three ball lightnings (homing to
// an anchor, or patrolling around it) and their ends, and the bolt an electric trap discharges.

#include "base/Geometry.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "combat/SpecialEffect.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using spellrules::isBlockingTile;
using spellrules::moveSound;
using spellrules::tileOf;

// Held as a string: a spell retries its loop each step while the sound cannot play, and a name made from
// a literal would be an allocation every time.
const std::string ARC_LOOP = "misc/electric_arc_loop.wav";
// Electrified water reaches 5 tiles and its arcs live 30 steps.
constexpr int WATER_REACH = 5;
constexpr int WATER_ARC_LIFE = 30;

// The ball's shared moves, kept out of the class: the spark burst over its box and a harmless arc near it.
void sparkBurst(SpellEntity& spell)
{
    if (spell.level == nullptr)
        return;
    const sf::Vector2f size = spell.altHitboxEnabled ? sf::Vector2f(spell.collisionBox.width, spell.collisionBox.height)
                                                     : sf::Vector2f(spell.width, spell.height);
    std::shared_ptr<Entity> burst = makeParticleNetEvent(sf::Vector2f(spell.x, spell.y), size, 9, 30, 0, false);
    spell.level->addEntity(burst);
}

// An Elec Arc from the ball to a random point of its box grown by one box size on every side: no damage, no
// target, no water; the ball holds it as its own.
void shedArc(SpellEntity& spell)
{
    if (spell.level == nullptr)
        return;
    const float ry = randomCanonical();
    const float rx = randomCanonical();
    const float px = spell.x - spell.width + rx * 3.f * spell.width;
    const float py = spell.y - spell.height + ry * 3.f * spell.height;
    auto arc = std::make_shared<Projectile>(px, py, 0.f, 0.f, Projectile::ELEC_ARC, spell.team, 0,
        static_cast<int>(DamageType::ELECTRIC), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
    std::shared_ptr<Entity> added = arc;
    spell.level->addEntity(added);
    arc->setInstigator(spell.caster);
    arc->playerIndexByte = spell.ownerIndex;
    arc->electrifiesWater = false;
    if (arc->target)
        arc->target->detachTargetProjectile(added);
    if (arc->source)
        arc->source->detachSourceProjectile(added);
    spell.attachSourceProjectile(added);
}

} // namespace

void SpellEntity::stepElecLance()
{
    if (timer == 0)
        dead = true;
    if (level != nullptr) {
        const sf::Vector2f centre = getCenter();
        level->electrifyWater(centre.x, centre.y, WATER_REACH, WATER_ARC_LIFE, rollDamage());
    }
}

void SpellEntity::stepCarriedBolt()
{
    const sf::Vector2f centre = getCenter();
    if (loopSound3)
        moveSound(*loopSound3, centre);
    else if (!isServerSide)
        loopSound3 = ResourceManager::playSound(ARC_LOOP, true, centre.x, centre.y, true);

    // The picture follows the bolt's box of the previous step; every side keeps one.
    if (attachedEffect) {
        attachedEffect->x = centre.x;
        attachedEffect->y = y;
        attachedEffect->endX = centre.x;
        attachedEffect->endY = y + height;
    } else if (level != nullptr) {
        auto effect = std::make_shared<SpecialEffect>(centre.x, y, SpecialEffect::ARC, centre.x, y + height);
        effect->thin = false;
        effect->doubleBolt = true;
        effect->maxDeviation = 6.f;
        std::shared_ptr<Entity> added = effect;
        level->addEntity(added);
        attachedEffect = effect;
    }

    // The bolt reaches down to the first floor within eight tiles.
    if (level != nullptr) {
        const int column = tileOf(centre.x);
        const int row = tileOf(y);
        int floorRow = row + 8;
        for (int r = row; r < row + 8; ++r) {
            if (isBlockingTile(*level, column, r)) {
                floorRow = r;
                break;
            }
        }
        height = 16.f * static_cast<float>(floorRow) - y;
    }
}

void SpellEntity::stepBallLightning()
{
    const sf::Vector2f centre = getCenter();
    const sf::Vector2f d = sf::Vector2f(anchorX, anchorY) - centre;
    const float g = vectorLength(d);
    if (g > 0.f) {
        const sf::Vector2f direction = g < 1e-9f ? d : d / g;
        const float speed = g >= 32.f ? 3.f : std::min(g, 0.090625f * g + 0.1f);
        vx = direction.x * speed;
        vy = direction.y * speed;
    }
    if (randomCanonical() < 0.01f)
        shedArc(*this);
}

void SpellEntity::stepPatrolBall()
{
    const float cx = x + width / 2.f;
    const float accel = (facingLeft ? -1.f : 1.f) * (ballCharged ? 0.08f : 0.01f);
    const float top = !ballCharged ? 1.f : (childSpell ? 2.f : 5.f);

    auto makeCarriedBolt = [this]() {
        if (level == nullptr)
            return;
        childSpell = std::make_shared<SpellEntity>(CARRIED_BOLT, team, 0.f, 0.f, false, caster);
        std::shared_ptr<Entity> added = childSpell;
        level->addEntity(added);
    };

    // A charged ball that passes its anchor with its bolt ends on the next step.
    if (std::fabs(anchorX - cx) < 32.f && ballCharged && childSpell)
        timer = 0;
    if ((!facingLeft && cx >= anchorX + patrolRange) || (facingLeft && cx <= anchorX - patrolRange)) {
        facingLeft = !facingLeft;
        if (ballCharged && !childSpell)
            makeCarriedBolt();
    }
    vx = std::clamp(vx + accel, -top, top);
    const float ly = anchorY - (y + height / 2.f);
    vy = std::clamp(vy + 0.05f * (ly > 0.f ? 1.f : -1.f), -1.f, 1.f);
    if (randomCanonical() < 0.01f)
        shedArc(*this);
    if (!ballCharged && !childSpell && timer <= timerStart - 90)
        makeCarriedBolt();
    if (childSpell) {
        childSpell->x = cx - childSpell->width / 2.f;
        childSpell->y = y + height / 2.f;
        childSpell->minDamage = minDamage;
        childSpell->maxDamage = maxDamage;
    }
}

void SpellEntity::endBallLightning()
{
    // The frame calls this on every step once the timer is out: the ball ends once.
    if (dead)
        return;
    const sf::Vector2f centre = getCenter();
    if (spellType == BALL_LIGHTNING && level != nullptr) {
        auto strike = std::make_shared<SpellEntity>(LIGHTNING, team, centre.x - 12.5f, centre.y, false, caster);
        std::shared_ptr<Entity> added = strike;
        level->addEntity(added);
        strike->minDamage = 10;
        strike->maxDamage = 15;
    } else if (spellType == BALL_LIGHTNING_BEAM && caster && level != nullptr) {
        // A bolt from the caster to where the ball ended; without a caster the ball just bursts.
        const sf::Vector2f from = caster->getCenter();
        const sf::Vector2f d = centre - from;
        auto beam = std::make_shared<SpellEntity>(LIGHTNINGBEAM_INSTANT, team, centre.x, centre.y, false, caster);
        std::shared_ptr<Entity> added = beam;
        level->addEntity(added);
        beam->caster = caster;
        beam->beamWidth = 1.f;
        beam->minDamage = minDamage;
        beam->maxDamage = maxDamage;
        beam->originX = from.x;
        beam->originY = from.y;
        beam->beamLength = vectorLength(d);
        beam->beamAngle = d.x == 0.f && d.y == 0.f ? 0.f : std::atan2(d.y, d.x);
        std::shared_ptr<Entity> bolt
            = std::make_shared<SpecialEffect>(from.x, from.y, SpecialEffect::BOLT, centre.x, centre.y);
        level->addEntity(bolt);
    }
    if (!isClientCopy())
        sparkBurst(*this);
    dead = true;
}

void SpellEntity::stepElecTrapLightning()
{
    if (timer == 0) {
        dead = true;
        return;
    }
    if (ticks != 0 || level == nullptr)
        return;
    const sf::Vector2f centre = getCenter();
    sf::Vector2f from(0.f, 0.f);
    sf::Vector2f to(0.f, 0.f);
    switch (stage) {
    case 0: // right
        from = sf::Vector2f(x, centre.y);
        to = sf::Vector2f(x + width + 5.f, centre.y);
        break;
    case 1: // up
        from = sf::Vector2f(centre.x, y + height);
        to = sf::Vector2f(centre.x, y - 5.f);
        break;
    case 2: // left
        from = sf::Vector2f(x + width, centre.y);
        to = sf::Vector2f(x - 5.f, centre.y);
        break;
    case 3: // down
        from = sf::Vector2f(centre.x, y);
        to = sf::Vector2f(centre.x, y + height + 5.f);
        break;
    default:
        break;
    }
    std::shared_ptr<Entity> bolt = std::make_shared<SpecialEffect>(from.x, from.y, SpecialEffect::BOLT, to.x, to.y);
    level->addEntity(bolt);
    level->electrifyWater(centre.x, centre.y, WATER_REACH, WATER_ARC_LIFE, rollDamage());
}

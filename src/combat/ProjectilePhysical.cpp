// The flight routines every kind shares (alignment to the flight, wall contact, the per-step effects, the damage
// schedule) and those of the kinds that fly like physical objects: arrows and darts, snowballs, daggers, bombs,
// boulders, bones, seeds and the flail head. A client copy runs most of them too (see the flight frame), so
// whatever ends a projectile or changes the game says on which side it happens.

#include "combat/Projectile.h"

#include "base/Random.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float PI = 3.14159265f;
constexpr float RAD_TO_DEG = 57.295776f;
constexpr std::uint8_t NO_PLAYER_INDEX = 4;
constexpr std::size_t TRAIL_LENGTH = 10;

bool touchesAnything(const Entity& e)
{
    return e.onGround || e.hitCeiling || e.hitWallLeft || e.hitWallRight;
}

// Slowed down in water: less horizontal speed, a slower fall held near four times the gravity.
void waterDrag(Entity& e, float g)
{
    e.vx *= 0.9f;
    // Two thirds of g go in each step and a quarter of whatever exceeds 4g comes out, so a long
    // fall settles at 6g: 6g + 0.67g = 6.67g, less a quarter of 2.67g, is 6g again.
    e.vy += g * 2.f / 3.f;
    if (e.vy > 4.f * g)
        e.vy += (4.f * g - e.vy) * 0.25f;
}

// A count made whole at random: the fractional part is the chance of one more.
int stochasticCount(float value)
{
    // 2.25 gives 2 three times in four and 3 otherwise, so the average over many steps stays 2.25.
    const int whole = static_cast<int>(value);
    return whole + (randomCanonical() < value - static_cast<float>(whole) ? 1 : 0);
}

// The kinds that handleTileContact anchors in a tile. The giant arrow is not among them: it gets
// stuck but keeps its entity contacts.
bool isArrowKind(int kind)
{
    return kind == Projectile::ARROW || kind == Projectile::BOMB_ARROW || kind == Projectile::ARROW_TRAP
        || kind == Projectile::MAGIC_ARROW || kind == Projectile::NEEDLE;
}

sf::Vector2f unitOr(sf::Vector2f v, float length)
{
    // A vector of almost no length comes back undivided, so two coinciding points give a direction
    // of about zero instead of a division by zero.
    return length < 1e-9f ? v : v / length;
}

} // namespace

void Projectile::alignToVelocity()
{
    // A stuck or motionless projectile keeps its last angle, since a zero velocity has no
    // direction to follow.
    if (!ballistic || stuck || (vx == 0.f && vy == 0.f))
        return;
    switch (projectileType) {
    case POTION:
    case ICEBOLT:
    case SWORD_LASER:
    case BOULDER:
    case ICEBOLT_BOMB:
        return;
    case HARPY_FEATHER:
        rotation = std::atan2(vy, vx) * RAD_TO_DEG + 90.f;
        return;
    default:
        break;
    }
    const float angle = std::atan2(vy, vx) * RAD_TO_DEG;
    // A flight to the left is drawn as a mirrored picture turned by another 180 degrees, so it is
    // not upside down: a velocity of (-1, -1) has the angle -135 and becomes rotation 45,
    // mirrored.
    if (angle >= -90.f && angle <= 90.f) {
        rotation = angle;
        mirrored = false;
    } else {
        rotation = angle + 180.f;
        mirrored = true;
    }
}

// Turns the contact flags of this step into a bounce or a stop. An ice bolt first leaves a shard
// on each side it touches, then goes through the same decision as the other kinds.
void Projectile::handleTileContact()
{
    if (!touchesAnything(*this))
        return;
    if (projectileType == ICEBOLT && !isClientCopy()) {
        if (hitWallLeft)
            spawnWallIceShard(90.f);
        if (hitWallRight)
            spawnWallIceShard(270.f);
        if (onGround)
            spawnWallIceShard(0.f);
        if (hitCeiling)
            spawnWallIceShard(180.f);
    }
    // With a bounceLimit of 3, contacts one to three bounce and the fourth sticks. The step
    // routines of arrows and tiki darts also clear bounces when the flight gets slow, which makes
    // them stick earlier.
    if (bounces && bounceCount < bounceLimit) {
        // A bounce may hit the same entities again.
        ++bounceCount;
        hitEntities.clear();
        return;
    }
    ++bounceCount;
    // An anchored projectile keeps the tile it found first; a later contact does not search again.
    if (!anchored) {
        stuck = true;
        stuckTileX = -1;
        stuckTileY = -1;
        // The box is widened by one pixel on each side so that a tile it merely rests against
        // counts. With x = 32 and width 2 the columns run from floor(31 / 16) = 1 to floor(35 /
        // 16) = 2.
        const int left = static_cast<int>(std::floor((x - 1.f) / 16.f));
        const int top = static_cast<int>(std::floor((y - 1.f) / 16.f));
        const int right = static_cast<int>(std::floor((x + width + 1.f) / 16.f));
        const int bottom = static_cast<int>(std::floor((y + height + 1.f) / 16.f));
        for (int column = left; column <= right && stuckTileX == -1 && level != nullptr; ++column) {
            for (int row = top; row <= bottom; ++row) {
                // The first solid tile wins, going down each column from the left; -1 remains when
                // none is found.
                if (level->isTileSolid(column, row)) {
                    stuckTileX = column;
                    stuckTileY = row;
                    break;
                }
            }
        }
    }
    if (isArrowKind(projectileType)) {
        // The flight frame frees it again when its tile goes.
        collidesWithEntities = false;
        solid = false;
        anchored = true;
    }
    speed = 0.f;
}

void Projectile::spawnWallIceShard(float angle)
{
    if (level == nullptr)
        return;
    std::shared_ptr<Entity> caster;
    if (player && player->isUnit)
        caster = player;
    const sf::Vector2f centre = getCenter();
    auto shard
        = std::make_shared<SpellEntity>(SpellEntity::ICE_SHARD, team, centre.x - 5.f, centre.y - 5.f, false, caster);
    std::shared_ptr<Entity> added = shard;
    level->addEntity(added);
    shard->angle = angle;
    if (!isClientCopy()) {
        std::shared_ptr<Entity> sound = makeSoundNetEvent("misc/freeze.wav", centre, NO_PLAYER_INDEX);
        level->addEntity(sound);
    }
}

// Per-step upkeep that leaves the flight itself alone: aura, trail, particles, map light and
// animation. The age and the timer move on at the very end, so everything above sees the same
// values.
void Projectile::stepEffects()
{
    if (!dead && lightningBuildup > 0.f)
        updateLightningAura();

    if ((projectileType == MAGIC_ARROW || projectileType == SWORD_LASER) && !stuck) {
        // Positions and angles are added and dropped in pairs, so the same index in both lists
        // belongs to the same step.
        trailPoints.emplace_back(x, y);
        trailAngles.push_back(rotation);
        if (trailPoints.size() > TRAIL_LENGTH) {
            trailPoints.erase(trailPoints.begin());
            trailAngles.erase(trailAngles.begin());
        }
    }

    if (level != nullptr) {
        Level& here = *level;
        const sf::Vector2f centre = getCenter();
        bool spark = false;
        if (projectileType == FIREBALL)
            spark = randomInt() % 2 == 1;
        else
            spark = (projectileType == EMBER && age % 3 == 0) || (fireBuildup > 0.f && age % 2 == 0 && !stuck);
        if (spark) {
            const float px = x + randomCanonical() * width;
            const float py = y + randomCanonical() * height;
            here.addParticle(px, py, blueFire ? 6 : 5, 0, false);
        }

        const bool frosty = projectileType == ICEBOLT || projectileType == ICEBOLT2 || projectileType == ICEBOLT_BOMB;
        if ((coldBuildup > 0.f && !stuck) || frosty) {
            // An ice bolt emits particle 22 at ages divisible by 21; the other cold projectiles
            // also do so at every fifth age.
            if (age % 21 == 0 || (projectileType != ICEBOLT && age % 5 == 0))
                here.addParticle(centre.x, centre.y, 22, 0, false);
            if (age % 5 == 0)
                here.addParticle(centre.x, centre.y, 10, 0, false);
        }

        if (projectileType == PESTILENCE || projectileType == POISON_CLOUD) {
            const bool pestilence = projectileType == PESTILENCE;
            // The count follows the cloud's area: 5 by 5 pixels of pestilence give 0.625, so one
            // particle in about five steps out of eight.
            int count = stochasticCount(width * height * (pestilence ? 0.025f : 0.02f));
            // In the last quarter of the timer the cloud thins out in proportion: with a timer of
            // 300 and 30 steps left the factor is 4 * 30 / 300 = 0.4. The check for a timer above
            // 0 also guards the division.
            if (timer > 0 && timerLeft < timer / 4)
                count = stochasticCount(
                    static_cast<float>(timerLeft) * static_cast<float>(count) * 4.f / static_cast<float>(timer));
            for (int i = 0; i < count; ++i) {
                const float angle = 2.f * PI * randomCanonical();
                // The distance is drawn evenly along the radius, not over the area, so the
                // particles lie denser toward the centre.
                const float distance = width * randomCanonical() * (pestilence ? 0.5f : 0.6f);
                const float px = centre.x + std::cos(angle) * distance;
                const float py = centre.y + 2.f + std::sin(angle) * distance;
                if (pestilence)
                    here.addParticle(px, py, 13, 0, alwaysLit);
                else if (randomInt() % 2 == 1)
                    here.addParticle(px, py + 2.f, 13, 2, alwaysLit);
                else
                    here.addParticle(px, py, 18, 0, alwaysLit);
            }
        }

        if (projectileType == DIG)
            here.addParticle(centre.x, centre.y, 9, 0, false);

        if (glows) {
            Level::RevealEvent reveal;
            reveal.kind = Level::RevealEvent::DISC;
            reveal.px = centre.x;
            reveal.py = centre.y;
            reveal.radius = 3.f;
            reveal.visit = true;
            here.revealEvents.push_back(reveal);
        }
    }

    if (sprite) {
        if (projectileType == BOMB) {
            // With a lifetime of 100 the picture stands still until 49 steps are left and runs at
            // one tick per frame from 24 on. A lifetime of 0 counts as burnt down.
            const float left = lifetime > 0 ? static_cast<float>(lifeLeft) / static_cast<float>(lifetime) : 0.f;
            if (left < 0.5f) {
                // The fuse speeds up in its last quarter.
                if (left < 0.25f)
                    sprite->setTicksPerFrame(1);
                sprite->animate();
            }
        } else if (projectileType != BOOMERANG && projectileType != SNOWBALL && projectileType != THROWING_DAGGER) {
            sprite->animate();
        }
        wobble = 2.f * randomCanonical() - 1.f;
    }

    if (shadow && touchesAnything(*this))
        destroy();

    ++age;
    // Stops at 0, which the boulder and bone steps read as the sign to start using up their life.
    if (timerLeft > 0)
        --timerLeft;
}

// Every fifth step sets the damage for the next five: the base plus the last entry of arcPattern,
// which is used up. Damage 10 with the pattern {2, 5} gives 15, then 12, then 10 from there on. It
// relies on age moving between calls; at a standing age divisible by 5, each call would take
// another entry.
void Projectile::stepDamageSchedule()
{
    if (damageType == static_cast<int>(DamageType::FIRE) || damageType == static_cast<int>(DamageType::ELECTRIC)
        || fireBuildup > 0.f || lightningBuildup > 0.f)
        emitsLight = true;
    if (age % 5 == 0) {
        arcDamage = damage;
        if (!arcPattern.empty()) {
            arcDamage += arcPattern.back();
            arcPattern.pop_back();
        }
    }
    updateHitCooldowns();
}

void Projectile::stepArrow()
{
    // Worked out anew each step, so an arrow that has become slow on both axes sticks at its next
    // tile contact instead of bouncing.
    bounces = bounceCount < bounceLimit && (std::fabs(vx) > 0.5f || std::fabs(vy) > 0.5f);

    // Both ways out of this branch skip the gravity and drag below, so a homing arrow does not
    // drop. One launched at 0.75 or slower falls like a plain arrow even with a target.
    if (target && launchSpeed > 0.75f) {
        // Homing: a turn toward the target that weakens over 120 steps; after that it flies straight on.
        if (age > 120)
            return;
        const sf::Vector2f v(vx, vy);
        const float s = std::sqrt(vx * vx + vy * vy);
        speed = s;
        const sf::Vector2f d = unitOr(v, s);
        const sf::Vector2f toward = target->getCenter() - getCenter();
        const sf::Vector2f t = unitOr(toward, std::sqrt(toward.x * toward.x + toward.y * toward.y));
        // The largest turn is 9 degrees at age 0, 4.5 at age 60 and 0 at age 120.
        float turn = std::max(0.f, 1.f - static_cast<float>(age) / 120.f) * PI / 20.f;
        // The sign of the cross product tells on which side of the flight the target lies.
        if (d.x * t.y - d.y * t.x < 0.f)
            turn = -turn;
        // Reversed homing steers away from the target at half strength. Otherwise, when the target
        // is already within the turn angle, a tenth of the turn is enough and keeps the arrow from
        // swinging widely past it.
        if (homingReversed)
            turn *= -0.5f;
        else if (std::cos(turn) < d.x * t.x + d.y * t.y)
            turn *= 0.1f;
        // A pure rotation of the direction, scaled back by s, so homing never changes the speed.
        vx = (d.x * std::cos(turn) - d.y * std::sin(turn)) * s;
        vy = (d.x * std::sin(turn) + d.y * std::cos(turn)) * s;
        return;
    }

    if (!bounces && !onGround && !weightless)
        vx *= 0.99f;
    if (weightless && !forceGravity)
        return;
    if (inWater)
        waterDrag(*this, getGravity());
    else
        vy += getGravity();
}

void Projectile::stepSnowball()
{
    // Lying on the ground it hits anyone, its thrower too.
    if (onGround)
        team = 2;
    // Outside water, gravity fades in over the first ten steps: none at age 0, half at age 5, all
    // of it from age 10. The throw starts out flat.
    const float g = getGravity();
    if (inWater)
        waterDrag(*this, g);
    else if (age > 9)
        vy += g;
    else
        vy += static_cast<float>(age) * g * 0.1f;
    if (stuck) {
        // Life runs down only while it is stuck; with the kind table's lifetime of 1 the first
        // such step uses it up. Other copies wait at 0 for the authoritative side.
        if (lifeLeft > 0)
            --lifeLeft;
        if (lifeLeft == 0 && isAuthoritative())
            destroy();
    }
    rotation = 0.f;
}

void Projectile::stepThrowingDagger()
{
    if (onGround)
        team = 2;
    // Out of water it flies without gravity up to age 10 and falls from age 11 on.
    if (inWater)
        waterDrag(*this, getGravity());
    else if (age > 10)
        vy += getGravity();
    if (stuck) {
        if (lifeLeft > 0)
            --lifeLeft;
        if (lifeLeft == 0 && isAuthoritative())
            destroy();
    } else {
        // Set only in flight, so a stuck dagger keeps the angle at which it hit.
        rotation = std::atan2(vy, vx) * RAD_TO_DEG;
    }
}

void Projectile::stepBomb()
{
    if (onGround)
        team = 2;
    if (inWater)
        waterDrag(*this, getGravity());
    else
        vy += getGravity();
    if (onGround) {
        vx *= 0.65f;
        vy *= 0.4f;
    }
    if (hitWallLeft || hitWallRight)
        vx *= 0.2f;
    // The fuse: the bomb goes off on the step its life runs out (a client copy waits for the server's).
    if (lifeLeft > 0)
        --lifeLeft;
    if (lifeLeft == 0 && !isClientCopy())
        destroy();
}

void Projectile::stepBoulder()
{
    vy += getGravity();
    rotation -= vx * 10.f;
    // Life waits for the timer: with the kind table's timer of 100 and lifetime of 1, the boulder
    // ends on the first step that finds the timer at 0.
    if (timerLeft == 0) {
        if (lifeLeft > 0)
            --lifeLeft;
        if (lifeLeft == 0)
            destroy();
    }
}

void Projectile::stepBone()
{
    // A bone either falls or orbits its target. Orbiting refills the timer each step, so a guided
    // bone falls once that refill has stopped long enough for the timer to reach 0.
    if (!guided || timerLeft == 0) {
        // Falling.
        scale += (1.f - scale) * 0.5f;
        // An orbiting bone passes through tiles. When it starts to fall, tile collision returns
        // only once its centre is outside solid tiles; inside one, the timer is zeroed so that its
        // life runs out there.
        if (!collidesWithTiles) {
            if (level == nullptr
                || !level->isTileSolid(static_cast<int>(std::floor(getCenterX() / 16.f)),
                    static_cast<int>(std::floor(getCenterY() / 16.f))))
                collidesWithTiles = true;
            else
                timerLeft = 0;
        }
        vy += getGravity();
        if (onGround) {
            timerLeft = 0;
            vy *= 0.5f;
            vx *= 0.3f;
            if (vy < 1.f)
                rotation = 0.f;
        }
        if (hitCeiling)
            vy *= 0.7f;
        if (hitWallLeft || hitWallRight)
            vx *= 0.7f;
        if (timerLeft == 0) {
            if (lifeLeft > 0)
                --lifeLeft;
            if (lifeLeft == 0)
                destroy();
        }
        rotation += vx * 10.f;
    } else {
        // Orbiting its target.
        if (!target) {
            // Without a target the bone stops being guided and falls from the next step. A client
            // copy leaves the flag alone, but its timer is no longer refilled here.
            if (!isClientCopy())
                guided = false;
            return;
        }
        const sf::Vector2f aim
            = target->getCenter() + sf::Vector2f(2.f * randomCanonical() - 1.f, 2.f * randomCanonical() - 1.f);
        const sf::Vector2f e = aim - getCenter();
        const float dist = std::sqrt(e.x * e.x + e.y * e.y);
        const sf::Vector2f u = unitOr(e, dist);
        const float pull = dist == 0.f ? 0.01f : 0.2f * randomCanonical() + dist * 0.0054545454f;
        // Beyond 11 pixels half of the excess is closed at once, whatever the velocity: from 21
        // pixels it moves to 16.
        if (dist > 11.f) {
            x += u.x * (dist - 11.f) * 0.5f;
            y += u.y * (dist - 11.f) * 0.5f;
        }
        if (hitWallLeft || hitWallRight)
            vx *= 0.999f;
        if (onGround || hitCeiling)
            vy *= 0.999f;
        // Movement toward the target is damped on each axis, so the pull does not keep adding
        // speed; movement away is left to the pull.
        if ((vx > 0.f && u.x > 0.f) || (vx < 0.f && u.x < 0.f))
            vx *= 0.97f;
        if ((vy > 0.f && u.y > 0.f) || (vy < 0.f && u.y < 0.f))
            vy *= 0.97f;
        vx += u.x * pull + target->vx * 0.01f;
        vy += u.y * pull + target->vy * 0.01f;
        timerLeft = timer;
        rotation += (vx + vy) * 5.f;
        scale += (1.1f - scale) * 0.5f;
    }
    if (sprite) {
        const float s = std::sqrt(vx * vx + vy * vy);
        // A faster bone spins faster: speed 1 gives 10 ticks per frame, speed 2 gives 5, and from
        // speed 3 on the value is held at 0.
        sprite->setTicksPerFrame(std::max(0, static_cast<int>(15.f - s * 5.f)));
        const bool backwards = vx < 0.f;
        if (sprite->reversed != backwards) {
            sprite->reversed = backwards;
            // Clearing finished on a change of direction lets an animation that had reached its
            // end run the other way.
            sprite->finished = false;
        }
    }
}

void Projectile::stepTikiDart()
{
    bounces = bounceCount < bounceLimit && (std::fabs(vx) > 0.5f || std::fabs(vy) > 0.5f);
    // Gravity acts only below the launch speed, so a dart flies straight until something slows it,
    // and falling cannot push it far beyond that speed.
    if (std::sqrt(vx * vx + vy * vy) < launchSpeed)
        vy += getGravity();
}

void Projectile::stepSeed()
{
    // forceGravity marks a seed that has sprouted.
    vy += getGravity();
    if (onGround) {
        // Gravity has just been added, so this limit has to lie above one step of it for a resting
        // seed to count as still.
        if (std::fabs(vy) < 0.4f) {
            vy = 0.f;
            if (!forceGravity) {
                // Set before the vine is made, so the seed tries this once even if no vine comes
                // back.
                forceGravity = true;
                if (level != nullptr) {
                    if (std::shared_ptr<Entity> vine = Entity::spawnEntity(EntityType::VINE, {})) {
                        vine->x = getCenterX();
                        vine->y = y + height;
                        vine->team = team;
                        level->addEntity(vine);
                    }
                }
            }
            // Life is used up only at rest, so a seed that keeps bouncing does not expire here.
            if (lifeLeft > 0)
                --lifeLeft;
            if (lifeLeft == 0 && !dead)
                destroy();
        } else {
            // A bounce: a seed on a one-way platform falls through it to find soil.
            if (onPlatform && !forceGravity)
                dropThroughPlatforms = true;
            vy *= 0.6f;
            vx *= 0.4f;
        }
    }
    if (hitWallLeft || hitWallRight)
        vx *= 0.5f;
}

void Projectile::stepTether()
{
    // A copy of another player's flail may lack its source without having been let go, so it
    // neither fades nor pulls itself back.
    const bool predicted = isClientSide && !locallyControlled;
    trailPoints.clear();
    if (!source && !predicted) {
        // Let go of: it slows down and fades.
        if (lifeLeft > 0) {
            --lifeLeft;
            vx *= 0.8f;
            vy *= 0.8f;
        }
        if (lifeLeft == 0)
            destroy();
        return;
    }
    // Refilled while the flail is held, so the timer cannot run out.
    timerLeft = 100;
    if (source && source->collidesWithEntities) {
        const sf::Vector2f centre = getCenter();
        const sf::Vector2f e = source->getCenter() - centre;
        const float dist = std::sqrt(e.x * e.x + e.y * e.y);
        const sf::Vector2f u = unitOr(e, dist);
        // One link per 3 pixels, from 4 to 10: 6 pixels give 4 links and 15 give 5. The last link
        // lies on the holder's centre.
        const int links = std::clamp(static_cast<int>(dist / 3.f), 4, 10);
        for (int i = 1; i <= links; ++i)
            trailPoints.push_back(centre + u * (static_cast<float>(i) / static_cast<float>(links)) * dist);
        // A spring that acts beyond 10 pixels and grows with the distance: at 15 pixels it adds
        // 1.05 to the speed toward the holder.
        if (dist > 10.f && !predicted) {
            vx += u.x * dist * 0.07f;
            vy += u.y * dist * 0.07f;
        }
        // The chain never stretches beyond 20 pixels.
        if (dist > 20.f) {
            x += u.x * (dist - 20.f);
            y += u.y * (dist - 20.f);
        }
    }
    if (!onGround) {
        const float turn = (std::fabs(vx) + std::fabs(vy)) * 10.f;
        rotation += mirrored ? -turn : turn;
    } else {
        vy *= 0.7f;
    }
    vx *= 0.95f;
    // Damping after gravity caps a free fall at 19 times gravity, since (19g + g) * 0.95 = 19g.
    vy = (vy + getGravity()) * 0.95f;
}

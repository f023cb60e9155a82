// The first form's spells: ice blocks with meteors, explosion balls, the laser volley and the laser array, ball
// lightning, the floater swarm and the meteor storm.

#include "bosses/BossFinal.h"

#include "base/Geometry.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "objects/Boulder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float PI = std::numbers::pi_v<float>;
// The beams of the laser volley and the laser array.
constexpr float BEAM_LENGTH = 300.f;
constexpr int BEAM_MIN_DAMAGE = 5;
constexpr int BEAM_MAX_DAMAGE = 8;
// Each beam of the volley sweeps this many steps.
constexpr std::uint32_t VOLLEY_BEAM_STEPS = 195;
// 108 degrees from straight up, so a beam begins 18 degrees below level on the side the boss turns
// to.
constexpr float VOLLEY_TURN = 1.8849556f;
constexpr float ARRAY_SPREAD = 2.0106194f;
constexpr std::uint32_t ARRAY_STEPS = 300;
// Arrival at a flying spell's point, in pixels.
constexpr float ARRIVAL = 4.f;
// Ball lightning.
constexpr int BALL_MIN_DAMAGE = 10;
constexpr int BALL_MAX_DAMAGE = 15;
constexpr int BALL_STEPS = 450;
constexpr int CHARGED_BALL_STEPS = 360;
constexpr float CHARGED_BALL_RANGE = 300.f;
// Explosion balls.
constexpr std::uint32_t BALLS_FROM = 60;
constexpr int EXPLOSION_BALL_DAMAGE = 7;
constexpr int EXPLOSION_BALL_STEPS = 300;
// Meteors.
constexpr int METEOR_DAMAGE = 20;
constexpr float METEOR_HEIGHT = 400.f;
constexpr std::uint32_t ICE_METEOR_EVERY = 60;
// Floaters.
constexpr unsigned FLOATER_HOLD_STEPS = 180;

// A boss without a level gets the normal value.
float hardOr(const Level* level, float hard, float normal)
{
    return level != nullptr && level->isHardMode() ? hard : normal;
}

// The dead test lets a spell be ended twice without running onDestroyed again. Callers drop their
// own pointer afterwards.
void endSpell(Entity& spell)
{
    if (spell.dead)
        return;
    spell.dead = true;
    spell.onDestroyed();
}

} // namespace

// The beams' start lies 16 pixels from the boss's centre along beamAngle, so this has to run after
// the angle changes. The volley and the array call it last, and their beams pick up the new point
// on the next step.
void BossFinal::refreshBeamOrigin()
{
    beamOrigin = getCenter() + 16.f * sf::Vector2f(std::cos(beamAngle), std::sin(beamAngle));
}

// Only builds the beam; adding it to the level is left to the caller. stepLaserVolley depends on
// that, as it reads a beam without a level as one not yet released.
std::shared_ptr<SpellEntity> BossFinal::makeBeam(float angle)
{
    auto beam = std::make_shared<SpellEntity>(
        SpellEntity::LIGHTBEAM, team, beamOrigin.x, beamOrigin.y, facingLeft, shared_from_this());
    beam->beamAngle = angle;
    return beam;
}

void BossFinal::stepSpell()
{
    switch (cuedSpell) {
    case SPELL_ICE_BLOCK:
        stepIceBlocks();
        break;
    case SPELL_EXPLOSION_BALL:
        stepExplosionBalls();
        break;
    case SPELL_LASER_VOLLEY:
        stepLaserVolley();
        break;
    case SPELL_BALL_LIGHTNING:
    case SPELL_RETREAT_LIGHTNING:
        // Ball lightning does nothing but sound during the cast; finishSpell releases the balls.
        if (spellTimer == 1)
            boss::playSound(*this, CASTING1_SOUND);
        break;
    case SPELL_LASER_ARRAY:
        stepLaserArray();
        break;
    case SPELL_FLOATERS:
        stepFloaters();
        break;
    case SPELL_METEOR_STORM:
        stepMeteorStorm();
        break;
    default:
        break;
    }
}

// Undoes what the cast left behind or delivers its effect. The steps above ask for an early end by
// setting spellTimer to spellDuration - 1, one count short of the full time.
void BossFinal::finishSpell()
{
    switch (cuedSpell) {
    case SPELL_LASER_VOLLEY:
    case SPELL_LASER_ARRAY:
    case SPELL_METEOR_STORM:
        flying = 0;
        break;
    case SPELL_BALL_LIGHTNING:
        releaseBallLightning(60.f, false);
        break;
    case SPELL_RETREAT_LIGHTNING:
        releaseBallLightning(100.f, true);
        break;
    case SPELL_FLOATERS:
        flying = 0;
        if (floaterSwarm)
            endSpell(*floaterSwarm);
        // The swarm must be forgotten as well as ended, because stepFloaters makes a new one only
        // when this pointer is empty.
        floaterSwarm.reset();
        break;
    default:
        break;
    }
}

void BossFinal::releaseBallLightning(float rise, bool charged)
{
    if (level == nullptr || isClientSide)
        return;
    const std::shared_ptr<Entity> self = shared_from_this();
    // Two balls start from the boss's centre with opposite horizontal speeds and share one anchor,
    // which lies the given rise above the top of the boss.
    for (const bool first : { true, false }) {
        auto ball = std::make_shared<SpellEntity>(SpellEntity::PATROL_BALL, team, 0.f, 0.f, first, self);
        std::shared_ptr<Entity> added = ball;
        level->addEntity(added);
        ball->centerAt(getCenterX(), getCenterY());
        ball->anchorX = getCenterX();
        ball->anchorY = y - rise;
        ball->facingLeft = first;
        ball->vx = first ? 0.5f : -0.5f;
        ball->vy = 0.f;
        ball->minDamage = BALL_MIN_DAMAGE;
        ball->maxDamage = BALL_MAX_DAMAGE;
        ball->timer = ball->timerStart = charged ? CHARGED_BALL_STEPS : BALL_STEPS;
        if (charged) {
            ball->patrolRange = CHARGED_BALL_RANGE;
            ball->ballCharged = true;
        }
    }
}

// ---- Meteors ----

sf::Vector2f BossFinal::meteorImpactUnder(const Entity& victim) const
{
    const int column = worldToTile(victim.getCenterX());
    int row = worldToTile(victim.getCenterY());
    const int lastRow = level->height - 1;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // doesn't allow.
    row = std::clamp(row, 0, std::max(lastRow, 0));
    while (row < lastRow && !level->isTileSolid(column, row)) {
        const Tile* below = level->getTile(column, row + 1);
        // Platforms are tested apart from solid tiles, so a meteor aimed at someone standing on
        // one lands there and not on the ground beneath.
        if (level->isTileSolid(column, row + 1) || (below != nullptr && below->platform))
            break;
        ++row;
    }
    // Never deeper than the arena floor, even over a pit outside the arena.
    const float bottom = std::min(static_cast<float>(row + 1) * 16.f, arenaFloorY());
    return sf::Vector2f(static_cast<float>(column) * 16.f + 8.f, bottom);
}

void BossFinal::dropMeteor(float impactX, float impactY)
{
    if (level == nullptr || isClientSide)
        return;
    // The marker comes first because the meteor needs it, both as the thing it is aimed at and as
    // its instigator. The marker is then given the meteor in return, which ties warning and impact
    // together.
    auto marker
        = std::make_shared<SpellEntity>(SpellEntity::METEOR_MARKER, team, impactX, impactY, false, shared_from_this());
    std::shared_ptr<Entity> addedMarker = marker;
    level->addEntity(addedMarker);
    // Starts up to 50 pixels to either side, so meteors come in at varying slants toward the same
    // marked point.
    const float startX = impactX + randomFloatInRange(-50.f, 50.f);
    const float startY = impactY - METEOR_HEIGHT;
    auto meteor = std::make_shared<Projectile>(startX, startY, 1.f, 0.f, Projectile::METEOR, team, METEOR_DAMAGE,
        static_cast<int>(DamageType::FIRE), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, marker);
    meteor->setInstigator(marker);
    std::shared_ptr<Entity> addedMeteor = meteor;
    level->addEntity(addedMeteor);
    marker->attachTargetProjectile(meteor);
    // The marker was built with its left edge at the impact point; this centres it there.
    marker->x = impactX - marker->width / 2.f;
    level->playSound(sf::Vector2f(startX, startY), NetEvent::NO_ORIGINATOR, METEOR_SOUND);
}

// ---- Spell 0: ice blocks ----

void BossFinal::stepIceBlocks()
{
    if (spellRepeats > 0) {
        // One block at a time: the next is made only once heldEntity is empty again. Turning comes
        // first, because the facing decides on which side the block appears.
        if (!heldEntity && spellTimer > 29 && level != nullptr && !isClientSide) {
            faceTargetByTurnRule();
            auto block = std::make_shared<Boulder>(x, y, true, ICE_BLOCK_VARIANT);
            block->setLinkedEntity(shared_from_this());
            std::shared_ptr<Entity> added = block;
            level->addEntity(added);
            // The block starts one pixel high with its lower edge level with the boss's feet.
            block->height = 1.f;
            block->x = facingLeft ? x - block->width : x + width;
            block->y = y + height - 1.f;
            heldEntity = block;
            --spellRepeats;
            iceGrowTimer = 0;
        }
        // The repeat count is tested again because the block just made may have been the last. The
        // meteors go only for a target that has left the arena sideways, so standing outside gives
        // no shelter from this spell.
        if (spellRepeats > 0 && target && spellTimer % ICE_METEOR_EVERY == 0
            && (target->getCenterX() < arenaLeftX() || target->getCenterX() > arenaRightX())) {
            const sf::Vector2f impact = meteorImpactUnder(*target);
            dropMeteor(impact.x, impact.y);
        }
    }
    // Ends early once all blocks are made and the last has been let go.
    if (spellRepeats <= 0 && !heldEntity)
        spellTimer = spellDuration - 1;
}

// ---- Spell 2: explosion balls ----

void BossFinal::stepExplosionBalls()
{
    if (spellTimer == 1)
        boss::playSound(*this, CASTING1_SOUND);
    // Splits the time after the first 60 steps into nine parts. With a duration of 240, say, a
    // ball comes every 20 steps from step 60 on.
    const std::uint32_t every = (spellDuration - BALLS_FROM) / 9;
    // The order of these tests matters: the first keeps the unsigned subtraction from wrapping,
    // the second keeps the remainder from dividing by zero when fewer than nine steps are left to
    // share out.
    if (spellTimer < BALLS_FROM || every == 0 || (spellTimer - BALLS_FROM) % every != 0 || !target || level == nullptr
        || isClientSide)
        return;
    const sf::Vector2f here = getCenter();
    // A random point within 50 pixels of a spot 50 pixels above the boss's centre, so the ball
    // appears between 0 and 100 pixels above that centre.
    const sf::Vector2f r
        = rotateVector(sf::Vector2f(randomFloatInRange(0.f, 50.f), 0.f), randomFloatInRange(0.f, 2.f * PI));
    auto ball
        = std::make_shared<Projectile>(here.x, here.y, 0.f, 0.f, Projectile::EXPLOSIONBALL, team, EXPLOSION_BALL_DAMAGE,
            static_cast<int>(DamageType::FIRE), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, target);
    ball->setInstigator(shared_from_this());
    std::shared_ptr<Entity> added = ball;
    level->addEntity(added);
    ball->centerAt(here.x + r.x, here.y + r.y - 50.f);
    // The aim point is its own centre, so it has to be read after the ball is moved.
    ball->aimPointX = ball->getCenterX();
    ball->aimPointY = ball->getCenterY();
    ball->lifetime = EXPLOSION_BALL_STEPS;
    ball->lifeLeft = EXPLOSION_BALL_STEPS;
}

// ---- Spell 3: the laser volley ----

void BossFinal::stepLaserVolley()
{
    const float floorY = arenaFloorY();
    const float left = arenaLeftX();
    const float right = arenaRightX();
    const float middle = arenaMiddleX();
    // Three stages: fly to the middle (spellFlagA unset), fire the beams one after another, then
    // land (spellFlagB set). summonedSpells must already hold the beams, none of them in a level
    // yet.
    if (!spellFlagA) {
        if (!flying) {
            flying = 1;
            flightTarget = hoverPoint = sf::Vector2f(middle, floorY - 79.f);
            facingLeft = flightTarget.x > getCenterX();
        }
        if (nearFlightTarget(ARRIVAL)) {
            // The beam schedule counts from arrival, however long the flight took.
            spellTimer = 0;
            spellFlagA = 1;
            facingLeft = x < middle;
            beamAngle = facingLeft ? PI : 0.f;
        }
    } else if (!spellFlagB) {
        const std::uint32_t count = static_cast<std::uint32_t>(summonedSpells.size());
        // Beam k is due from step 195 * k + 1: steps 1 to 195 give 0, 196 to 390 give 1. The test
        // for zero keeps the subtraction from wrapping.
        const std::uint32_t k = (spellTimer > 0 ? spellTimer - 1 : 0) / VOLLEY_BEAM_STEPS;
        if (k < count && spellTimer < count * VOLLEY_BEAM_STEPS && summonedSpells[k]
            && summonedSpells[k]->level == nullptr && level != nullptr) {
            // The boss turns round at each release, so the beams alternate sides. Having faced
            // left it now fires right at -90 + 108 = 18 degrees; the other way it is -198, the
            // same as 162.
            const bool wasLeft = facingLeft;
            facingLeft = !facingLeft;
            auto& beam = static_cast<SpellEntity&>(*summonedSpells[k]);
            const float angle = -PI / 2.f + (wasLeft ? VOLLEY_TURN : -VOLLEY_TURN);
            std::shared_ptr<Entity> added = summonedSpells[k];
            level->addEntity(added);
            beam.beamLength = BEAM_LENGTH;
            beam.originX = beamOrigin.x;
            beam.originY = beamOrigin.y;
            beam.minDamage = BEAM_MIN_DAMAGE;
            beam.maxDamage = BEAM_MAX_DAMAGE;
            beam.beamAngle = angle;
            beamAngle = angle;
            boss::playSound(*this, CHARGE_SOUND);
        }
        const float f = static_cast<float>(spellTimer % VOLLEY_BEAM_STEPS) / static_cast<float>(VOLLEY_BEAM_STEPS);
        for (std::size_t i = 0; i < summonedSpells.size();) {
            if (!summonedSpells[i] || summonedSpells[i]->level == nullptr) {
                ++i;
                continue;
            }
            auto& beam = static_cast<SpellEntity&>(*summonedSpells[i]);
            beam.originX = beamOrigin.x;
            beam.originY = beamOrigin.y;
            // Beam i begins to fade 30 steps before its slot ends: beam 0 at step 165. At 0.05 a
            // step, a full beam is gone after about 20 steps, before the next one starts at 196.
            if (i < (spellTimer + 30) / VOLLEY_BEAM_STEPS) {
                beam.beamWidth = std::max(beam.beamWidth - 0.05f, 0.f);
                if (beam.beamWidth <= 0.f) {
                    // Dropped, its place kept: the beams are released by their place in the list.
                    endSpell(beam);
                    summonedSpells[i].reset();
                    ++i;
                    continue;
                }
            } else {
                beam.beamWidth = std::min(beam.beamWidth + 0.05f, 1.f);
            }
            // The phase builds up by 0.0001 a step and reaches its limit of 0.006 after 60. While
            // the beam is narrower than full, it is scaled by the width on each step, which holds
            // it back as the beam grows and damps it as the beam fades.
            float turn = beam.phase + (facingLeft ? -0.0001f : 0.0001f);
            if (beam.beamWidth < 1.f)
                turn *= beam.beamWidth;
            beam.phase = std::clamp(turn, -0.006f, 0.006f);
            // Still for the first ten steps of a slot, then a squared ease: halfway through, a
            // quarter of the swing is done. The boss drifts away from the side it faces and rises
            // from 39 to 69 pixels above the floor. The normal swing ends at the arena's edge, the
            // hard one a fifth further.
            const float g = f < 0.05f ? 0.f : std::min(f, 1.f);
            const float half = (right - left) / 2.f;
            const float swing = hardOr(level, 0.6f * (right - left), half) * g * g;
            flightTarget
                = sf::Vector2f(facingLeft ? left + half + swing : left + half - swing, floorY - 39.f - 30.f * g);
            beamAngle = beam.beamAngle;
            ++i;
        }
        // Beams waiting for release are still in the list, so the stage can't end before each one
        // has been fired and has faded.
        const bool anyLeft = std::any_of(summonedSpells.begin(), summonedSpells.end(),
            [](const std::shared_ptr<Entity>& beam) { return beam != nullptr; });
        if (!anyLeft) {
            // Brings the landing point back inside, a body's width from either edge, as the swing
            // can carry it to the edge or past it. The inner max keeps the bounds in order in a
            // narrow arena.
            flightTarget.x = std::clamp(flightTarget.x, left + width, std::max(left + width, right - width));
            flightTarget.y = floorY - height / 2.f;
            summonedSpells.clear();
            spellFlagB = 1;
        }
    } else if (nearFlightTarget(ARRIVAL)) {
        spellTimer = spellDuration - 1;
    }
    refreshBeamOrigin();
}

// ---- Spell 6: the laser array ----

void BossFinal::stepLaserArray()
{
    const float floorY = arenaFloorY();
    const std::size_t n = level != nullptr && level->isHardMode() ? 6 : 4;
    // The fan covers about 115 degrees: 28.8 between beams with four, 19.2 with six in hard mode.
    const float spacing = ARRAY_SPREAD / static_cast<float>(n);
    if (!spellFlagA) {
        if (!flying) {
            flying = 1;
            flightTarget = hoverPoint = sf::Vector2f(arenaMiddleX(), floorY - 100.f);
            facingLeft = flightTarget.x < getCenterX();
        }
        if (nearFlightTarget(ARRIVAL)) {
            const float base = facingLeft ? 0.f : PI;
            const float side = facingLeft ? 1.f : -1.f;
            summonedSpells.clear();
            for (std::size_t i = 1; i <= n; ++i) {
                // Counting from 1 leaves out the level direction itself. Facing left with four
                // beams gives 28.8, 57.6, 86.4 and 115.2 degrees, sweeping down from the right;
                // facing right mirrors them.
                const float angle = base + static_cast<float>(i) * spacing * side;
                std::shared_ptr<SpellEntity> beam = makeBeam(angle);
                if (level != nullptr) {
                    std::shared_ptr<Entity> added = beam;
                    level->addEntity(added);
                }
                beam->beamLength = BEAM_LENGTH;
                beam->originX = beamOrigin.x;
                beam->originY = beamOrigin.y;
                beam->minDamage = BEAM_MIN_DAMAGE;
                beam->maxDamage = BEAM_MAX_DAMAGE;
                beam->beamAngle = angle;
                beamAngle = angle;
                summonedSpells.push_back(beam);
            }
            arrayTimer = 0;
            boss::playSound(*this, CHARGE_SOUND);
            spellFlagA = 1;
        }
    } else if (!spellFlagB) {
        arrayTimer = std::min(arrayTimer + 1, ARRAY_STEPS);
        const float u = static_cast<float>(arrayTimer) / static_cast<float>(ARRAY_STEPS);
        flightTarget = sf::Vector2f(hoverPoint.x, hoverPoint.y + 4.f * std::sin(6.f * PI * u));
        const bool hard = level != nullptr && level->isHardMode();
        for (std::size_t i = 0; i < summonedSpells.size(); ++i) {
            if (!summonedSpells[i])
                continue;
            auto& beam = static_cast<SpellEntity&>(*summonedSpells[i]);
            // A common envelope for all beams: full after 40 steps (40 * 0.025), then out over the
            // last 20 (20 * 0.05).
            float intensity = 1.f;
            if (arrayTimer < 40)
                intensity = static_cast<float>(arrayTimer) * 0.025f;
            else if (arrayTimer >= 280)
                intensity = 1.f - static_cast<float>(arrayTimer - 280) * 0.05f;
            intensity = std::clamp(intensity, 0.f, 1.f);
            // Each beam pulses two and a half times, a little behind the one before it, so a wave
            // runs across the fan. Where the sine is below -0.7 the width clamps to zero and the
            // beam leaves a gap.
            float w = std::sin(5.f * PI * u - 1.5f * PI - static_cast<float>(i) / static_cast<float>(n) * PI) + 0.7f;
            if (hard && u > 0.3f)
                w += (u - 0.3f) * 2.5f;
            beam.beamWidth = std::clamp(intensity * w, 0.f, 1.f);
            const float s = std::sin(PI * u);
            // Cubing the sine keeps the phase near zero at both ends and peaks it halfway; the
            // small constant keeps it from being exactly zero.
            const float turn = s * s * s * 0.0094521f + 0.000001f;
            beam.phase = facingLeft ? turn : -turn;
            beam.originX = beamOrigin.x;
            beam.originY = beamOrigin.y;
            beamAngle = beam.beamAngle;
        }
        if (arrayTimer >= ARRAY_STEPS) {
            facingLeft = !facingLeft;
            flightTarget.y = floorY - height / 2.f;
            for (const std::shared_ptr<Entity>& beam : summonedSpells) {
                if (beam)
                    endSpell(*beam);
            }
            summonedSpells.clear();
            spellFlagB = 1;
            // Leaves 60 counts for the way down; arriving sooner cuts them short below.
            spellTimer = spellDuration - 60;
        }
    } else if (nearFlightTarget(ARRIVAL)) {
        spellTimer = spellDuration - 1;
    }
    refreshBeamOrigin();
}

// ---- Spell 7: the floater swarm ----

void BossFinal::stepFloaters()
{
    const float floorY = arenaFloorY();
    const float ahead = facingLeft ? -16.f : 16.f;
    // The swarm is created once per cast; its pointer then marks the spell as under way, and
    // finishSpell empties it.
    if (!floaterSwarm && level != nullptr && !isClientSide) {
        floaterSwarm
            = std::make_shared<SpellEntity>(SpellEntity::FLOATER_SWARM, team, 0.f, 0.f, facingLeft, shared_from_this());
        std::shared_ptr<Entity> added = floaterSwarm;
        level->addEntity(added);
        floaterSwarm->centerAt(getCenterX() + ahead, getCenterY());
        floaterSwarm->anchorX = floaterSwarm->getCenterX();
        floaterSwarm->anchorY = floaterSwarm->getCenterY();
        floaterSwarm->floaterCount = level->isHardMode() ? 10 : 5;
        boss::playSound(*this, CASTING1_SOUND);
        flightTarget.x = getCenterX();
    }
    if (floaterSwarm) {
        SpellEntity& swarm = *floaterSwarm;
        // For the first 180 ticks the swarm is carried in front of the boss, with the anchor moved
        // along so it isn't drawn elsewhere when let go.
        if (swarm.ticks < FLOATER_HOLD_STEPS) {
            swarm.centerAt(getCenterX() + ahead, getCenterY());
            swarm.anchorX = swarm.getCenterX();
            swarm.anchorY = swarm.getCenterY();
        } else {
            spellFlagB = 1;
            if (spellTimer % 30 == 0) {
                sf::Vector2f goal = target ? sf::Vector2f(target->getCenterX(), target->getCenterY() - 60.f)
                                           : sf::Vector2f(getCenterX(), y - 16.f);
                const std::shared_ptr<Unit> nearest
                    = level != nullptr ? level->getNearestPlayer(goal.x, goal.y, true) : nullptr;
                if (nearest && !nearest->dead) {
                    const float distance = vectorLength(nearest->getCenter() - getCenter());
                    // A player nearer than 200 pixels draws the anchor back toward the boss in
                    // proportion: at 100 pixels the goal lies half as far out. The two cases meet
                    // at 200, so there is no jump.
                    if (distance < 200.f)
                        goal = getCenter() + (goal - getCenter()) * distance * 0.005f;
                }
                swarm.anchorX = goal.x;
                swarm.anchorY = goal.y;
            }
            if (spellTimer % 80 == 0 && target)
                swarm.sendNextFloater(target);
        }
    }
    const float left = arenaLeftX();
    const float right = arenaRightX();
    // The boss hunts while the swarm lives and more than 60 counts are left; otherwise it lands.
    // It takes off at tick 180, the same moment the swarm is released.
    if (floaterSwarm && !floaterSwarm->dead && spellTimer + 60 < spellDuration) {
        flying = floaterSwarm->ticks > FLOATER_HOLD_STEPS - 1 ? 1 : 0;
        if (!target) {
            flightTarget.y = floorY - 70.f;
        } else {
            const float dx = target->getCenterX() - getCenterX();
            // Within 8 pixels the facing is kept, so a boss straight above its target doesn't keep
            // turning.
            if (dx < -8.f)
                facingLeft = true;
            else if (dx > 8.f)
                facingLeft = false;
            const float aimX = target->getCenterX() + (facingLeft ? 62.f : -62.f);
            // Covers a quarter of what remains each step: a gap of 100 pixels shrinks to 75, then
            // to about 56.
            flightTarget.x += (aimX - flightTarget.x) * 0.25f;
            // Rises to pass over the target: 80 pixels above the floor when directly over it, down
            // to 30 once 52 pixels or more to the side.
            flightTarget.y = floorY - 80.f + 50.f * std::min(std::fabs(dx) / 52.f, 1.f);
        }
    } else {
        flightTarget.y = floorY - height / 2.f;
        if (nearFlightTarget(ARRIVAL)) {
            spellTimer = spellDuration - 1;
            flying = 0;
        }
    }
    flightTarget.x = std::clamp(flightTarget.x, left + width, std::max(left + width, right - width));
}

// ---- Spell 8: the meteor storm ----

void BossFinal::stepMeteorStorm()
{
    const float floorY = arenaFloorY();
    const float left = arenaLeftX();
    const float right = arenaRightX();
    if (!spellFlagA) {
        if (!flying) {
            flying = 1;
            flightTarget = hoverPoint = sf::Vector2f(
                std::clamp(getCenterX(), left + width / 2.f, std::max(left + width / 2.f, right - width / 2.f)),
                floorY - 100.f);
        }
        if (nearFlightTarget(ARRIVAL)) {
            spellTimer = 0;
            spellFlagA = 1;
            boss::playSound(*this, CASTING1_SOUND);
        }
    } else if (!spellFlagB) {
        // The storm quickens near its end. With 40 meteors, say, the first 16 are timed at every
        // 28 steps and the last 24 at every 14.
        const std::uint32_t every = spellRepeats >= 25 ? 28 : 14;
        if (spellRepeats > 0 && spellTimer % every == 0) {
            float meteorX = randomFloatInRange(left - 16.f, right + 16.f);
            const bool outside = target && (target->getCenterX() < left || target->getCenterX() > right);
            if (outside)
                meteorX = target->getCenterX();
            // Draws again when the point is within 32 pixels of either of the last two, at most
            // five times, after which the last draw stands unchecked. This also applies to a point
            // set on a target outside, so someone standing still there isn't usually struck by one
            // meteor after another.
            for (int tries = 0; tries < 5; ++tries) {
                const bool close = std::any_of(recentMeteorX.begin(), recentMeteorX.end(),
                    [meteorX](float recent) { return std::fabs(recent - meteorX) < 32.f; });
                if (!close)
                    break;
                meteorX = randomFloatInRange(left - 16.f, right + 16.f);
            }
            dropMeteor(meteorX, floorY);
            recentMeteorX.push_back(meteorX);
            // Keeps only the last two places; with a longer list, a narrow arena could leave no
            // free spot.
            if (recentMeteorX.size() > 2)
                recentMeteorX.erase(recentMeteorX.begin());
            if (--spellRepeats == 0)
                spellFlagB = 1;
        }
    } else if (nearFlightTarget(ARRIVAL)) {
        spellTimer = spellDuration - 1;
    }
}

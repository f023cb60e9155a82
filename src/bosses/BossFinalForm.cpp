/*
 * Drives the boss through its last phase as a state machine that runAI2 advances once per call.
 * The usual path is rise, rift opening, hover, then circling; circling picks a spell or the combo
 * at random, a spell leads back to circling and a combo leads back to the hover. The mode steps
 * steer by writing flightTarget, and the movement step runs after them in the same call. moveTimer
 * is the shared wait between modes, while spellTimer, spellFlagA and spellFlagB track progress
 * inside a spell. The sprite and glow methods read that same state and choose no modes or targets.
 */
#include "bosses/BossFinal.h"

// The final form's AI: the rise, the rift, the circling, its spells and the three-weapon combo; the combo's sprite,
// the flight sprite and the glow that climbs the body while a spell is channelled.

#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "bosses/TintedDraw.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "level/Level.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TWO_PI = 2.f * PI;
// Arrival within this many pixels of a flight target.
constexpr float ARRIVAL = 4.f;
// The hover point lies this far above the arena floor.
constexpr float HOVER_HEIGHT = 69.f;
// The rift opens just above the floor; its companion hangs this far above it.
constexpr float RIFT_ABOVE_FLOOR = 16.f;
constexpr float RIFT_COMPANION_ABOVE = 256.f;
constexpr float RIFT_OPEN_STEPS = 600.f;
constexpr float RIFT_BOB = 16.f;
// Arcs into the rifts on these step multiples while they open.
constexpr int ARC_EVERY_A = 60;
constexpr int ARC_EVERY_B = 150;
constexpr int ARC_DAMAGE = 5;
constexpr float HOVER_BOB = 8.f;
constexpr int HOVER_PERIOD = 250;
// A divisor inside the sine, not the period itself: one full horizontal sweep takes 2 pi * 120,
// about 754 steps, and a vertical one 754 / 3.5, about 215.
constexpr float CIRCLE_PERIOD = 120.f;
constexpr float CIRCLE_VERTICAL_RATE = 3.5f;
// Waits in steps: after the rift opens, between attacks (hard mode: shorter), after a lost target, after a combo.
constexpr std::int32_t AFTER_RIFT_WAIT = 120;
constexpr std::int32_t CIRCLE_WAIT = 240;
constexpr std::int32_t HARD_CIRCLE_WAIT = 60;
constexpr std::int32_t LOST_TARGET_WAIT = 120;
constexpr std::int32_t AFTER_COMBO_WAIT = 60;
// The spells' distances from the target, and their timings.
constexpr float LASER_ABOVE_TARGET = 75.f;
constexpr std::uint32_t CAST_SOUND_BEFORE_END = 30;
constexpr float MISSILE_HOLD = 65.f;
constexpr int MISSILES = 13;
constexpr float MISSILE_SPEED = 1.5f;
constexpr float MISSILE_TARGET_RANGE = 150.f;
constexpr float FIREBALL_HOLD = 62.f;
constexpr float FIREBALL_READY = 70.f;
constexpr float FIREBALL_SPEED = 5.f;
constexpr float FIREBALL_SCALE = 0.75f;
constexpr std::uint32_t FIREBALL_GAP = 40;
constexpr int SHOT_LIFE = 180;
constexpr int LASER_DAMAGE_MIN = 10;
constexpr int LASER_DAMAGE_MAX = 20;
// The combo: approach points round the target, the angles from which each move may start, the lunge.
constexpr float COMBO_REACH = 41.6f;
constexpr float COMBO_THRUST_RISE = 8.f;
constexpr float COMBO_READY_DISTANCE = 52.f;
constexpr std::int32_t COMBO_DELAY = 30;
constexpr float COMBO_LUNGE = 32.f;
constexpr float COMBO_LUNGE_THRUST_RISE = 8.f;
constexpr float COMBO_DONE_DISTANCE = 8.f;
// Angles are measured from the target to the boss with y pointing down, so positive means below
// the target. 36 to 144 degrees is the zone below it, and the same range negated is the zone above
// it; 45 and 135 degrees bound the level zones at its sides.
constexpr float UP_FROM = 0.6283185f;
constexpr float UP_TO = 2.5132742f;
constexpr float LEVEL_WITHIN = 0.7853982f;
constexpr float LEVEL_BEYOND = 2.3561945f;
constexpr float COMBO_AFTERIMAGE_SPACING = 8.f;
constexpr std::uint8_t COMBO_AFTERIMAGE_ALPHA = 150;
// The flight sprite: held this many steps; "flying" when moving faster than this within 60 degrees of level.
constexpr std::int32_t FLIGHT_SPRITE_HOLD = 10;
constexpr float FLIGHT_SPRITE_SPEED = 0.1f;
constexpr float LEVEL_FLIGHT = 1.0471976f;
constexpr float LEVEL_FLIGHT_BACK = 2.0943952f;
// The channel glow and the converging sparks of the blue fire.
constexpr float CHANNEL_BASE = 0.016f;
constexpr float CHANNEL_GAIN = 0.144f;
constexpr int CHANNEL_SPARKS = 7;
// One seventh of a full turn, so it must change together with CHANNEL_SPARKS or the ring of sparks
// gets a gap or an overlap.
constexpr float CHANNEL_SPARK_STEP = 0.8975980f;
constexpr float CHANNEL_SPARK_RADIUS = 100.f;
constexpr int CHANNEL_SPARK_PARTICLE = 6;

using boss::toByte;

} // namespace

// The spell and combo steps dereference target freely, so stepFinalCast and stepCombo check this
// first on each call.
bool BossFinal::hasLivingTarget() const
{
    return target && !target->dead;
}

bool BossFinal::touchesTile() const
{
    // The combo accepts any contact as "close enough": a wall or floor may keep the boss from ever
    // reaching its flight target.
    return tileContactSides != 0 || onGround || hitCeiling || hitWallLeft || hitWallRight;
}

void BossFinal::runAI2()
{
    aimStep();
    if (engaged) {
        switch (aiMode) {
        case MODE_TRANSFORM:
            stepPhase2Transformation();
            break;
        case MODE_RISE:
            stepRise();
            break;
        case MODE_OPEN_RIFT:
            stepOpenRift();
            break;
        case MODE_GROUND:
            stepHover();
            break;
        case MODE_CIRCLE_RIFT:
            stepCircleRift();
            break;
        case MODE_CAST:
            stepFinalCast();
            break;
        case MODE_COMBO:
            stepCombo();
            break;
        default:
            // A mode of the first form has no meaning here: the final form hovers.
            aiMode = MODE_GROUND;
            break;
        }
    }
    // The second argument is true only while the lunge itself runs, not during the approach or the
    // delay before it. It is worked out after the mode step, so the very step that starts the
    // lunge already counts.
    movementStep(true, aiMode == MODE_COMBO && comboLunging && comboDelay == 0);
    // Counted after the mode step, so a wait set there loses one at once: 120 becomes 119 before
    // the next call.
    if (moveTimer != 0)
        --moveTimer;
    // Done in every mode, not just during the cast, so a laser fired before its target was lost
    // still hangs centred under the boss until it dies.
    if (superLaser) {
        superLaser->x = getCenterX() - superLaser->width / 2.f;
        superLaser->y = y + height;
        if (superLaser->dead) {
            // Letting go of the laser and leaving the cast belong together. spellTimer is already
            // past spellDuration, so a boss still casting with no laser held would fire another on
            // the next step.
            superLaser.reset();
            aiMode = MODE_CIRCLE_RIFT;
            moveTimer = level != nullptr && level->isHardMode() ? HARD_CIRCLE_WAIT : CIRCLE_WAIT;
        }
    }
}

void BossFinal::stepRise()
{
    // flying doubles as the mark of the first step: the hover point is fixed once, when it turns
    // on, and later calls only wait for arrival.
    if (!flying) {
        flying = 1;
        hoverPoint = sf::Vector2f(arenaMiddleX(), arenaFloorY() - HOVER_HEIGHT);
        flightTarget = hoverPoint;
        facingLeft = hoverPoint.x < getCenterX();
    }
    if (nearFlightTarget(ARRIVAL))
        aiMode = MODE_OPEN_RIFT;
}

void BossFinal::stepOpenRift()
{
    // Only the authority creates the pair; elsewhere the mode waits here for as long as rift is
    // empty. The opening is timed by the lower rift's own tick count, so the creating step ends
    // without measuring it.
    if (!rift) {
        if (!boss::isAuthority(*this))
            return;
        const std::shared_ptr<Entity> self = shared_from_this();
        auto lower = std::make_shared<SpellEntity>(
            SpellEntity::DIMENSION_RIFT, team, arenaMiddleX(), arenaFloorY() - RIFT_ABOVE_FLOOR, false, self);
        // The upper rift pulls the floating tiles the lower one raises.
        auto upper = std::make_shared<SpellEntity>(
            SpellEntity::DIMENSION_RIFT, team, lower->x, lower->y - RIFT_COMPANION_ABOVE, true, self);
        rift = lower;
        riftCompanion = upper;
        level->addEntity(rift);
        level->addEntity(riftCompanion);
        return;
    }
    const auto* opening = dynamic_cast<const SpellEntity*>(rift.get());
    // Share of the opening done: 300 ticks give 0.5, and 600 or more give 1. A rift that is not a
    // SpellEntity counts as fully open, so the boss can't get stuck in this mode.
    const float f
        = opening != nullptr ? std::clamp(static_cast<float>(opening->ticks) / RIFT_OPEN_STEPS, 0.f, 1.f) : 1.f;
    if (f >= 1.f) {
        aiMode = MODE_GROUND;
        moveTimer = AFTER_RIFT_WAIT;
        return;
    }
    // Three full waves over the opening, one every 200 ticks. At tick 50 the sine is 1 and the
    // boss aims 16 pixels below the hover point, since y grows downward.
    flightTarget = sf::Vector2f(hoverPoint.x, hoverPoint.y + RIFT_BOB * std::sin(6.f * PI * f));
    // The two rhythms overlap at multiples of 300, where one volley is fired, not two. Each 300
    // steps therefore hold six firing steps: 0, 60, 120, 150, 180 and 240.
    if (boss::isAuthority(*this) && (stepCounter % ARC_EVERY_A == 0 || stepCounter % ARC_EVERY_B == 0)) {
        fireArcAt(rift);
        if (riftCompanion)
            fireArcAt(riftCompanion);
    }
}

void BossFinal::fireArcAt(const std::shared_ptr<Entity>& aimedAt)
{
    // The arc joins the level aimed at the rift, which takes it as aimed at itself; the boss is its source.
    auto arc = std::make_shared<Projectile>(x, y, 0.f, 0.f, Projectile::ELEC_ARC, team, ARC_DAMAGE,
        static_cast<int>(DamageType::ELECTRIC), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, aimedAt);
    std::shared_ptr<Entity> added = arc;
    level->addEntity(added);
    arc->setInstigator(shared_from_this());
    attachSourceProjectile(added);
}

void BossFinal::stepHover()
{
    const float wave = static_cast<float>(stepCounter % HOVER_PERIOD) * TWO_PI / static_cast<float>(HOVER_PERIOD);
    // Exactly one sine wave fits the period, so the wrap of stepCounter from 249 to 0 makes no
    // jump. The wave moves around hoverPoint, which stepCombo may have moved away from the arena's
    // middle.
    flightTarget = sf::Vector2f(hoverPoint.x, hoverPoint.y + HOVER_BOB * std::sin(wave));
    if (moveTimer == 0) {
        aiMode = MODE_CIRCLE_RIFT;
        // The first circling after a hover uses the normal wait in hard mode as well; the shorter
        // one applies after a spell.
        moveTimer = CIRCLE_WAIT;
    }
}

void BossFinal::stepCircleRift()
{
    // Below this speed the facing is kept, so the boss doesn't flip back and forth where the path
    // turns round.
    if (std::fabs(vx) > 0.1f)
        facingLeft = vx < 0.f;
    // A Lissajous path through the box between the two rifts.
    if (rift) {
        // The box is for the boss's centre, so each side is drawn in by half its body. Without the
        // companion, the top is worked out from the distance at which it would have been placed.
        const float left = rift->x + width / 2.f;
        const float right = rift->x + rift->width - width / 2.f;
        const float top = riftCompanion ? riftCompanion->y + riftCompanion->height + height / 2.f
                                        : rift->y - RIFT_COMPANION_ABOVE + height / 2.f;
        const float bottom = rift->y - height / 2.f;
        const float halfWidth = (right - left) / 2.f;
        const float halfHeight = (bottom - top) / 2.f;
        const float t = static_cast<float>(stepCounter) / CIRCLE_PERIOD;
        // 1 + sin runs from 0 to 2, so a sine of -1 gives the left or top edge, 0 the middle and 1
        // the right or bottom edge. With the vertical rate at 3.5, the path closes after two
        // horizontal sweeps and seven vertical ones.
        flightTarget = sf::Vector2f(
            left + halfWidth * (1.f + std::sin(t)), top + halfHeight * (1.f + std::sin(CIRCLE_VERTICAL_RATE * t)));
    } else {
        flightTarget = hoverPoint;
    }
    if (moveTimer != 0)
        return;
    switch (randomInt() % 4) {
    case 0:
        cueSpell(SPELL_SUPER_LASER);
        break;
    case 1:
        cueSpell(SPELL_BLUE_FIREBALLS);
        break;
    case 2:
        cueSpell(SPELL_MISSILE_RING);
        break;
    default:
        aiMode = MODE_COMBO;
        // Start from a clean approach with no move chosen and every bit of the mask set, so
        // stepCombo uses each move once per combo.
        comboLunging = 0;
        comboAttack = COMBO_NEXT;
        comboMovesLeft = ALL_COMBO_MOVES;
        break;
    }
    // Must follow cueSpell, so that a linger set there can't survive. With zero,
    // stepFinalSpellRecovery returns to circling on its first call.
    if (level != nullptr && level->isHardMode())
        spellLinger = 0;
}

void BossFinal::stepFinalCast()
{
    if (!hasLivingTarget()) {
        moveTimer = LOST_TARGET_WAIT;
        aiMode = MODE_GROUND;
        return;
    }
    switch (cuedSpell) {
    case SPELL_SUPER_LASER:
        stepSuperLaser();
        break;
    case SPELL_MISSILE_RING:
        stepMissileRing();
        break;
    case SPELL_BLUE_FIREBALLS:
        stepBlueFireballs();
        break;
    default:
        // A first-form spell has no meaning for the final form: it goes back to circling.
        aiMode = MODE_CIRCLE_RIFT;
        moveTimer = CIRCLE_WAIT;
        return;
    }
    // Counted after the spell's own step, so a rewind made there is followed by one count in the
    // same call. stepBlueFireballs relies on this for the gap between its shots.
    ++spellTimer;
}

void BossFinal::stepSuperLaser()
{
    // Tracking phase: the boss stays above the target until fewer than 30 counts remain, then
    // locks its place and sounds the warning. With a duration of 120, say, it locks at count 91
    // and fires at 120, which leaves the player time to step aside.
    if (!spellFlagA) {
        flightTarget = target->getCenter() + sf::Vector2f(0.f, -LASER_ABOVE_TARGET);
        // Written as a sum because spellDuration minus 30 would wrap round in unsigned arithmetic
        // for a short spell.
        if (spellTimer + CAST_SOUND_BEFORE_END > spellDuration) {
            spellFlagA = 1;
            // Aiming at its own centre is how the boss is told to stop where it is.
            flightTarget = centre();
            boss::playSound(*this, CASTING2_SOUND);
        }
        return;
    }
    // The spell ends when the laser dies (the AI step lets go of it).
    if (spellTimer < spellDuration || superLaser || !boss::isAuthority(*this))
        return;
    superLaser = std::make_shared<SpellEntity>(
        SpellEntity::SUPER_LASER, team, getCenterX(), y + height, facingLeft, shared_from_this());
    std::shared_ptr<Entity> added = superLaser;
    level->addEntity(added);
    superLaser->minDamage = LASER_DAMAGE_MIN;
    superLaser->maxDamage = LASER_DAMAGE_MAX;
    boss::playSound(*this, LASER2_SOUND);
}

void BossFinal::stepMissileRing()
{
    faceTargetByTurnRule();
    if (!spellFlagB) {
        // Holds the target at 65 pixels from either side: at a distance of 165 the point lies 100
        // pixels toward it, at 40 it lies 25 pixels away from it.
        flightTarget = centre() + aimDirection * (targetDistance - MISSILE_HOLD);
        if (spellTimer >= spellDuration) {
            if (boss::isAuthority(*this)) {
                const float start = randomFloatInRange(0.f, TWO_PI);
                const std::shared_ptr<Entity> self = shared_from_this();
                const sf::Vector2f from = centre();
                for (int i = 0; i < MISSILES; ++i) {
                    // The missiles leave at equal angles, 360 / 13 or about 27.7 degrees apart.
                    // The random start turns the whole ring, so the gaps fall elsewhere in each
                    // cast.
                    const sf::Vector2f velocity = rotateVector(sf::Vector2f(MISSILE_SPEED, 0.f),
                        start + static_cast<float>(i) * TWO_PI / static_cast<float>(MISSILES));
                    auto missile = std::make_shared<Projectile>(from.x - 3.f, from.y - 3.f, velocity.x, velocity.y,
                        Projectile::MAGIC_MISSILE, team, randomIntInRange(10, 15),
                        static_cast<int>(DamageType::PHYSICAL), nullptr, MISSILE_TARGET_RANGE, nullptr, nullptr);
                    std::shared_ptr<Entity> added = missile;
                    level->addEntity(added);
                    // The boss's missiles turn slowly: a player can outrun their homing.
                    missile->guided = true;
                    missile->lifetime = SHOT_LIFE;
                    missile->lifeLeft = SHOT_LIFE;
                    missile->setInstigator(self);
                }
            }
            // Set outside the authority check, so a side that spawns nothing still goes on to the
            // recovery.
            spellFlagB = 1;
            flightTarget = centre();
        }
    } else {
        stepFinalSpellRecovery();
    }
    // Tested for equality because the timer rises by one per step: the warning sounds once on the
    // way up, 30 counts before the release.
    if (spellTimer + CAST_SOUND_BEFORE_END == spellDuration)
        boss::playSound(*this, CASTING2_SOUND);
}

void BossFinal::stepBlueFireballs()
{
    faceTargetByTurnRule();
    if (!spellFlagB) {
        // Approach until within 70 pixels, then latch. The hold point at 62 lies inside that
        // distance, so arriving there is enough. The timer runs during the approach, so a boss
        // that comes into range late fires on the same step.
        if (!spellFlagA) {
            flightTarget = centre() + aimDirection * (targetDistance - FIREBALL_HOLD);
            if (targetDistance <= FIREBALL_READY)
                spellFlagA = 1;
        }
        if (spellFlagA && spellTimer >= spellDuration) {
            if (boss::isAuthority(*this)) {
                const sf::Vector2f from = centre();
                const sf::Vector2f velocity = aimDirection * FIREBALL_SPEED;
                auto shot = std::make_shared<Projectile>(from.x - 3.f, from.y - 3.f, velocity.x, velocity.y,
                    Projectile::FIREBALL, team, randomIntInRange(10, 20), static_cast<int>(DamageType::FIRE), nullptr,
                    Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
                std::shared_ptr<Entity> added = shot;
                level->addEntity(added);
                shot->makeBlueFire();
                shot->scale = FIREBALL_SCALE;
                shot->lifetime = SHOT_LIFE;
                shot->lifeLeft = SHOT_LIFE;
                attachSourceProjectile(added);
                boss::playSound(*this, METEOR_SOUND);
            }
            // The guard keeps a count of zero from going below it, so even then one shot is fired.
            // A count of three gives three shots.
            if (spellRepeats != 0)
                --spellRepeats;
            if (spellRepeats > 0)
                spellTimer = spellDuration - FIREBALL_GAP;
            else
                spellFlagB = 1;
        }
    } else {
        stepFinalSpellRecovery();
    }
    if (spellTimer + CAST_SOUND_BEFORE_END == spellDuration)
        boss::playSound(*this, CASTING2_SOUND);
}

void BossFinal::stepFinalSpellRecovery()
{
    // A linger of n holds the boss for n calls and lets it go on the one after.
    if (spellLinger == 0) {
        aiMode = MODE_CIRCLE_RIFT;
        moveTimer = level != nullptr && level->isHardMode() ? HARD_CIRCLE_WAIT : CIRCLE_WAIT;
    } else {
        --spellLinger;
    }
}

void BossFinal::stepCombo()
{
    if (!hasLivingTarget()) {
        moveTimer = LOST_TARGET_WAIT;
        aiMode = MODE_GROUND;
        return;
    }
    // Lunging covers the delay too: 30 steps of waiting with the move already chosen, then the
    // flight. The target is read again when the delay ends, so the lunge follows a player who
    // moved meanwhile.
    if (comboLunging) {
        if (comboDelay > 0) {
            --comboDelay;
            if (comboDelay == 0)
                startComboLunge();
        }
        if (comboDelay == 0) {
            const bool swinging = currentCombo != nullptr && *currentCombo && (*currentCombo)->isAttacking();
            // The move ends only when both the flight and the swing are over. Contact with a tile
            // stands in for arrival, as the end point may lie inside terrain.
            if ((nearFlightTarget(COMBO_DONE_DISTANCE) || touchesTile()) && !swinging) {
                comboLunging = 0;
                comboAttack = COMBO_NEXT;
            }
        }
        return;
    }
    // Both tests are needed: the mask is already empty while the last move is still being
    // approached.
    if (comboMovesLeft == 0 && comboAttack == COMBO_NEXT) {
        moveTimer = AFTER_COMBO_WAIT;
        // Hover where the combo ended instead of flying back to the old point.
        hoverPoint = centre();
        aiMode = MODE_GROUND;
        return;
    }
    faceTargetByTurnRule();
    if (comboAttack == COMBO_NEXT) {
        // Lists the moves whose bit is still set, draws one evenly and clears its bit. With up and
        // down left, the list is {up, down} and count is 2. An empty mask has returned above, so
        // the draw has at least one entry, and the array has room for three moves.
        std::array<std::uint8_t, 3> left {};
        std::size_t count = 0;
        for (std::uint8_t move = COMBO_UP; move <= COMBO_DOWN; ++move) {
            if ((comboMovesLeft & (1u << move)) != 0)
                left[count++] = move;
        }
        comboAttack = left[static_cast<std::size_t>(randomUniformIndex(static_cast<int>(count)))];
        comboMovesLeft = static_cast<std::uint8_t>(comboMovesLeft & ~(1u << comboAttack));
    }
    // Approach the side of the target the move strikes from.
    const sf::Vector2f aim = target->getCenter();
    // Facing left means the target is on the left, so the boss approaches from the right, and the
    // other way round.
    const float s = facingLeft ? 1.f : -1.f;
    const sf::Vector2f away = centre() - aim;
    // Coinciding centres give an angle of 0, which counts as level: a thrust may start from there,
    // the other two may not.
    const float phi = (away.x == 0.f && away.y == 0.f) ? 0.f : std::atan2(away.y, away.x);
    bool ready = false;
    switch (comboAttack) {
    case COMBO_UP:
        // The sign of s in both vector and angle mirrors the point: 45 degrees below the target on
        // either side, about 29 pixels across and 29 down. The downward move uses the opposite
        // angle and so lies above.
        flightTarget = aim + COMBO_REACH * rotateVector(sf::Vector2f(s, 0.f), s * PI / 4.f);
        ready = phi > UP_FROM && phi < UP_TO;
        break;
    case COMBO_THRUST:
        flightTarget = aim + sf::Vector2f(COMBO_REACH * s, -COMBO_THRUST_RISE);
        ready = std::fabs(phi) <= LEVEL_WITHIN || std::fabs(phi) >= LEVEL_BEYOND;
        break;
    default:
        flightTarget = aim + COMBO_REACH * rotateVector(sf::Vector2f(s, 0.f), -s * PI / 4.f);
        ready = phi > -UP_TO && phi < -UP_FROM;
        break;
    }
    // The right angle is always required; only the distance may be replaced by contact with a
    // tile. The approach point at 41.6 pixels lies well inside the 52 allowed.
    if (ready && (targetDistance <= COMBO_READY_DISTANCE || touchesTile())) {
        comboLunging = 1;
        comboDelay = COMBO_DELAY;
    }
}

// Called with a living target, which stepCombo has just checked. The end point lies beyond the
// target, 32 pixels past it on the far side, so the boss flies through: the upward move ends above
// it, the downward one below.
void BossFinal::startComboLunge()
{
    const sf::Vector2f aim = target->getCenter();
    facingLeft = aim.x < getCenterX();
    const float side = facingLeft ? -COMBO_LUNGE : COMBO_LUNGE;
    switch (comboAttack) {
    case COMBO_UP:
        currentCombo = &comboUp;
        flightTarget = aim + sf::Vector2f(side, -COMBO_LUNGE);
        break;
    case COMBO_THRUST:
        currentCombo = &comboThrust;
        flightTarget = aim + sf::Vector2f(side, -COMBO_LUNGE_THRUST_RISE);
        break;
    case COMBO_DOWN:
        currentCombo = &comboDown;
        flightTarget = aim + sf::Vector2f(side, COMBO_LUNGE);
        break;
    default:
        LOG(L_ERROR) << "BossFinal::runAI2"
                     << ": invalid comboAttack=" << static_cast<int>(comboAttack);
        break;
    }
    // currentCombo points at the member that holds the weapon, so both the pointer and the weapon
    // behind it may be empty.
    if (currentCombo != nullptr && *currentCombo)
        (*currentCombo)->startSwing(static_cast<int>(BASE_DAMAGE), false, team, 1.f);
}

void BossFinal::updateComboAnimation()
{
    if (!combo_attack_thrust)
        return;
    if (currentCombo == &comboDown) {
        comboSprite = combo_attack_down.get();
    } else if (currentCombo == &comboThrust) {
        comboSprite = combo_attack_thrust.get();
    } else if (currentCombo == &comboUp) {
        comboSprite = combo_attack_up.get();
    } else {
        LOG(L_ERROR) << "BossFinal::updateComboAnimation"
                     << ": invalid weapon!";
    }
    if (comboSprite == nullptr)
        return;
    const std::shared_ptr<Weapon> weapon = currentCombo != nullptr ? *currentCombo : nullptr;
    comboSprite->setFlipped(facingLeft);
    comboSprite->setPosition(getCenterX(), getCenterY());
    // The sprite's own clock is stopped; its frame comes from the weapon's keyframe, which keeps
    // the picture in step with the swing.
    comboSprite->setPaused(true);
    comboSprite->setFrame(weapon ? weapon->getKeyframeSpriteFrame() : -1);
    if (!weapon || !weapon->isAttacking())
        return;
    const sf::Vector2f at(weapon->x, weapon->y);
    // Spacing is measured along the weapon's path, not the body's, and only from the last image
    // left. At 3 pixels a step, an image appears on every third step, after 9 pixels.
    if (vectorLength(at - lastComboImage) >= COMBO_AFTERIMAGE_SPACING) {
        Sprite image(*comboSprite);
        image.setAlpha(COMBO_AFTERIMAGE_ALPHA);
        afterimages.push_back(image);
        lastComboImage = at;
    }
}

void BossFinal::chooseFinalFormFlightSprite()
{
    // The hold applies only between the two flight sprites; any other sprite is replaced at once.
    if ((currentSprite == final_form_idle.get() || currentSprite == final_form_flying.get()) && spriteHoldTimer != 0)
        return;
    currentSprite = final_form_idle.get();
    const float heading = std::fabs(std::atan2(vy, vx));
    // The absolute heading is 0 for right and pi for left, so one pair of limits serves both
    // directions. A velocity of (1, 1) is 45 degrees and flies, (1, 2) is 63 and idles. The speed
    // test is needed because a heading at rest is 0 and would pass as level.
    if (std::hypot(vx, vy) > FLIGHT_SPRITE_SPEED && (heading < LEVEL_FLIGHT || heading > LEVEL_FLIGHT_BACK))
        currentSprite = final_form_flying.get();
    spriteHoldTimer = FLIGHT_SPRITE_HOLD;
}

void BossFinal::updateChannelProgress()
{
    if (phase != 1 || !engaged || aiMode != MODE_CAST)
        return;
    // The share of the wind-up done, from 0 to 1; it hides the boss's own x coordinate in this
    // method.
    float x = 0.f;
    if (cuedSpell == SPELL_SUPER_LASER && !spellFlagA) {
        // Both values become floats before the subtraction, so a short spell gives a negative
        // wind-up, handled as complete, and not a huge wrapped number.
        const float windUp = static_cast<float>(spellDuration) - static_cast<float>(CAST_SOUND_BEFORE_END);
        x = windUp > 0.f ? static_cast<float>(spellTimer) / windUp : 1.f;
    } else if ((cuedSpell == SPELL_MISSILE_RING && !spellFlagB)
        || (cuedSpell == SPELL_BLUE_FIREBALLS && spellFlagA && !spellFlagB)) {
        x = spellDuration > 0 ? static_cast<float>(spellTimer) / static_cast<float>(spellDuration) : 1.f;
    } else {
        return;
    }
    x = std::clamp(x, 0.f, 1.f);
    // The glow speeds up with the wind-up: 0.016 a step at the start, or about 62 steps a cycle,
    // and 0.16 at the end, or about 6.
    spellProgress = std::fmod(spellProgress + CHANNEL_BASE + CHANNEL_GAIN * x, 1.f);
    if (cuedSpell != SPELL_BLUE_FIREBALLS || x <= 0.5f || level == nullptr)
        return;
    // Sparks close in on the boss as the fire gathers.
    const sf::Vector2f middle = centre();
    for (int i = 0; i < CHANNEL_SPARKS; ++i) {
        // Radius and angle both follow x, so the ring shrinks while it turns: at 0.75 it is 25
        // pixels wide from the centre and turned by 270 degrees, and at 1 it closes on the centre.
        const sf::Vector2f at = middle
            + rotateVector(sf::Vector2f((1.f - x) * CHANNEL_SPARK_RADIUS, 0.f),
                static_cast<float>(i) * CHANNEL_SPARK_STEP + TWO_PI * x);
        level->addParticle(at.x, at.y, CHANNEL_SPARK_PARTICLE, 0, false);
    }
}

// The parameter hides the boss's own target here.
void BossFinal::drawChannelGlow(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    const sf::Texture* texture = currentSprite->getTexture();
    if (texture == nullptr)
        return;
    // A bright band climbs the body once per cycle of the progress: first the bottom lights, then the top.
    const float p = spellProgress;
    float top = 0.f;
    float bottom = 0.f;
    // Each third of the cycle is one ramp between 0 and 255: the bottom brightens, the light
    // passes from bottom to top, the top fades. Halfway, at 0.5, both are at 127.5. Both ends of
    // the cycle are black, which adds nothing under additive blending, so the wrap doesn't show.
    if (p < 1.f / 3.f) {
        bottom = 765.f * p;
    } else if (p < 2.f / 3.f) {
        const float u = 3.f * (p - 1.f / 3.f);
        top = 255.f * u;
        bottom = 255.f * (1.f - u);
    } else {
        top = 255.f - 765.f * (p - 2.f / 3.f);
    }
    const sf::Color upper(toByte(top), toByte(top), toByte(top), 255);
    const sf::Color lower(toByte(bottom), toByte(bottom), toByte(bottom), 255);
    // The quad's vertices: 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right.
    const sf::Color colours[4] = { upper, lower, upper, lower };
    boss::drawTinted(*currentSprite, target, colours, sf::BlendAdd);
    // Near the end of the cast the body flickers back over its glow.
    if (spellTimer + CAST_SOUND_BEFORE_END >= spellDuration && spellTimer % 4 == 0)
        currentSprite->draw(target);
}

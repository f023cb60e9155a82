// The first form's fight: measuring the arena, aiming, walking, dashing, retreating to perches, climbing back
// above the arena, and choosing its spells. Also the aiming, movement and flight steering both forms share.

#include "bosses/BossFinal.h"

#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "combat/SpellEntity.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "objects/Boulder.h"
#include "objects/Doodad.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* SPELL_LOG = "BossFinal::randomCueSpell";
// The first form walks to its target until it is this close; a dash starts only closer than this.
constexpr float WALK_DISTANCE = 75.f;
// The chance of a dash by the dashes made in a row (none from the fourth on).
constexpr float DASH_CHANCE[] = { 0.333f, 0.25f, 0.1f };
// A dash: wind-up, travel and recovery, and its speed.
constexpr std::uint32_t DASH_WINDUP = 45;
constexpr std::int32_t DASH_TRAVEL = 20;
constexpr std::uint32_t DASH_RECOVERY = 30;
constexpr float DASH_SPEED = 4.f;
// Perching: arrival radius, the speed of the flight and the distance below which the boss stays to fight.
constexpr float PERCH_ARRIVAL = 8.f;
constexpr float PERCH_SPEED = 4.f;
constexpr float PERCH_FIGHT_DISTANCE = 32.f;
// Cool-downs after a cast and after a dash (hard mode, normal).
constexpr std::uint32_t CAST_COOLDOWN_HARD = 40;
constexpr std::uint32_t CAST_COOLDOWN = 120;
constexpr std::uint32_t DASH_COOLDOWN = 60;
// The ice block: its full height, growth per step of growth, steps between growths and its launch.
constexpr float ICE_FULL_HEIGHT = 32.f;
constexpr float ICE_GROWTH = 5.f;
// The timer is loaded with this value and must reach zero before the next growth, so ten steps
// pass idle and the block grows on the eleventh.
constexpr std::int32_t ICE_GROW_STEPS = 10;
constexpr float ICE_LAUNCH = 5.f;

// The spells randomCueSpell chooses among, by index, with their names in the log.
constexpr std::uint8_t SPELL_BY_INDEX[] = { BossFinal::SPELL_ICE_BLOCK, BossFinal::SPELL_BALL_LIGHTNING,
    BossFinal::SPELL_LASER_VOLLEY, BossFinal::SPELL_LASER_ARRAY, BossFinal::SPELL_FLOATERS,
    BossFinal::SPELL_METEOR_STORM, BossFinal::SPELL_EXPLOSION_BALL };
// Entries match SPELL_BY_INDEX and spellWeights by position, so a new spell needs the same place
// in both tables and a higher count below.
constexpr const char* SPELL_NAMES[] = { "iceblock/firewave", "ballLightning", "laserVolley", "laserArray",
    "SpawnFloaters", "MeteorStorm", "ExplosionBall" };
// Normal mode draws from the first six entries, which leaves the explosion ball, last in the
// table, to hard mode.
constexpr std::size_t SPELLS_NORMAL = 6;
constexpr std::size_t SPELLS_HARD = 7;

} // namespace

// ---- Shared helpers ----

sf::Vector2f BossFinal::centre() const
{
    return getCenter();
}

// The floor line is the lower edge of the arena's row: row 10 gives (10 + 1) * 16 = 176. Since y
// grows downwards, a centre with a larger y lies below the floor.
float BossFinal::arenaFloorY() const
{
    return static_cast<float>(arenaRow + 1) * 16.f;
}

float BossFinal::arenaLeftX() const
{
    return static_cast<float>(arenaLeftColumn) * 16.f;
}

// The right column is the last open one and still belongs to the arena, hence the + 1: columns 5
// to 24 span x from 80 to 400.
float BossFinal::arenaRightX() const
{
    return static_cast<float>(arenaRightColumn + 1) * 16.f;
}

float BossFinal::arenaMiddleX() const
{
    return (arenaLeftX() + arenaRightX()) / 2.f;
}

bool BossFinal::nearFlightTarget(float radius) const
{
    return vectorLength(flightTarget - getCenter()) < radius;
}

// Splits the vector to the target into a unit direction and its former length, which normalize
// returns. The mode steps read both values, so this has to run before them.
void BossFinal::aimStep()
{
    // A client copy does not search for a target; it aims at the one it already holds.
    if (level != nullptr && !isClientSide)
        requestRetarget(TARGET_RANGE, true, {});
    if (target) {
        aimDirection = target->getCenter() - getCenter();
        targetDistance = normalize(aimDirection);
    } else {
        // Without a target the aim is still a unit vector, pointing straight down, and its x of
        // zero makes the turn rule face right.
        aimDirection = sf::Vector2f(0.f, 1.f);
        targetDistance = NO_TARGET_DISTANCE;
    }
}

// A turn is refused until the hold has run out, so a target crossing back and forth overhead
// cannot flip the boss each step. The hold restarts even when the side stays the same.
void BossFinal::faceTargetByTurnRule()
{
    if (turnTimer != 0)
        return;
    turnTimer = TURN_HOLD_STEPS;
    facingLeft = aimDirection.x < 0.f;
}

// Changes the velocity for one step. In flight, steerFlight sets it and gravity is left out.
// Otherwise gravity is added, and fast acts as a brake on the ground: vx goes from 1 to 0.9 to
// 0.81. The eager flag matters in flight alone.
void BossFinal::movementStep(bool fast, bool eager)
{
    if (flying) {
        steerFlight(eager);
        return;
    }
    vy += level != nullptr ? level->getGravity() : 0.16f;
    if (fast && onGround)
        vx *= 0.9f;
    if (tileContactSides != 0 && !isOnGround())
        y += 2.f;
}

// Splits the velocity into a part along the line to flightTarget and a part across it. The first
// is accelerated and capped, the second fades, so the path bends smoothly onto the target instead
// of snapping to it.
void BossFinal::steerFlight(bool eager)
{
    const float radius = eager ? 60.f : 32.f;
    const float least = eager ? 0.05f : 0.1f;
    const float top = eager ? 3.f : 2.f;
    const float acceleration = eager ? 0.2f : 0.1f;

    sf::Vector2f u = flightTarget - getCenter();
    const float dist = vectorLength(u);
    // Right on the target the direction stays near zero instead of being divided by zero; the
    // whole velocity then counts as sideways motion and fades.
    if (dist >= 1e-9f)
        u /= dist;
    const sf::Vector2f v(vx, vy);
    const sf::Vector2f along = u * (v.x * u.x + v.y * u.y);
    const sf::Vector2f perp = v - along;

    sf::Vector2f a = along + u * acceleration;
    float s = vectorLength(a);
    if (s >= 1e-9f)
        a /= s;
    if (a.x * u.x + a.y * u.y > 0.f) {
        // Inside the radius the cap falls in a straight line towards the least speed, so the boss
        // slows as it arrives. Not eager and 16 pixels away: (2 - 0.1) * 16 / 32 + 0.1 = 1.05.
        const float limit = dist < radius ? (top - least) * dist / radius + least : top;
        s = std::min(limit, s);
    } else {
        // Still moving away: the cap is skipped and the speed shrinks by a further 5 percent. At 1
        // pixel a step away, not eager, the acceleration leaves 0.9 and this leaves 0.855.
        a += u * 0.05f;
    }
    const float perpLength = vectorLength(perp);
    const float p = std::max(perpLength - 0.1f, 0.f);
    sf::Vector2f result = a * s;
    if (perpLength >= 1e-9f)
        result += perp / perpLength * p;
    vx = result.x;
    vy = result.y;
}

// ---- The first form ----

void BossFinal::runFirstFormAI()
{
    // The floor is measured on the first step spent on the ground, since the row is read from the
    // boss's feet. The height test below and the climb depend on it.
    if (!arenaMeasured && onGround)
        measureArena();
    aimStep();
    // This overrides whatever mode was running, a cast or a dash included, on each step the centre
    // is below the floor.
    if (engaged && getCenterY() > arenaFloorY())
        aiMode = MODE_CLIMB;
    // While idle or stunned the mode is kept but not stepped, so a dash or cast resumes with its
    // timers where they stopped.
    if (!engaged || hasStatusEffect(STATUS_STUNNED)) {
        movementStep(true, false);
    } else {
        switch (aiMode) {
        case MODE_GROUND:
            stepOnFoot();
            break;
        case MODE_PERCH:
            stepPerch();
            break;
        case MODE_CAST:
            stepCast();
            break;
        case MODE_DASH:
            stepDash();
            break;
        case MODE_CLIMB:
            stepClimb();
            break;
        default:
            // A mode of the final form: the first form stands.
            aiMode = MODE_GROUND;
            movementStep(true, false);
            break;
        }
    }
    // Runs outside the mode switch, so a held block keeps following the boss and growing even
    // during a stun.
    stepHeldBlock();
}

void BossFinal::measureArena()
{
    // Without a level the flag stays unset, and the measurement is tried again on a later step.
    if (level == nullptr)
        return;
    // Eight pixels above the feet lies in the row the boss stands in, not in the floor tiles under
    // it.
    arenaRow = worldToTile(y + height - 8.f);
    const int start = worldToTile(getCenterX());
    int left = start;
    // Walks outwards from the boss's own column to the last open tile before a solid one, or to
    // the level's edge. Both columns must be stored before arenaMiddleX is used.
    while (left > 0 && !level->isTileSolid(left - 1, arenaRow))
        --left;
    int right = start;
    while (right + 1 < level->width && !level->isTileSolid(right + 1, arenaRow))
        ++right;
    arenaLeftColumn = left;
    arenaRightColumn = right;
    const float middle = arenaMiddleX();
    const float floorY = arenaFloorY();
    auto place = [&](std::int32_t kind, float bottom) {
        auto prop = std::make_shared<Doodad>(0.f, 0.f, kind);
        std::shared_ptr<Entity> added = prop;
        level->addEntity(added);
        // The position is worked out from the prop's own size, so that it is centred in the arena
        // and its lower edge rests at the given height.
        prop->x = middle - prop->width / 2.f;
        prop->y = bottom - prop->height;
    };
    if (!isClientSide) {
        place(Doodad::DOODAD_LAST_BOSS_CORPSE_BG, floorY);
        place(Doodad::DOODAD_LAST_BOSS_DEATH_ANGELS_BG, floorY - 20.f);
    }
    arenaMeasured = 1;
}

// Walks into range or brakes, then, once the cool-down is over and the target lives, starts either
// a dash or a random spell.
void BossFinal::stepOnFoot()
{
    if (turnTimer == 0) {
        turnTimer = TURN_HOLD_STEPS;
        facingLeft = aimDirection.x < 0.f;
    }
    if (targetDistance > WALK_DISTANCE) {
        const float forward = facingLeft ? -1.f : 1.f;
        vx += 0.01f * forward;
        // The cap applies in the facing direction; after a turn, the old speed is worn down by
        // 0.01 a step.
        if (vx * forward > speed)
            vx = speed * forward;
        movementStep(false, false);
    } else {
        movementStep(true, false);
    }
    if (spellCooldown != 0 || !target || target->dead)
        return;
    // Each dash from here lowers the chance of the next and each spell raises it again: after two
    // dashes it is 0.1, and one spell later 0.25.
    const float chance = dashCount >= 0 && dashCount < 3 ? DASH_CHANCE[dashCount] : 0.f;
    const bool level_ = target->y < y + height && target->y + target->height > y;
    if (targetDistance < WALK_DISTANCE && level_ && randomCanonical() < chance) {
        ++dashCount;
        startDash();
    } else {
        randomCueSpell();
        if (dashCount > 0)
            --dashCount;
    }
}

// Borrows the cast's timers for the three phases: 45 steps of wind-up, 20 of travel, 30 of
// recovery. dashCount is left to the caller, and stepPerch does not raise it.
void BossFinal::startDash()
{
    aiMode = MODE_DASH;
    spellTimer = 0;
    spellDuration = DASH_WINDUP;
    moveTimer = DASH_TRAVEL;
    spellLinger = DASH_RECOVERY;
}

// Flies straight at the perch at a fixed speed, without gravity or steering. The velocity is set
// even on the step that changes the mode, so the next mode starts with it.
void BossFinal::stepPerch()
{
    sf::Vector2f d = perchPoint - getCenter();
    const float remaining = normalize(d);
    facingLeft = d.x < 0.f;
    if (remaining < PERCH_ARRIVAL) {
        if (targetDistance >= PERCH_FIGHT_DISTANCE) {
            aiMode = MODE_GROUND;
        } else {
            // A dash is ruled out when the target is wholly above the boss's head.
            const bool canDash = target && target->y + target->height > y;
            if (canDash && randomUniformIndex(2) == 1)
                startDash();
            else
                cueSpell(SPELL_BALL_LIGHTNING);
        }
    }
    vx = d.x * PERCH_SPEED;
    vy = d.y * PERCH_SPEED;
}

// Runs stepSpell until the timer reaches spellDuration, finishSpell once on that step, then counts
// the linger down before the cool-down starts. With 60 and 30, and no change by the spell itself,
// that is 59 calls, one finish, 30 waiting steps and one closing step.
void BossFinal::stepCast()
{
    movementStep(true, false);
    if (spellTimer >= spellDuration) {
        if (spellLinger == 0) {
            spellCooldown = level != nullptr && level->isHardMode() ? CAST_COOLDOWN_HARD : CAST_COOLDOWN;
            aiMode = MODE_GROUND;
        } else {
            --spellLinger;
        }
        return;
    }
    ++spellTimer;
    if (spellTimer < spellDuration)
        stepSpell();
    else
        finishSpell();
}

void BossFinal::stepDash()
{
    if (spellTimer < spellDuration) {
        movementStep(true, false);
        ++spellTimer;
        if (spellTimer == spellDuration)
            boss::playSound(*this, DASH_SOUND);
    } else if (moveTimer > 0) {
        // The speed is set afresh each step, so nothing slows the dash, and facing is not updated
        // here, so it keeps its line if the target moves aside.
        vx = facingLeft ? -DASH_SPEED : DASH_SPEED;
        movementStep(false, false);
        --moveTimer;
    } else if (spellLinger > 0) {
        movementStep(true, false);
        --spellLinger;
        if (spellLinger == 0) {
            aiMode = MODE_GROUND;
            spellCooldown = level != nullptr && level->isHardMode() ? 0 : DASH_COOLDOWN;
        }
    } else {
        aiMode = MODE_GROUND;
    }
}

// Rises straight up first, and turns towards the arena's middle once 50 pixels above the floor.
// With the floor at 176 it aims for y 76 and heads sideways above y 126.
void BossFinal::stepClimb()
{
    flying = 1;
    const float floorY = arenaFloorY();
    flightTarget = sf::Vector2f(getCenterX(), floorY - 100.f);
    if (getCenterY() < floorY - 50.f) {
        flightTarget.x = arenaMiddleX();
        // Once between the walls the storm begins. flying and flightTarget stay set, so stepCast
        // keeps steering to the same point.
        if (getCenterX() > arenaLeftX() && getCenterX() < arenaRightX())
            cueSpell(SPELL_METEOR_STORM);
    }
    movementStep(false, true);
}

void BossFinal::stepHeldBlock()
{
    if (!heldEntity)
        return;
    Entity& block = *heldEntity;
    block.vx = vx;
    // The block is held against the boss's front with both lower edges level, whatever its present
    // height.
    block.x = facingLeft ? x - block.width : x + width;
    block.y = y + height - block.height;
    if (iceGrowTimer != 0) {
        --iceGrowTimer;
        return;
    }
    // The last growth is cut to fit: from 30 the block gains 2, not 5. Raising y by the same
    // amount keeps its foot in place.
    const float growth = std::min(std::max(ICE_FULL_HEIGHT - block.height, 0.f), ICE_GROWTH);
    block.height += growth;
    block.y -= growth;
    iceGrowTimer = ICE_GROW_STEPS;
    if (level != nullptr && !isClientSide)
        level->playSound(block.getCenter(), NetEvent::NO_ORIGINATOR, FREEZE_SOUND);
    if (block.height >= ICE_FULL_HEIGHT) {
        block.applyForce(block.getCenterX() >= getCenterX() ? ICE_LAUNCH : -ICE_LAUNCH, 0.f);
        if (auto* boulder = dynamic_cast<Boulder*>(&block))
            boulder->launched = true;
        // Letting go ends the following and growing. The block reference must not be used after
        // this, as heldEntity may be its last owner.
        heldEntity.reset();
    }
}

// ---- Choosing a spell ----

void BossFinal::cueSpell(std::uint8_t spell)
{
    cuedSpell = spell;
    // These defaults come before the switch because its cases overwrite them. spellRepeats has no
    // default and keeps its old value for spells that do not set it.
    spellTimer = 0;
    spellLinger = 30;
    spellDuration = 60;
    spellProgress = 0.f;
    beamAngle = 0.f;
    spellFlagA = 0;
    spellFlagB = 0;
    const bool hard = level != nullptr && level->isHardMode();
    switch (spell) {
    case SPELL_ICE_BLOCK:
        spellDuration = 3600;
        spellFlagA = 1;
        spellRepeats = randomIntInRange(1, 5);
        break;
    case SPELL_EXPLOSION_BALL:
        spellDuration = 180;
        spellFlagA = 1;
        break;
    case SPELL_LASER_VOLLEY:
        spellDuration = 3600;
        spellLinger = 0;
        // The four beams replace whatever an earlier spell left in the list, which updateLaserLoop
        // also reads for its volume.
        summonedSpells.clear();
        for (int i = 0; i < 4; ++i)
            summonedSpells.push_back(makeBeam(0.f));
        break;
    case SPELL_BALL_LIGHTNING:
        spellLinger = 300;
        spellFlagA = 1;
        break;
    case SPELL_RETREAT_LIGHTNING:
        spellLinger = 60;
        spellFlagA = 1;
        break;
    case SPELL_LASER_ARRAY:
        spellDuration = 3600;
        spellLinger = 0;
        break;
    case SPELL_FLOATERS:
        spellDuration = 600;
        spellLinger = 0;
        spellFlagA = 1;
        break;
    case SPELL_METEOR_STORM:
        spellDuration = 3600;
        spellLinger = 0;
        spellRepeats = 30;
        break;
    case SPELL_SUPER_LASER:
        spellDuration = 180;
        break;
    case SPELL_MISSILE_RING:
        spellDuration = 150;
        spellLinger = 90;
        break;
    case SPELL_BLUE_FIREBALLS:
        spellDuration = 150;
        spellLinger = 90;
        spellRepeats = hard ? 5 : 1;
        break;
    default:
        break;
    }
    aiMode = MODE_CAST;
}

// Draws a spell by weight, so that one passed over for long grows likelier: the chosen weight
// returns to 1 and the others gain 1. From all ones, choosing index 2 leaves 2, 2, 1, 2, 2, 2.
void BossFinal::randomCueSpell()
{
    const std::size_t n = level != nullptr && level->isHardMode() ? SPELLS_HARD : SPELLS_NORMAL;
    // A change of mode keeps the weights already gathered: the seventh is added as 1 or cut off.
    if (spellWeights.size() != n)
        spellWeights.resize(n, 1);
    std::uint32_t sum = 0;
    for (std::uint32_t weight : spellWeights)
        sum += weight;
    const std::uint32_t r = sum == 0 ? 0 : static_cast<std::uint32_t>(randomUniformIndex(static_cast<int>(sum) + 1));
    std::size_t chosen = 0;
    std::uint32_t running = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The first running total above r wins. Weights 1, 3, 1 with r = 2 give totals 1 and 4, so
        // index 1 is taken.
        running += spellWeights[i];
        if (running > r) {
            chosen = i;
            break;
        }
    }
    LOG(L_DEBUG) << SPELL_LOG << ": ------------------------------------";
    // The log shows the weights the draw used, so it must come before they are updated.
    for (std::size_t i = 0; i < n; ++i) {
        LOG(L_DEBUG) << SPELL_LOG << ": chance of casting spell "
                     << (i < std::size(SPELL_NAMES) ? SPELL_NAMES[i] : "???") << "=" << spellWeights[i] << "/" << sum;
        if (i == chosen)
            LOG(L_DEBUG) << SPELL_LOG << ":\tSPELL SELECTED!";
    }
    LOG(L_DEBUG) << SPELL_LOG << ": ------------------------------------";
    for (std::size_t i = 0; i < n; ++i)
        spellWeights[i] = i == chosen ? 1 : spellWeights[i] + 1;
    cueSpell(SPELL_BY_INDEX[chosen]);
}

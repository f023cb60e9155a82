/*
 * Moves, draws and synchronises a bat that hangs from the ceiling, wakes to a target in sight,
 * flies at it and, as a champion, swoops. step() picks one mode per step (credits, flight to the
 * master, held, dead or alive), moves the bat, then refreshes the picture and the remembered held
 * state. The modes run on counters that collisions, forces and damage reset from outside the step;
 * above all, hangCounter above zero means perched and zero means flying. getEntityState() packs
 * these modes into bits, setEntityState() unpacks them in the same order, and interpolate() then
 * moves the bat on without any decisions. The sheets are made in setLevel(), so the look is
 * applied again there.
 */
#include "monsters/Bat.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* SCREECH_SOUND = "enemy/act1/bat_screech1.wav";
constexpr const char* HURT_SOUND = "enemy/act1/bat_hurt.wav";
constexpr const char* FLUNG_HIT_SOUND = "player/stick_hit1.wav";
// Sounds of the bat go to every peer under this player index.
constexpr std::uint8_t SOUND_PLAYER_INDEX = 4;

// Frames of the sheets, for a sheet whose picture is not at hand.
constexpr int FLYING_FRAMES = 6;
constexpr int HANGING_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int DEAD_FRAMES = 1;

// 180 divided by pi.
constexpr float RADIANS_TO_DEGREES = 57.295776f;

// For a non-negative draw this gives 36 to 45 steps of perch time, so bats that see a target
// together do not all drop at once.
int newHangCounter()
{
    return randomInt() % 10 + 36;
}

using tiles::tileOf;

} // namespace

// The sheets do not exist yet here, so initSprites() sets the numbers and palette, and setLevel()
// later brings the flying pace up to date.
Bat::Bat(float x, float y, bool darkVariant)
    : SpriteCreature(x, y, EntityType::BAT, WIDTH, HANGING_HEIGHT)
    , dark(darkVariant)
    , hangCounter(newHangCounter())
{
    removeWhenDead = false;
    bounces = true;
    isCreature = true;
    dropsStuckProjectiles = true;
    experienceValue = 3;
    initSprites();
}

Bat::~Bat() = default;

// Writes the whole stat block afresh, so it can run again when the master or the variant changes.
// It also refills hp to the new maximum, which is why setEntityState() saves hp around the call.
void Bat::initSprites()
{
    forceFactor = 1.f;
    electricResistance = -1;
    const float f = hpMultiplier;
    const float d = damageMultiplier;
    // Has to be taken before hp and maxHp are overwritten below; closeBlock() gets the result once
    // the new block stands.
    const float added = creature::hpAboveBlock(*this, statBlockHp);
    // Champion is tested first, so a champion in new game plus has the champion's numbers. The
    // damage casts drop the fraction: with a multiplier of 1.5 the plain 1 to 6 becomes 1 to 9.
    if (championLevel > 0) {
        hp = maxHp = 30.f * f;
        damageMin = static_cast<std::int32_t>(3.f * d);
        damageMax = static_cast<std::int32_t>(5.f * d);
    } else if (newGamePlus) {
        hp = maxHp = 24.f * f;
        damageMin = static_cast<std::int32_t>(5.f * d);
        damageMax = static_cast<std::int32_t>(12.f * d);
    } else {
        hp = maxHp = 5.f * f;
        damageMin = static_cast<std::int32_t>(1.f * d);
        damageMax = static_cast<std::int32_t>(6.f * d);
    }
    creature::closeBlock(*this, statBlockHp, added);
    applyVariantLook();
}

void Bat::applyVariantLook()
{
    // A plain bat gets 0.4, or 0.8 in new game plus; being dark or having a master doubles that
    // once, not twice. Champions start from 0.4 in both games.
    const float base = (newGamePlus && championLevel == 0) ? 0.8f : 0.4f;
    const bool fast = dark || master != nullptr;
    speed = fast ? 2.f * base : base;
    if (flyingSprite)
        flyingSprite->setTicksPerFrame(fast ? FAST_FLYING_TICKS : FLYING_TICKS);
    // The order matters: a dark bat with a master is given the blue palette last.
    if (dark && championLevel == 0)
        setPalette("bat", "dark");
    if (master)
        setPalette("bat", "blue");
}

bool Bat::setChampion(int newChampionLevel)
{
    return becomeChampion(newChampionLevel, "bat", true);
}

void Bat::setMaster(const std::shared_ptr<Unit>& unit)
{
    // The first master stays; later calls change nothing. initSprites() must follow the base call
    // because speed, wing pace and palette depend on master.
    if (master || !unit)
        return;
    Monster::setMaster(unit);
    initSprites();
}

void Bat::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    // All four sheets are made together, so updateSprite() can test flyingSprite alone before
    // using any of them.
    const creature::SheetMaker make(*this, 16, 16);
    flyingSprite = make("monster/bat/bat.png", -1, FLYING_TICKS, true, FLYING_FRAMES);
    hangingSprite = make.sized("monster/bat/bat_hang.png", 16, 16, -1, 10, 0.f, -3.f, true, HANGING_FRAMES);
    hurtSprite = make.sized("monster/bat/bat_hurt.png", 18, 18, -1, 10, 0.f, 1.f, true, HURT_FRAMES);
    // The dead body's picture is the whole sheet; it turns about a point near its feet.
    deadSprite = make.sized("monster/bat/bat_dead.png", 0, 0, -1, 10, 0.f, 0.f, true, DEAD_FRAMES);
    deadSprite->setOrigin(8.f, 11.f);
    applyVariantLook();
    // currentSprite only points into the sheets, so it has to be set again whenever they are
    // replaced.
    currentSprite = hangingSprite.get();
}

// Two sources count as stunned: the plain flag and the timed status effect that flings and stun()
// inflict.
bool Bat::isStunnedNow() const
{
    return stunned || hasStatusEffect(STATUS_STUNNED);
}

void Bat::playSound(const char* name)
{
    if (level != nullptr && !isClientSide)
        level->playSound(sf::Vector2f(x, y), SOUND_PLAYER_INDEX, name);
}

// Samples the four corners of the box grown by margin, plus the centre. Water that touches the box
// between those points is not noticed.
bool Bat::isNearFluid(float margin) const
{
    if (level == nullptr)
        return false;
    const float left = x - margin;
    const float top = y - margin;
    const float right = x + width + margin;
    const float bottom = y + height + margin;
    return level->isPointInWater(left, top) || level->isPointInWater(right, top) || level->isPointInWater(left, bottom)
        || level->isPointInWater(right, bottom) || level->isPointInWater(getCenterX(), getCenterY());
}

void Bat::step()
{
    ++frameCounter;
    const bool held = isHeldByTelekinesis();
    // These three are worked out anew each step and also sent in the state, so a value set
    // elsewhere lasts no longer than the next step.
    solid = !dead && !held && !flyingToMaster;
    collidesWithEntities = !flyingToMaster;
    collidesWithTiles = !flyingToMaster;

    if (creditsMode) {
        vx = 1.5f;
        vy = 0.f;
        x += 1.5f;
    } else if (flyingToMaster) {
        stepMasterFlight();
    } else if (held) {
        followTelepathicOwner();
        // The overlay is built on the first held step and kept until stepAlive() sees the release.
        if (!heldLastStep && !heldOverlay) {
            // The flat silhouette of the held look, cut in the hurt sheet's own 18-pixel frames.
            heldOverlay = std::make_unique<Sprite>("monster/bat/bat_hurt.png", 18, 18, -1, 10, 0.f, 0.f, true, true);
            creature::fitSheet(*heldOverlay, HURT_FRAMES);
        }
        glowPhase += 0.1f;
        speedBeforeLanding = vy;
        x += vx;
        y += vy;
    } else if (dead) {
        stepBody();
    } else {
        stepAlive();
    }

    updateHitCooldowns();
    // Once a body has nearly lost its sideways speed it is marked as tumbling, and updateSprite()
    // changes from the hurt sheet to the turning dead sheet. The turn is in degrees: vx of 1.5 in
    // the air adds 15 per step.
    if (dead && std::fabs(vx) < 0.1f)
        tumbling = true;
    if ((std::fabs(vx) < 0.1f && onGround) || stuckToWall)
        vx = 0.f;
    else if (tumbling && !onGround && !isHeld())
        tumbleRotation += vx * 10.f;
    // stepBody() reads this: a body that has been carried no longer sticks to walls.
    if (isHeld())
        neverCarried = false;
    updateSprite();
    previousHolder = telepathicOwner;
    // Must come after the mode has run, since stepAlive() recognises a release by held being false
    // while heldLastStep is still true.
    heldLastStep = held;
    Monster::step();
}

void Bat::dropFromPerch()
{
    playSound(SCREECH_SOUND);
    vx = 0.f;
    vy = 0.1f;
}

void Bat::stepAlive()
{
    // Let go by the holder: stunned by the speed it was flung at, and dangerous while that lasts.
    if (heldLastStep) {
        // The stun grows with the speed and is capped: 2.5 gives 25, and anything from 3 up gives
        // 30.
        const float flung = std::hypot(vx, vy);
        inflictStatusEffect(STATUS_STUNNED, static_cast<int>(std::min(flung, 3.f) * 10.f), 1.f, nullptr);
        hangCounter = 0;
        thrownByHolder = true;
        heldOverlay.reset();
    }
    requestRetarget(240.f, true, {});
    // Read after the fling's stun above, because thrownByHolder is dropped on the first step
    // without a stun. While both last, gravity pulls the bat down.
    const bool isStunned = isStunnedNow();
    if (!isStunned)
        thrownByHolder = false;
    else if (thrownByHolder)
        vy += getGravity();

    // With a master the bat neither perches nor counts towards going home. A new path is asked for
    // only when the current one does not already end in the tile above the master.
    if (master) {
        hangCounter = 0;
        lostSightCounter = 0;
        PathManager::PathNode goal;
        goal.row = tileOf(master->getCenterY() - MASTER_GLIDE_ABOVE);
        goal.column = tileOf(master->getCenterX());
        const bool onTheWay = !path.empty() && path.back().row == goal.row && path.back().column == goal.column;
        if (!onTheWay && level != nullptr) {
            std::shared_ptr<Entity> self = shared_from_this();
            level->getPathManager().requestPath(std::static_pointer_cast<Monster>(self), goal, &path, 50, false);
        }
    }

    // False without a target too. A bat with a master sees further, 14 against 8.
    const bool sees = target && canSeeTarget(target, master ? 14 : 8);
    const bool targetFree = target && !target->dead && !target->inWater;

    // Waking: a target in sight counts the perch time down.
    if (brightness > FADE_OUT_BRIGHTNESS && sees && targetFree && hangCounter > 0) {
        // The count pauses when the target is lost and is not refilled, so the steps in sight need
        // not be consecutive. On the step that reaches zero the bat goes straight on to the flight
        // code below.
        --hangCounter;
        if (hangCounter == 0)
            dropFromPerch();
    }
    if (hangCounter > 0)
        return;

    // Flight.
    height = FLYING_HEIGHT;
    const float cx = x + width / 2.f;
    const float cy = y + 4.5f;
    float dx = 0.f;
    float dy = 0.f;
    // A detour outranks the target, but a master followed with no target in sight replaces both
    // aims below.
    if (detourCounter > 0) {
        --detourCounter;
        dx = detourPoint.x - cx;
        dy = detourPoint.y - cy;
    } else if (target) {
        dx = target->getCenterX() - cx;
        dy = target->getCenterY() + 1.f - cy;
    }
    if (master && !sees) {
        if (path.empty()) {
            dx = master->getCenterX() - cx;
            dy = master->getCenterY() - MASTER_GLIDE_ABOVE - cy;
        } else {
            // Aims at the middle of the next path tile: column 5 gives 5 * 16 + 8 = 88. The tile
            // is dropped once the bat is within 4 pixels of it.
            dx = static_cast<float>(path.front().column) * 16.f + 8.f - cx;
            dy = static_cast<float>(path.front().row) * 16.f + 8.f - cy;
            if (std::hypot(dx, dy) <= 4.f)
                path.erase(path.begin());
        }
    }
    facingLeft = dx < 0.f;

    // Out of sight for long enough, an ordinary bat goes back to its perch.
    if (sees && targetFree) {
        lostSightCounter = 0;
    } else {
        ++lostSightCounter;
        if (lostSightCounter >= LOST_SIGHT_STEPS && championLevel == 0) {
            detourCounter = 0;
            const int column = tileOf(cx);
            // Home is not a fixed place: a bat more than one column away, or blocked by a wall on
            // the way, takes its present column as the new home.
            if (std::abs(homeColumn - column) > 1 || (homeColumn < column && hitWallLeft)
                || (homeColumn > column && hitWallRight))
                homeColumn = column;
            dx = 0.f;
            dy = -1.f;
            // The aim is straight up with a slight pull to the column's middle: 8 pixels off gives
            // dx 0.8 against dy -1. Touching the ceiling less than 4 pixels off restarts the
            // perch.
            const float d = static_cast<float>(homeColumn) * 16.f + 8.f - cx;
            if (hitCeiling && std::fabs(d) < 4.f) {
                height = HANGING_HEIGHT;
                hangCounter = newHangCounter();
                vx = 0.f;
            } else {
                dx = d * 0.1f;
            }
        }
    }

    // A wall in the way: over it or under it.
    if (std::fabs(dx) > std::fabs(dy) && hitWallLeft != hitWallRight && detourCounter == 0
        && ((dx < 0.f && hitWallLeft) || (dx > 0.f && hitWallRight)) && level != nullptr) {
        // Needs the bat's own tile free, the next one solid, and both tiles of the row above or
        // below open. Going over is for aims level or upward, going under for level or downward.
        // From row 5 (80 to 96) the detour points lie at 64 or 112, the far edges of the
        // neighbouring rows, and are held for 30 steps.
        const int dir = dx < 0.f ? -1 : 1;
        const int column = tileOf(cx);
        const int row = tileOf(cy);
        if (!level->isTileSolid(column, row) && level->isTileSolid(column + dir, row)) {
            if (!level->isTileSolid(column, row - 1) && !level->isTileSolid(column + dir, row - 1) && dy <= 0.f) {
                detourPoint = sf::Vector2f(cx, static_cast<float>(row - 1) * 16.f);
                detourCounter = 30;
            } else if (!level->isTileSolid(column, row + 1) && !level->isTileSolid(column + dir, row + 1)
                && dy >= 0.f) {
                detourPoint = sf::Vector2f(cx, static_cast<float>(row + 2) * 16.f);
                detourCounter = 30;
            }
        }
    }

    // Measured before dx and dy become a unit vector, because the champion's attack range below
    // needs the distance. A zero aim stays zero instead of being divided.
    const float aimLength = std::hypot(dx, dy);
    if (aimLength > 0.f) {
        dx /= aimLength;
        dy /= aimLength;
    }
    if (inWater)
        applyForce(0.f, -0.5f);

    if (!isStunned) {
        // A champion's attack is a cycle: 30 steps standing still to wind up, a swoop for which 20
        // steps are set, then 60 steps of recovery in which it steers but cannot wind up again. It
        // begins when the aim is closer than 48 pixels.
        if (championLevel > 0) {
            if (windupCounter > 0) {
                --windupCounter;
                vx = 0.f;
                vy = 0.f;
                if (flyingSprite)
                    flyingSprite->setTicksPerFrame(WINDUP_TICKS);
                float ux = 0.f;
                float uy = 0.f;
                if (target) {
                    ux = target->getCenterX() - getCenterX();
                    uy = target->getCenterY() - getCenterY();
                    const float length = std::hypot(ux, uy);
                    if (length >= 1e-9f) {
                        ux /= length;
                        uy /= length;
                    }
                }
                // The direction is fixed at this moment, so a target that moves aside can be
                // missed. If the target has gone by now, no swoop follows.
                if (windupCounter == 0 && target) {
                    swoopCounter = 20;
                    vx = 4.f * ux;
                    vy = 4.f * uy;
                }
            } else if (swoopCounter > 0) {
                --swoopCounter;
                if (flyingSprite)
                    flyingSprite->setTicksPerFrame(FLYING_TICKS);
                if (swoopCounter == 0) {
                    recoverCounter = 60;
                    vx *= 0.7f;
                    vy *= 0.7f;
                }
            } else {
                vx += dx * 0.05f;
                vy += dy * 0.05f;
                if (recoverCounter > 0)
                    --recoverCounter;
                else if (aimLength < 48.f)
                    windupCounter = 30;
            }
        } else if (recoilCounter > 0) {
            // After a bite the push is away from the aim and stronger than the normal pull, 0.08
            // against 0.05, so the bat backs off before it returns.
            --recoilCounter;
            vx -= dx * 0.08f;
            vy = vy - dy * 0.08f + 0.00888889f;
        } else {
            vx += dx * 0.05f;
            vy += dy * 0.05f;
        }
        // Excess speed is bled off by a tenth per step rather than cut, so knocks fade gradually.
        // A swoop is exempt, or its speed of 4 would be braked at once.
        if (swoopCounter == 0 && std::hypot(vx, vy) > speed) {
            vx *= 0.9f;
            vy *= 0.9f;
        }
    }

    // The wings: a push up on the down-stroke, a little sinking otherwise.
    if (flyingSprite && flyingSprite->getFrame() == FLAP_FRAME)
        vy -= speed * 0.25f;
    else
        vy += speed / 12.f;

    // To reach something below, the bat drops through the platform: it takes back the falling
    // speed saved before the landing and is moved 2 pixels down.
    if (onPlatform && dy > 0.f) {
        vy = speedBeforeLanding;
        onPlatform = false;
        onGround = false;
        y += 2.f;
    }
    // False on the step that has just taken up a perch, so the speed left over does not pull the
    // bat off the ceiling.
    if (hangCounter == 0) {
        speedBeforeLanding = vy;
        x += vx;
        y += vy;
    }
}

// Dead bodies get no steering, only friction, gravity and water drag. On the ground a vx of 1
// falls to 0.5, 0.25, 0.125 and 0.0625, after which step() sets it to zero.
void Bat::stepBody()
{
    swoopCounter = 0;
    isCarryable = true;
    if (onGround) {
        vy *= 0.3f;
        vx *= 0.5f;
    }
    bounces = std::fabs(vx) >= 0.1f || std::fabs(vy) >= 0.1f;
    if (hitWallLeft || hitWallRight) {
        if (bounces || !neverCarried) {
            vx *= 0.5f;
        } else {
            vx = 0.f;
            vy = 0.f;
            stuckToWall = true;
        }
    }
    // A body keeps sticking only while there is water within one pixel, and picking it up frees
    // it. Either way this step ends without gravity or movement.
    if (stuckToWall) {
        if (!isNearFluid(1.f))
            stuckToWall = false;
        if (isHeld()) {
            stuckToWall = false;
            bounces = true;
        }
        return;
    }
    vy += getGravity();
    if (inWater) {
        vy *= 0.85f;
        vx *= 0.95f;
    }
    x += vx;
    y += vy;
}

// Carries on with the last known velocity; steering, targets and counters such as the perch time
// are left alone.
void Bat::interpolate()
{
    ++frameCounter;
    if (flyingToMaster) {
        stepMasterFlight();
    } else if (hangCounter <= 0) {
        if (inWater) {
            vy *= 0.85f;
            vx *= 0.95f;
        }
        x += vx;
        y += vy;
    }
    if (tumbling && !onGround && !isHeld())
        tumbleRotation += vx * 10.f;
    updateHitCooldowns();
    updateSprite();
}

// The order of the bits is the format: setEntityState() reads them one after another, so an added
// or moved bit must change in both places. Counters travel as one bit, running or not.
EntityState& Bat::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    state.flags = 0;
    creature::FlagWriter(state.flags)
        .bit(facingLeft)
        .bit(dead)
        .bit(isStunnedNow())
        .running(hangCounter)
        .bit(tumbling)
        .bit(onGround)
        .bit(hurtToggle)
        .bit(isHeld())
        .bit(dark)
        .bit(flyingToMaster)
        .bit(masterGlide)
        .bit(bounces)
        .bit(collidesWithEntities)
        .bit(solid)
        .bit(isCarryable)
        .running(windupCounter)
        .running(swoopCounter);
    // No master is sent as -1, which survives the trip through the unsigned field and is compared
    // as -1 on arrival.
    state.flags2 = static_cast<std::uint32_t>(master ? master->netId : -1);
    return state;
}

void Bat::setEntityState(const EntityState& state)
{
    // While held here, position and the other base values are not taken from the state; the bat's
    // own bits still are.
    if (!isHeld())
        Unit::setEntityState(state);
    creature::FlagReader bits(state.flags);
    facingLeft = bits.bit();
    dead = bits.bit();
    setStatusEffectActive(STATUS_STUNNED, bits.bit());
    // How long the perch lasts is not sent, so a counter already running is kept.
    if (bits.bit()) {
        if (hangCounter <= 0)
            hangCounter = HANGING_ON_CLIENT;
        height = HANGING_HEIGHT;
    } else {
        hangCounter = 0;
        height = FLYING_HEIGHT;
    }
    tumbling = bits.bit();
    onGround = bits.bit();
    hurtToggle = bits.bit();
    // Every bit must be read even when it may go unused, or the ones after it would shift. This
    // one can only end a hold, not start one.
    const bool carried = bits.bit();
    if (isHeld() && !carried)
        setPickedUp(std::weak_ptr<Unit>());
    const bool newDark = bits.bit();
    flyingToMaster = bits.bit();
    masterGlide = bits.bit();
    bounces = bits.bit();
    collidesWithEntities = bits.bit();
    solid = bits.bit();
    isCarryable = bits.bit();
    windupCounter = bits.bit() ? 1 : 0;
    swoopCounter = bits.bit() ? 1 : 0;

    bool rebuild = newDark != dark;
    dark = newDark;
    const auto masterId = static_cast<std::int32_t>(state.flags2);
    // If the unit is not known yet, master stays empty and the next state tries again.
    if (masterId != -1 && !master) {
        std::shared_ptr<Entity> found = level != nullptr ? level->getEntityByNetId(masterId) : nullptr;
        if (found && found->isUnit) {
            // The received flight and position stand; only the link and the look are new.
            const float keptX = x;
            const float keptY = y;
            const bool keptFlight = flyingToMaster;
            const bool keptGlide = masterGlide;
            // Calls the base directly because the rebuild below runs initSprites() anyway, and
            // must do so with the received hp kept.
            Monster::setMaster(std::static_pointer_cast<Unit>(found));
            x = keptX;
            y = keptY;
            flyingToMaster = keptFlight;
            masterGlide = keptGlide;
            rebuild = true;
        } else {
            LOG(L_WARNING) << "Bat::setEntityState"
                           << ": no unit with net id " << masterId << " to follow";
        }
    }
    if (rebuild) {
        const float keptHp = hp;
        initSprites();
        hp = keptHp;
    }
    // A winding-up champion beats its wings every step; otherwise the variant's pace.
    if (flyingSprite && windupCounter > 0)
        flyingSprite->setTicksPerFrame(WINDUP_TICKS);
    else if (flyingSprite)
        flyingSprite->setTicksPerFrame(dark || master ? FAST_FLYING_TICKS : FLYING_TICKS);
}

void Bat::updateSprite()
{
    if (!flyingSprite)
        return;
    deadSprite->setOrigin(8.5f, 11.f);
    Sprite* chosen = flyingSprite.get();
    // Everything but the tumbling or carried body is drawn upright, which also undoes the sway
    // that draw() gives a held bat.
    float rotation = 0.f;
    if (creditsMode) {
        chosen = flyingSprite.get();
    } else if (isHeldByTelekinesis()) {
        chosen = hurtSprite.get();
    } else if (!dead) {
        if (isStunnedNow())
            chosen = hurtSprite.get();
        else if (hangCounter > 0)
            chosen = hangingSprite.get();
    } else if (tumbling || isHeld()) {
        chosen = deadSprite.get();
        rotation = tumbleRotation;
    } else {
        chosen = hurtSprite.get();
    }
    currentSprite = chosen;
    currentSprite->setRotation(rotation);
    creature::placeSprite(*currentSprite, *this, brightness);
    updateMasterFlightSprite(currentSprite);
}

void Bat::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    if (isHeldByTelekinesis()) {
        currentSprite->setRotation(sway * RADIANS_TO_DEGREES);
        // The overlay copies the sprite's pose at 1.1 times the size and pulses: sin of 0 gives
        // alpha 127, 1 gives 255 and -1 gives 0. At 0.1 per step one pulse takes about 63 steps.
        if (heldOverlay) {
            heldOverlay->setFlipped(currentSprite->isFlipped());
            heldOverlay->setPosition(currentSprite->getPosition());
            heldOverlay->setRotation(currentSprite->getRotation());
            heldOverlay->setScale(currentSprite->isFlipped() ? -1.1f : 1.1f, 1.1f);
            heldOverlay->setColor(180, 180, 255);
            heldOverlay->setAlpha(static_cast<std::uint8_t>((std::sin(glowPhase) + 1.f) * 127.5f));
            heldOverlay->draw(target);
        }
    }
    currentSprite->draw(target);
    // The second, additive pass brightens the bat during a swoop.
    if (swoopCounter > 0)
        currentSprite->draw(target, sf::RenderStates(sf::BlendAdd));
    if (championLevel > 0)
        creature::drawChampionGlow(*currentSprite, target, sf::Color(0, 155, 255), 10.f, frameCounter, brightness);
}

void Bat::doCollision(const std::shared_ptr<Entity>& other)
{
    if (isHeldByTelekinesis() || !other)
        return;
    // A flung bat is a missile, not a biter: it spares the holder's team and needs a speed above
    // 1. Every path in this block returns, so no bite is added to the blow.
    if (thrownByHolder) {
        if (!other->isUnit || other->team == holderTeam || std::hypot(vx, vy) <= 1.f)
            return;
        auto& victim = static_cast<Unit&>(*other);
        if (!victim.telepathicOwner.expired() || hitCooldowns.count(other) != 0 || isClientSide || level == nullptr)
            return;
        // Entered before the damage is dealt, so further contact with the same victim is refused
        // while the entry lasts.
        hitCooldowns[other] = BITE_COOLDOWN;
        playSound(FLUNG_HIT_SOUND);
        std::shared_ptr<Entity> self = shared_from_this();
        DamageInfo blow(randomInt() % 5 + 10, static_cast<int>(DamageType::PHYSICAL), false, self, nullptr);
        victim.hurt(blow);
        DamageInfo recoil(randomInt() % 2 + 1, static_cast<int>(DamageType::PHYSICAL), false, other, nullptr);
        // The bat pays for the blow with 1 or 2 damage of its own through hurt(), which may
        // already stop it; otherwise it keeps 70 percent of its speed.
        hurt(recoil);
        vx *= 0.7f;
        vy *= 0.7f;
        return;
    }
    if (other->isUnit && other->team != team && !frozen && !dead) {
        // The minimum counts twice: a plain bat bites for 2 to 7.
        const int bite = strengthBonus + damageMin + randomIntInRange(damageMin, damageMax);
        const int result = creature::contactHit(*this, *other, bite, BITE_COOLDOWN);
        if (result == 1 || result == 2)
            recoilCounter = 30;
        return;
    }
    // Idle bats that crowd one spot spread apart.
    if (!dead && hangCounter <= 0 && lostSightCounter >= LOST_SIGHT_STEPS && getCenterY() > other->getCenterY())
        vx += getCenterX() > other->getCenterX() ? 0.1f : -0.1f;
}

void Bat::applyForce(float ax, float ay)
{
    // Any push wakes the bat, and the full lost-sight count sends an ordinary one with no target
    // in view looking for a ceiling at once.
    hangCounter = 0;
    lostSightCounter = LOST_SIGHT_STEPS;
    vx += forceFactor * ax;
    vy += forceFactor * ay;
}

void Bat::applyPhysics()
{
    hangCounter = 0;
    lostSightCounter = LOST_SIGHT_STEPS;
    Unit::applyPhysics();
    updateSprite();
}

int Bat::hurt(DamageInfo& info)
{
    // Any attempt wakes a hanging bat, even one that does no harm.
    hangCounter = 0;
    const int result = Monster::hurt(info);
    // Only result 1 leads to the reactions below; every other result is passed on, though the bat
    // is awake by then.
    if (result != 1)
        return result;
    if (info.type == DamageType::PHYSICAL) {
        hurtToggle = !hurtToggle;
        if (level != nullptr && !isClientSide) {
            std::shared_ptr<Entity> burst = makeParticleNetEvent(getCenter(), sf::Vector2f(1.f, 1.f), 0, 4, 0, false);
            level->addEntity(burst);
            playSound(HURT_SOUND);
        }
    }
    // Damage above 1 breaks off a wind-up or swoop, stops the bat and holds back a champion's next
    // wind-up for 10 steering steps. Damage of 1 leaves the attack running.
    if (info.damage > 1) {
        windupCounter = 0;
        swoopCounter = 0;
        recoverCounter = 10;
        vx = 0.f;
        vy = 0.f;
    }
    if (dead)
        targetable = false;
    return result;
}

void Bat::stun()
{
    // Unlike a fling, this does not set thrownByHolder, so the bat loses its steering but gets no
    // gravity.
    inflictStatusEffect(STATUS_STUNNED, 10, 1.f, nullptr);
}

std::string Bat::describeState() const
{
    std::ostringstream text;
    // The first match wins, so the order is a ranking: a bat that is both recoiling and on a
    // detour is reported as recoiling.
    if (dead)
        text << (stuckToWall ? "body stuck" : tumbling ? "body tumbling" : "body");
    else if (flyingToMaster)
        text << "flying to master";
    else if (isHeldByTelekinesis())
        text << "held";
    else if (hangCounter > 0)
        text << "hanging " << hangCounter;
    else if (windupCounter > 0)
        text << "windup " << windupCounter;
    else if (swoopCounter > 0)
        text << "swoop " << swoopCounter;
    else if (thrownByHolder)
        text << "thrown";
    else if (recoilCounter > 0)
        text << "recoil " << recoilCounter;
    else if (detourCounter > 0)
        text << "detour " << detourCounter;
    else if (lostSightCounter >= LOST_SIGHT_STEPS && championLevel == 0)
        text << "going home";
    else
        text << "flying";
    return text.str();
}

/*
 * Runs a walking spearman that strolls until it notices its target, then chases along a planned
 * path and stabs after a wind-up. On the authority, step calls runAI, which turns sight, path and
 * cooldowns into velocity and a wind-up, then advances the swing, applies gravity and friction,
 * and moves the body. A client copy gets the outcome as flag bits through setEntityState and moves
 * on between states in interpolate. The spear is held weakly, so its users lock it and test for
 * null. Sprites and spear need setLevel; stats come earlier, from initSprites.
 */
#include "monsters/Goblin.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/PathWalker.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Color.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint8_t NO_PLAYER = 4;
constexpr const char* HURT_SOUND = "enemy/act1/goblin_hurt.wav";

// Frame counts of the goblin's sheets, used when the image itself is not at hand.
constexpr int STAND_FRAMES = 6;
constexpr int WALK_FRAMES = 8;
constexpr int JUMP_FRAMES = 4;
constexpr int ATTACK_FRAMES = 6;
constexpr int DEAD_FRAMES = 6;
constexpr int HURT_FRAMES = 2;

int tileOf(float v) { return tiles::tileOf(v, tiles::Rounding::WholePixelTowardZero); }

} // namespace

Goblin::Goblin(float x, float y)
    : SpriteCreature(x, y, EntityType::GOBLIN, WIDTH, HEIGHT)
{
    moveRight = randomInt() % 2 != 0;
    // A countdown to alertness: at zero or below the goblin is alert. The random 0 to 14 on top
    // keeps goblins created together from all noticing at the same moment.
    awareness = AWARENESS_FULL + randomInt() % 15;
    facingLeft = randomInt() % 2 != 0;
    experienceValue = 5;
    initSprites();
}

Goblin::~Goblin() = default;

void Goblin::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    // The spear of the previous level is given up before the null check, so a goblin taken out of
    // its level keeps no weapon.
    releaseWeapon();
    if (newLevel == nullptr)
        return;
    const creature::SheetMaker make(*this, 16, 17, 0.f, 2.5f);
    standSprite = make("monster/goblin/goblin_stand.png", -1, 10, true, STAND_FRAMES);
    walkSprite = make("monster/goblin/goblin_walk.png", -1, 5, true, WALK_FRAMES);
    jumpSprite = make.sized("monster/goblin/goblin_jump.png", 16, 17, -1, 10, 0.f, 3.f, true, JUMP_FRAMES);
    attackSprite = make.sized("monster/goblin/goblin_attack.png", 32, 17, -1, 2, -8.f, 2.5f, false, ATTACK_FRAMES);
    deadSprite = make("monster/goblin/goblin_dead.png", -1, 10, true, DEAD_FRAMES);
    hurtSprite = make.sized("monster/goblin/goblin_hurt.png", 21, 17, -1, 10, 0.f, 3.f, true, HURT_FRAMES);
    currentSprite = standSprite.get();

    // The spear belongs to the level's entity list; the goblin only refers to it.
    const auto spear = std::make_shared<Weapon>("goblin-stab", "");
    std::shared_ptr<Entity> added = spear;
    newLevel->addEntity(added);
    spear->team = team;
    // shared_from_this needs a shared_ptr that already owns the goblin, so setLevel cannot be
    // called from the constructor.
    spear->setParent(std::static_pointer_cast<Unit>(shared_from_this()));
    // Read from the attack sprite, which therefore has to be made before the spear is set up.
    spear->gripOffset = attackSprite->getOffsetX();
    weapon = spear;
}

void Goblin::releaseWeapon()
{
    // Safe to repeat: after the first call the lock yields null. The dead branch of step relies on
    // this, as it calls here on every step.
    if (const std::shared_ptr<Weapon> spear = weapon.lock())
        spear->dead = true;
    weapon.reset();
}

void Goblin::initSprites()
{
    // Despite the name, this sets the stats and refills hp, so calling it on a wounded goblin
    // heals it fully. The later blocks override the earlier ones: a champion in new game plus
    // keeps its speed and swings but takes the damage range set last.
    hp = maxHp = 16.f * hpMultiplier;
    // The cast drops the fraction: with a multiplier of 1.5 the range 5 to 9 becomes 7 to 13.
    stabMin = static_cast<std::int32_t>(5.f * damageMultiplier);
    stabMax = static_cast<std::int32_t>(9.f * damageMultiplier);
    speed = 0.7f;
    acceleration = 0.04f;
    swingLimit = 0;
    if (championLevel != 0) {
        hp = maxHp = 64.f * hpMultiplier;
        speed = 1.f;
        acceleration = 0.08f;
        // The first stab sets swingCount to 1 and further ones follow while it is below this
        // limit, so 3 gives three stabs in a row and 0 gives a single one.
        swingLimit = 3;
    }
    if (newGamePlus) {
        hp = maxHp = 64.f * hpMultiplier;
        stabMin = static_cast<std::int32_t>(25.f * damageMultiplier);
        stabMax = static_cast<std::int32_t>(30.f * damageMultiplier);
    }
}

bool Goblin::setChampion(int level)
{
    championLevel = level;
    setPalette("goblin", level == 1 ? "black" : "default");
    // Must follow the change of championLevel, which selects the stats.
    initSprites();
    return true;
}

// ---- The authority's step ----

void Goblin::step()
{
    const std::shared_ptr<Weapon> spear = weapon.lock();
    ++stepCounter;
    if (dead) {
        releaseWeapon();
        collidesWithEntities = false;
    } else if (stunned) {
        if (spear && spear->attacking)
            spear->cancelAttack();
        // A stun throws away the wind-up, so the goblin has to begin it anew afterwards.
        windUp = 0;
        vx *= 0.8f;
    } else if (recovery > 0) {
        --recovery;
        vx *= 0.8f;
    } else {
        // The first active step after a hard landing: the goblin gets up with a small hop,
        // negative vy being upward.
        if (knockedDown) {
            knockedDown = false;
            vy = -1.f;
        }
        runAI();
        if (spear && spear->attacking) {
            spear->stepAttack(facingLeft, false);
            // A champion lunges with its stab: during this keyframe its speed is set outright,
            // replacing whatever runAI left.
            if (championLevel != 0 && spear->currentKeyframe == 2)
                vx = facingLeft ? -0.9f : 0.9f;
            // stepAttack may just have ended the swing. Then either the next stab of the chain
            // starts or the recovery begins, during which runAI is not called.
            if (!spear->attacking) {
                if (swingCount < swingLimit) {
                    ++swingCount;
                    startStab();
                } else {
                    recovery = RECOVERY_STEPS;
                }
            }
        }
        if (target) {
            if (spear && spear->attacking)
                stuckCounter = 0;
            if (windUp > 0) {
                stuckCounter = 0;
                // The goblin turns with its target only early in the wind-up. In the last five
                // steps the facing is left alone here, so a target that slips behind it can escape
                // the stab.
                if (windUp >= 6)
                    facingLeft = !(target->getCenterX() > getCenterX());
            }
        }
    }

    const float gravity = getGravity();
    if (onGround) {
        vx *= 0.95f;
        // Walking adds a whole acceleration per step, so this stops a coasting goblin without
        // holding back one that is starting to walk.
        if (std::fabs(vx) < acceleration * 0.5f)
            vx = 0.f;
    }
    if (inWater) {
        vx *= 0.95f;
        vy += gravity * 2.f / 3.f;
        vy = std::min(vy, 4.f * gravity);
    } else {
        vy += gravity;
    }
    if (std::fabs(vx) < 0.01f)
        vx = 0.f;
    creature::walkInCredits(*this);
    x += vx;
    y += vy;

    // A fall from high enough hurts, and the goblin lies stunned for a while.
    if (!dead && !previousOnGround && onGround && previousVy > HARD_LANDING_SPEED) {
        // The damage is the landing speed less 4, cut to a whole number: 9.5 gives 5. Comparing
        // with the ground contact stored by the previous step makes one landing count once.
        DamageInfo info(
            static_cast<int>(previousVy - 4.f), static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
        hurt(info);
        knockedDown = true;
        inflictStatusEffect(STATUS_STUNNED, KNOCKDOWN_STUN_STEPS, 1.f, nullptr);
    }

    // Counts the steps without a turn. Stabs are requested only once this exceeds 10, so a goblin
    // that has just turned round cannot strike at once.
    sameFacingCount = facingLeft == previousFacing ? sameFacingCount + 1 : 0;
    previousFacing = facingLeft;
    previousOnGround = onGround;

    updateSprite();
    Monster::step();
}

void Goblin::startStab()
{
    const std::shared_ptr<Weapon> spear = weapon.lock();
    if (!spear) {
        LOG(L_ERROR) << "Goblin::runAI"
                     << ": weapon is nullptr?!";
        return;
    }
    // The damage is rolled anew for each stab, so the stabs of a champion's chain can differ.
    spear->startSwing(strengthBonus + randomIntInRange(stabMin, stabMax), false, team, 0.f);
}

void Goblin::settleGoal()
{
    // Dereferences both level and target, so both must be set before the call.
    pathwalk::settleGoal(*level, *target, true, goal.column, goal.row);
}

void Goblin::runAI()
{
    const std::shared_ptr<Weapon> spear = weapon.lock();
    if (stunned)
        return;
    requestRetarget(240.f, true, {});
    if (!target)
        return;

    // These wishes last for one run. attackRequest is not cleared with them, because it is set at
    // the end of one run and used by the next.
    jumpWish = false;
    shortJump = false;
    pathSteering = false;
    const auto* player = target->type == EntityType::PLAYER ? dynamic_cast<const Player*>(target.get()) : nullptr;
    const bool visible = canSeeTarget(target, 9);
    const bool targetDead = target->dead;
    const float cx = getCenterX();
    const float targetX = target->getCenterX();

    // Watching the target long enough (or being hit) makes the goblin alert.
    if (visible) {
        goal = PathNode();
        goal.row = tileOf(target->getCenterY());
        goal.column = tileOf(targetX);
        // Noticing is faster when facing the target: an awareness of 20 is used up in 4 steps
        // facing it, but takes 10 with the back turned. The value may end below zero.
        if (awareness > 0)
            awareness -= facingLeft == (targetX < cx) ? 5 : 2;
    } else if (chaseTimer == 0 && awareness < AWARENESS_FULL) {
        ++awareness;
    }

    // Breath under water: out of it, the goblin chokes; short of it, it swims up.
    if (inWater) {
        // From 100, breath takes about 400 steps to reach the surfacing mark of 20. Each choke
        // costs 1 hp and gives back 10, enough for about 50 more steps.
        breath -= 0.2f;
        if (breath < 0.f) {
            breath = 10.f;
            DamageInfo info(1, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
            hurt(info);
        } else {
            if (breath < 20.f)
                surfacing = true;
            // Once set, surfacing lasts until breath passes 100 out of the water, so falling back
            // in early resumes the swim. The upward push of twice gravity outweighs the two thirds
            // that step adds in water. The return skips the chase and the attack.
            if (surfacing) {
                const float gravity = getGravity();
                if (vy > -1.f)
                    vy -= 2.f * gravity;
                vx += facingLeft ? -acceleration : acceleration;
                vx = std::clamp(vx, -speed, speed);
                if (facingLeft ? hitWallLeft : hitWallRight)
                    facingLeft = !facingLeft;
                return;
            }
        }
    } else if (breath < 100.f) {
        breath += 3.f;
        if (breath > 100.f)
            surfacing = false;
    }

    if (awareness > 0) {
        if (!isClientSide)
            wander();
        return;
    }

    // Alert.
    if (walkSprite)
        walkSprite->setTicksPerFrame(5);
    if (alertPause > 0)
        --alertPause;
    // When the chase runs out with the target unseen, a path already under way is still walked to
    // its end before the goblin gives up.
    if (chaseTimer > 0)
        --chaseTimer;
    else if (!visible && path.empty())
        return;
    if (visible) {
        // Seeing the target refills the timer, so the grunt and pause come again only after a
        // chase has run out completely, not after each brief loss of sight.
        if (chaseTimer == 0) {
            if (level != nullptr)
                level->playSound(getCenter(), NO_PLAYER, "enemy/act1/goblin_alert_grunt.wav");
            alertPause = ALERT_PAUSE_STEPS;
            facingLeft = targetX < cx;
        }
        chaseTimer = CHASE_STEPS;
    }
    // Returning here also freezes the replanning and attack countdowns during the surprise.
    if (alertPause > 0)
        return;

    settleGoal();

    if (replanCountdown != 0)
        --replanCountdown;
    if (attackCooldown != 0)
        --attackCooldown;

    if (onGround && chaseTimer != 0)
        pathwalk::replanTo(*this, path, goal.column, goal.row, replanCountdown, PATH_SEARCH_LIMIT);

    const int tileX = tileOf(cx);
    const int tileY = tileOf(getCenterY());
    // Without a path the goblin roams: walls turn it back, and when more than 30 pixels off to the
    // side it turns towards the target with a chance of 1 in 20 per step.
    if (path.empty()) {
        pathSteering = true;
        if (!isClientSide) {
            if (hitWallLeft)
                moveRight = true;
            else if (hitWallRight)
                moveRight = false;
            else if (std::fabs(targetX - cx) > 30.f && randomInt() % 20 == 0)
                moveRight = targetX > cx;
            if (randomInt() % 100 < 2)
                jumpWish = true;
        }
        if (visible && !targetDead && std::fabs(target->x - x) + std::fabs(target->y - y) <= 16.f
            && sameFacingCount > 10)
            attackRequest = true;
    } else {
        followPath(tileX, tileY);
    }

    // Movement.
    if (!(spear && spear->attacking) && windUp == 0 && !stunned) {
        // A jump takes precedence over an attack. A short jump on land starts at 2.55 instead of
        // 3.4.
        if (jumpWish) {
            if (onGround) {
                vy = inWater ? -3.23f : -3.4f;
                if (shortJump)
                    vy *= 0.75f;
            }
        } else if (attackRequest && !targetDead) {
            windUp = WIND_UP_STEPS;
        }
        // With no steering the limit stays 0, which works as a brake: moving right, a vx of 0.5 is
        // cut to 0 at once, while -0.5 climbs towards 0 by one step at a time.
        float limit = 0.f;
        if (pathSteering) {
            if (!isClientSide)
                facingLeft = !moveRight;
            limit = speed;
        }
        const float step = onGround ? acceleration : acceleration * 0.9f;
        if (moveRight) {
            vx += step;
            if (vx > limit)
                vx = limit;
        } else {
            vx -= step;
            if (vx < -limit)
                vx = -limit;
        }
    }

    // The wind-up before a stab.
    if (windUp > 0 && !stunned && attackCooldown == 0) {
        --windUp;
        vx *= 0.8f;
        if (windUp == 0) {
            attackCooldown = ATTACK_COOLDOWN_STEPS;
            swingCount = 1;
            startStab();
        }
    }

    attackRequest = false;
    const bool playerGone = player != nullptr && (player->dead || player->isOutOfPlay() || player->hidden);
    // Decides the request for the next run: the target must be within 16 pixels sideways and 5 in
    // height, and a player who is dead, out of play or hidden is ignored.
    if (std::fabs(targetX - cx) < 16.f && std::fabs(target->y - y) < 5.f && !playerGone)
        attackRequest = sameFacingCount > 10;
}

void Goblin::followPath(int tileX, int tileY)
{
    // The path must not be empty. The node is copied because it is still needed as the path
    // changes below; next is a reference into the path and must not be used after the erase.
    const PathNode node = path.front();
    const PathNode& next = path.size() >= 2 ? path[1] : path.front();
    pathwalk::FootRules rules;
    rules.unknownMove = "Goblin::runAi() - Unknown move: ";
    rules.unknownLevel = L_DEBUG;
    rules.landingReachInclusive = true;
    pathwalk::steerToNode(*this, node, next, tileX, tileY, { moveRight, jumpWish, pathSteering }, rules);
    // A jump to a node no higher than the goblin is a short one.
    if (node.moveType == JUMP && jumpWish && node.row >= tileY)
        shortJump = true;

    // Arrival: the node is done once the goblin stands on it, or is above a node it walks or leaps down to.
    const bool arrived = tileX == node.column && tileY == node.row;
    if (arrived)
        jumpWish = false;
    // Rows grow downward. In column 5, row 3, a walk node at column 5, row 6 already counts as
    // reached, since falling will bring the goblin there.
    const bool downward = tileX == node.column && node.row > tileY
        && (node.moveType == WALK || node.moveType == LEAP_O_R || node.moveType == LEAP_O_L);
    if (arrived || downward) {
        path.erase(path.begin());
        replanCountdown = REPLAN_STEPS;
    }

    // Stuck on one tile: after long enough the goblin tries a jump.
    if (tileX == lastTileX && tileY == lastTileY) {
        // The count grows by 1 in the air, 3 on the ground and 9 when also pushing against a wall.
        // A third is kept after the jump, so the next attempt comes sooner than the first.
        stuckCounter += 1;
        if (onGround)
            stuckCounter += 2;
        if (pathSteering && (moveRight ? hitWallRight : hitWallLeft))
            stuckCounter += 6;
        if (stuckCounter > STUCK_LIMIT) {
            jumpWish = true;
            stuckCounter /= 3;
        }
    } else {
        stuckCounter = 0;
    }
    lastTileX = tileX;
    lastTileY = tileY;
}

void Goblin::wander()
{
    creature::stroll(*this, idlePhase, idleTimer, walkSprite.get());
}

// ---- Hits ----

int Goblin::hurt(DamageInfo& info)
{
    // Any attack alerts the goblin, even one that is refused.
    awareness = 0;
    // Remembered so that the killing blow can be told from a hit on a goblin already dead.
    const bool wasDead = dead;
    const int result = Unit::hurt(info);
    if (result != 1)
        return result;
    if (dead)
        onDeath(false);
    // A hit restarts a wind-up in progress, which delays the stab. Poison is excepted, or its
    // repeated damage could keep putting the stab off.
    if (windUp > 0 && info.type != DamageType::POISON)
        windUp = WIND_UP_STEPS;
    if (info.type == DamageType::PHYSICAL) {
        creature::onHitLanded(*this, 0, dead && !wasDead ? 10 : 5, nullptr);
    } else {
        if (dead)
            depth = 1;
        hurtToggle = !hurtToggle;
    }
    return result;
}

void Goblin::stun()
{
    const std::shared_ptr<Weapon> spear = weapon.lock();
    inflictStatusEffect(STATUS_STUNNED, HIT_STUN_STEPS, 1.f, nullptr);
    if (spear && spear->attacking)
        spear->cancelAttack();
    if (level != nullptr && !isClientSide)
        level->playSound(getCenter(), NO_PLAYER, HURT_SOUND);
}

void Goblin::applyPhysics()
{
    Unit::applyPhysics();
    // Places the sprite again, because the physics may have changed the position or ground contact
    // that step used for it.
    updateSprite();
}

void Goblin::doCollision(const std::shared_ptr<Entity>& other)
{
    if (other)
        creature::slideOffUnitBelow(*this, *other);
}

bool Goblin::isLeaderLost(const std::shared_ptr<Entity>& leader) const
{
    const float d = distanceTo(leader);
    // A goblin that sees its target does not count its leader as lost, whatever the distance.
    if (target && canSeeTarget(target, 9))
        return false;
    if (d >= 75.f || !leader)
        return true;
    // The arguments go row first, then column, for both ends.
    return !hasLineOfSight(
        tileOf(getCenterY()), tileOf(getCenterX()), tileOf(leader->getCenterY()), tileOf(leader->getCenterX()));
}

// ---- Client copy ----

void Goblin::interpolate()
{
    ++stepCounter;
    if (dead)
        releaseWeapon();
    const std::shared_ptr<Weapon> spear = weapon.lock();
    if (spear && spear->attacking) {
        if (stunned)
            spear->cancelAttack();
        else
            spear->stepAttack(facingLeft, false);
    }
    // Counted down locally, because updateSprite takes the amount of stretch from its value.
    if (alertPause > 0)
        --alertPause;
    collidesWithEntities = !dead;
    x += vx;
    y += vy;
    updateSprite();
}

EntityState& Goblin::getEntityState()
{
    const std::shared_ptr<Weapon> spear = weapon.lock();
    EntityState& state = Unit::getEntityState();
    state.flags = 0;
    // setEntityState reads these bits back by position, so the order and number must stay the same
    // in both.
    creature::FlagWriter(state.flags)
        .bit(dead)
        .bit(stunned)
        .bit(knockedDown)
        .bit(onGround)
        .bit(inWater)
        .bit(spear && spear->attacking)
        .bit(facingLeft)
        .running(windUp)
        .running(attackCooldown)
        .running(alertPause)
        .running(recovery);
    return state;
}

void Goblin::setEntityState(const EntityState& state)
{
    const std::shared_ptr<Weapon> spear = weapon.lock();
    if (awaitingFirstState) {
        awaitingFirstState = false;
        // Comes before the base applies the state, so that the stats and full hp set here cannot
        // overwrite what the base takes from it.
        initSprites();
    }
    Unit::setEntityState(state);
    creature::FlagReader flags(state.flags);
    dead = flags.bit();
    const bool stunBit = flags.bit();
    setStatusEffectActive(STATUS_STUNNED, stunBit);
    stunned = stunBit;
    knockedDown = flags.bit();
    onGround = flags.bit();
    inWater = flags.bit();
    const bool swinging = flags.bit();
    facingLeft = flags.bit();
    flags.running(windUp);
    flags.running(attackCooldown);
    // The bit has to be read first: were the operands swapped, a running pause would skip the read
    // and shift every later flag. Only a finished pause is restarted, so repeated states do not
    // prolong it.
    if (flags.bit() && alertPause == 0)
        alertPause = ALERT_PAUSE_STEPS;
    flags.running(recovery);
    // Acts only when the swing bit and the local spear disagree, so repeated states do not restart
    // a stab under way. The damage is rolled locally and need not match the authority's.
    if (spear) {
        if (!swinging && spear->attacking)
            spear->cancelAttack();
        else if (swinging && !spear->attacking)
            spear->startSwing(strengthBonus + randomIntInRange(stabMin, stabMax), false, team, 0.f);
    }
}

// ---- Drawing ----

void Goblin::updateSprite()
{
    const std::shared_ptr<Weapon> spear = weapon.lock();
    if (!standSprite)
        return;
    Sprite* sprite = standSprite.get();
    bool attackPose = false;
    if (dead || (stunned && knockedDown)) {
        if (onGround) {
            sprite = deadSprite.get();
        } else if (inWater) {
            sprite = jumpSprite.get();
            sprite->setFrame(2);
        }
    } else if (stunned) {
        sprite = hurtSprite.get();
    } else if (spear && spear->attacking) {
        sprite = attackSprite.get();
        sprite->setFrame(spear->getKeyframeSpriteFrame());
        attackPose = true;
    } else if (windUp > 0 && attackCooldown == 0) {
        // While the cooldown still holds the wind-up back, the attack pose is not shown.
        sprite = attackSprite.get();
        sprite->setFrame(0);
        attackPose = true;
    } else if (recovery > 0) {
        sprite = attackSprite.get();
        sprite->setFrame(1);
        attackPose = true;
    } else {
        sprite = creature::onFootSprite(*this, standSprite.get(), walkSprite.get(), jumpSprite.get());
    }
    currentSprite = sprite;

    creature::placeSprite(*sprite, *this, brightness);
    // The attack frames were chosen by hand above; pausing keeps the sprite's own animation from
    // moving past them.
    if (attackPose)
        sprite->setPaused(true);

    // A stunned goblin trembles; a surprised one stretches up.
    float jitter = 0.f;
    if (stunned && !dead)
        jitter = 2.f * randomCanonical() - 1.f;
    float stretch = 1.f;
    float lift = 0.f;
    if (!dead && alertPause > 0) {
        // With 10 steps of pause left, the sprite is 1.2 times as tall; a frame 17 pixels high is
        // also raised by 3.4, the height it gained. Both shrink to nothing as the pause ends.
        stretch = 1.f + 0.02f * static_cast<float>(alertPause);
        lift = static_cast<float>(sprite->getFrameHeight()) * 0.02f * static_cast<float>(alertPause);
    }
    sprite->setScale(sprite->isFlipped() ? -1.f : 1.f, stretch);
    // Shifts the drawing alone; x and y of the body are untouched, so the tremble cannot affect
    // collisions.
    sprite->move(jitter, -lift);
}

void Goblin::draw(sf::RenderTarget& target)
{
    drawCurrentSprite(target, championLevel != 0, sf::Color(0, 255, 155), 10.f, stepCounter);
}

// ---- Paths ----

void Goblin::findNeighbors(const PathNode& cell, std::vector<PathNode>& moves)
{
    if (level == nullptr)
        return Monster::findNeighbors(cell, moves);
    findLandNeighbors(*level, cell, moves);
}

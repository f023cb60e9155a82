/*
 * Drives a walking monster that fights with a club or a bow and, as a champion, conjures arrows
 * around its target instead. On the authority, step runs the decisions, advances a swing or cast
 * already begun, and then moves the body. The decisions turn sight of the target into attention, a
 * path, a retreat or an attack, passing direction and jump wishes on through shared members. Both
 * weapons are entities of the level held by weak pointers, so they are locked before use and
 * dropped on death or a change of level. A client copy runs interpolate instead of step and takes
 * its poses, arrow count and bow aim from two packed state words, whose writer and reader must
 * agree bit for bit.
 */
#include "monsters/Spriggan.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/Projectile.h"
#include "combat/Weapon.h"
#include "items/Item.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/Goblin.h"
#include "monsters/ManEatingPlant.h"
#include "monsters/PathWalker.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Color.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <sstream>

namespace {

// The damage type number of a hit of no kind (the web ball and conjured arrows carry it).
constexpr int NO_DAMAGE_TYPE = 7;

constexpr int TILE = 16;
constexpr const char* HURT_SOUND = "enemy/act2/spriggan_hurt.wav";
constexpr float PI = 3.14159265f;

// Frame counts of the game's art, for a sheet whose picture is not at hand.
constexpr int IDLE_FRAMES = 6;
constexpr int WALK_FRAMES = 8;
constexpr int JUMP_FRAMES = 4;
constexpr int AIM_FRAMES = 6;
constexpr int AIM_ARM_FRAMES = 6;
constexpr int DEAD_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int CASTING_FRAMES = 6;

// The flags of the first state word live in its top byte, the arrows in its bottom byte; nothing else is sent.
constexpr unsigned FLAG_SHIFT = 24;
constexpr std::uint32_t ARROWS_MASK = 0xFFu;
constexpr std::uint32_t FLAG_COUNT = 7;
// The bow is the sixth flag getEntityState writes, hence index 5. Moving a flag there means
// changing this constant and the reading order in setEntityState together.
constexpr std::uint32_t BOW_BIT = 1u << (FLAG_SHIFT + 5);
// Seven flags at bit 24 and the low byte give 0x7F0000FF. Bits 8 to 23 and bit 31 must stay zero,
// or setEntityState refuses the word.
constexpr std::uint32_t USED_BITS = ARROWS_MASK | (((1u << FLAG_COUNT) - 1u) << FLAG_SHIFT);
// The bow's aim is an angle in degrees; anything beyond a half turn either way is not one the bow ever takes.
constexpr float MAX_AIM_DEGREES = 180.f;

using tiles::tileOf;

// False for a weapon that has expired as well as for an idle one, so a true result tells the
// callers that the pointer they locked beforehand can be dereferenced.
bool swinging(const std::weak_ptr<Weapon>& weapon)
{
    const std::shared_ptr<Weapon> held = weapon.lock();
    return held && held->attacking;
}

} // namespace

Spriggan::Spriggan(float x, float y)
    : SpriteCreature(x, y, EntityType::SPRIGGAN, WIDTH, HEIGHT)
{
    moveRight = randomInt() % 2 != 0;
    facingLeft = randomInt() % 2 != 0;
    // Starts between 40 and 69. Anything above 39 counts as unaware in runAi, so a new spriggan
    // strolls until it sees a target.
    alertCounter = 40 + randomInt() % 30;
    removeWhenDead = false;
    experienceValue = 5;
    clientSimulated = true;
    dropsStuckProjectiles = true;
    isCreature = true;
    initSprites();
}

Spriggan::~Spriggan()
{
    // The bow borrows the aiming arm: it must not draw it once the spriggan is gone.
    if (const std::shared_ptr<Weapon> bowWeapon = bow.lock())
        bowWeapon->aimArmSprite = nullptr;
}

// Sets the stat block and loads no pictures. It runs from the constructor, again from setLevel and
// once for the first state of a client copy, and each run refills the hit points, so a caller that
// must keep them has to save them first.
void Spriggan::initSprites()
{
    const float f = hpMultiplier;
    const float d = damageMultiplier;
    if (newGamePlus) {
        hp = maxHp = 45.f * f;
        // The casts cut the fraction off: with a damage factor of 1.25 the range is 3 to 5 here
        // and 1 to 2 in the ordinary game.
        clubMin = static_cast<std::int32_t>(3.f * d);
        clubMax = static_cast<std::int32_t>(4.f * d);
        fireResistance = -1;
    } else {
        hp = maxHp = 15.f * f;
        clubMin = static_cast<std::int32_t>(d);
        clubMax = static_cast<std::int32_t>(2.f * d);
        fireResistance = -2;
    }
    // Replaces the hit points of either branch above, while club damage and fire resistance still
    // come from that branch.
    if (championLevel > 0)
        hp = maxHp = 80.f * f;
    electricResistance = 1;
    speed = 1.1f;
}

bool Spriggan::setChampion(int newChampionLevel)
{
    return becomeChampion(newChampionLevel, "spriggan", false);
}

// Marks both weapons dead for the level that lists them and forgets them. A second call finds
// empty pointers and does nothing, which matters because step calls this on each step of a dead
// spriggan.
void Spriggan::dropWeapons()
{
    if (const std::shared_ptr<Weapon> clubWeapon = club.lock())
        clubWeapon->dead = true;
    club.reset();
    if (const std::shared_ptr<Weapon> bowWeapon = bow.lock()) {
        bowWeapon->aimArmSprite = nullptr;
        bowWeapon->dead = true;
    }
    bow.reset();
}

void Spriggan::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    // Must come before the new sprites are made: the old bow holds a bare pointer to the arm
    // sprite that is replaced below. With a null level the work ends here, leaving the spriggan
    // unarmed.
    dropWeapons();
    if (newLevel == nullptr)
        return;
    const creature::SheetMaker make(*this, 16, 16, 0.f, 2.f);
    idleSprite = make("monster/spriggan/idle.png", -1, 10, true, IDLE_FRAMES);
    walkSprite = make("monster/spriggan/walk.png", -1, 4, true, WALK_FRAMES);
    jumpSprite = make("monster/spriggan/jump.png", -1, 0, true, JUMP_FRAMES);
    aimSprite = make("monster/spriggan/aim.png", -1, 2, false, AIM_FRAMES);
    aimArmSprite = make.sized("monster/spriggan/aimarm.png", 16, 16, -1, 2, 0.f, 0.f, false, AIM_ARM_FRAMES);
    deadSprite = make("monster/spriggan/dead.png", -1, 10, true, DEAD_FRAMES);
    hurtSprite = make.sized("monster/spriggan/hurt.png", 21, 17, -1, 10, 0.f, 2.f, true, HURT_FRAMES);
    castingSprite = make("monster/spriggan/casting.png", -1, 5, true, CASTING_FRAMES);
    currentSprite = idleSprite.get();

    // The club and the bow belong to the level's entity list; the spriggan only refers to them.
    const auto self = std::static_pointer_cast<Unit>(shared_from_this());
    const auto clubWeapon = std::make_shared<Weapon>("spriggan-swing", "club");
    const auto bowWeapon = std::make_shared<Weapon>("spriggan-draw-bow", "bow");
    for (const std::shared_ptr<Weapon>& weapon : { clubWeapon, bowWeapon }) {
        std::shared_ptr<Entity> added = weapon;
        newLevel->addEntity(added);
        weapon->team = team;
        weapon->setParent(self);
    }
    club = clubWeapon;
    bow = bowWeapon;
    if (fadesWhenDead)
        bowWeapon->itemType = MAGIC_QUIVER_ITEM;
    bowWeapon->aimArmSprite = aimArmSprite.get();
    // The anchor is a fraction of the frame. On the 16 by 16 arm frame, an anchor of 0.25 and 0.5
    // puts the origin at 4, 8.
    if (bowWeapon->attackScript)
        aimArmSprite->setOrigin(
            static_cast<float>(aimArmSprite->getFrameWidth()) * bowWeapon->attackScript->aimArmAnchor.x,
            static_cast<float>(aimArmSprite->getFrameHeight()) * bowWeapon->attackScript->aimArmAnchor.y);
    // Repeats the constructor's call, so that factors or a champion level set since then reach the
    // stats.
    initSprites();
}

bool Spriggan::isClubSwinging() const
{
    return swinging(club);
}

bool Spriggan::isBowSwinging() const
{
    return swinging(bow);
}

// ---- Step ----

void Spriggan::castingParticle()
{
    // Lets about one step in ten through; the particle appears 6 px behind the centre, on the side
    // away from the facing.
    if (level == nullptr || randomCanonical() >= 0.1f)
        return;
    level->addParticle(getCenterX() + (facingLeft ? 6.f : -6.f), y, 6, 0, false);
}

void Spriggan::step()
{
    const std::shared_ptr<Weapon> clubWeapon = club.lock();
    const std::shared_ptr<Weapon> bowWeapon = bow.lock();
    ++tick;
    // A cast suspends both the decisions and the cooldown, so the cooldown's steps are counted
    // between casts.
    if (!dead && castTimer == 0) {
        if (castCooldown > 0)
            --castCooldown;
        // The think delay runs down one a step and decisions resume on the step after it reaches
        // 0: set to 10 by a shot, it leaves ten steps without a decision.
        if (thinkDelay == 0 && !isClubSwinging() && !isBowSwinging()) {
            requestRetarget(240.f, true, {});
            runAi();
        } else if (thinkDelay > 0) {
            --thinkDelay;
        }
    }
    if (!dead) {
        if (isClubSwinging())
            clubWeapon->stepAttack(facingLeft, false);
        if (isBowSwinging() && target) {
            bowWeapon->stepAttack(facingLeft, false);
            if (!isClientSide && bowWeapon) {
                // The aim follows the target for AIM_STEPS steps and then stays on the last point,
                // so a target that moves afterwards can leave the line of the shot. The point is
                // raised by a twelfth of the horizontal distance, up to 7 px: 4 px at a distance
                // of 48, 7 px from 84 on.
                if (aimCounter < AIM_STEPS) {
                    facingLeft = target->getCenterX() < getCenterX();
                    aimX = target->getCenterX();
                    aimY = target->getCenterY() - std::min(std::fabs(target->x - x) * 0.083333336f, 7.f);
                }
                ++aimCounter;
                bowWeapon->aimTowards(sf::Vector2f(aimX, aimY), 0.3f);
                const std::size_t keyframes = bowWeapon->getKeyframeCount();
                // The arrow goes once the aim is fixed, the bow is on its last keyframe and that
                // has lasted more than RELEASE_STEPS steps. The drop in the arrow count is also
                // what tells a client copy to let go.
                if (aimCounter > AIM_STEPS - 1 && keyframes > 0
                    && static_cast<std::size_t>(bowWeapon->currentKeyframe) == keyframes - 1) {
                    ++releaseCounter;
                    if (releaseCounter > RELEASE_STEPS) {
                        if (bowWeapon->currProjectile && arrows > 0)
                            --arrows;
                        bowWeapon->stopSwing();
                        thinkDelay = 10;
                    }
                }
            }
        }
        // A cast begun by runAi in this same step is already counted down here, so castArrows sees
        // CAST_STEPS - 1 first and 0 last. The cooldown starts after that last look.
        if (castTimer > 0) {
            --castTimer;
            castingParticle();
            castArrows();
            if (castTimer == 0)
                castCooldown = CAST_COOLDOWN;
        }
    } else {
        dropWeapons();
        collidesWithEntities = false;
    }
    if (onGround) {
        // Friction acts after the acceleration in runAi. At a speed of 1.1 a walk is capped at 1.1
        // and then cut to 0.99. The first step from rest gives 0.22 and then 0.198, above the
        // cutoff that would stop it.
        vx *= 0.9f;
        if (std::fabs(vx) < 0.11f)
            vx = 0.f;
    }
    vy += getGravity();
    creature::walkInCredits(*this);
    x += vx;
    y += vy;
    updateSprite();
    Monster::step();
}

// Dereferences both the level and the target; runAi calls it after checking them.
void Spriggan::settleGoal()
{
    pathwalk::settleGoal(*level, *target, false, goalColumn, goalRow);
}

// Makes one decision: refresh the goal, settle the attention, choose between path and retreat,
// then move and perhaps attack. The wishes are cleared first because followPath and backAway do no
// more than set them for this step.
void Spriggan::runAi()
{
    if (!target || level == nullptr)
        return;
    jumpWish = false;
    pathSteering = false;
    const bool seen = canSeeTarget(target, 20);
    // The goal is refreshed from the target's centre while it is in sight; otherwise the last tile
    // stands, and the pursuit heads there.
    if (seen) {
        goalRow = tileOf(target->y + target->height / 2.f);
        goalColumn = tileOf(target->x + target->width / 2.f);
    }
    if (stunTimer > 0)
        --stunTimer;

    // Attention: a reaction delay before the pursuit, boredom without sight.
    if (aggressionTimer > 0) {
        // Sight wears alertCounter down to 0, one a step, before a pursuit begins. When the
        // pursuit timer has run out without sight, the counter climbs again from 0: for 40 steps
        // the rest of this method still runs, though a counter above 0 forbids movement, and after
        // that the spriggan wanders.
        --aggressionTimer;
    } else if (seen && alertCounter > 0) {
        --alertCounter;
        return;
    } else if (seen) {
        aggressionTimer = championLevel > 0 ? CHAMPION_AGGRESSION_STEPS : AGGRESSION_STEPS;
    } else if (alertCounter > 39) {
        if (!isClientSide)
            wander();
        return;
    } else {
        ++alertCounter;
    }

    settleGoal();

    if (replanTimer > 0)
        --replanTimer;
    // Plans are made from firm ground and with the target in view; in the air or out of sight the
    // old path is kept.
    if (onGround && seen)
        pathwalk::replanTo(*this, path, goalColumn, goalRow, replanTimer, PATH_SEARCH_LIMIT);

    const int column = static_cast<int>(std::floor(getCenterX())) / TILE;
    const int row = static_cast<int>(std::floor(getCenterY())) / TILE;

    // An ordinary spriggan with arrows wants room to shoot. Each step with the target this close
    // adds 5, up to 30, and backAway takes 1 off, so the retreat goes on for up to 29 steps after
    // the target is no longer close.
    if (arrows >= 1 && std::abs(column - goalColumn) <= 2 && row == goalRow && championLevel == 0 && seen)
        retreatCounter = std::min(retreatCounter + 5, 30);
    else
        followPath(column, row);

    if (retreatCounter > 0)
        backAway();

    // Movement.
    if (!isClubSwinging() && !isBowSwinging() && alertCounter <= 0 && stunTimer == 0) {
        if (onGround && jumpWish)
            vy = -3.4f;
        // Without steering the limit is 0: speed in the walking direction is cut at once, and
        // speed the other way fades by the acceleration each step. Moving right with vx at -0.5
        // gives -0.28 on the ground.
        const float limit = pathSteering ? speed : 0.f;
        if (pathSteering)
            facingLeft = !moveRight;
        const float a = onGround ? 0.22f : 0.198f;
        vx = moveRight ? std::min(vx + a, limit) : std::max(vx - a, -limit);
    }

    // Attack: arrows from up to five tiles away now and then, the club within reach.
    if (seen && retreatCounter == 0 && target) {
        const bool bowShot
            = arrows > 0 && std::abs(goalColumn - column) <= 5 && std::abs(goalRow - row) <= 5 && randomInt() % 34 == 0;
        // The reach is the sum of the horizontal and vertical distances between the two corners:
        // 10 px across and 6 px up still counts, 10 and 7 does not. A champion goes through the
        // same tests, but decideAttack turns the result into a cast.
        const bool clubBlow = arrows == 0 && std::fabs(target->y - y) + std::fabs(target->x - x) <= 16.f;
        if (bowShot || clubBlow)
            decideAttack();
    }
    // Counts decisions after the swing, not steps during it. While it runs, backAway answers a
    // ledge with a jump at the target instead of another attack.
    if (!isClubSwinging() && !isBowSwinging() && attackRecovery > 0)
        --attackRecovery;
}

void Spriggan::followPath(int column, int row)
{
    if (path.empty()) {
        // With no path it keeps walking and picks a direction afresh now and then: in each step a
        // 2 in 100 chance for left and the same for right.
        pathSteering = true;
        const int r = randomInt() % 100;
        if (r < 2)
            moveRight = false;
        else if (r < 4)
            moveRight = true;
    } else {
        // Both nodes are copies, because the path's first element is erased further down while
        // they may still be in use.
        const PathNode node = path.front();
        const bool hasNext = path.size() >= 2;
        const PathNode next = hasNext ? path[1] : node;
        pathwalk::FootRules rules;
        rules.unknownMove = "Spriggan::runAi() - Unknown move: ";
        rules.drivesThroughLeap = true;
        pathwalk::steerToNode(*this, node, next, column, row, { moveRight, jumpWish, pathSteering }, rules);

        // Arrival.
        const bool downward = column == node.column && node.row > row
            && (node.moveType == WALK || node.moveType == LEAP_O_R || node.moveType == LEAP_O_L);
        bool reached = false;
        if (column == node.column && row == node.row) {
            reached = true;
            // Before a jump, being on the tile is not enough: the body must reach the side away
            // from the jump, which gives it a run-up. For node column 5 and a jump to the right, x
            // must be at most 80; otherwise the right edge must be at 96 or beyond.
            if (hasNext && next.moveType == JUMP)
                reached = next.column > node.column ? x <= static_cast<float>(node.column * TILE)
                                                    : x + width >= static_cast<float>((node.column + 1) * TILE);
        }
        // A walk or leap node straight below the body counts as reached too, so the spriggan does
        // not steer for a tile it is about to fall onto.
        if (downward || reached) {
            path.erase(path.begin());
            replanTimer = REPLAN_STEPS;
        }
        // Looks at the new front of the path, so one step can drop two nodes.
        if (onGround && !path.empty() && path.front().moveType == WALK && path.front().column == column
            && path.front().row == row + 1) {
            path.erase(path.begin());
            replanTimer = REPLAN_STEPS;
        }
    }

    // Held on one tile for long: a jump.
    if (row == lastRow && column == lastColumn) {
        // The wish is renewed each step past the limit until the body changes tile; it takes
        // effect in runAi when the spriggan stands on the ground.
        ++stuckCounter;
        if (stuckCounter > STUCK_LIMIT)
            jumpWish = true;
    } else {
        stuckCounter = 0;
    }
    lastRow = row;
    lastColumn = column;
}

bool Spriggan::atLedge() const
{
    return creature::groundEndsAhead(*this);
}

// Overrides the steering of followPath, since runAi calls it afterwards. It reads the target
// without a check and relies on runAi having made one.
void Spriggan::backAway()
{
    if (onGround && atLedge()) {
        // Never off a ledge: it stops there; with the last attack just made it jumps back at the target, else it
        // attacks.
        retreatCounter = 0;
        vx = 0.f;
        if (attackRecovery > 0) {
            pathSteering = true;
            jumpWish = true;
            moveRight = x < target->x;
        } else if (vy >= 0.f) {
            decideAttack();
        }
    } else {
        pathSteering = true;
        moveRight = x > target->x;
    }
    if (retreatCounter > 0)
        --retreatCounter;
    // A wall shortens the retreat by 15 and asks for a jump, so a counter of 29 lasts about two
    // steps against the wall.
    if (moveRight ? hitWallRight : hitWallLeft) {
        jumpWish = true;
        retreatCounter -= 15;
    }
    if (hitCeiling) {
        retreatCounter = 0;
        decideAttack();
    }
    // The wall's 15 can take the counter below 0, and runAi attacks when it is exactly 0, so a
    // negative value would block attacks.
    retreatCounter = std::max(retreatCounter, 0);
}

// Starts an attack or does nothing: it refuses while either weapon swings, a cast runs or a
// champion's cooldown lasts. Callers may therefore ask freely.
void Spriggan::decideAttack()
{
    const std::shared_ptr<Weapon> clubWeapon = club.lock();
    const std::shared_ptr<Weapon> bowWeapon = bow.lock();
    if (!target || isClubSwinging() || isBowSwinging() || castTimer > 0 || (championLevel > 0 && castCooldown > 0))
        return;
    facingLeft = getCenterX() > target->getCenterX();
    if (championLevel > 0) {
        castTimer = CAST_STEPS;
        return;
    }
    const int spread = clubMax - clubMin;
    // The upper bound is excluded: a range of 2 to 4 rolls 2 or 3 before the strength bonus. The
    // test keeps equal bounds from dividing by zero.
    const int damage = (spread > 0 ? randomInt() % spread : 0) + strengthBonus + clubMin;
    if (arrows <= 0) {
        if (!clubWeapon)
            return;
        if (isBowSwinging())
            bowWeapon->cancelAttack();
        if (isClubSwinging())
            clubWeapon->cancelAttack();
        clubWeapon->setFacingLeft(facingLeft);
        clubWeapon->startSwing(damage, false, team, 0.f);
        attackRecovery = 10;
    } else {
        if (!bowWeapon)
            return;
        if (isClubSwinging())
            clubWeapon->cancelAttack();
        if (isBowSwinging())
            bowWeapon->cancelAttack();
        // Each draw begins level and with both counters at 0, so step tracks the target through
        // the full aiming time again.
        bowWeapon->aimAngle = 0.f;
        bowWeapon->setFacingLeft(facingLeft);
        bowWeapon->startSwing(damage, false, team, 0.f);
        attackRecovery = 35;
        aimCounter = 0;
        releaseCounter = 0;
    }
}

void Spriggan::wander()
{
    creature::stroll(*this, wanderPhase, wanderTimer, walkSprite.get());
}

// Conjures at most one arrow a call, on steps where the timer is a multiple of CAST_VOLLEY_STEPS
// and below CAST_VOLLEY_START. Up to six directions are tried until one has open space.
void Spriggan::castArrows()
{
    if (castTimer % CAST_VOLLEY_STEPS != 0 || castTimer >= CAST_VOLLEY_START || !target || level == nullptr)
        return;
    for (int attempt = 0; attempt < 6; ++attempt) {
        // An angle from -45 to -135 degrees; y grows downward, so this is a quarter turn centred
        // straight above the target.
        const float e = -PI / 4.f - (PI / 2.f) * randomCanonical();
        const float fromX = target->getCenterX();
        const float fromY = target->y;
        bool found = false;
        sf::Vector2f point;
        // Walks outward in 8 px steps up to 56 px and keeps the last open point before a wall.
        // Solid tiles at the very start are passed over: solid at 8, open from 16 to 32 and solid
        // at 40 gives the point at 32.
        for (int k = 1; k <= 7; ++k) {
            const float px = fromX + std::cos(e) * 8.f * static_cast<float>(k);
            const float py = fromY + std::sin(e) * 8.f * static_cast<float>(k);
            if (!level->isTileSolid(tileOf(px), tileOf(py))) {
                point = sf::Vector2f(px, py);
                found = true;
            } else if (found) {
                break;
            }
        }
        if (!found)
            continue;
        const sf::Vector2f box(point.x - 4.f, point.y - 4.f);
        std::shared_ptr<Entity> sparks = makeParticleNetEvent(box, sf::Vector2f(8.f, 8.f), 6, 9, 0, false);
        level->addEntity(sparks);
        std::shared_ptr<Entity> leaves = makeParticleNetEvent(box, sf::Vector2f(8.f, 8.f), 25, 2, 0, false);
        level->addEntity(leaves);
        // Bends the line by up to 9 degrees either way. The velocity is the negated direction, so
        // an arrow straight above, with a sine of -1, falls at 5.1 px a step.
        const float b = e + (PI / 10.f) * randomCanonical() - PI / 20.f;
        auto arrow = std::make_shared<Projectile>(point.x, point.y, -5.1f * std::cos(b), -5.1f * std::sin(b),
            Projectile::ARROW, team, 6 + randomInt() % 3, NO_DAMAGE_TYPE, nullptr, 32.f, nullptr,
            nullptr);
        // It hangs in the air a moment before it falls on the target.
        arrow->launchDelay = 40;
        attachSourceProjectile(arrow);
        std::shared_ptr<Entity> added = arrow;
        level->addEntity(added);
        return;
    }
}

// ---- Contacts, hits and death ----

void Spriggan::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return;
    creature::slideOffUnitBelow(*this, *other);
    if (other->type != EntityType::ITEM || other->dead || isClientSide)
        return;
    auto* item = dynamic_cast<Item*>(other.get());
    // Only a stack lying free: arrows in a player's bag travel with the player but are not for the taking.
    if (item == nullptr || item->getItemType() != ARROWS_ITEM || item->count <= 0 || !item->isFree())
        return;
    // The quiver travels in a byte of the state: it holds at most 255.
    arrows = std::min(arrows + item->count, 255);
    // The whole stack is used up even when the quiver fills: 250 arrows and a stack of 20 make
    // 255.
    item->dead = true;
}

int Spriggan::hurt(DamageInfo& info)
{
    const std::shared_ptr<Weapon> clubWeapon = club.lock();
    const std::shared_ptr<Weapon> bowWeapon = bow.lock();
    // Set before the result is known, so a hit that Unit::hurt turns down changes the alert as
    // well.
    alertCounter = HIT_ALERT;
    const int result = Unit::hurt(info);
    if (result != 1)
        return result;
    if (dead)
        onDeath(false);
    if (championLevel > 0 && info.source && info.source->type == EntityType::MANEATING_PLANT) {
        // Bitten by the plant that holds it: a champion tears free.
        if (const std::shared_ptr<ManEatingPlant> head = ManEatingPlant::holderOf(*this)) {
            head->detachFromVictim();
            vy = 1.f;
        }
    }
    if (isClubSwinging())
        clubWeapon->cancelAttack();
    if (isBowSwinging()) {
        if (championLevel > 0)
            aimCounter = std::max(aimCounter - 10, 0);
        else
            bowWeapon->cancelAttack();
    }
    if (dead)
        depth = 1;
    hurtToggle = !hurtToggle;
    if (level != nullptr && !isClientSide) {
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, HURT_SOUND);
        if (info.type == DamageType::PHYSICAL) {
            creature::addBurst(*this, 0, dead ? 10 : 5);
        }
    }
    return result;
}

bool Spriggan::onDeath(bool withoutExperience)
{
    const bool recorded = Monster::onDeath(withoutExperience);
    // The base's result keeps the drop to a death it has recorded, and the test for arrows also
    // protects the modulo. Five arrows leave a stack of one to five.
    if (recorded && arrows > 0 && level != nullptr) {
        std::shared_ptr<Entity> stack = std::make_shared<Item>(level, x, y, ARROWS_ITEM, 1 + randomInt() % arrows);
        level->addEntity(stack);
    }
    return recorded;
}

void Spriggan::stun()
{
    // The timer runs down in runAi, where it also holds back movement; updateSprite shows the hurt
    // pose meanwhile.
    stunTimer = STUN_STEPS;
}

void Spriggan::findNeighbors(const PathNode& cell, std::vector<PathNode>& moves)
{
    if (level == nullptr)
        return Monster::findNeighbors(cell, moves);
    Goblin::findLandNeighbors(*level, cell, moves);
}

// ---- Client copy ----

void Spriggan::interpolate()
{
    // The copy makes no decisions and runs no timers of its own: castTimer stays as the last state
    // left it, and the swings advance just for show.
    const std::shared_ptr<Weapon> clubWeapon = club.lock();
    const std::shared_ptr<Weapon> bowWeapon = bow.lock();
    ++tick;
    if (!dead) {
        if (castTimer > 0)
            castingParticle();
        if (isClubSwinging())
            clubWeapon->stepAttack(facingLeft, false);
        if (isBowSwinging())
            bowWeapon->stepAttack(facingLeft, false);
    }
    vy += getGravity();
    x += vx;
    y += vy;
    updateSprite();
}

EntityState& Spriggan::getEntityState()
{
    const std::shared_ptr<Weapon> bowWeapon = bow.lock();
    EntityState& state = Unit::getEntityState();
    std::uint32_t flags = 0;
    creature::FlagWriter(flags)
        .bit(dead)
        .bit(facingLeft)
        .bit(onGround)
        .running(stunTimer)
        .bit(isClubSwinging())
        .bit(isBowSwinging())
        .running(castTimer);
    // Facing left, on the ground, drawing the bow with 7 arrows sets flags 1, 2 and 5, which makes
    // 0x26000007. Clamping keeps the count out of the neighbouring bits.
    state.flags = (flags << FLAG_SHIFT) | static_cast<std::uint32_t>(std::clamp(arrows, 0, 255));
    // The aim travels as the raw bits of the float, and as 0 without a drawn bow, which is what
    // the reader insists on.
    state.flags2 = isBowSwinging() ? std::bit_cast<std::uint32_t>(bowWeapon->aimAngle) : 0u;
    return state;
}

void Spriggan::setEntityState(const EntityState& state)
{
    const std::shared_ptr<Weapon> clubWeapon = club.lock();
    const std::shared_ptr<Weapon> bowWeapon = bow.lock();
    // A word this layout never writes is refused whole: bits outside it, an aim that is no angle of the bow's, or
    // an aim without a drawn bow.
    const bool bowBit = (state.flags & BOW_BIT) != 0;
    const float aim = std::bit_cast<float>(state.flags2);
    // Both refusals come before anything is assigned, so a rejected state leaves the copy as it
    // was.
    if ((state.flags & ~USED_BITS) != 0) {
        LOG(L_ERROR) << "Spriggan::setEntityState"
                     << ": refused a state with unknown flags " << (state.flags & ~USED_BITS);
        return;
    }
    if (bowBit ? !std::isfinite(aim) || std::fabs(aim) > MAX_AIM_DEGREES : state.flags2 != 0u) {
        LOG(L_ERROR) << "Spriggan::setEntityState"
                     << ": refused a state with the bow's aim " << state.flags2;
        return;
    }
    Unit::setEntityState(state);
    if (awaitingFirstState) {
        awaitingFirstState = false;
        // The stats follow the copy's own level; the received hit points stand.
        const float keptHp = hp;
        initSprites();
        hp = keptHp;
    }
    creature::FlagReader flags(state.flags >> FLAG_SHIFT);
    dead = flags.bit();
    facingLeft = flags.bit();
    onGround = flags.bit();
    flags.running(stunTimer);
    const bool clubSwing = flags.bit();
    // The bow flag was already taken as bowBit, but it must still be read past, or the cast flag
    // would be read from the wrong bit.
    flags.bit();
    castTimer = flags.bit() ? 1 : 0;
    const std::int32_t before = arrows;
    arrows = static_cast<std::int32_t>(state.flags & ARROWS_MASK);
    // A swing already running is left to play on; otherwise each state that carries the flag would
    // restart it.
    if (clubSwing && clubWeapon && !clubWeapon->attacking) {
        clubWeapon->setFacingLeft(facingLeft);
        clubWeapon->startSwing(clubMin, false, team, 0.f);
    }
    if (bowWeapon) {
        // Noted before the bow may be started below, so that a draw begun by this very state is
        // not released at once.
        const bool wasDrawing = bowWeapon->attacking;
        if (bowBit) {
            if (!bowWeapon->attacking) {
                bowWeapon->aimAngle = 0.f;
                bowWeapon->setFacingLeft(facingLeft);
                bowWeapon->startSwing(clubMin, false, team, 0.f);
            }
            bowWeapon->aimAngle = aim;
        } else if (bowWeapon->attacking) {
            bowWeapon->cancelAttack();
        }
        // The arrow left on the authority: the copy lets go of its own.
        if (wasDrawing && bowWeapon->attacking && arrows < before)
            bowWeapon->stopSwing();
    }
    if (dead) {
        dropWeapons();
        collidesWithEntities = false;
    }
}

// ---- Drawing ----

void Spriggan::updateSprite()
{
    const std::shared_ptr<Weapon> clubWeapon = club.lock();
    const std::shared_ptr<Weapon> bowWeapon = bow.lock();
    if (!idleSprite)
        return;
    Sprite* sprite = idleSprite.get();
    if (dead) {
        sprite = onGround ? deadSprite.get() : idleSprite.get();
    } else if (castTimer > 0) {
        sprite = castingSprite.get();
    } else if (isClubSwinging() || isBowSwinging()) {
        sprite = aimSprite.get();
        // The body's frame comes from the weapon's current keyframe, which keeps arm and weapon in
        // step.
        sprite->setFrame(isClubSwinging() ? clubWeapon->getKeyframeSpriteFrame() : bowWeapon->getKeyframeSpriteFrame());
    } else if (stunTimer > 0) {
        sprite = hurtSprite.get();
    } else {
        sprite = creature::onFootSprite(*this, idleSprite.get(), walkSprite.get(), jumpSprite.get());
    }
    currentSprite = sprite;
    creature::placeSprite(*sprite, *this, brightness);
    // A fresh offset of up to half a pixel each time makes the stunned body tremble.
    if (!dead && stunTimer > 0)
        sprite->move(randomCanonical() - 0.5f, 0.f);
}

void Spriggan::draw(sf::RenderTarget& target)
{
    drawCurrentSprite(target, championLevel > 0, sf::Color(55, 50, 255), 20.f, tick);
}

void Spriggan::drawEditorInfo(sf::RenderTarget& target)
{
    if (!dead)
        PathManager::drawDebugPath(path, target, *this);
}

// Names the first state that applies, so a stun during a draw reads as aiming. The split at 39
// between wandering and noticing matches the one in runAi and must change with it.
std::string Spriggan::describeState() const
{
    std::ostringstream text;
    if (dead) {
        text << "dead";
        return text.str();
    }
    if (castTimer > 0)
        text << "casting " << castTimer;
    else if (isBowSwinging())
        text << "aiming " << aimCounter;
    else if (isClubSwinging())
        text << "clubbing";
    else if (stunTimer > 0)
        text << "hurt " << stunTimer;
    else if (retreatCounter > 0)
        text << "backing off " << retreatCounter;
    else if (aggressionTimer > 0)
        text << "pursuing " << aggressionTimer;
    else if (alertCounter > 39)
        text << "wandering";
    else
        text << "noticing " << alertCounter;
    text << ", arrows " << arrows;
    return text.str();
}

// The thief: its stats and sprites, the theft and the flight of the regular thief, the heist of the quest
// character, its hurt, its replicated state and its drawing.
#include "monsters/Thief.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/Weapon.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/CreatureKit.h"
#include "monsters/PathWalker.h"
#include "monsters/ReceivedState.h"
#include "monsters/ShopKeeper.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "objects/Shop.h"
#include "objects/SpeechBubble.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using tiles::tileOf;

// A tile counts as a platform by its flag or by its type; a cell without a tile is none.
bool isPlatform(const Level& level, int column, int row)
{
    const Tile* tile = level.getTile(column, row);
    return tile != nullptr && (tile->platform || tile->type == Tile::PLATFORM);
}

bool standable(const Level& level, int column, int row)
{
    return level.isTileSolid(column, row) || isPlatform(level, column, row);
}

float randomBetween(float lo, float hi)
{
    return lo + (hi - lo) * randomCanonical();
}

// The size serves as both width and height, so the sheets made here have square frames. The owner
// is a weak pointer, so a sprite held by the thief does not keep the thief alive in a cycle.
Sprite makeSheet(const std::string& folder, const std::string& name, int size, int ticks, float offsetX, float offsetY,
    bool looping, int artFrames, const std::weak_ptr<SpriteEntityInterface>& owner)
{
    Sprite sprite(folder + name, size, size, -1, ticks, offsetX, offsetY, looping, false, owner);
    creature::fitSheet(sprite, artFrames);
    return sprite;
}

// Either side of the damage may carry the players' team 0, so a hit counts when only its source or
// only its instigator belongs to them. Both pointers may be null.
bool byPlayers(const DamageInfo& info)
{
    return (info.source && info.source->team == 0) || (info.instigator && info.instigator->team == 0);
}

} // namespace

Thief::Thief(float px, float py)
    : Thief(px, py, WIDTH, HEIGHT)
{
}

Thief::Thief(float px, float py, float w, float h)
    : SpriteCreature(px, py, EntityType::THIEF, w, h)
    , previousX(px)
    , previousY(py)
{
    facingLeft = (randomInt() & 1) != 0;
    moveRight = (randomInt() & 1) != 0;
    solid = false;
    removeWhenDead = false;
    experienceValue = 5;
    goldMin = 5;
    goldMax = 5;
    // Within the constructor this virtual call runs Thief's own version, even for a derived class.
    initSprites();
}

Thief::~Thief() = default;

// ---- stats, sprites and the two variants ----

void Thief::initSprites()
{
    // Health grows with the floor, and floor 0 stands in without a level. With multipliers of 1,
    // floor 4 gives a = 27: 27 hp for the regular thief, 324 for the quest character and 54 in new
    // game plus.
    const float a = 15.f + 3.f * static_cast<float>(level != nullptr ? level->floor : 0);
    speed = questNpc ? 2.1f : 1.4f;
    baseDamage = questNpc ? 10 : 0;
    // New game plus is tested first, so there both variants share health and damage range; speed
    // and baseDamage above still differ between them.
    if (newGamePlus) {
        maxHp = 2.f * a * hpMultiplier;
        damageMin = static_cast<std::int32_t>(6.f * damageMultiplier);
        damageMax = static_cast<std::int32_t>(12.f * damageMultiplier);
    } else if (questNpc) {
        maxHp = 12.f * a * hpMultiplier;
        damageMin = static_cast<std::int32_t>(10.f * damageMultiplier);
        damageMax = static_cast<std::int32_t>(20.f * damageMultiplier);
    } else {
        maxHp = a * hpMultiplier;
        damageMin = 1;
        damageMax = 2;
    }
    // Every call refills the health. A caller that must keep the current hp has to put it back
    // afterwards, as setEntityState does with its first state.
    hp = maxHp;
}

void Thief::buildSprites()
{
    const std::string folder = questNpc ? "monster/thief2/" : "monster/thief/";
    // weak_from_this is empty until a shared_ptr owns the thief, so the sheets are built once it
    // has a level and not in the constructor.
    const std::weak_ptr<SpriteEntityInterface> owner = weak_from_this();
    idleSprite = makeSheet(folder, "idle.png", 18, 10, 0.f, 3.f, true, 6, owner);
    walkSprite = makeSheet(folder, "walk.png", 18, 3, 0.f, 3.f, true, 8, owner);
    jumpSprite = makeSheet(folder, "jump.png", 18, 10, 0.f, 3.f, true, 4, owner);
    deadSprite = makeSheet(folder, "dead.png", 18, 10, 0.f, 3.f, true, 6, owner);
    hurtSprite = makeSheet(folder, "hurt.png", 18, 10, 0.f, 3.f, true, 2, owner);
    attackSprite = makeSheet(folder, "attack.png", 32, 2, -5.f, 10.f, false, 6, owner);
    pictureSprite = Sprite("monster/shopkeeper/idle.png", 16, 16, -1, 10, 0.f, 2.f, true, false, owner);
    creature::fitSheet(pictureSprite, 6);
    // Points at a member of this same object, so the sheet it names lives as long as the thief.
    currentSprite = &idleSprite;
}

void Thief::setQuestNpc(bool isQuestNpc)
{
    // Only a real change of role touches the loot flag. setLevel passes the current role back in,
    // which leaves the flag as it was.
    if (questNpc != isQuestNpc)
        carryingLoot = isQuestNpc;
    questNpc = isQuestNpc;
    team = isQuestNpc ? 2 : 1;
    if (getWeapon())
        getWeapon()->team = team;
    if (level != nullptr)
        buildSprites();
    // Must come after questNpc is written, since the stats are chosen by it.
    initSprites();
}

// Tears down the old weapon and bubble first, then builds new ones for the new level, so a move
// between levels leaves no second weapon behind. Needs a shared_ptr owner when a level is given.
void Thief::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    // The thief holds only a weak reference, so it marks the weapon dead for the level that has it
    // and then forgets it.
    if (getWeapon()) {
        getWeapon()->dead = true;
        weapon.reset();
    }
    if (speechBubble) {
        speechBubble->dead = true;
        speechBubble.reset();
    }
    // Off a level the thief keeps no hold on players or items. The null currentSprite makes
    // updateSprite return early and draw skip the body.
    if (newLevel == nullptr) {
        stealTarget.reset();
        greetedPlayers.clear();
        heistItem.reset();
        currentSprite = nullptr;
        return;
    }
    // Comes before the weapon is made, because this sets the team and builds the attack sheet
    // whose offset becomes the weapon's grip.
    setQuestNpc(questNpc);
    const auto madeWeapon = std::make_shared<Weapon>("thief-melee", "");
    // The member is weak: the local shared_ptr keeps the weapon alive until the level's entity
    // list has it.
    weapon = madeWeapon;
    madeWeapon->team = team;
    std::shared_ptr<Entity> weaponEntity = madeWeapon;
    newLevel->addEntity(weaponEntity);
    madeWeapon->setParent(std::static_pointer_cast<Unit>(shared_from_this()));
    madeWeapon->gripOffset = attackSprite.getOffsetX();
    speechBubble = std::make_shared<SpeechBubble>(x, y);
    speechBubble->depth = depth - 1;
    std::shared_ptr<Entity> bubbleEntity = speechBubble;
    newLevel->addEntity(bubbleEntity);
}

void Thief::showBubble(std::int32_t icon, std::int32_t steps)
{
    if (speechBubble)
        speechBubble->showIcon(icon, steps);
}

// ---- the step ----

bool Thief::isInsideGrid() const
{
    // The whole body must lie within the grid of 16-pixel tiles. In a level 50 tiles wide (800
    // pixels) a thief of width 7 must have x below 793.
    return level != nullptr && x >= 0.f && y >= 0.f && x + width < static_cast<float>(level->width * 16)
        && y + height < static_cast<float>(level->height * 16);
}

// Decisions come first (target, running swing, theft, AI), then motion, timers and sprite, with
// the base step last. A dead thief or one outside the grid makes no decisions, but gravity still
// moves it.
void Thief::step()
{
    if (level == nullptr)
        return;
    if (!dead && isInsideGrid()) {
        if (!questNpc || team != 2)
            requestRetarget(240.f, true, {});
        else
            target = level->getNearestPlayer(getCenterX(), getCenterY(), false);

        // The swing is advanced here and tested again below, because stepAttack may end it. The
        // hit is used up only on the step the swing ends, so one swing starts at most one theft.
        if (getWeapon() && getWeapon()->isAttacking()) {
            getWeapon()->stepAttack(facingLeft, false);
            if (target)
                facingLeft = target->getCenterX() <= getCenterX();
            if (!getWeapon()->isAttacking()) {
                const bool landed = getWeapon()->hitLanded;
                getWeapon()->hitLanded = false;
                if (landed && std::dynamic_pointer_cast<Player>(stealTarget))
                    startStealing();
            }
        }
        // stepTheft may clear stealing, in which case the AI below already runs in this same step.
        if (stealing && stealTarget)
            stepTheft();
        if (!stealing) {
            if (questNpc)
                runQuestNpcAI();
            else
                runAi();
            // Panic is set in hurt and becomes flight only after the AI has run, so the AI decides
            // once more before the thief flees.
            if (panicked)
                fleeing = true;
        }
    }
    stepMotion();
    stepVanishing(true);
    if (hurtTimer > 0)
        --hurtTimer;
    updateSprite();
    Monster::step();
}

// The copy's step without decisions: it advances a mirrored swing, so that a landed hit can be
// reported through startStealing, then applies gravity and velocity. Unlike stepMotion it applies
// no ground friction.
void Thief::interpolate()
{
    if (level == nullptr)
        return;
    if (getWeapon() && getWeapon()->isAttacking()) {
        getWeapon()->stepAttack(facingLeft, false);
        if (!getWeapon()->isAttacking() && getWeapon()->hitLanded) {
            getWeapon()->hitLanded = false;
            startStealing();
        }
    }
    previousX = x;
    previousY = y;
    vy += getGravity();
    x += vx;
    y += vy;
    if (speechBubble) {
        speechBubble->x = getCenterX() - 12.f;
        speechBubble->y = y - 30.f;
    }
    stepVanishing(false);
    updateSprite();
}

// Needs a level. The coin is worth 1; taking that coin off the party's gold or off the thief's own
// drop is left to the caller.
void Thief::throwCoin(float px, float py, float throwVx, float throwVy)
{
    auto coin = std::make_shared<Item>(level, px, py, Item::GOLD_ITEM_TYPE, 1);
    coin->value = 1;
    coin->centerAt(px, py);
    coin->vx = throwVx;
    coin->vy = throwVy;
    std::shared_ptr<Entity> entity = coin;
    level->addEntity(entity);
}

// Needs a level and a victim. With enough gold and a victim that stays stunned, each step takes 2,
// so the total passes 30 at the sixteenth step with 32 taken and the timer at 44. Coins are
// spilled at timers 56 and 48, so the party loses 34.
void Thief::stepTheft()
{
    Unit& victim = *stealTarget;
    // Closes a seventh of the remaining gap each step: from 14 pixels away it moves 2, then about
    // 1.7. Horizontally the centres are matched, vertically the top edges.
    x += (victim.getCenterX() - getCenterX()) / 7.f;
    y += (victim.y - y) / 7.f;
    if (stealTimer > 0) {
        --stealTimer;
        // More than 1 coin must be left, so a bite of 2 cannot push the party's gold below zero.
        // With less the thief clings on without taking anything until the theft ends.
        if (level->gold != nullptr && *level->gold > 1) {
            *level->gold -= STEAL_BITE;
            // Both ends of the drop range rise together, so 5 to 5 becomes 37 to 37 after sixteen
            // bites.
            goldMin += STEAL_BITE;
            goldMax += STEAL_BITE;
            amountStolen += STEAL_BITE;
            // A spilled coin comes out of the party's gold on top of the bite and is not counted
            // in amountStolen or in the thief's drop.
            if (*level->gold > 0 && stealTimer % 8 == 0) {
                throwCoin(
                    victim.getCenterX(), victim.getCenterY(), randomBetween(-1.f, 1.f), -1.f - 3.f * randomCanonical());
                *level->gold -= 1;
            }
            facingLeft = stealTimer % 20 < 10;
        }
    }
    if (level->isClientSide != level->isServerSide) {
        LOG(L_DEBUG) << "Thief::step"
                     << ": stealTimer=" << stealTimer << " amountStolen=" << amountStolen
                     << " stealTarget->stunned=" << victim.stunned;
    }
    // Read before stealTarget is reset below, because victim refers to the object that pointer
    // holds.
    const bool outOfPlay = victim.isOutOfPlay();
    // The theft goes on only while all four hold: time left, room under the limit, a stunned
    // victim and a victim still in play.
    if (stealTimer > 0 && amountStolen <= STEAL_LIMIT && victim.stunned && !outOfPlay)
        return;
    stealing = false;
    path.clear();
    stealTimer = 0;
    // A victim that is out of play ends the theft without sending the thief into flight.
    if (!outOfPlay)
        fleeing = true;
    stealTarget.reset();
}

void Thief::stepMotion()
{
    if (onGround) {
        vx *= 0.96f;
        // Friction alone only shrinks the speed towards zero; this cut-off brings the thief to a
        // real stop.
        if (std::abs(vx) < 0.15f)
            vx = 0.f;
    }
    vy += getGravity();
    creature::walkInCredits(*this);
    // Kept from before the velocity is added: move compares it with the position at the next step
    // to notice that the thief made no headway.
    previousX = x;
    previousY = y;
    x += vx;
    y += vy;
    if (speechBubble) {
        speechBubble->x = getCenterX() - 12.f;
        speechBubble->y = y - 30.f;
        if (heistItem && speechBubble->isShowing(ICON_HEIST)) {
            bubbleAngle += 0.025f;
            // The angle drives the cross-fade in draw. At 0.025 a step one round takes about 252
            // steps.
            if (bubbleAngle > 2.f * std::numbers::pi_v<float>)
                bubbleAngle = 0.f;
            pictureSprite.animate();
        }
    }
}

// ---- stealing ----

void Thief::startStealing()
{
    // A client copy never starts the theft itself. It queues a call that carries only its net id
    // and returns, and the server's answer comes back as replicated state.
    if (isClientSide) {
        if (level != nullptr && level->isClientSide) {
            RpcRecord call;
            call.kind = RpcRecord::THIEF_STEAL_EVENT;
            call.values[0] = netId;
            level->remoteCalls.push_back(call);
        }
        return;
    }
    // A thief without a victim would cling to nobody; one that has fled or taken its fill steals no more.
    if (!stealTarget || dead || fleeing || amountStolen > STEAL_LIMIT) {
        LOG(L_DEBUG) << "Thief::startStealing"
                     << ": no theft (victim " << (stealTarget ? "set" : "none") << ", fleeing " << fleeing
                     << ", stolen " << amountStolen << ")";
        return;
    }
    stealing = true;
    stealTimer = STEAL_STEPS;
}

bool Thief::receiveTheftReport(Level& level, const RpcRecord& record, const Entity* sender)
{
    if (record.kind != RpcRecord::THIEF_STEAL_EVENT) {
        LOG(L_ERROR) << "Thief::receiveTheftReport"
                     << ": call kind " << static_cast<int>(record.kind) << " is no theft; refused";
        return false;
    }
    const std::shared_ptr<Entity> named = level.getEntityByNetId(record.values[0]);
    const auto thief = std::dynamic_pointer_cast<Thief>(named);
    // Both the type tag and the cast must agree, and a dead thief is refused along with an unknown
    // id.
    if (!named || named->type != EntityType::THIEF || !thief || thief->dead) {
        LOG(L_ERROR) << "Thief::receiveTheftReport"
                     << ": net id " << record.values[0] << " names no living thief; refused";
        return false;
    }
    // The reporter is compared with the victim by identity; a null sender skips that comparison
    // but not the need for a victim.
    if (!thief->stealTarget || (sender != nullptr && sender != thief->stealTarget.get())) {
        LOG(L_ERROR) << "Thief::receiveTheftReport"
                     << ": the reporter is not the thief's victim; refused";
        return false;
    }
    if (thief->distanceTo(thief->stealTarget) > STEAL_REACH) {
        LOG(L_ERROR) << "Thief::receiveTheftReport"
                     << ": the victim is out of the thief's reach; refused";
        return false;
    }
    thief->startStealing();
    // startStealing has refusals of its own, such as a thief that has fled, so the flag is read
    // back instead of assuming success.
    return thief->stealing;
}

void Thief::swing()
{
    swingCooldown = 60;
    if (getWeapon()) {
        // For the regular range of 1 to 2 the spread is 1, so the swing gets 0 + 2 * 1 plus a
        // remainder of division by 2. An empty or reversed range adds nothing, which also avoids a
        // division by zero at a spread of -1.
        const std::int32_t spread = damageMax - damageMin;
        const std::int32_t extra = spread > 0 ? randomInt() % (spread + 1) : 0;
        getWeapon()->startSwing(baseDamage + 2 * damageMin + extra, false, team, 0.f);
    }
    if (target)
        facingLeft = target->getCenterX() < getCenterX();
}

// ---- the regular thief ----

void Thief::runAi()
{
    // These wishes last one step and are set anew by followPath or by the straight run below.
    // climbing is not cleared, since a climb spans many steps.
    smallJump = false;
    jumpRequested = false;
    moving = false;
    wantsClimb = false;
    // Without a target move is skipped too; only the friction in stepMotion then slows the thief.
    if (!target)
        return;
    const bool canSee = canSeeTarget(target, 20);
    const bool lit = brightness > 0.01f;

    // The goal: the ground under the target, beside it when it stands on an edge, or above it when it climbs.
    const auto* player = dynamic_cast<const Player*>(target.get());
    int gx = tileOf(target->getCenterX());
    int gy = tileOf(target->getCenterY());
    // The target stands, but the tile under its centre does not carry it: it overhangs an edge, so
    // the goal moves to a neighbouring column that does.
    if (target->onGround && !standable(*level, gx, gy + 1)) {
        const bool left = standable(*level, gx - 1, gy + 1);
        const bool right = standable(*level, gx + 1, gy + 1);
        // With ground on both sides the nearer one wins. A centre at x = 42 lies in column 2, 10
        // pixels in, so the goal becomes column 3; at x = 38 it would be column 1.
        if (left && right)
            gx += target->getCenterX() - static_cast<float>(gx * 16) > 8.f ? 1 : -1;
        else if (right)
            gx += 1;
        else if (left)
            gx -= 1;
    } else if (!target->onGround && (player == nullptr || player->onLadder || player->ledgeGrab)) {
        // A player on a ladder or ledge, or an airborne target that is no player, is aimed at one
        // row up and one column ahead of where it faces.
        gy -= 1;
        gx += target->facingLeft ? -1 : 1;
    } else {
        // A player in mid-air is expected on the first footing below, or in the bottom row if
        // there is none. For a target standing on firm ground the loop ends at once.
        while (gy + 1 < level->height && !standable(*level, gx, gy + 1))
            ++gy;
    }

    if (swingCooldown > 0)
        --swingCooldown;
    if (chaseTimer > 0)
        --chaseTimer;
    // Sight refills the memory, so the thief goes on asking for paths for 180 steps after it last
    // saw the target.
    if (canSee)
        chaseTimer = 180;

    PathManager::PathNode goal;
    goal.column = gx;
    goal.row = gy;
    const auto self = std::static_pointer_cast<Monster>(shared_from_this());
    if (fleeing) {
        // The goal cell is the target's place, here the one to get away from. A new flight is
        // asked for when the old path is used up or 91 steps in a row have failed on it.
        if (path.empty() || stuckCount >= 91)
            level->getPathManager().requestFleePath(self, goal, &path);
    } else if (chaseTimer > 0 && (path.empty() || path.back().column != goal.column || path.back().row != goal.row)) {
        // Asked only when the path no longer ends at the goal, so a target that stays in its cell
        // causes no fresh search while a path to it exists.
        level->getPathManager().requestPath(self, goal, &path, 50, false);
    }

    if (lit || !fleeing) {
        if (pathHold > 0)
            --pathHold;
    } else {
        // In the dark the hold is renewed each step, so a fleeing thief never reaches followPath
        // and brakes to a stop. Once lit, the hold drops from 1 to 0 and it runs on in the same
        // step.
        pathHold = 1;
    }
    if (pathHold == 0) {
        if (!path.empty()) {
            followPath();
        } else {
            // With no path to follow the thief runs straight at a player, or straight away when
            // fleeing. The 5-pixel margin keeps it from turning back and forth under its target.
            stuckCount = 0;
            if (player != nullptr) {
                if (fleeing) {
                    moving = true;
                    moveRight = getCenterX() > target->getCenterX();
                } else if (std::abs(target->getCenterX() - getCenterX()) > 5.f) {
                    moving = true;
                    moveRight = target->getCenterX() > getCenterX();
                }
            }
        }
    }
    // Runs even while the path is on hold, since braking, jumps, climbing and strikes are all
    // handled there.
    move(canSee);
}

void Thief::followPath()
{
    static const pathwalk::Rules rules { .unknownMove = "Thief::runAi() - Unknown move:",
        .leapsPastWalls = true,
        .leapLeftReach = 4.f,
        .climbsTowardsNode = true,
        .leapsSteerInAir = true,
        .passedFrom = pathwalk::moves({ JUMP, LEAP_OVER, LEAP_UP }),
        .passedTo = pathwalk::moves({ WALK, LEAP_O_R, LEAP_O_L, CLIMB }) };
    // A fleeing thief takes a node as soon as it stands on its tile.
    pathwalk::Rules flight = rules;
    flight.reachOnTile = fleeing;
    // stuckCount measures failures in a row: one success clears it, and runAi gives up a flight
    // path at 91.
    if (pathwalk::follow(*this, path, { moveRight, moving, jumpRequested, wantsClimb, climbUp, climbing }, flight))
        stuckCount = 0;
    else
        ++stuckCount;
}

// Turns the wishes of runAi into velocity: jump and climb first, then running, then strikes. The
// position itself changes later, in stepMotion, except for the centring on a ladder.
void Thief::move(bool canSee)
{
    const Tile* under = level->getTile(tileOf(getCenterX()), tileOf(getCenterY()));
    onLadder = under != nullptr && under->type == Tile::LADDER;
    // The thief wants to move, has not moved since the last step and touches a wall on that side,
    // so it tries to jump over.
    if (moving && x == previousX && y == previousY && (moveRight ? hitWallRight : hitWallLeft))
        jumpRequested = true;
    const bool swinging = getWeapon() && getWeapon()->isAttacking();
    // Up is negative. A jump starts from the ground, from a climb, or from a ladder while not
    // rising, so the upward speed is not given again in mid-jump.
    if (jumpRequested && !swinging && hurtTimer == 0 && (onGround || (onLadder && vy >= 0.f) || climbing)) {
        vy = smallJump ? -2.f : -3.4f;
        climbing = false;
    }
    // Waiting until the thief no longer rises keeps a jump started just above from being caught by
    // the ladder in the same step.
    if (wantsClimb && hurtTimer == 0 && onLadder && vy >= 0.f)
        climbing = true;
    if (climbing) {
        if (!onLadder || (moving && !wantsClimb)) {
            climbing = false;
        } else {
            // The climbing speed is written anew each step, so the gravity added by stepMotion
            // cannot build up on a ladder.
            vy = climbUp ? -0.86f : 0.86f;
            vx = 0.f;
            // Centres the body on the ladder's column: in column 3 the middle is 56, so x becomes
            // 52.5 at width 7.
            x = static_cast<float>(tileOf(getCenterX()) * 16 + 8) - width / 2.f;
        }
    }
    if (hurtTimer == 0 && swingQueued && swingCooldown == 0 && onGround)
        vx *= 0.2f;
    // A swing on the ground blocks steering; in the air the thief may still steer while it swings.
    if (!swinging || !onGround) {
        if (!moving || hurtTimer > 0) {
            vx *= 0.5f;
        } else {
            vx += (onGround ? 0.3f : 0.27f) * (moveRight ? 1.f : -1.f);
            vx = std::clamp(vx, -speed, speed);
            // The facing turns only beyond half the top speed (0.7 for the regular thief), so it
            // does not flicker while the thief brakes or reverses.
            if (vx < -speed / 2.f)
                facingLeft = true;
            else if (vx > speed / 2.f)
                facingLeft = false;
            // Only drops above 10 are thrown away. A thief that fled with 37 can lose up to 27
            // coins on the run and still leaves 10 when killed.
            if (fleeing && goldMax > 10 && randomInt() % 60 == 0) {
                throwCoin(getCenterX(), getCenterY(), (facingLeft ? 1.f : -1.f) + randomBetween(-0.5f, 0.5f),
                    -1.f - 2.f * randomCanonical());
                --goldMin;
                --goldMax;
            }
        }
    }
    // The strike queued at the end of one call starts here in a later one. An injury in between
    // delays it but does not cancel it.
    if (swingQueued && hurtTimer == 0) {
        swing();
        swingQueued = false;
    }
    if (!fleeing && hurtTimer == 0 && !(getWeapon() && getWeapon()->isAttacking()) && canSee && target
        && std::abs(target->getCenterX() - getCenterX()) < 11.f && std::abs(target->y - y) < 6.f) {
        // A target that is no player clears the victim, so a hit on it cannot start a theft from
        // someone struck earlier.
        stealTarget = std::dynamic_pointer_cast<Player>(target) ? target : nullptr;
        swingQueued = true;
    }
}

void Thief::findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves)
{
    // Cleared before the level check, so a caller gets an empty list on failure and never the
    // moves of an earlier cell.
    moves.clear();
    if (level == nullptr) {
        LOG(L_ERROR) << "Thief::findNeighbors"
                     << ": null level!";
        return;
    }
    ShopKeeper::walkerNeighbors(*level, cell, false, moves);
}

// ---- hurt ----

int Thief::hurt(DamageInfo& info)
{
    // Only a result of 1 counts as a hit here; any other is passed on without effects or anger.
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    if (dead) {
        depth = 1;
        // The weapon must go with its wielder: it is a separate entity in the level and would
        // otherwise outlive the death.
        if (getWeapon()) {
            getWeapon()->dead = true;
            weapon.reset();
        }
        invulnerable = true;
    }
    // A real hit throws the path away, so the AI asks for a new one from wherever the thief ends
    // up.
    if (info.damage > 1)
        path.clear();
    if (info.type == DamageType::PHYSICAL && !isClientSide && level != nullptr) {
        creature::addBurst(*this, 0, dead ? 10 : 5);
    }
    if (byPlayers(info)) {
        damageTaken += info.damage;
        // The sum runs over the thief's whole life: hits of 6 and 5 make 11 and turn it, while
        // exactly 10 does not.
        if (damageTaken > 10) {
            const bool intermission = level != nullptr && level->levelType == INTERMISSION_LEVEL_TYPE;
            if (questNpc && !intermission && !dead)
                showBubble(ICON_ANGER, 60);
            // The fields are written directly because setQuestNpc would refill the health in the
            // middle of a fight. The stats and sheets of the quest variant therefore stay.
            questNpc = false;
            carryingLoot = false;
            team = 1;
            if (getWeapon())
                getWeapon()->team = team;
            if (intermission)
                panicked = true;
        }
    }
    return result;
}

// ---- replication ----

EntityState& Thief::getEntityState()
{
    EntityState& state = Monster::getEntityState();
    // The order is the wire format: the index here is the bit that setEntityState reads, so both
    // must change together.
    const bool bits[9] = { dead, stealing, questNpc, onGround, collidesWithEntities,
        getWeapon() && getWeapon()->isAttacking(), facingLeft, hurtTimer > 0, heistItem != nullptr };
    std::uint32_t word = 0;
    for (int i = 0; i < 9; ++i)
        if (bits[i])
            word |= 1u << i;
    // Eight bits from bit 9 hold the countdown. Its starting value of 180 fits; anything above 255
    // would be cut.
    word |= (static_cast<std::uint32_t>(vanishTimer) & 0xffu) << 9;
    // Without a bubble the last frame of the sheet is sent, and the clamp keeps the number on the
    // sheet.
    const std::int32_t icon = speechBubble ? speechBubble->icon : SpeechBubble::SHEET_ICONS - 1;
    word |= static_cast<std::uint32_t>(std::clamp(icon, 0, SpeechBubble::SHEET_ICONS - 1)) << 17;
    state.flags = word;
    state.flags2 = heistItem ? static_cast<std::uint32_t>(heistItem->itemType) : 0u;
    state.flags3 = heistItem ? heistItem->seed : 0u;
    return state;
}

void Thief::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, "Thief::setEntityState", stateRefusalLogged))
        return;
    Monster::setEntityState(state);
    // The first state sets up the stats, which refills hp, so the received hp is put back right
    // after.
    if (!stateReceived) {
        stateReceived = true;
        initSprites();
        hp = state.hp;
    }
    const std::uint32_t word = state.flags;
    auto bit = [&](int i) { return (word & (1u << i)) != 0; };
    dead = bit(0);
    stealing = bit(1);
    onGround = bit(3);
    collidesWithEntities = bit(4);
    facingLeft = bit(6);
    // The state tells only whether the thief is hurt, not for how long. The copy sets a long count
    // that ends when the bit clears, and a count already running is kept.
    if (!bit(7))
        hurtTimer = 0;
    else if (hurtTimer == 0)
        hurtTimer = 45887;
    vanishTimer = static_cast<std::int32_t>((word >> 9) & 0xffu);

    // The icon is a frame of the bubble sheet: a number beyond the sheet is refused.
    const auto icon = static_cast<std::int32_t>(word >> 17);
    if (icon >= SpeechBubble::SHEET_ICONS) {
        LOG(L_ERROR) << "Thief::setEntityState"
                     << ": bubble icon " << icon << " is not on the sheet; ignored";
    } else if (speechBubble && speechBubble->icon != icon) {
        showBubble(icon, 60);
    }
    if (bit(2) && !questNpc)
        setQuestNpc(true);
    // The copy's swing follows the bit: cleared, it cancels a running swing; set, it starts one if
    // none runs, so a swing in progress is not restarted by each state.
    if (!bit(5)) {
        if (getWeapon() && getWeapon()->isAttacking())
            getWeapon()->cancelAttack();
    } else if (getWeapon() && !getWeapon()->isAttacking()) {
        swing();
    }
    if (bit(8) && !heistItem)
        createHeistItem(static_cast<std::int32_t>(state.flags2), state.flags3);
}

// ---- drawing ----

void Thief::updateSprite()
{
    if (level == nullptr || currentSprite == nullptr)
        return;
    // Death also sets invulnerable, so the health test tells a vanishing quest thief from a dead
    // one.
    const bool vanishing = questNpc && invulnerable && hp > 0.f;
    float fade = 1.f;
    Sprite* chosen = &idleSprite;
    if (hp <= 0.f) {
        chosen = onGround ? &deadSprite : &idleSprite;
    } else if (vanishing) {
        chosen = &attackSprite;
        // The first part of the countdown shows a still pose, the last 60 steps fade it out: at 30
        // the alpha factor is 0.5.
        if (vanishTimer > 60)
            attackSprite.setFrame(0);
        else
            fade = static_cast<float>(vanishTimer) / 60.f;
    } else if (getWeapon() && getWeapon()->isAttacking()) {
        chosen = &attackSprite;
        // The frame comes from the weapon's keyframe and the sheet is paused, so the drawing stays
        // in step with the strike. The test further down spares this pause from being overwritten
        // by frozen.
        attackSprite.setFrame(getWeapon()->attackScript ? getWeapon()->getKeyframeSpriteFrame() : -1);
        attackSprite.setPaused(true);
    } else if (hurtTimer > 0) {
        chosen = &hurtSprite;
    } else if (onGround) {
        chosen = std::abs(vx) < 0.1f ? &idleSprite : &walkSprite;
    } else {
        chosen = &jumpSprite;
        // Frames follow the vertical speed: fast rise 0, slow rise 1, slow fall 2, fast fall 3.
        jumpSprite.setFrame(vy < -1.7f ? 0 : vy < 0.f ? 1 : vy <= 1.7f ? 2 : 3);
    }
    currentSprite = chosen;
    if (!(currentSprite == &attackSprite && !vanishing))
        currentSprite->setPaused(frozen);
    currentSprite->animate();
    float jitterX = 0.f;
    float jitterY = 0.f;
    if (hurtTimer > 0)
        jitterX += randomBetween(-0.5f, 0.5f);
    if (stealing) {
        jitterX += randomBetween(-1.f, 1.f);
        jitterY += randomBetween(-1.f, 1.f);
    }
    currentSprite->setFlipped(facingLeft);
    currentSprite->setPosition(x + 3.5f + jitterX, y + 6.f + jitterY);
    currentSprite->setColor(255, 255, 255);
    // Clamped before the cast, because converting a float outside the range of the byte is
    // undefined.
    currentSprite->setAlpha(static_cast<std::uint8_t>(std::clamp(brightness * 255.f * fade, 0.f, 255.f)));
}

void Thief::draw(sf::RenderTarget& target)
{
    if (currentSprite != nullptr)
        currentSprite->draw(target);
    if (!heistItem || !speechBubble || !speechBubble->isShowing(ICON_HEIST))
        return;
    // h swings between 0 and 1 and shares out the bubble's alpha, cross-fading item and picture.
    // At an alpha of 200 and h = 0.75 the item gets 150 and the picture 50.
    const float h = (std::sin(bubbleAngle) + 1.f) / 2.f;
    const float b = static_cast<float>(speechBubble->getAlpha());
    const sf::Vector2f at = speechBubble->getBobPosition();
    heistItem->drawIcon(target, at.x + 4.f, at.y + 2.f, static_cast<std::int32_t>(b * h), false);
    pictureSprite.setPosition(at.x + 12.f, at.y + 13.f);
    pictureSprite.setColor(255, 255, 255);
    pictureSprite.setAlpha(static_cast<std::uint8_t>(std::clamp(b * (1.f - h), 0.f, 255.f)));
    pictureSprite.draw(target);
}

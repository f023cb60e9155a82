/*
 * Runs a flying creature that hangs a boulder under its feet, lines up above its target, dives and
 * lets the rock go. Each step lets runAi choose the speed, moves the body, then puts the rock and
 * a grabbed player in their places below it, so both follow the position just reached. The alert
 * counter decides between patrolling around home and engaging. A carried player comes in through
 * the installed hook, not through the AI.
 */
#include "monsters/Swooper.h"

#include "base/Random.h"
#include "base/TileOf.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "monsters/SwooperHooks.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "objects/Boulder.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Color.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

namespace {

constexpr const char* HURT_SOUND = "enemy/act4/swooper_hurt.wav";
constexpr const char* DEATH_SOUND = "enemy/act4/swooper_death.wav";
constexpr const char* WING_SOUND = "enemy/act4/swooper_wing_flap.wav";

// Frames of the sheets whose count is left to the image, for when the image is not at hand.
constexpr int HURT_FRAMES = 2;
constexpr int DIE_FRAMES = 6;

// homeY holds this until the first runAi, so home is where the swooper stands on its first living
// step, not where it was constructed.
constexpr float UNSET = std::numeric_limits<float>::max();

using tiles::tileOf;

} // namespace

Swooper::Swooper(float x, float y)
    : ShakenCreature(x, y, EntityType::SWOOPER, WIDTH, HEIGHT,
        { "Swooper::setEntityState", HitCooldowns::NONE, DeadBody::LIES_IN_FRONT, HURT_SOUND, DEATH_SOUND, "swooper",
            sf::Color(120, 180, 255), ChampionSpikes::IGNORED })
    , homeY(UNSET)
{
    isCreature = true;
    solid = false;
    dropThroughPlatforms = true;
    patrolLeft = randomInt() % 2 != 0;
    facingLeft = randomInt() % 2 != 0;
    initSprites();
}

Swooper::~Swooper() = default;

void Swooper::initSprites()
{
    const float f = hpMultiplier;
    speed = 1.f;
    armor = 4;
    hp = maxHp = 50.f * f;
    if (newGamePlus) {
        armor = 5;
        hp = maxHp = 150.f * f;
    }
    // A champion comes last, in new game plus too.
    if (championLevel > 0) {
        // In new game plus this replaces the values just set: armor goes from 5 back to 4 and the
        // base hit points from 150 to 130.
        armor = 4;
        coldResistance = 3;
        hp = maxHp = 130.f * f;
    }
}

void Swooper::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr) {
        // Taken out of the level alive: the rock is let go of, not shattered.
        carriedBoulder.reset();
        // The flag has to be cleared along with the link, since carry refuses a player who is
        // still marked as grabbed.
        if (carriedUnit) {
            if (auto* player = dynamic_cast<Player*>(carriedUnit.get()))
                player->isGrabbed = false;
            carriedUnit.reset();
        }
        return;
    }
    const creature::SheetMaker make(*this, 64, 64, 0.f, 4.f);
    idleSprite = make("monster/swooper/idle.png", 9, 3, true, 9);
    hurtSprite = make("monster/swooper/hurt.png", -1, 5, true, HURT_FRAMES);
    swoopSprite = make("monster/swooper/swoop.png", 2, 5, true, 2);
    dieSprite = make.sized("monster/swooper/die.png", 64, 64, -1, 5, 0.f, 0.f, false, DIE_FRAMES);
    currentSprite = idleSprite.get();
}

// ---- The authority's step ----

void Swooper::step()
{
    beginStep();
    if (dead) {
        vy += getGravity();
        if (carriedBoulder) {
            carriedBoulder->shatter();
            carriedBoulder.reset();
        }
    } else {
        runAi();
    }
    if (onGround)
        vx *= 0.8f;
    creature::walkInCredits(*this);
    x += vx;
    y += vy;
    // The rock's top overlaps the lowest 4 pixels of the body. It takes the speed as well as the
    // position, so the two move alike.
    if (!dead && carriedBoulder) {
        carriedBoulder->x = getCenterX() - carriedBoulder->width / 2.f;
        carriedBoulder->y = y + height - 4.f;
        carriedBoulder->vx = vx;
        carriedBoulder->vy = vy;
    }
    stepCarry();
    updateSprite();
    Monster::step();
}

void Swooper::runAi()
{
    // A rock that was broken while it hung here is no rock to carry: the swooper grows another.
    if (carriedBoulder && carriedBoulder->dead)
        carriedBoulder.reset();
    if (homeY == UNSET) {
        homeY = y;
        patrolLeftBound = getCenterX() - PATROL_REACH;
        patrolRightBound = getCenterX() + PATROL_REACH;
    }
    const auto [visible, dx, dy, distance] = lookForTarget();
    const bool near = visible && distance < 200.f;

    // A shake suspends steering and lets the speed fade, 2.0 to 1.8 to 1.62. It leaves diving set,
    // so an interrupted dive can go on afterwards.
    if (shakeTimer > 0) {
        vx *= 0.9f;
        vy *= 0.9f;
    } else if (alertCounter < ENGAGED) {
        // Nothing in this branch lowers the count, so sightings with gaps between them add up.
        if (near)
            ++alertCounter;
        hover(homeY);
        patrol();
    } else {
        holdAlert(near, ALERT_HOLD, ENGAGED);
        turnToTarget(visible, dx, facingTimer);
        if (diving) {
            vy = std::min(vy + getGravity(), 3.7f);
            if (y > releaseLine || (onGround && isOnGround()))
                releaseBoulder();
            if (onPlatformOnly()) {
                y += 2.f;
                onGround = false;
            }
        } else {
            // Only a swooper with a rock climbs over its target; an empty-handed one keeps to its
            // home height.
            const float height = (target && carriedBoulder) ? target->y - HOVER_ABOVE_TARGET : homeY;
            hover(height);
            vx += facingLeft ? -0.1f : 0.1f;
            vx = std::clamp(vx, -speed, speed);
            // Smaller y is higher. With the target at y 300 a dive starts above 180 and the rock
            // is released below 200, so the swooper falls at least 20 pixels first. The line is
            // fixed here and does not follow a target that moves during the dive.
            if (visible && dropCooldown == 0 && carriedBoulder && carriedBoulder->stepCount >= 60
                && y < target->y - 120.f && std::fabs(dx) < 5.f) {
                diving = true;
                // For a non-negative draw this gives 240 to 360 steps; a draw of 250 leaves 8 and
                // gives 248.
                dropCooldown = randomInt() % 121 + 240;
                vy = 3.6f;
                vx = 0.f;
                releaseLine = target->y - 100.f;
            }
        }
    }

    if (dropCooldown > 0)
        --dropCooldown;
    // The step that brings the count to 0 makes no rock; the next one does.
    if (boulderCooldown > 0)
        --boulderCooldown;
    else if (!carriedBoulder && level != nullptr)
        makeBoulder();
}

// Runs at the end of runAi, so step moves the new rock under the feet before the step is over. A
// rock broken while carried is replaced in the same step, because boulderCooldown has already run
// out whenever one is held.
void Swooper::makeBoulder()
{
    carriedBoulder = std::make_shared<Boulder>(x, y, true, championLevel != 0 ? BOULDER_MAGIC_CHAMPION : BOULDER_MAGIC);
    std::shared_ptr<Entity> added = carriedBoulder;
    level->addEntity(added);
}

// Without a rock this only ends the dive and starts no cooldown.
void Swooper::releaseBoulder()
{
    if (carriedBoulder) {
        carriedBoulder->vy = vy;
        carriedBoulder->vx = vx;
        carriedBoulder->initVerticalSpeed();
        carriedBoulder.reset();
        boulderCooldown = championLevel > 0 ? CHAMPION_NEW_BOULDER_STEPS : NEW_BOULDER_STEPS;
    }
    diving = false;
}

void Swooper::hover(float targetY)
{
    if (level != nullptr) {
        const int column = tileOf(getCenterX());
        const int bottomRow = tileOf(y + height);
        for (int row = bottomRow; row <= bottomRow + 1; ++row) {
            if (level->isTileSolid(column, row)) {
                // Keeps one body height of air above the floor. For row 20 and a height of 16,
                // say, the limit is 320 - 32 = 288, which puts the feet at 304.
                targetY = std::min(targetY, 16.f * static_cast<float>(row) - 2.f * height);
                break;
            }
        }
    }
    // Too low: the sinking speed is turned upward. Sinking at 1.5 becomes -1.2, which the climb
    // below limits to -0.75 in the same call.
    if (y > targetY && !flapping && (boulderCooldown <= CLIMB_ENDS || carriedBoulder)) {
        vy *= -0.8f;
        flapping = true;
    }
    // The 4 pixel gap prevents flickering between climbing and sinking: for a target of 100,
    // flapping starts below 100 and stops above 96.
    if (y < targetY - 4.f)
        flapping = false;
    // After a release it climbs whatever its height, until the boulder cooldown has fallen to
    // CLIMB_ENDS.
    if (flapping || (boulderCooldown > CLIMB_ENDS && !carriedBoulder)) {
        vy = std::max(vy - 0.08f, -0.75f);
    } else {
        vy = std::min(vy + 0.4f * getGravity(), 1.5f);
        if (onPlatformOnly()) {
            y += 2.f;
            onGround = false;
        }
    }
}

void Swooper::patrol()
{
    // Turning is gradual: going from -1 to 1 takes 20 steps, so the swooper drifts past the bound
    // before it comes back.
    vx += patrolLeft ? -0.1f : 0.1f;
    vx = std::clamp(vx, -1.f, 1.f);
    if (patrolLeft) {
        if (getCenterX() < patrolLeftBound || hitWallLeft)
            patrolLeft = false;
    } else if (getCenterX() > patrolRightBound || hitWallRight) {
        patrolLeft = true;
    }
}

// ---- The carry a grab report asks for ----

void Swooper::carry(const std::shared_ptr<Player>& player)
{
    if (!player || dead || carriedUnit || player->isGrabbed)
        return;
    carriedUnit = player;
    player->isGrabbed = true;
    player->isHoldingLedge = false;
    grabbing = false;
    carryTime = randomInt() % 61 + 30;
    // The stun is given 30 more than the carry time, so it is set to outlast the carry.
    player->inflictStatusEffect(STATUS_STUNNED, carryTime + 30, 1.f, nullptr);
}

// A carry time of 30 places the player on 30 steps and lets go on the next. The player then keeps
// the last speed copied from the swooper.
void Swooper::stepCarry()
{
    if (!carriedUnit)
        return;
    auto* player = dynamic_cast<Player*>(carriedUnit.get());
    // The player's side may have broken free; a dead swooper or a spent carry lets go.
    if (player == nullptr || !player->isGrabbed || dead || carryTime <= 0 || player->dead) {
        if (player != nullptr)
            player->isGrabbed = false;
        carriedUnit.reset();
        carryTime = 0;
        return;
    }
    --carryTime;
    player->x = getCenterX() - player->width / 2.f;
    player->y = y + height;
    player->vx = vx;
    player->vy = vy;
    player->onGround = false;
}

void Swooper::installHooks()
{
    SwooperHooks hooks;
    hooks.carry = [](Entity& swooper, const std::shared_ptr<Player>& player) {
        if (auto* self = dynamic_cast<Swooper*>(&swooper))
            self->carry(player);
    };
    SwooperHooks::set(hooks);
}

// ---- Contacts and hits ----

bool Swooper::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    // The hanging rock overlaps the feet, so the swooper would otherwise keep colliding with its
    // own load. The rule covers all boulders, not just the carried one.
    return other && (other->isMonster || other->type == EntityType::BOULDER);
}

// ---- Replicated state ----

void Swooper::stateFields(Fields& fields)
{
    fields.bit(dead).bit(onGround).bit(diving).bit(facingLeft).spare().bit(hurtToggle).byte(3, shakeTimer);
}

// ---- Drawing ----

void Swooper::updateSprite()
{
    if (carriedBoulder)
        carriedBoulder->brightness = brightness;
    if (!idleSprite)
        return;
    const float shake = creature::shakeOffset(shakeTimer);
    Sprite* sprite = idleSprite.get();
    if (dead) {
        sprite = dieSprite.get();
        // The fall plays out once the body lies on the floor.
        if (!onGround)
            sprite->resetAnimation();
    } else if (diving) {
        sprite = swoopSprite.get();
    } else if (shakeTimer > 0) {
        sprite = hurtSprite.get();
    }
    currentSprite = sprite;
    creature::placeSprite(*sprite, *this, brightness);
    // This replaces the position from placeSprite, so the shake is added here as well.
    if (sprite == dieSprite.get()) {
        // The bottom of the body's frame lies on the bottom of the box.
        sprite->setPosition(getCenterX() + shake, y + height - static_cast<float>(sprite->getFrameHeight()) / 2.f);
    } else if (shake != 0.f) {
        const sf::Vector2f at = sprite->getPosition();
        sprite->setPosition(at.x + shake, at.y);
    }
    // A wing beat at the start of each turn of the idle loop, heard on every machine.
    if (!frozen && sprite == idleSprite.get() && sprite->getFrame() == 1 && sprite->getTick() == 0 && level != nullptr
        && !level->isServerSide)
        ResourceManager::playSound(WING_SOUND, true, getCenterX(), getCenterY(), false);
}

void Swooper::describeLiving(std::ostream& text) const
{
    // A swooper shaken in mid-dive reads as diving, in the same order of precedence as
    // updateSprite.
    if (diving)
        text << "diving";
    else if (shakeTimer > 0)
        text << "shaken " << shakeTimer;
    else if (alertCounter >= ENGAGED)
        text << "engaged " << alertCounter;
    else
        text << "patrolling " << alertCounter;
}

void Swooper::describeAlso(std::ostream& text) const
{
    if (carriedBoulder)
        text << " rock";
    else if (boulderCooldown > 0)
        text << " regrow " << boulderCooldown;
}

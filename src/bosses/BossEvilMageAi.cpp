// The ice mage's step: spotting players, its actions one after another from its queue, the interrupted cast, the
// cold bolts and the teleports round its target; and the client copy's step.

#include "bosses/BossEvilMage.h"

#include "base/Log.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr const char* CAST1_SOUND = "enemy/branch1/ice_king_cast1.wav";
constexpr const char* CAST2_SOUND = "enemy/branch1/ice_king_cast2.wav";
constexpr const char* LAUGH_SOUND = "enemy/branch1/ice_king_laugh.wav";
constexpr const char* FREEZE_SOUND = "misc/freeze.wav";
constexpr const char* TELEPORT_SOUND = "misc/teleport.wav";
constexpr int ICE_PARTICLE = 6;
constexpr int TILE = 16;
constexpr float PI = std::numbers::pi_v<float>;
constexpr float DEFAULT_GRAVITY = 0.16f;

// Shuffles with the game's generator, so that a floor plays the same from its seed.
template <class T> void shuffle(std::vector<T>& items)
{
    // Each round settles one slot from the end by swapping in an item picked from those not yet
    // settled. A list of 0 or 1 items is left alone and draws no random number.
    for (std::size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[static_cast<std::size_t>(randomUniformIndex(static_cast<int>(i)))]);
}

} // namespace

// ---- The step ----

void BossEvilMage::step()
{
    // runAI must come before move, which applies the speeds it sets and picks the sprite for the
    // action it leaves. runAI returns at once for the dead, so the linked spell is ended here
    // instead.
    countDownTimers();
    runAI();
    if (dead)
        endLinkedSpell();
    move();
    Monster::step();
}

void BossEvilMage::interpolate()
{
    encased = false;
    countDownTimers();
    runAI();
    move();
}

void BossEvilMage::countDownTimers()
{
    if (hitTimer > 0)
        --hitTimer;
    if (fadeTimer > 0)
        --fadeTimer;
}

void BossEvilMage::move()
{
    if (dead) {
        // It sinks slowly while its death plays, then falls.
        if (deathSprite && !deathSprite->isFinished()) {
            vx *= 0.95f;
            vy *= 0.98f;
        } else {
            vy += level != nullptr ? level->getGravity() : DEFAULT_GRAVITY;
        }
        if (onGround)
            vx *= 0.95f;
    } else {
        if (hitTimer > 0) {
            vx *= 0.9f;
            vy *= 0.9f;
        }
        if (appeared)
            boss::revealAround(*this);
    }
    if (creditsMode) {
        vx = boss::PARADE_SPEED;
        vy = 0.f;
    }
    shakeX = 0.f;
    shakeY = 0.f;
    x += vx;
    y += vy;
    // The shake is added only where the sprite is drawn, not to x and y, so it cannot push the
    // mage from its place.
    if (hitTimer > 0 && action == IDLE) {
        shakeX = randomFloatInRange(-2.f, 2.f);
        shakeY = randomFloatInRange(-2.f, 2.f);
    }
    updateSprite();
}

// ---- The decisions ----

void BossEvilMage::hover()
{
    // One swing takes about 63 steps (2 pi / 0.1) and, at a top speed of 0.0625, covers about 1.25
    // units from top to bottom.
    bobPhase += 0.1f;
    vx *= 0.7f;
    vy = std::sin(bobPhase) * 0.0625f;
}

void BossEvilMage::spotPlayers()
{
    if (level == nullptr || !level->players.count || !level->players.at)
        return;
    // A player once seen stays in the list, so hiding later does not stop the fight. The list also
    // shares ownership of those players.
    const std::size_t count = level->players.count();
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<Unit> player = level->players.at(i);
        if (!player || std::find(seenPlayers.begin(), seenPlayers.end(), player) != seenPlayers.end())
            continue;
        if (canSeeTarget(player, SIGHT_TILES))
            seenPlayers.push_back(player);
    }
}

void BossEvilMage::runAI()
{
    if (dead || creditsMode)
        return;
    // A pause also stops actionTimer, so it lengthens the action rather than eating into it: the
    // 17 steps after a shot turn a volley interval of 40 into 57 steps between shots.
    if (aiPause > 0) {
        --aiPause;
        return;
    }
    const bool authority = boss::isAuthority(*this);
    if (interruptCast) {
        if (authority) {
            const bool ambushing = action == ICE_AMBUSH;
            if (!ambushing)
                burstBolts();
            // In hard mode, with newGamePlus or in an ambush only the position changes: action,
            // timer and queue stay, so the cast goes on.
            if (isHardLevel() || newGamePlus || ambushing) {
                teleportToTarget(10.f, 40.f, false, true);
            } else if (maxHp * 0.33f > hp && target) {
                // With a maxHp of 150 this branch needs less than 49.5 health. The queue is
                // cleared so that no old entry takes over when the ambush timer reaches 0.
                teleportToTarget(40.f, 50.f, false, true);
                actionQueue.clear();
                startAction(ICE_AMBUSH, 80, true);
                endLinkedSpell();
            } else {
                teleportToTarget(60.f, 100.f, true, true);
                actionQueue.clear();
                cueIdle(200);
                endLinkedSpell();
            }
        }
        interruptCast = false;
        return;
    }
    spotPlayers();
    // Spotting runs even while hidden, but no action counts down until somebody has been seen:
    // after appearAt the mage stays at timer 400, fully transparent, until a player comes into
    // sight.
    if (!appeared || seenPlayers.empty()) {
        hover();
        return;
    }
    if (!stepAction())
        return;
    // The action runs before the count, so a length of 2 is stepped at 2 and at 1. When the count
    // then reaches 0, a waiting entry takes over in the same step. With an empty queue the action
    // is stepped again at 0, which is where actions release their spell and queue what follows. A
    // copy without authority stays at 0 until a state brings the next action.
    if (actionTimer > 0)
        --actionTimer;
    if (actionTimer == 0) {
        actionFinished = true;
        if (authority && !actionQueue.empty())
            startQueued();
    }
    if (authority && target)
        facingLeft = target->getCenterX() <= getCenterX();
}

void BossEvilMage::startQueued()
{
    // The queue must not be empty here. An entry with an unknown action is dropped and the current
    // action stays.
    const QueuedAction next = actionQueue.front();
    actionQueue.pop_front();
    switch (next.action) {
    case IDLE:
        cueIdle(next.param1);
        break;
    case FROST_NOVA:
        cueFrostNova(next.param1);
        break;
    case MAGIC_VOLLEY:
        cueMagicVolley(next.param1, next.param2);
        break;
    case ACTIVATE:
        cueActivate(next.param1);
        break;
    case ICE_AMBUSH:
    case SPELL_RING:
        startAction(next.action, next.param1, true);
        break;
    default:
        LOG(L_ERROR) << "BossEvilMage::runAI"
                     << ": action not implemented! act=" << next.action;
        break;
    }
}

bool BossEvilMage::stepAction()
{
    switch (action) {
    case IDLE:
        stepIdle();
        return true;
    case FROST_NOVA:
        return stepFrostNova();
    case MAGIC_VOLLEY:
        stepVolley();
        return true;
    case ACTIVATE:
        stepActivate();
        return true;
    case ICE_AMBUSH:
        stepAmbush();
        return true;
    case SPELL_RING:
        stepSpellRing();
        return true;
    default:
        return true;
    }
}

void BossEvilMage::stepIdle()
{
    const bool authority = boss::isAuthority(*this);
    if (actionTimer == 0 && authority) {
        requestRetarget(boss::RETARGET_RANGE, false, {});
        if (target) {
            teleportToTarget(50.f, 90.f, true, true);
            if (randomInt() % 100 < 50)
                actionQueue.push_back({ MAGIC_VOLLEY, 90, 60 });
            // With this nova queued behind it, the 90 step volley above fires at timer 60 but not
            // at 0, because the nova takes over first.
            actionQueue.push_back({ FROST_NOVA, isHardLevel() ? 60 : 240, 0 });
        } else {
            actionQueue.push_back({ IDLE, 60, 0 });
        }
    }
    if (hitTimer == 0)
        hover();
}

bool BossEvilMage::stepFrostNova()
{
    vx *= 0.9f;
    vy *= 0.9f;
    if (!boss::isAuthority(*this))
        return true;
    // The warning sounds 60 steps ahead of the release. A hard mode cast is 60 steps long, so
    // there it sounds on the first step.
    if (actionTimer == 60)
        playSoundAt(sf::Vector2f(x, y), CAST2_SOUND);
    if (actionTimer != 0)
        return true;
    // Below 66% health (99 of 150) a target further than 50 away makes the mage jump closer first.
    // Returning false leaves the action at timer 0, so the next step checks again; with the target
    // now within 50, the nova goes off beside it and the queued ambush starts.
    if (maxHp * 0.66f > hp && target) {
        const sf::Vector2f d = target->getCenter() - getCenter();
        if (std::hypot(d.x, d.y) > 50.f) {
            teleportToTarget(10.f, 50.f, false, true);
            actionQueue.push_back({ ICE_AMBUSH, 200, 0 });
            return false;
        }
    }
    if (target) {
        if (isHardLevel())
            actionQueue.push_back({ SPELL_RING, 420, 0 });
        else
            actionQueue.push_back({ MAGIC_VOLLEY, 30 + 40 * (randomInt() % 4), 40 });
    } else if (actionQueue.empty()) {
        actionQueue.push_back({ IDLE, 200, 0 });
    }
    castFrostNova();
    return true;
}

void BossEvilMage::castFrostNova()
{
    boss::playSound(*this, FREEZE_SOUND);
    if (boss::isAuthority(*this)) {
        std::shared_ptr<Entity> nova = std::make_shared<SpellEntity>(
            SpellEntity::FROST_NOVA, team, getCenterX(), getCenterY(), facingLeft, shared_from_this());
        level->addEntity(nova);
    }
    aiPause = 60;
    if (cooldownSprite)
        cooldownSprite->resetAnimation();
}

void BossEvilMage::stepVolley()
{
    vx *= 0.9f;
    vy *= 0.9f;
    if (!boss::isAuthority(*this))
        return;
    if (actionTimer == 0 && actionQueue.empty())
        actionQueue.push_back({ IDLE, 200, 0 });
    if (!target) {
        actionQueue.push_back({ IDLE, 60, 0 });
        return;
    }
    // With a length of 150 and an interval of 40 the phase starts at 30, so the warning sounds at
    // once. Shots follow at 120, 80, 40 and, if nothing is queued, 0, each 30 counts after its
    // sound.
    const std::int32_t phase = actionTimer % std::max(volleyInterval, 1);
    if (phase == 30)
        playSoundAt(sf::Vector2f(x, y), CAST1_SOUND);
    if (phase != 0)
        return;
    const int bolts = randomInt() % 3 + 1;
    // One damage roll serves the whole salvo. The first bolt goes for the target's centre; the
    // others are scattered round it, by -25 to 23 on each axis.
    const int damage = contactDamage + randomInt() % 6;
    const sf::Vector2f aim = target->getCenter();
    for (int i = 0; i < bolts; ++i) {
        sf::Vector2f point = aim;
        if (i > 0) {
            point.x += static_cast<float>(2 * (randomInt() % 25) - 25);
            point.y += static_cast<float>(2 * (randomInt() % 25) - 25);
        }
        shootBolt(point, damage);
    }
    aiPause = 17;
    if (cooldownSprite)
        cooldownSprite->resetAnimation();
}

void BossEvilMage::stepActivate()
{
    vx = 0.f;
    vy = -0.1f;
    if (!boss::isAuthority(*this))
        return;
    // A full 400 step entrance gives 38 wisps, at 400, 390 and so on down to 30.
    if (actionTimer > 20 && actionTimer % 10 == 0) {
        // A harmless wisp of frost drawn in from round it.
        const float angle = randomFloat() * 2.f * PI;
        const sf::Vector2f from = getCenter() + 75.f * sf::Vector2f(std::cos(angle), std::sin(angle));
        auto bolt = std::make_shared<Projectile>(from.x - 3.f, from.y - 3.f, 0.f, 0.f, Projectile::CULTIST, team, 0,
            static_cast<int>(DamageType::COLD), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        std::shared_ptr<Entity> added = bolt;
        level->addEntity(added);
        bolt->centerAt(from.x, from.y);
        bolt->aimPointX = getCenterX();
        bolt->aimPointY = getCenterY();
        attachSourceProjectile(added);
    }
    // IDLE has to follow, since hits and contact are ignored for as long as ACTIVATE lasts.
    if (actionTimer == 0) {
        laugh();
        actionQueue.push_back({ IDLE, 60, 0 });
    }
}

void BossEvilMage::stepAmbush()
{
    vx *= 0.9f;
    vy *= 0.9f;
    // Refilled after countDownTimers has taken one, the fade stays at 60, which keeps the mage
    // invisible and its health bar off. At timer 0 it begins to fade in.
    if (actionTimer > 0)
        fadeTimer = FADE_STEPS;
    if (!boss::isAuthority(*this))
        return;
    // The order matters: the first sound marks the place it leaves, the teleport brings it within
    // 40 of the target, and the freeze sound comes from the new place. The 60 given to the ice
    // equals the steps left.
    if (actionTimer == 60) {
        playSoundAt(getCenter(), CAST2_SOUND);
        teleportToTarget(0.f, 40.f, false, false);
        SpellEntity::encaseInIce(std::static_pointer_cast<Unit>(shared_from_this()), *level, 60);
        playSoundAt(getCenter(), FREEZE_SOUND);
        encased = true;
    }
    if (actionTimer != 0)
        return;
    if (target)
        actionQueue.push_back({ MAGIC_VOLLEY, 30 + 40 * (randomInt() % 4), 40 });
    else if (actionQueue.empty())
        actionQueue.push_back({ IDLE, 200, 0 });
    particlesOver(sf::Vector2f(x, y), 25);
    castFrostNova();
}

void BossEvilMage::stepSpellRing()
{
    vx *= 0.9f;
    vy *= 0.9f;
    if (!boss::isAuthority(*this))
        return;
    if (const std::shared_ptr<SpellEntity> spell = linkedSpell.lock(); spell && !spell->dead) {
        if (target)
            spell->swarmTarget = target;
        // The ring closes in over the last 60 steps: its radius is 40 down to timer 60, 20 at
        // timer 30, and never below 4.
        spell->swarmMaxRadius = 40.f * std::clamp(static_cast<float>(actionTimer) / 60.f, 0.1f, 1.f);
    } else {
        auto ring = std::make_shared<SpellEntity>(
            SpellEntity::CULTIST_SWARM, team, getCenterX(), getCenterY(), facingLeft, shared_from_this());
        std::shared_ptr<Entity> added = ring;
        level->addEntity(added);
        ring->spawnCultistProjectiles();
        ring->swarmMaxRadius = 40.f;
        if (target)
            ring->swarmTarget = target;
        linkedSpell = ring;
    }
    if (!target || (actionTimer == 0 && actionQueue.empty())) {
        endLinkedSpell();
        actionQueue.push_back({ IDLE, 60, 0 });
    }
}

// ---- Bolts, sounds and particles ----

void BossEvilMage::shootBolt(sf::Vector2f destination, int damage)
{
    if (!boss::isAuthority(*this))
        return;
    const sf::Vector2f centre = getCenter();
    auto bolt = std::make_shared<Projectile>(centre.x - 3.f, centre.y - 3.f, 0.f, 0.f, Projectile::CULTIST, team,
        damage, static_cast<int>(DamageType::COLD), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
    std::shared_ptr<Entity> added = bolt;
    level->addEntity(added);
    bolt->centerAt(centre.x, centre.y);
    bolt->aimPointX = destination.x;
    bolt->aimPointY = destination.y;
    attachSourceProjectile(added);
}

void BossEvilMage::burstBolts()
{
    for (int k = 0; k < 10; ++k) {
        // Sector k spans 36 degrees: for k = 2 the angle lies between 72 and 108. The random part
        // varies the burst while each sector still gets its bolt.
        const float angle = static_cast<float>(k) * PI / 5.f + randomFloat() * PI / 5.f;
        const float reach = randomFloatInRange(50.f, 180.f);
        shootBolt(
            sf::Vector2f(x + reach * std::cos(angle), y + reach * std::sin(angle)), contactDamage + randomInt() % 2);
    }
}

void BossEvilMage::playSoundAt(sf::Vector2f point, const char* name)
{
    if (boss::isAuthority(*this))
        level->playSound(point, NetEvent::NO_ORIGINATOR, name);
}

void BossEvilMage::laugh()
{
    if (boss::isAuthority(*this))
        level->playSoundVariant(LAUGH_SOUND, NetEvent::NO_ORIGINATOR);
}

void BossEvilMage::particlesOver(sf::Vector2f topLeft, int count)
{
    if (!boss::isAuthority(*this))
        return;
    std::shared_ptr<Entity> event
        = makeParticleNetEvent(topLeft, sf::Vector2f(width, height), ICE_PARTICLE, count, 0, false);
    level->addEntity(event);
}

// ---- Teleports ----

void BossEvilMage::teleportToTarget(float minDistance, float maxDistance, bool teleportSound, bool effects)
{
    LOG(L_DEBUG) << "BossEvilMage::teleportToTarget(" << minDistance << "," << maxDistance << "," << teleportSound
                 << "," << effects << ")";
    if (!target) {
        LOG(L_DEBUG) << "BossEvilMage::teleportToTarget(...): no target player";
        return;
    }
    const sf::Vector2f centre = target->getCenter();
    std::vector<sf::Vector2f> candidates;
    if (level != nullptr) {
        const int first = static_cast<int>(std::floor((centre.x - maxDistance) / TILE));
        const int last = static_cast<int>(std::floor((centre.x + maxDistance) / TILE));
        const int top = static_cast<int>(std::floor((centre.y - maxDistance) / TILE));
        const int bottom = static_cast<int>(std::floor((centre.y + maxDistance) / TILE));
        for (int row = top; row <= bottom; ++row) {
            for (int column = first; column <= last; ++column) {
                // Distance is measured to tile middles. For a target at 100, 100 and a reach of 40
                // the columns run from 3 to 8, but column 3 has its middle at 56, which is 44
                // away, and drops out. The mage is as wide as a tile, so centred there it fits
                // exactly.
                const sf::Vector2f middle(
                    static_cast<float>(column * TILE + TILE / 2), static_cast<float>(row * TILE + TILE / 2));
                const float distance = std::hypot(middle.x - centre.x, middle.y - centre.y);
                if (distance < minDistance || distance > maxDistance)
                    continue;
                // Outside the grid a tile is free only where the level is open on that side.
                if (!level->isTileSolid(column, row))
                    candidates.push_back(middle);
            }
        }
    }
    if (!candidates.empty()) {
        shuffle(candidates);
        blinkTo(candidates.front(), teleportSound, effects);
        return;
    }
    // With no free tile, or no level, any point at the right distance is taken. It may lie inside
    // a wall, which does not hold the mage while it lives.
    const float distance = randomFloatInRange(minDistance, maxDistance);
    const float angle = randomFloatInRange(0.f, 2.f * PI);
    blinkTo(centre + distance * sf::Vector2f(std::cos(angle), std::sin(angle)), teleportSound, effects);
}

void BossEvilMage::blinkTo(sf::Vector2f point, bool teleportSound, bool effects)
{
    // These effects belong to the old position, so they come before x and y change; the arrival
    // particles come after, at the new one.
    if (effects) {
        vanishEffect = true;
        if (teleportSound)
            playSoundAt(getCenter(), TELEPORT_SOUND);
        else
            laugh();
        particlesOver(sf::Vector2f(x, y), 27);
    }
    x = point.x - width / 2.f;
    y = point.y - height / 2.f;
    if (teleportSound) {
        appearEffect = true;
        particlesOver(sf::Vector2f(x, y), 27);
    }
    // Restarting the fade makes the mage invisible again and keeps its health bar off for the next
    // 30 steps.
    fadeTimer = FADE_STEPS;
}

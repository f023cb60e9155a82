// The mech's step on the authority: waking, the action machine (patrol, lifts and beam, the hatch), the sparks it
// sends along walls and floor, the hull's charge and the charging sparks at its muzzle.

#include "bosses/BossMech.h"

#include "base/Random.h"
#include "base/TileOf.h"
#include "bosses/BossKit.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "monsters/MiniMech.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "objects/Platform.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* CHARGE_SOUND = "enemy/branch4/boss_mech_charge.wav";
constexpr const char* BEAM_SOUND = "enemy/branch4/boss_mech_beam.wav";
constexpr float TILE = 16.f;
constexpr float TWO_PI = 6.2831853f;
// The lift heights a platform action picks from, in tiles, and the heights the sweep raises the lift to, in pixels.
constexpr float LIFT_HEIGHTS[3] = { 0.f, 3.3f, 6.f };
constexpr float SWEEP_FROM_LOW = 52.8f;
constexpr float SWEEP_FROM_MIDDLE = 96.f;
// A lift counts as arrived within this many pixels of its goal.
constexpr float LIFT_NEAR = 1.5f;
// The mech stands this far in from a lift's centre, and counts as there within the same distance.
constexpr float STAND_INSET = 5.f;
// Steps of the beam charge (hard mode: the shorter one), and of the sweep before the lift moves and ends.
constexpr int CHARGE_STEPS = 100;
constexpr int HARD_CHARGE_STEPS = 50;
constexpr int SWEEP_START = 60;
constexpr int SWEEP_HOLD = 120;
// The beam-attack sheet fires at this frame and holds it while the sweep runs.
constexpr int FIRE_FRAME = 5;
// The beam: its damage range, and the steps of its life when the mech lets it go.
constexpr int BEAM_MIN_DAMAGE = 20;
constexpr int BEAM_MAX_DAMAGE = 30;
constexpr int BEAM_RELEASE = 10;
constexpr float BEAM_ABOVE_CENTRE = 4.f;
constexpr float BEAM_HALF = 8.f;
// The screen shake of the beam.
constexpr float SHAKE = 5.f;
constexpr std::uint8_t SHAKE_STEPS = 30;
constexpr std::uint16_t SHAKE_CODE = 1000;
// The spawn sheet lets a spark (and maybe a small mech) out at this frame, and the action ends after this many.
constexpr int RELEASE_FRAME = 4;
constexpr int RELEASES = 2;
// Wall sparks climb from at most this many tiles out; floor sparks start this far from the centre.
constexpr int WALL_SEARCH = 10;
constexpr float FLOOR_SPARK_REACH = 20.f;
constexpr float FLOOR_SPARK_ABOVE = 5.f;
// The particles of a small mech let out.
constexpr int HATCH_PARTICLE = 25;
// The charging sparks: they start 17 to 27 px out and arrive 3 px from the muzzle after 32 steps.
constexpr float SPARK_NEAR = 3.f;
constexpr float SPARK_REACH = 17.f;
constexpr float SPARK_SPREAD = 10.f;
constexpr float SPARK_PULL = 0.0018365473f;
constexpr int SPARK_STOP = 95;
constexpr int HARD_SPARK_STOP = 45;

using tiles::tileOf;

} // namespace

void BossMech::refreshMinions()
{
    std::erase_if(minions, [](const std::weak_ptr<Entity>& held) {
        const std::shared_ptr<Entity> minion = held.lock();
        return !minion || minion->level == nullptr || minion->hp <= 0.f || minion->dead;
    });
}

std::size_t BossMech::livingMinions() const
{
    return static_cast<std::size_t>(std::count_if(minions.begin(), minions.end(), [](const auto& held) {
        const std::shared_ptr<Entity> minion = held.lock();
        return minion && minion->level != nullptr && minion->hp > 0.f && !minion->dead;
    }));
}

void BossMech::setRaiseHeight(const std::shared_ptr<Platform>& platform, float height)
{
    if (platform)
        platform->driveOffset = height;
}

void BossMech::step()
{
    Monster::step();
    updateHitCooldowns();
    refreshMinions();
    ++stepCounter;
    const float gravity = getGravity();
    if (creditsMode) {
        boss::walkInParade(*this);
        vy += gravity;
        x += 1.5f;
        y += vy;
        action = WALK;
        updateSprite();
        return;
    }
    if (!leftPlatform || !rightPlatform)
        findPlatforms();
    // The lifts come down unless it rides one; a wreck lets them down too.
    if (dead || action < LEFT_PLATFORM || action > BEAM_ATTACK) {
        setRaiseHeight(leftPlatform, 0.f);
        setRaiseHeight(rightPlatform, 0.f);
    }
    stepSpeed = currentSpeed();
    if (zapWindow > 0)
        --zapWindow;
    if (hurtTimer > 0)
        --hurtTimer;

    if (!awake) {
        requestRetarget(boss::RETARGET_RANGE, true, {});
        if (target && canSeeTarget(target, 6))
            wake();
    } else if (dead) {
        ++deathTimer;
        if (deathTimer > OPEN_DELAY)
            openArena();
        vx *= onGround ? 0.8f : 0.95f;
        solid = false;
        carriesRestingChildren = false;
    } else {
        runAction();
        boss::revealAround(*this);
    }

    updateEnergySparks();
    vy += gravity;
    x += vx;
    holdBeam();
    move(0.f, vy);
    updateSprite();
    crushRiders(false);
}

void BossMech::holdBeam()
{
    if (!beam)
        return;
    const auto* spell = dynamic_cast<const SpellEntity*>(beam.get());
    if (spell == nullptr || beam->dead || beam->level == nullptr || spell->timer < BEAM_RELEASE) {
        beam.reset();
        return;
    }
    beam->y = getCenterY() - BEAM_ABOVE_CENTRE;
}

void BossMech::crushRiders(bool ownPlayerOnly)
{
    if (dead)
        return;
    const std::shared_ptr<Entity> self = shared_from_this();
    std::vector<std::shared_ptr<Entity>> crushed;
    for (const auto& [child, steps] : restingChildren) {
        (void)steps;
        if (!child || child->type != EntityType::PLAYER || !child->solid || !child->collidesWithTiles)
            continue;
        if (ownPlayerOnly && !child->locallyControlled)
            continue;
        if (child->getCenterY() > y)
            crushed.push_back(child);
    }
    for (const std::shared_ptr<Entity>& child : crushed) {
        DamageInfo crush(999, static_cast<int>(DamageType::PURE), true, self, nullptr);
        if (ownPlayerOnly)
            static_cast<Unit&>(*child).hurtOrPredict(crush, true);
        else
            static_cast<Unit&>(*child).hurt(crush);
    }
}

void BossMech::findPlatforms()
{
    if (level == nullptr)
        return;
    std::vector<std::shared_ptr<Platform>> found;
    for (const std::shared_ptr<Entity>& entity : level->getEntitiesOfType(EntityType::PLATFORM)) {
        // Only a lift can be raised: blockers and the other kinds are no lifts.
        auto platform = std::dynamic_pointer_cast<Platform>(entity);
        if (platform && platform->platformType == Platform::MOVING_VERTICAL)
            found.push_back(std::move(platform));
    }
    if (found.size() < 2)
        return;
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a->y > b->y; });
    leftPlatform = found[0];
    rightPlatform = found[1];
    if (rightPlatform->x < leftPlatform->x)
        std::swap(leftPlatform, rightPlatform);
    leftPlatform->driven = true;
    rightPlatform->driven = true;
}

// ---- Actions ----

void BossMech::setAction(std::int32_t newAction, std::int32_t length)
{
    action = newAction;
    actionLength = length;
    actionTimer = 0;
    switch (action) {
    case TURN:
        if (turnSprite)
            turnSprite->resetAnimation();
        break;
    case LEFT_PLATFORM:
    case RIGHT_PLATFORM:
        platformHeight = LIFT_HEIGHTS[static_cast<unsigned>(randomInt()) % 3u];
        break;
    case BEAM_CHARGE:
        beamCharge = 0.f;
        energySparks.clear();
        if (boss::isAuthority(*this))
            level->playSoundVariant(CHARGE_SOUND, NetEvent::NO_ORIGINATOR);
        break;
    case BEAM_ATTACK:
        beamFired = false;
        for (Sprite* sprite : { attackLeft.get(), attackRight.get() })
            if (sprite != nullptr)
                sprite->resetAnimation();
        break;
    case SPAWN:
        releaseCount = 0;
        for (Sprite* sprite : { spawnLeft.get(), spawnRight.get() })
            if (sprite != nullptr)
                sprite->resetAnimation();
        break;
    default:
        break;
    }
}

bool BossMech::startQueued()
{
    if (actionQueue.empty())
        return false;
    const auto [next, length] = actionQueue.front();
    actionQueue.pop_front();
    setAction(next, length);
    return true;
}

void BossMech::runAction()
{
    ++actionTimer;
    switch (action) {
    case IDLE:
        stepIdle();
        break;
    case WALK:
        stepWalk();
        break;
    case TURN:
        stepTurn();
        break;
    case LEFT_PLATFORM:
    case RIGHT_PLATFORM:
        stepPlatform(action == LEFT_PLATFORM);
        break;
    case BEAM_CHARGE: {
        const int steps = level != nullptr && level->isHardMode() ? HARD_CHARGE_STEPS : CHARGE_STEPS;
        beamCharge = static_cast<float>(actionTimer) / static_cast<float>(steps);
        if (actionTimer >= steps)
            setAction(BEAM_ATTACK, 0);
        break;
    }
    case BEAM_ATTACK:
        stepBeamAttack();
        break;
    case SPAWN:
        stepSpawn();
        break;
    default:
        setAction(IDLE, 30);
        break;
    }
}

void BossMech::stepIdle()
{
    vx *= 0.5f;
    if (actionTimer < actionLength)
        return;
    if (startQueued())
        return;
    if (leftPlatform && rightPlatform) {
        setRaiseHeight(leftPlatform, 0.f);
        setRaiseHeight(rightPlatform, 0.f);
        // Both lifts come down before it walks on.
        if (std::fabs(leftPlatform->y - leftPlatform->originY) >= LIFT_NEAR
            || std::fabs(rightPlatform->y - rightPlatform->originY) >= LIFT_NEAR)
            return;
    }
    setAction(WALK, 60 + static_cast<int>(static_cast<unsigned>(randomInt()) % 111u));
}

namespace {

// Whether the tiles stopped the body on the side it faces this step.
bool wallAhead(const Unit& body)
{
    return body.facingLeft ? body.hitWallLeft && (body.tileContactSides & 4) != 0
                           : body.hitWallRight && (body.tileContactSides & 1) != 0;
}

} // namespace

void BossMech::stepWalk()
{
    if (actionTimer < actionLength) {
        const float push = facingLeft ? -0.4f : 0.4f;
        vx = std::clamp(vx + push, -stepSpeed, stepSpeed);
        if (wallAhead(*this)) {
            setAction(TURN, 0);
            return;
        }
        if (hurtTimer > 3)
            vx *= 0.2f;
        return;
    }
    const unsigned r = static_cast<unsigned>(randomInt()) % 7u;
    if (r == 0) {
        setAction(TURN, 0);
        queueAction(WALK);
    } else if (r >= 4 && onGround && !restingParent) {
        setAction(IDLE, 30);
        queueAction(SPAWN);
    } else {
        setAction((static_cast<unsigned>(randomInt()) % 2u) == 0 ? LEFT_PLATFORM : RIGHT_PLATFORM, 0);
    }
}

void BossMech::stepTurn()
{
    vx *= 0.5f;
    if (!turnSprite || !turnSprite->isFinished())
        return;
    facingLeft = !facingLeft;
    if (!startQueued())
        setAction(WALK, 40 + static_cast<int>(static_cast<unsigned>(randomInt()) % 121u));
}

void BossMech::stepPlatform(bool left)
{
    const std::shared_ptr<Platform>& lift = left ? leftPlatform : rightPlatform;
    // Facing its side: left for the left lift.
    const bool facingSide = facingLeft == left;
    const float side = left ? -1.f : 1.f;
    const std::int32_t self = left ? LEFT_PLATFORM : RIGHT_PLATFORM;
    if (!lift) {
        // No lift: walk to the wall on that side and charge there.
        if (!facingSide) {
            setAction(TURN, 0);
            queueAction(self);
            return;
        }
        vx = side * stepSpeed;
        if (wallAhead(*this)) {
            setAction(TURN, 0);
            queueAction(BEAM_CHARGE);
        }
        return;
    }
    const float stand = lift->getCenterX() + side * STAND_INSET;
    const float away = (getCenterX() - stand) * -side; // how far on the room side of the stand point
    if (away > STAND_INSET) {
        if (!facingSide) {
            setAction(TURN, 0);
            queueAction(self);
            return;
        }
        vx = side * stepSpeed;
        return;
    }
    setRaiseHeight(lift, platformHeight * TILE);
    x += (stand - getCenterX()) * 0.5f;
    if (!facingSide) {
        vx = 0.f;
        if (std::fabs(lift->y - (lift->originY - lift->driveOffset)) < LIFT_NEAR)
            setAction(BEAM_CHARGE, 0);
    } else {
        setAction(TURN, 0);
        queueAction(self);
    }
}

void BossMech::moveLiftForSweep()
{
    const std::shared_ptr<Platform>& lift = facingLeft ? rightPlatform : leftPlatform;
    if (!lift)
        return;
    if (platformHeight >= LIFT_HEIGHTS[2]) {
        setRaiseHeight(leftPlatform, 0.f);
        setRaiseHeight(rightPlatform, 0.f);
    } else {
        setRaiseHeight(lift, platformHeight >= LIFT_HEIGHTS[1] ? SWEEP_FROM_MIDDLE : SWEEP_FROM_LOW);
    }
}

void BossMech::holdBeamFrames()
{
    Sprite* sprite = facingLeft ? attackLeft.get() : attackRight.get();
    if (sprite != nullptr && actionTimer < SWEEP_HOLD && sprite->getFrame() > FIRE_FRAME + 1)
        sprite->setFrame(FIRE_FRAME);
}

void BossMech::stepBeamAttack()
{
    beamCharge = 0.f;
    Sprite* sprite = facingLeft ? attackLeft.get() : attackRight.get();
    const int frame = sprite != nullptr ? sprite->getFrame() : FIRE_FRAME;
    if (frame >= FIRE_FRAME && !beamFired) {
        if (boss::isAuthority(*this)) {
            level->playSoundVariant(BEAM_SOUND, NetEvent::NO_ORIGINATOR);
            const float bx = getCenterX() + (facingLeft ? -MUZZLE_REACH : MUZZLE_REACH) - BEAM_HALF;
            auto spell = std::make_shared<SpellEntity>(
                SpellEntity::MECH_BEAM, team, bx, getCenterY() - BEAM_ABOVE_CENTRE, facingLeft, shared_from_this());
            spell->minDamage = BEAM_MIN_DAMAGE;
            spell->maxDamage = BEAM_MAX_DAMAGE;
            beam = spell;
            std::shared_ptr<Entity> added = spell;
            level->addEntity(added);
            std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(getCenter(), SHAKE_CODE, SHAKE_STEPS, SHAKE);
            level->addEntity(shake);
        }
        releaseSpark();
        fireSparks(facingLeft ? 1 : -1);
        beamFired = true;
    }
    if (actionTimer > SWEEP_START)
        moveLiftForSweep();
    holdBeamFrames();
    if (sprite == nullptr || sprite->isFinished())
        setAction(IDLE, 30);
}

void BossMech::stepSpawn()
{
    vx *= 0.9f;
    Sprite* sprite = facingLeft ? spawnLeft.get() : spawnRight.get();
    if (sprite == nullptr) {
        setAction(IDLE, 30);
        return;
    }
    if (actionTimer >= 2 && sprite->getFrame() == RELEASE_FRAME && sprite->getTick() == 0) {
        fireSparks(0);
        ++releaseCount;
        releaseSpark();
    }
    if (sprite->isFinished()) {
        if (releaseCount > RELEASES)
            setAction(IDLE, 30);
        else
            sprite->resetAnimation();
    }
}

// ---- Sparks ----

void BossMech::fireSparks(int direction)
{
    if (!boss::isAuthority(*this))
        return;
    const auto add = [&](sf::Vector2f at, sf::Vector2f velocity, sf::Vector2i crawl, sf::Vector2i wall) {
        auto spark = std::make_shared<Projectile>(at.x, at.y, velocity.x, velocity.y, Projectile::WALL_CRAWLER, team,
            baseDamage, static_cast<int>(DamageType::ELECTRIC), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr,
            nullptr);
        spark->crawlTileX = crawl.x;
        spark->crawlTileY = crawl.y;
        spark->crawlWallTileX = wall.x;
        spark->crawlWallTileY = wall.y;
        std::shared_ptr<Entity> added = spark;
        level->addEntity(added);
    };
    if (direction != 0) {
        // Up and down the wall on that side of the mech's row.
        const int row = tileOf(getCenterY());
        int column = tileOf(direction < 0 ? x : x + width);
        for (int i = 0; i < WALL_SEARCH && !level->isTileSolid(column + direction, row); ++i)
            column += direction;
        const float sx = static_cast<float>(column) * TILE + (direction < 0 ? 5.f : 11.f);
        const sf::Vector2i crawl(column, row);
        const sf::Vector2i wall(column + direction, row);
        add({ sx, getCenterY() }, { 0.f, -1.f }, crawl, wall);
        add({ sx, getCenterY() }, { 0.f, 1.f }, crawl, wall);
        return;
    }
    if (level->isHardMode() && livingMinions() < MINION_LIMIT && (randomInt() & 1) != 0) {
        auto minion = std::make_shared<MiniMech>(x, y);
        const sf::Vector2f hatch = muzzle();
        minion->x = hatch.x - minion->width / 2.f;
        minion->y = hatch.y - minion->height / 2.f;
        minion->fadesWhenDead = true;
        std::shared_ptr<Entity> added = minion;
        level->addEntity(added);
        minions.push_back(added);
        std::shared_ptr<Entity> puff = makeParticleNetEvent(
            sf::Vector2f(hatch.x - 4.f, getCenterY()), sf::Vector2f(8.f, 8.f), HATCH_PARTICLE, 10, 0, false);
        level->addEntity(puff);
    }
    // Along the floor both ways, clinging to the tiles under them.
    const float sx = getCenterX() + (facingLeft ? -FLOOR_SPARK_REACH : FLOOR_SPARK_REACH);
    const float sy = y + height - FLOOR_SPARK_ABOVE;
    const sf::Vector2i crawl(tileOf(sx), tileOf(sy));
    const sf::Vector2i floor(crawl.x, crawl.y + 1);
    add({ sx, sy }, { -1.f, 0.f }, crawl, floor);
    add({ sx, sy }, { 1.f, 0.f }, crawl, floor);
}

void BossMech::releaseSpark()
{
    zapWindow = ZAP_STEPS;
    if (!boss::isAuthority(*this))
        return;
    auto arc = std::make_shared<Projectile>(getCenterX(), y + height, 0.f, 0.f, Projectile::ELEC_ARC, team, 0,
        static_cast<int>(DamageType::ELECTRIC), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
    std::shared_ptr<Entity> added = arc;
    level->addEntity(added);
    const std::shared_ptr<Entity> self = shared_from_this();
    arc->setInstigator(self);
    // It rides on the mech: whatever the arc chose when it joined the level lets it go first.
    if (Entity* source = arc->getProjectileLink(Entity::ProjectileLink::SOURCE))
        source->detachSourceProjectile(added);
    if (Entity* aimed = arc->getProjectileLink(Entity::ProjectileLink::TARGET))
        aimed->detachTargetProjectile(added);
    attachSourceProjectile(added);
    attachTargetProjectile(added);
}

void BossMech::updateEnergySparks()
{
    bool alive = false;
    for (EnergySpark& spark : energySparks) {
        if (spark.age < SPARK_LIFE) {
            ++spark.age;
            if (spark.age < SPARK_LIFE) {
                spark.velocity += spark.acceleration;
                spark.position += spark.velocity;
                alive = true;
            }
        }
    }
    const int stop = level != nullptr && level->isHardMode() ? HARD_SPARK_STOP : SPARK_STOP;
    bool restarted = false;
    if (!dead && action == BEAM_CHARGE && actionTimer < stop) {
        auto expired = std::find_if(
            energySparks.begin(), energySparks.end(), [](const EnergySpark& s) { return s.age >= SPARK_LIFE; });
        if (expired == energySparks.end()) {
            energySparks.emplace_back();
            expired = energySparks.end() - 1;
        }
        const float a = (static_cast<float>(stepCounter % 3) + randomCanonical()) * TWO_PI / 3.f;
        const float r = SPARK_REACH + SPARK_SPREAD * randomCanonical();
        const sf::Vector2f toward(std::cos(a), std::sin(a));
        *expired = EnergySpark {};
        expired->angle = a;
        expired->position = muzzle() - r * toward;
        expired->acceleration = (r - SPARK_NEAR) * SPARK_PULL * toward;
        restarted = true;
    }
    if (!alive && !restarted)
        energySparks.clear();
}

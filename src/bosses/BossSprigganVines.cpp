// The plant boss's vines and volleys: shooting a vine at a wall it sees, swinging and reeling on the vines that
// caught, the pull of their ropes, and the seeds, spores and needles it fires.
#include "bosses/BossSpriggan.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/Grapple.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "level/Level.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float PI = 3.14159265358979f;
constexpr int TILE = 16;
// A vine flies at this speed.
constexpr float VINE_SPEED = 4.f;
// Two random vines in a row leave at least this far apart (radians).
constexpr float RANDOM_ANGLE_GAP = 0.62831855f;
// Draws of a random angle before the last one is taken anyway.
constexpr int RANDOM_ANGLE_DRAWS = 64;
// Draws of a wall tile other than the last one aimed at.
constexpr int TARGET_REDRAWS = 9;
// A vine's rope: slack below this hook-to-body distance; worth reeling in above the other.
constexpr float SLACK_ROPE = 25.f;
constexpr float REEL_ROPE = 35.f;
// A hooked vine the body hangs lowest on is let go after this many steps when it holds others.
constexpr int LOWEST_VINE_STEPS = 30;
// A vine is reeled in after this many steps of holding when it is not the only one.
constexpr int REEL_AFTER_STEPS = 15;
// A target this much higher than the body (tops) keeps the swing going.
constexpr float TARGET_ABOVE = 64.f;
constexpr float NEEDLE_SPEED = 3.3f;
constexpr float NEEDLE_FAN = 0.34906587f; // 20 degrees between needles
constexpr std::int32_t NEEDLES = 3;
constexpr float NEEDLE_RECOIL = 45.f;

using tiles::tileOf;

} // namespace

// ---- Vines ----

bool BossSpriggan::launchGrapple()
{
    if (cooldown > 0 || level == nullptr)
        return false;
    ++vinesLaunched;
    cooldown = enraged ? 10 : 20;
    const sf::Vector2f centre = getCenter();
    const int cx = tileOf(centre.x);
    const int cy = tileOf(centre.y);
    vineCandidates = level->computeVisibleTiles(cx, cy);
    // Nearest first, a difference in height weighing three times one across.
    std::stable_sort(vineCandidates.begin(), vineCandidates.end(), [cx, cy](sf::Vector2i a, sf::Vector2i b) {
        return 3 * std::abs(a.y - cy) + std::abs(a.x - cx) < 3 * std::abs(b.y - cy) + std::abs(b.x - cx);
    });
    sf::Vector2f direction;
    if (vineCandidates.empty()) {
        LOG(L_DEBUG) << "BossSpriggan::launchGrapple"
                     << " No grapple target candidates! Shooting grapple randomly.";
        float angle = PI * randomCanonical();
        for (int i = 1; i < RANDOM_ANGLE_DRAWS && std::fabs(angle - lastRandomAngle) < RANDOM_ANGLE_GAP; ++i)
            angle = PI * randomCanonical();
        lastRandomAngle = angle;
        direction = sf::Vector2f(std::cos(angle), -std::sin(angle));
    } else {
        // One of the nearer half, not the wall it aimed at last time if another can be had.
        const int half = std::max(1, static_cast<int>(vineCandidates.size()) / 2);
        int index = randomInt() % half;
        for (int i = 0; i < TARGET_REDRAWS && vineCandidates[static_cast<std::size_t>(index)] == lastVineTarget; ++i)
            index = randomInt() % half;
        lastVineTarget = vineCandidates[static_cast<std::size_t>(index)];
        const float aimX = static_cast<float>(TILE * lastVineTarget.x + randomInt() % TILE);
        const float aimY = static_cast<float>(TILE * lastVineTarget.y + randomInt() % TILE);
        direction = sf::Vector2f(aimX, aimY) - centre;
        const float length = std::hypot(direction.x, direction.y);
        if (length >= 1e-9f)
            direction /= length;
    }
    auto vine = std::make_shared<Grapple>(1, centre.x, centre.y, VINE_SPEED * direction.x, VINE_SPEED * direction.y,
        std::static_pointer_cast<Unit>(shared_from_this()));
    vine->centerAt(centre.x, centre.y);
    std::shared_ptr<Entity> added = vine;
    level->addEntity(added);
    vines.push_back(vine);
    facingLeft = direction.x < 0.f;
    return true;
}

bool BossSpriggan::swingOnVines()
{
    if (vines.empty()) {
        launchGrapple();
        return false;
    }
    int hooked = 0;
    int flying = 0;
    Grapple* lowest = nullptr;
    Grapple* longest = nullptr;
    for (const auto& vine : vines) {
        if (!vine)
            continue;
        if (vine->attached) {
            ++hooked;
            if (lowest == nullptr || vine->y > lowest->y)
                lowest = vine.get();
            if (longest == nullptr || vine->attachedSteps > longest->attachedSteps)
                longest = vine.get();
        } else if (vine->flying) {
            ++flying;
        }
    }
    // At most one vine is let go: the lowest once it has held a while, or, against the ceiling, the oldest.
    Grapple* released = nullptr;
    if (hooked > 1 && lowest->attachedSteps > LOWEST_VINE_STEPS)
        released = lowest;
    else if (hooked > 1 && hitCeiling)
        released = longest;
    if (released != nullptr) {
        released->attached = false;
        released->payOutRequest = false;
        released->retracting = true;
    }
    if (released != nullptr)
        --hooked;
    dropThroughPlatforms = hooked > 0;

    // The swing may end once three vines have flown and none is in the air, hanging clear of the ground.
    bool done = flying == 0 && vinesLaunched >= SWING_MIN_VINES;
    if (level != nullptr) {
        const int column = tileOf(getCenterX());
        const int row = tileOf(getCenterY());
        for (int k = 0; k < 3; ++k)
            if (level->isTileSolid(column, row + k))
                done = false;
    }
    bool reeling = false;
    for (const auto& vine : vines) {
        if (!vine || !vine->attached)
            continue;
        const float rope = ropeLength(*vine);
        const float distance = vine->getRopeLength();
        // Standing, the rope is never slack: a vine that holds above is reeled in to lift the body off its feet.
        if (distance < SLACK_ROPE || (distance <= rope && !onGround)) {
            // Slack: let it down further while it hangs (the vine pays out only below its length, off the ground).
            vine->payOut();
            done = false;
        } else if (distance > REEL_ROPE && vine->getCenterY() < getCenterY()
            && (hooked == 1 || vine->attachedSteps > REEL_AFTER_STEPS)) {
            vine->reelIn();
            reeling = true;
            done = false;
        }
    }
    if (target && target->y < y - TARGET_ABOVE)
        done = false;
    std::erase_if(vines, [](const std::shared_ptr<Grapple>& vine) { return !vine || vine->dead; });
    if (done)
        return true;
    if (vines.size() < 3 && flying == 0) {
        if (vinesLaunched >= (enraged ? ENRAGED_SWING_MAX_VINES : SWING_MAX_VINES))
            return true;
        if (!reeling || onGround)
            launchGrapple();
    }
    return false;
}

float BossSpriggan::ropeLength(const Grapple& vine)
{
    const std::size_t segments = vine.links.empty() ? 0 : vine.links.size() - 1;
    return static_cast<float>(segments) * vine.linkSpacing + vine.lastSegmentLength;
}

void BossSpriggan::pullTowardVines()
{
    if (vines.empty())
        return;
    sf::Vector2f sum(0.f, 0.f);
    int pulling = 0;
    for (const auto& vine : vines) {
        if (vine && !vine->dead && vine->holding) {
            sum += vine->holdPoint;
            ++pulling;
        }
    }
    if (pulling == 0)
        return;
    const sf::Vector2f held = sum / static_cast<float>(pulling);
    const sf::Vector2f centre = getCenter();
    x += (held.x - centre.x) * 0.7f;
    y += (held.y - centre.y) * 0.7f;
}

void BossSpriggan::adoptVine(const std::shared_ptr<Grapple>& vine)
{
    if (vine && std::find(vines.begin(), vines.end(), vine) == vines.end())
        vines.push_back(vine);
}

// ---- Volleys ----

bool BossSpriggan::lobSeeds()
{
    const std::int32_t every = enraged ? 45 : 60;
    if (actionSteps % every == 0 && level != nullptr) {
        const float r1 = randomCanonical();
        const float r2 = randomCanonical();
        // A random arc without a target; at the target otherwise, a little upwards.
        sf::Vector2f velocity(5.6f * r2 - 2.8f, -1.f - r1);
        if (target) {
            const float r3 = randomCanonical();
            const float speedOfSeed = enraged ? 2.f + 2.f * r3 : 0.1f + 1.9f * r3;
            sf::Vector2f toward = target->getCenter() - getCenter();
            const float length = std::hypot(toward.x, toward.y);
            if (length >= 1e-9f)
                toward /= length;
            velocity = toward * speedOfSeed;
            velocity.y -= 1.f;
        }
        if (velocity.x != 0.f)
            facingLeft = velocity.x < 0.f;
        const sf::Vector2f centre = getCenter();
        auto seed = std::make_shared<Projectile>(centre.x, centre.y, velocity.x, velocity.y, Projectile::SEED, team, 0,
            static_cast<int>(DamageType::PHYSICAL), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        seed->setInstigator(shared_from_this());
        attachSourceProjectile(seed);
        std::shared_ptr<Entity> added = seed;
        level->addEntity(added);
        seed->centerAt(centre.x, centre.y);
        ++shotsFired;
    }
    return shotsFired >= (enraged ? 4 : 2);
}

bool BossSpriggan::shootSpores()
{
    vx *= 0.8f;
    if (actionSteps == 0) {
        cooldown = 16;
        return false;
    }
    if (cooldown == 0 && level != nullptr) {
        ++shotsFired;
        cooldown = enraged ? 16 : 30;
        const float r1 = randomCanonical();
        const float r2 = randomCanonical();
        sf::Vector2f velocity(
            (enraged ? 3.f * r2 - 0.5f : 1.8f * r2 - 0.6f) * (facingLeft ? -1.f : 1.f), -2.f - 2.f * r1);
        // On a hard floor they pour out one a step, twice as fast.
        if (level->isHardMode()) {
            cooldown = 1;
            velocity *= 2.f;
        }
        auto spore = std::make_shared<SpellEntity>(
            SpellEntity::POISON_SPORE, team, getCenterX(), y, facingLeft, shared_from_this());
        spore->vx = velocity.x;
        spore->vy = velocity.y;
        std::shared_ptr<Entity> added = spore;
        level->addEntity(added);
        spore->centerAt(getCenterX(), y);
    }
    return shotsFired >= (enraged ? 4 : 3);
}

bool BossSpriggan::shootNeedles()
{
    if (!target || level == nullptr)
        return true;
    if (actionSteps == 0) {
        aimAngle = std::atan2(target->getCenterY() - y, target->getCenterX() - getCenterX());
        cooldown = 0;
    }
    if (cooldown == 0) {
        recoilAngle = facingLeft ? -NEEDLE_RECOIL : NEEDLE_RECOIL;
        // A fan of three, twenty degrees apart, about the aim.
        const float angle = aimAngle - NEEDLE_FAN + static_cast<float>(shotsFired) * NEEDLE_FAN;
        cooldown = 2;
        auto needle = std::make_shared<Projectile>(getCenterX(), y, std::cos(angle) * NEEDLE_SPEED,
            std::sin(angle) * NEEDLE_SPEED, Projectile::NEEDLE, team, contactDamage,
            static_cast<int>(DamageType::PHYSICAL), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        attachSourceProjectile(needle);
        std::shared_ptr<Entity> added = needle;
        level->addEntity(added);
        // Bouncing off walls, through one-way platforms; pushing what it hits, and passing the bodies it was fired
        // through at its first steps.
        needle->bounces = true;
        needle->dropThroughPlatforms = true;
        needle->solid = true;
        needle->chainsTargets = true;
        ++shotsFired;
    }
    return shotsFired >= NEEDLES;
}

/*
 * Ties a spell to the things it acts through and undoes those ties: ice shards on a unit, the two
 * ends of a portal, a paired spell, floaters and a ring of projectiles; it also cuts a spell short
 * at a solid tile. Most functions here only set up state that the step functions then act on each
 * step. An ice bond is kept on both sides, in the shard's frozenTarget and the unit's iceBlocks,
 * so attaching and detaching must change the two together.
 */
#include "combat/SpellEntity.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "entity/DamageInfo.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "monsters/FloaterHooks.h"
#include "monsters/ShopKeeper.h"
#include "player/Player.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <utility>

// Ice, portals, spacer pairs, swarms and wall clipping.

namespace {

constexpr int ICE_SHARD_TEAM = 2;
// Units whose larger side is below this get a ring of shards round their centre, larger ones a scatter.
constexpr float SMALL_UNIT_SIDE = 14.f;
// A portal entrance holds its caster this many contacts before it sends it again; anybody else one.
constexpr int CASTER_PORTAL_HOLD = 30;
constexpr int FLOATER_ATTACK_STEPS = 70;
constexpr int CULTIST_RING_SIZE = 6;

// exchange() returns false to a single caller, so the warning is logged once per run even if
// several threads get there.
std::atomic<bool> warnedFloaters { false };

// The shard is in the level before it has a target, and until frozenTarget is set stepIceShard
// treats it as a loose, solid block. Callers therefore finish the setup straight away.
std::shared_ptr<SpellEntity> addShard(Level& level, float px, float py)
{
    auto shard = std::make_shared<SpellEntity>(SpellEntity::ICE_SHARD, ICE_SHARD_TEAM, px, py, false, nullptr);
    std::shared_ptr<Entity> entity = shard;
    level.addEntity(entity);
    return shard;
}

} // namespace

void SpellEntity::encaseInIce(const std::shared_ptr<Unit>& unit, Level& level, int duration)
{
    if (!unit)
        return;
    const int n = randomInt() % 4 + 3;
    const float unitWidth = unit->altHitboxEnabled ? unit->collisionBox.width : unit->width;
    const float unitHeight = unit->altHitboxEnabled ? unit->collisionBox.height : unit->height;
    if (std::max(unitWidth, unitHeight) < SMALL_UNIT_SIDE) {
        const float start = randomFloat() * 360.f;
        // Each n from 3 to 6 divides 360 exactly, so the loop makes n shards: n = 5 gives a step
        // of 72 and angles 0, 72, 144, 216 and 288, all turned by start.
        const int step = 360 / n;
        for (int k = 0; k < 360; k += step) {
            const std::shared_ptr<SpellEntity> shard
                = addShard(level, unit->getCenterX() - 5.f, unit->getCenterY() - 5.f);
            shard->iceOffsetX = 0.f;
            shard->iceOffsetY = 0.f;
            shard->angle = static_cast<float>(k) + start;
            shard->attachIceToTarget(unit);
            // Has to follow attachIceToTarget, which sets the timer to INT_MAX; the other way
            // round the ice would ignore duration.
            shard->timer = duration;
        }
        return;
    }
    for (int i = 0; i < 2 * n; ++i) {
        const std::shared_ptr<SpellEntity> shard = addShard(level, 0.f, 0.f);
        shard->iceOffsetX = randomFloatInRange(-unitWidth / 2.f, unitWidth / 2.f);
        shard->iceOffsetY = randomFloatInRange(-unitHeight / 2.f, unitHeight / 2.f);
        shard->angle = randomFloat() * 360.f;
        shard->attachIceToTarget(unit);
        shard->timer = duration;
    }
}

void SpellEntity::attachIceToTarget(const std::shared_ptr<Unit>& target)
{
    // A shard bonds to one unit at a time; a further call changes nothing, not even the timer.
    if (frozenTarget || !target)
        return;
    frozenTarget = target;
    const std::shared_ptr<Entity> self = shared_from_this();
    std::vector<std::shared_ptr<Entity>>& blocks = target->iceBlocks;
    if (std::find(blocks.begin(), blocks.end(), self) != blocks.end()) {
        LOG(L_INFO) << "SpellEntity::attachIceToTarget - ALREADY ATTACHED!";
        return;
    }
    // The shard must end up with a greater depth than its unit: 3 against 5 becomes 6, while 8
    // stays 8.
    if (depth <= target->depth)
        depth = target->depth + 1;
    blocks.push_back(self);
    // Lives until it is let go.
    timer = INT_MAX;
}

// Ends the bond on both sides and marks the shard dead; without a target it does nothing. The
// erase shifts iceBlocks, so a caller walking that list must not keep iterators across this call.
// It also drops the unit's reference while members are still to be written, so another owner has
// to hold the shard.
void SpellEntity::detachIceFromTarget()
{
    if (!frozenTarget)
        return;
    std::vector<std::shared_ptr<Entity>>& blocks = frozenTarget->iceBlocks;
    const auto listed = std::find_if(
        blocks.begin(), blocks.end(), [this](const std::shared_ptr<Entity>& e) { return e.get() == this; });
    if (listed != blocks.end()) {
        blocks.erase(listed);
    } else {
        LOG(L_ERROR) << "SpellEntity::detachIceFromTarget"
                     << ": the unit does not list this ice shard";
    }
    // A client learns of the thaw from its shards.
    if (isClientCopy() && frozenTarget->networked)
        frozenTarget->frozen = false;
    frozenTarget.reset();
    dead = true;
}

void SpellEntity::enterPortal(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return;
    const auto entry = contactCooldowns.find(other);
    const bool known = entry != contactCooldowns.end();
    Player* const player = caster && caster->type == EntityType::PLAYER ? static_cast<Player*>(caster.get()) : nullptr;
    if (player != nullptr && player->heldSpell && !known) {
        const std::shared_ptr<SpellEntity> portal = player->heldSpell;
        // This spends at most one charge, and only while burstCooldown is 0, so several entities
        // sent in quick succession cost one between them.
        teleportEntity(other, portal->getCenter());
        if (other->isUnit) {
            if (other->type == EntityType::SHOP_KEEPER) {
                if (auto* keeper = dynamic_cast<ShopKeeper*>(other.get()))
                    keeper->becomeHostile(true);
            }
            if (other == caster) {
                // The caster walked into its own entrance: the two ends trade places.
                portalFlash = true;
                // With the entrance at x = 100 and the exit at 400, the caster has just been sent
                // to 400 and the entrance now follows it there. They overlap at once, and the
                // longer hold recorded below keeps the caster from being sent straight back.
                std::swap(x, portal->x);
                std::swap(y, portal->y);
            }
        }
    }
    // The contact is recorded even when nothing was sent, for instance because the caster is no
    // player or holds no spell.
    if (known)
        ++entry->second;
    else
        contactCooldowns[other] = other == caster ? CASTER_PORTAL_HOLD : 1;
}

// Sets this side only, so a mutual link takes a call on each spell. Velocity and centre are copied
// as they are now; set them before linking.
void SpellEntity::linkTo(const std::shared_ptr<SpellEntity>& partner)
{
    linkedSpell = partner;
    baseVx = vx;
    baseVy = vy;
    lastCentreX = getCenterX();
    lastCentreY = getCenterY();
}

void SpellEntity::sendNextFloater(const std::shared_ptr<Entity>& target)
{
    const int n = static_cast<int>(floaters.size());
    if (n == 0)
        return;
    const FloaterHooks& orders = FloaterHooks::get();
    if (orders.isFree == nullptr || orders.orderAttack == nullptr) {
        if (!warnedFloaters.exchange(true)) {
            LOG(L_WARNING) << "SpellEntity::sendNextFloater"
                           << ": no floater orders are installed; none is sent";
        }
        return;
    }
    // Brings the index back into range, since stepFloaterSwarm may have shortened the list: with n
    // = 4, both 7 and -1 become 3.
    nextFloater = ((nextFloater % n) + n) % n;
    for (int c = 0; c < n; ++c) {
        // The search starts after the floater sent last and reaches that one at the end: with n =
        // 4 and nextFloater = 1 it tries 2, 3, 0, 1.
        const int i = (nextFloater + c + 1) % n;
        const std::shared_ptr<Entity> floater = floaters[static_cast<std::size_t>(i)].lock();
        if (floater && orders.isFree(*floater)) {
            orders.orderAttack(*floater, FLOATER_ATTACK_STEPS, target);
            nextFloater = i;
            return;
        }
    }
}

void SpellEntity::spawnCultistProjectiles()
{
    if (level == nullptr) {
        LOG(L_ERROR) << "SpellEntity::spawnCultistProjectiles"
                     << ": function has no effect if level is not set!";
        return;
    }
    // A new ring replaces the old one. The list is emptied before destroy() runs, so the loop
    // below walks a copy that nothing else can change.
    const std::vector<std::weak_ptr<Projectile>> previous = std::move(swarmProjectiles);
    swarmProjectiles.clear();
    for (const std::weak_ptr<Projectile>& member : previous) {
        if (const std::shared_ptr<Projectile> projectile = member.lock())
            projectile->destroy();
    }
    // Null when the caster is missing or is not a player.
    const std::shared_ptr<Player> creditedPlayer = std::dynamic_pointer_cast<Player>(caster);
    const std::shared_ptr<SpellEntity> self = std::static_pointer_cast<SpellEntity>(shared_from_this());
    for (int i = 0; i < CULTIST_RING_SIZE; ++i) {
        const int damage = randomInt() % 6 + 5;
        auto projectile = std::make_shared<Projectile>(x, y, 0.f, 0.f, Projectile::CULTIST, team, damage,
            static_cast<int>(DamageType::COLD), nullptr, Projectile::DEFAULT_TARGET_RANGE, creditedPlayer, nullptr);
        projectile->cultistLink = self;
        projectile->centerAt(getCenterX(), getCenterY());
        std::shared_ptr<Entity> entity = projectile;
        level->addEntity(entity);
        // The references are weak, so the swarm does not keep its projectiles alive.
        // stepCultistProjectileSwarm takes each slot's angle from its index and the radius from
        // the share still alive, so expired entries stay listed: 3 left of 6 halve the radius.
        swarmProjectiles.push_back(projectile);
    }
}

void SpellEntity::clipToWalls()
{
    // Converting NaN or an out-of-range float to int is undefined, hence this check and the clamps
    // before each cast.
    if (level == nullptr || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width))
        return;
    // Only columns inside the level can cut the spell, so the scan is held to them.
    const float columns = static_cast<float>(level->width);
    const int row = static_cast<int>(std::clamp(y / 16.f, -2.f, static_cast<float>(level->height) + 1.f));
    const int low = static_cast<int>(std::clamp(x / 16.f, 0.f, columns));
    // A spell wholly beside the level gives high below low, and neither loop runs. With x = 40 and
    // width = 100 the columns are 2 to 8.
    const int high = std::min(static_cast<int>(std::clamp(x / 16.f + width / 16.f, -1.f, columns)), level->width - 1);
    if (!facingLeft) {
        for (int i = low; i <= high; ++i) {
            if (level->isTileSolid(i, row)) {
                // The left edge stays put: for x = 40 and a solid column 5, the width becomes 80 -
                // 40 = 40.
                width = 16.f * static_cast<float>(i) - x;
                return;
            }
        }
        return;
    }
    // Facing left, the scan starts at the right end and that edge stays fixed: with x = 40, width
    // = 100 and column 5 solid, x becomes 96 and width 44.
    for (int i = high; i >= low; --i) {
        if (level->isTileSolid(i, row)) {
            const float right = x + width;
            x = 16.f * static_cast<float>(i + 1);
            width = right - x;
            return;
        }
    }
}

/*
 * Applies timed status effects to a unit, mirrors them between server and client, and turns
 * elemental build-up into burning, freezing, cold damage and arcs. New effects go through
 * addStatusEffect, which refuses, shortens or merges them before they join statusEffects;
 * updateStatusEffects then steps the list and drops what is over. Between machines the list
 * travels as two words of bits: getEntityState packs them, and setEntityState starts or ends
 * effects until the copy agrees. Ice blocks and arcs are made by two registered callbacks that all
 * units share, and without them those parts do nothing but log one warning.
 */
#include "entity/Unit.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace {

Unit::IceEncaser iceEncaser;
Unit::ArcMaker arcMaker;
std::atomic<bool> warnedIce { false };
std::atomic<bool> warnedArc { false };

// The whole points of a build-up, leaving the fraction; a build-up that is not a number starts afresh.
int takeWholePoints(float& buildup)
{
    // Infinity is reset as well as NaN: subtracting its floor would leave NaN behind.
    if (!std::isfinite(buildup)) {
        buildup = 0.f;
        return 0;
    }
    // A negative build-up also returns here and is kept, so later gains must first make up for it.
    if (buildup < 1.f)
        return 0;
    // 2.75 returns 2 and leaves 0.75 for the next call. Above a million the return value is
    // capped, yet the full whole part is still taken off.
    const float whole = std::floor(buildup);
    buildup -= whole;
    return whole >= 1e6f ? 1000000 : static_cast<int>(whole);
}

// (int) of an effect's level, saturated instead of overflowing.
int wholeLevel(float level)
{
    // The negated range test also catches NaN, which then fails both sign tests and gives 0.
    if (!(level > -1e9f && level < 1e9f))
        return level > 0.f ? 1000000000 : (level < 0.f ? -1000000000 : 0);
    return static_cast<int>(level);
}

} // namespace

// Hands back the previous callback, so a caller can put it back later. An empty one switches ice
// blocks off.
Unit::IceEncaser Unit::setIceEncaser(IceEncaser encaser)
{
    return std::exchange(iceEncaser, std::move(encaser));
}

Unit::ArcMaker Unit::setArcMaker(ArcMaker maker)
{
    return std::exchange(arcMaker, std::move(maker));
}

void Unit::encaseInIce(Unit& unit, int value)
{
    if (!iceEncaser) {
        // exchange returns the old value, so only the first caller logs, even with several
        // threads.
        if (!warnedIce.exchange(true)) {
            LOG(L_WARNING) << "Unit::encaseInIce"
                           << ": no ice maker is registered; frozen units get no ice blocks.";
        }
        return;
    }
    // The callback needs shared ownership. For a unit that no shared_ptr owns, lock() gives null
    // and nothing is made.
    const std::shared_ptr<Unit> self = std::static_pointer_cast<Unit>(unit.weak_from_this().lock());
    if (self && unit.level != nullptr)
        iceEncaser(self, *unit.level, value);
}

void Unit::inflictStatusEffect(int kind, int length, float strength, const std::shared_ptr<Entity>& instigator)
{
    auto effect = std::make_unique<StatusEffect>(
        std::static_pointer_cast<Unit>(weak_from_this().lock()), kind, length, strength);
    if (instigator)
        effect->setInstigator(instigator);
    addStatusEffect(std::move(effect));
}

void Unit::addStatusEffect(std::unique_ptr<StatusEffect> effect)
{
    if (!effect)
        return;
    // A dead unit accepts nothing but the dead effect, and an invulnerable one refuses even that.
    if ((dead && effect->type != STATUS_DEAD) || invulnerable)
        return;
    if (effect->type == STATUS_CHARMED && charmImmune)
        return;
    if (effect->type == STATUS_FROZEN) {
        const float r = freezeResistance;
        // Resistance is the share of the freeze that is cut away: 0.25 turns a duration of 60 into
        // 45. From 1 upwards nothing remains and the freeze is refused.
        if (r > 0.f) {
            const int shortened = static_cast<int>((1.f - r) * static_cast<float>(effect->duration));
            if (shortened <= 0) {
                // Each refused freeze raises the resistance a little further.
                freezeResistance = r + 0.05f;
                return;
            }
            effect->duration = shortened;
            effect->remaining = shortened;
        }
        // An accepted freeze leaves resistance above 1, so the next one is refused unless the
        // value has dropped in the meantime. This happens before the merge below, so a merged
        // freeze counts too.
        freezeResistance = 1.15f;
    }
    if (effect->unique) {
        // The running effect absorbs the new one, which is destroyed on return without ever being
        // started.
        if (StatusEffect* running = getStatusEffect(effect->type)) {
            running->merge(*effect);
            return;
        }
    }
    // The start runs before the effect is listed, so a lookup made during it does not find the new
    // effect.
    effect->startOrEndEffect(true);
    statusEffects.push_back(std::move(effect));
}

StatusEffect* Unit::getStatusEffect(int kind) const
{
    // Inactive effects may still be listed. Skipping them lets addStatusEffect append a fresh
    // effect of the same kind instead of merging into one that is over.
    for (const auto& effect : statusEffects)
        if (effect && effect->type == kind && effect->isActive())
            return effect.get();
    return nullptr;
}

void Unit::removeStatusEffect(int kind)
{
    // Only ends the effect. Erasing is left to updateStatusEffects, so this does not shift the
    // list under a caller that is walking it.
    if (StatusEffect* effect = getStatusEffect(kind))
        effect->startOrEndEffect(false);
}

void Unit::updateStatusEffects()
{
    // Finished effects are moved here and ended after the loop, so whatever their end does to the
    // list cannot disturb the walk.
    std::vector<std::unique_ptr<StatusEffect>> dropped;
    bool sawDead = false;
    for (std::size_t i = 0; i < statusEffects.size();) {
        StatusEffect* effect = statusEffects[i].get();
        if (effect == nullptr) {
            statusEffects.erase(statusEffects.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        effect->step();
        // A step only ever appends to the list, but find the effect again should anything have moved it.
        if (i >= statusEffects.size() || statusEffects[i].get() != effect) {
            std::size_t j = 0;
            while (j < statusEffects.size() && statusEffects[j].get() != effect)
                ++j;
            // The effect is gone from the list, so its pointer must not be used again. Index i
            // stays put and the loop looks at whatever holds that slot now.
            if (j == statusEffects.size())
                continue;
            i = j;
        }
        if (effect->type == STATUS_DEAD)
            sawDead = true;
        if ((dead && effect->type != STATUS_DEAD) || effect->ended || effect->fadeSteps == 0) {
            dropped.push_back(std::move(statusEffects[i]));
            statusEffects.erase(statusEffects.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (auto& effect : dropped)
        effect->startOrEndEffect(false);
    dropped.clear();

    // A dead effect dropped in this same pass still counts as seen, so its replacement waits for
    // the next update.
    if (dead && !sawDead)
        inflictStatusEffect(STATUS_DEAD, 60, 1.f, nullptr);

    const float boxX = altHitboxEnabled ? x + collisionBox.offsetX : x;
    const float boxY = altHitboxEnabled ? y + collisionBox.offsetY : y;
    const float boxW = altHitboxEnabled ? collisionBox.width : width;
    const float boxH = altHitboxEnabled ? collisionBox.height : height;
    for (std::size_t i = 0; i < iceBlocks.size();) {
        const std::shared_ptr<Entity> block = iceBlocks[i];
        if (!block) {
            iceBlocks.erase(iceBlocks.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const sf::Vector2f offset = block->getIceAttachOffset();
        block->centerAt(boxX + boxW / 2.f + offset.x, boxY + boxH / 2.f + offset.y);
        ++i;
    }
}

bool Unit::inflictStatusEffectNetworked(bool sendToClient, int kind, int length, float strength)
{
    const bool player = type == EntityType::PLAYER;
    // The effect is applied here for a locally controlled player on its client, for a non-player
    // on the server, or when neither side flag is set. Other cases are sent to the client or
    // return false, such as a non-player on a client, whose effects arrive through the state
    // flags.
    if ((isClientSide && player && locallyControlled && !sendToClient) || (isServerSide && !player)
        || (!isClientSide && !isServerSide)) {
        inflictStatusEffect(kind, length, strength, nullptr);
        return true;
    }
    if (isServerSide && player && sendToClient) {
        sendStatusEffectToClient(std::make_unique<StatusEffect>(
            std::static_pointer_cast<Unit>(weak_from_this().lock()), kind, length, strength));
        return true;
    }
    return false;
}

void Unit::setStatusEffectActive(int kind, bool active)
{
    if (!isKnownStatusEffectType(kind))
        return;
    const bool has = hasStatusEffect(kind);
    if (active && !has) {
        // The state says the effect runs: its authority has judged the unit's resistance to it, so a copy frozen a
        // moment ago (whose own resistance would refuse a new freeze for a while) takes this one all the same.
        if (kind == STATUS_FROZEN)
            freezeResistance = 0.f;
        // The flags carry neither length nor strength, so fixed values stand in. A later state
        // with the bit clear ends the effect.
        inflictStatusEffect(kind, 9999, kind == STATUS_REGENERATION ? 0.02f : 1.f, nullptr);
    } else if (!active && has)
        removeStatusEffect(kind);
}

void Unit::updateStatusEffectFlags()
{
    std::uint32_t word0 = 0;
    std::uint32_t word1 = 0;
    for (const auto& effect : statusEffects) {
        if (!effect)
            continue;
        // Shifting a 32-bit value by 32 or more is undefined, hence the split: kind 5 sets bit 5
        // of the first word, kind 32 sets bit 0 of the second.
        const std::int32_t t = effect->type;
        if (t >= 0 && t < 32)
            word0 |= std::uint32_t(1) << t;
        else if (t >= 32 && t < 64)
            word1 |= std::uint32_t(1) << (t - 32);
    }
    entityState.statusEffectFlags = word0;
    entityState.statusEffectFlags2 = word1;
}

void Unit::applyStatusEffectFlags(const EntityState& state)
{
    // Clear bits are passed on too, since they are what ends effects the sender no longer has.
    for (int t = 0; t < 32; ++t)
        setStatusEffectActive(t, (state.statusEffectFlags >> t) & 1u);
    // Only bit 0 of the second word names a kind (Godfist); setStatusEffectActive ignores the rest.
    for (int t = 0; t < 32; ++t)
        setStatusEffectActive(32 + t, (state.statusEffectFlags2 >> t) & 1u);
}

void Unit::applyElementalBuildup(float fire, float cold, float lightning, float scale, bool critical,
    const std::shared_ptr<Entity>& source, const std::shared_ptr<Entity>& instigator)
{
    // Written as negated comparisons so that NaN counts as no build-up. One positive element is
    // enough to go on.
    if ((!(fire > 0.f) && !(cold > 0.f) && !(lightning > 0.f)) || isClientSide || level == nullptr)
        return;
    const std::int32_t arcTeam = source ? source->team : (instigator ? instigator->team : 2);

    fireBuildup += fire * scale;
    coldBuildup += cold * scale;
    lightningBuildup += lightning * scale;
    const int nFire = takeWholePoints(fireBuildup);
    const int nCold = takeWholePoints(coldBuildup);
    // Each whole cold point adds a tenth to the chance: 3 points freeze when the random number is
    // at most 0.3. No number is drawn without a point.
    const bool freeze = nCold > 0 && static_cast<float>(nCold) * 0.1f >= randomCanonical();
    const int nLightning = takeWholePoints(lightningBuildup);

    // A server-side player takes its effects on its own client.
    const bool applyHere = !(isServerSide && type == EntityType::PLAYER);
    // Each fire point adds 20 to the length, so 3 points burn for 60.
    if (nFire > 0 && applyHere)
        inflictStatusEffect(STATUS_BURNING, static_cast<int>(std::min(nFire, 100000000) * 20), 0.05f, nullptr);
    if (freeze && !frozen && applyHere)
        inflictStatusEffect(STATUS_FROZEN, 60, 1.f, nullptr);
    // Cold damage does not depend on applyHere, so a server-side player is still hurt here.
    if (nCold > 0) {
        DamageInfo info;
        info.damage = nCold;
        info.type = DamageType::COLD;
        info.critical = critical;
        info.source = weak_from_this().lock();
        info.instigator = instigator;
        hurtOrPredict(info, isClientSide);
    }
    // The level is tested again because the cold damage has run since the check at the top.
    if (nLightning > 0 && level != nullptr) {
        if (!arcMaker) {
            if (!warnedArc.exchange(true)) {
                LOG(L_WARNING) << "Unit::applyElementalBuildup"
                               << ": no electric arc maker is registered; lightning build-up makes no arcs.";
            }
            return;
        }
        const float ax = facingLeft ? x : x + width - 6.f;
        std::shared_ptr<Entity> arc = arcMaker(ax, y + 10.f, facingLeft ? -1 : 1, arcTeam, instigator);
        if (!arc)
            return;
        level->addEntity(arc);
        // The arc may come from its maker already linked to a target. That holder must let go of
        // it before this unit takes over the link.
        if (Entity* held = arc->getProjectileLink(ProjectileLink::TARGET)) {
            if (const std::shared_ptr<Entity> holder = held->weak_from_this().lock())
                holder->detachTargetProjectile(arc);
        }
        attachSourceProjectile(arc);
        attachTargetProjectile(arc);
        arc->centerAt(getCenterX(), getCenterY());
        arc->buildArcSegments(nLightning);
    }
}

EntityState& Unit::getEntityState()
{
    // The flags must be packed before the base class hands out the state, or it would carry those
    // of an earlier call.
    updateStatusEffectFlags();
    return Entity::getEntityState();
}

void Unit::setEntityState(const EntityState& state)
{
    // Runs before the velocity check, so a state refused below still updates the effects.
    applyStatusEffectFlags(state);
    // A unit's dx and dy are its velocity: one far faster than any body moves would carry the copy off the floor
    // within a step of interpolation.
    if (!(std::fabs(state.dx) <= MAX_RECEIVED_SPEED) || !(std::fabs(state.dy) <= MAX_RECEIVED_SPEED)) {
        // One flag serves all units, so a single refusal is logged per run. NaN velocities end up
        // here too.
        static std::atomic<bool> logged { false };
        if (!logged.exchange(true)) {
            LOG(L_WARNING) << "Unit::setEntityState"
                           << ": refused the position, velocity and hit points of a state of "
                           << getEntityStringIdentifier(type) << " whose velocity is out of reach";
        }
        return;
    }
    Entity::setEntityState(state);
}

bool Unit::isBurning()
{
    return hasStatusEffect(STATUS_BURNING) || burning;
}

void Unit::applyStatusEffectStats(StatusEffect& effect, bool start)
{
    // The end must undo exactly what the start did, so effect.level has to stay the same in
    // between. At level 2, STATUS_SPEEDY adds 0.2 and later takes 0.2 away.
    const int sign = start ? 1 : -1;
    const int whole = wholeLevel(effect.level);
    switch (effect.type) {
    case STATUS_SPEEDY:
        speed += static_cast<float>(sign) * effect.level * 0.1f;
        break;
    case STATUS_STONE_SKIN:
    case STATUS_CORRUPTED_FAIRY_FIRE:
        armor += sign * whole;
        break;
    case STATUS_FAIRY_FIRE:
        armor -= sign * whole;
        break;
    case STATUS_STRENGTH:
    case STATUS_BERSERK:
        strengthBonus += sign * whole;
        break;
    case STATUS_SLOWED:
        if (start) {
            // Never slowed below 0.015: the clamped level is what the end gives back.
            if (speed > 0.015f && speed - effect.level < 0.015f)
                effect.level = speed - 0.015f;
            // With speed 0.05 and level 0.1, the level has been cut to 0.035: speed drops to 0.015
            // and returns to 0.05 at the end.
            speed -= effect.level;
        } else {
            speed += effect.level;
        }
        break;
    default:
        break;
    }
}

// The player's own damage rules: whether a hit lands, what it does on the way in, and the hand-over to the unit's
// hurt. The after-effects of a landed hit are in PlayerDamageEffects.cpp.
#include "player/Player.h"
#include "player/WornAttributes.h"

#include "base/Log.h"
#include "base/Random.h"
#include "character/PetDog.h"
#include "combat/CombatText.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

namespace {

constexpr int COMBAT_WORD_KIND = 14;
// The worn item whose explosion affinity tames the player's own explosions.
constexpr int HOLY_SHIELD_PARTICLE = 9;
// Cost in block meter of the largest hit.
constexpr std::int32_t MAX_BLOCK_COST = 33;
// A block taken within this many steps of raising the guard is a timed block.
constexpr std::int32_t REFLECT_WINDOW_STEPS = 20;
constexpr std::uint8_t BULWARK_COOLDOWN = 120;

// The network id a hurt report names an entity by: -1 for none or one that is not replicated.
std::int32_t reportedNetId(const std::shared_ptr<Entity>& entity)
{
    return entity && entity->networked ? entity->netId : -1;
}

bool isElemental(DamageType type)
{
    return type == DamageType::FIRE || type == DamageType::COLD || type == DamageType::POISON
        || type == DamageType::ELECTRIC;
}

// One combat word over the player per hit: the first word clears the flag.
void showWord(Player& player, bool& show, const char* word)
{
    if (!show || player.level == nullptr)
        return;
    show = false;
    auto text = std::make_shared<CombatText>(
        player.getCenterX(), player.getCenterY(), player.level, COMBAT_WORD_KIND, false, player.playerIndex);
    text->setText(word);
    std::shared_ptr<Entity> entity = text;
    player.level->addEntity(entity);
}

// The unit behind the hit: the source itself, or the wielder of a weapon.
std::shared_ptr<Unit> attackerOf(const std::shared_ptr<Entity>& source)
{
    if (!source)
        return nullptr;
    if (source->isUnit)
        return std::static_pointer_cast<Unit>(source);
    if (source->type == EntityType::WEAPON) {
        if (const auto weapon = std::dynamic_pointer_cast<Weapon>(source))
            return weapon->parent;
    }
    return nullptr;
}

} // namespace

int Player::hurt(DamageInfo& info)
{
    DamageInfo hit = info;
    // A replayed report names its instigator by network id: only a unit can be credited with a hit.
    if (isReplayingHurt && hit.instigator && !hit.instigator->isUnit) {
        LOG(L_WARNING) << "Player::hurt"
                       << ": the reported instigator (net id " << hit.instigator->netId
                       << ") is not a unit; the hit is replayed without it";
        hit.instigator = nullptr;
    }
    std::shared_ptr<Unit> attacker = attackerOf(hit.source);

    if (hit.source && hit.source->type != EntityType::SPIKES && hit.source->type != EntityType::SPIKE_TRAP) {
        // Stomping and sprinting bodies only feel spikes.
        if (perks.stomping || sprintTimer > 0)
            return 0;
        const std::shared_ptr<Item>& worn = inventory.equipment[EXPLOSION_AFFINITY_SLOT];
        if (hit.source->type == EntityType::SPELL && carriesAttribute(worn, ATTRIBUTE_EXPLOSION_AFFINITY)) {
            if (const auto spell = std::dynamic_pointer_cast<SpellEntity>(hit.source)) {
                if (spell->caster && spell->caster->team == team)
                    return 0;
                if (spell->spellType == SpellEntity::EXPLOSION)
                    hit.damage = std::max(hit.damage / 3, 1);
            }
        }
    }

    // A hit of the player's own making has no attacker: the player is credited and nobody is hit back.
    if (hit.source.get() == this) {
        hit.instigator = std::move(hit.source);
        hit.source = nullptr;
        attacker = nullptr;
    }

    if (isSlowTeleporting || isEnteringExit || isArrivalPending || invulFrames > 0 || incorporealFrames > 0
        || debugFlying || (level != nullptr && level->isIntermission))
        return 0;

    if (isServerSide && !isReplayingHurt) {
        // The client decides over its own player; the server only says whether the hit could land.
        return canBeHurt(hit, false);
    }
    if (isServerSide) {
        if (Log::reportingLevel > 3) {
            std::ostringstream meta;
            DamageInfo::toString(meta, hit);
            LOG(L_SERVER) << "Simulating hurt on player. meta=" << meta.str();
        }
    } else if (isClientSide) {
        const std::int32_t sourceNetId = reportedNetId(hit.source);
        const std::int32_t instigatorNetId = reportedNetId(hit.instigator);
        LOG(L_CLIENT) << "Player::hurt"
                      << ": hurt event sourceNetId=" << sourceNetId << " instigatorNetId=" << instigatorNetId;
        hurtEvents.push_back(
            { hit.damage, static_cast<std::int32_t>(hit.type), hit.critical, sourceNetId, instigatorNetId });
    }

    bool show = forceCombatText || (!isServerSide && level != nullptr);

    if (isElemental(hit.type)) {
        if (perks.elementalResistChance != 0 && randomFloat() < 0.15f) {
            showWord(*this, show, "resist");
            return 2;
        }
        if (perks.holyShield > 0 && hasStatusEffect(STATUS_DIVINE_AURA)) {
            if (!isClientSide && level != nullptr) {
                std::shared_ptr<Entity> sparkle
                    = makeParticleNetEvent(getCenter(), sf::Vector2f(1.f, 1.f), HOLY_SHIELD_PARTICLE, 5, 0, false);
                level->addEntity(sparkle);
            }
            // Three quarters of the hit, the lost fraction rounding up by chance.
            const float kept = static_cast<float>(hit.damage) * 0.75f;
            const float whole = std::floor(kept);
            hit.damage = static_cast<std::int32_t>(whole) + (randomFloat() < kept - whole ? 1 : 0);
            if (hit.damage < 1) {
                showWord(*this, show, "resist");
                return 2;
            }
        }
    }

    if (hit.type == DamageType::PHYSICAL) {
        if (isRolling) {
            showWord(*this, show, "dodge");
            if (level != nullptr)
                playSharedSound("player/dodge.wav");
            return 3;
        }
        if (randomFloat() < evasionChance) {
            showWord(*this, show, "miss");
            return 3;
        }
        if (!isSkeleton && isBlocking) {
            const float cost = static_cast<float>(std::min(hit.damage, MAX_BLOCK_COST));
            if (blockMeter >= cost) {
                blockMeter -= cost;
                if (show) {
                    if (isServerSide != isClientSide) {
                        LOG_SIDE(isServerSide, isClientSide) << "Player::hurt"
                                                             << ": Block CombatText!";
                    }
                    playSharedSound("player/blade_hit1.wav");
                    showWord(*this, show, "block");
                }
                if (!attacker)
                    return 2;
                const bool attackerRight = attacker->getCenterX() > getCenterX();
                attacker->applyForce(attackerRight ? 1.f : -1.f, -1.f);
                attacker->stun();
                if (perks.reflectBlocks != 0 && blockHeldSteps < REFLECT_WINDOW_STEPS) {
                    if (!isClientSide) {
                        onReflectBlock(attacker, hit);
                    } else {
                        combatEvents.push_back({ attacker->netId, hit.damage, static_cast<std::int32_t>(hit.type),
                            hit.critical, hit.source, std::dynamic_pointer_cast<Player>(hit.instigator) });
                    }
                }
                return 2;
            }
            // The guard breaks and the hit lands in full.
            blockMeter = 0.f;
        } else if (!isSkeleton && perks.autoBlockChance > 0.f && randomFloat() < perks.autoBlockChance) {
            showWord(*this, show, "auto-block");
            return 2;
        }
    }

    removeStatusEffect(STATUS_STEALTH);
    if (hit.type != DamageType::POISON)
        dropCarriedUnits();

    if (hit.damage >= 1 && mortalCount > 0) {
        // A mortal wound: the whole of the maximum health, past every perk.
        hit.damage = static_cast<std::int32_t>(maxHp);
        hit.type = DamageType::PURE;
    } else if (hit.type != DamageType::PURE) {
        if (perks.rechargingShield && bulwarkCooldown == 0 && hit.damage > 1) {
            hit.damage = std::max(hit.damage - (randomInt() % 4 + 1), 1);
            bulwarkCooldown = BULWARK_COOLDOWN;
        }
        if (perks.berserkDamageReduction != 0 && hasStatusEffect(STATUS_BERSERK))
            hit.damage = std::max(hit.damage - (randomInt() % 3 + 3), 1);
        if (hasStatusEffect(STATUS_FIRE_SHIELD)) {
            if (attacker && !isReplayingHurt) {
                const std::shared_ptr<Entity> self = shared_from_this();
                DamageInfo burn(fireShieldPower + 1, static_cast<int>(DamageType::FIRE), false, self, nullptr);
                attacker->hurt(burn);
                attacker->inflictStatusEffect(STATUS_BURNING, 60, 0.05f, self);
            }
            if (hit.type == DamageType::FIRE)
                hit.damage = std::max(static_cast<std::int32_t>(static_cast<float>(hit.damage) * 0.25f), 1);
        }
    }
    // Blood follows the hit as it stands before the pet takes its share.
    const std::int32_t bloodDamage = hit.damage;

    if (perks.petDamageSplit && petDog && !petDog->dead && hit.damage > 2 && hit.type != DamageType::PURE) {
        std::int32_t share = std::max(1, static_cast<std::int32_t>(static_cast<float>(hit.damage) * 0.3333f));
        share = std::min(share, static_cast<std::int32_t>(petDog->hp + 1.f));
        DamageInfo petHit(share, static_cast<int>(hit.type), hit.critical, hit.source, hit.instigator);
        petDog->hurt(petHit);
        hit.damage -= share;
    }

    const float hpBefore = hp;
    const bool deadBefore = dead;
    // A stagger during the hit stuns only once the hit has woken the player (below).
    holdingHitStun = true;
    hitStunHeld = false;
    const int result = Unit::hurt(hit);
    holdingHitStun = false;
    const float damageTaken = hpBefore - hp;
    if (isReplayingHurt) {
        // The client's hit points and dead flag stay authoritative.
        hp = hpBefore;
        dead = deadBefore;
    }
    if (result != 1)
        return result;

    // A landed hit wakes a stunned player; a stagger it gave him stuns him afresh.
    if (hit.type != DamageType::PURE) {
        for (const auto& effect : statusEffects)
            if (effect && effect->type == STATUS_STUNNED)
                effect->startOrEndEffect(false);
    }
    if (hitStunHeld) {
        hitStunHeld = false;
        stun();
    }
    stealthCounter = 0;
    exitEnterSteps = 0;
    hurtFlashTimer = 10;

    if (hasStatusEffect(STATUS_HOLY_SPIRIT) && perks.secondChance != 0 && hpBefore > 0.f && dead) {
        // Second Chance takes the fatal hit back once.
        playLocalSound("player/hurt1.wav");
        dead = deadBefore;
        hp = hpBefore;
        removeStatusEffect(STATUS_HOLY_SPIRIT);
        invulFrames = 100;
        if (level != nullptr) {
            std::shared_ptr<Entity> sound = makeSoundNetEvent("player/revive1.wav", getCenter(), playerIndex);
            level->addEntity(sound);
        }
    }

    if (hit.type == DamageType::PHYSICAL) {
        playSharedSound("player/hurt1.wav");
        if (currentWeapon && currentWeapon->isAttacking())
            stopAttack();
        onLadder = false;
        isHoldingLedge = false;
        knockBackFrom(hit.source.get());
    } else if (hit.type == DamageType::ACID && level != nullptr) {
        playSharedSound("player/hurt2.wav");
        playSharedSound("misc/acid_hurt.wav");
    }

    if (hit.type != DamageType::POISON) {
        if (!isSkeleton && level != nullptr) {
            const sf::Vector2f centre = getCenter();
            for (std::int32_t i = 0; i < std::min(bloodDamage, 10); ++i)
                level->addParticle(centre.x, centre.y, 0, crushed ? 57005u : 0u, crushed);
        }
        if (isCasting && (perks.uninterruptibleCasting == 0 || isSkeleton))
            interruptCast();
    }

    if (hit.type != DamageType::PURE) {
        // Reported hits can be huge: the step's sum stops at the int limits.
        const double sum = static_cast<double>(damageTakenThisStep) + static_cast<double>(damageTaken);
        damageTakenThisStep
            = static_cast<std::int32_t>(std::clamp(sum, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
        if (isClientSide && berserkAttributeCount > 0 && randomInt() % 10 == 0)
            goBerserk(false);
    }

    if (attacker)
        retaliateAgainst(attacker, hit);

    if (armorIncorporealCount > 0 && hit.type != DamageType::PURE && hit.damage > 2 && randomFloat() < 0.25f
        && incorporealFrames == 0) {
        incorporealFrames = 120;
        releaseGrabber();
    }

    if (isSkeleton)
        skeletonTimer = 0.f;
    perks.roarCooldown = 0;

    if (isOutOfPlay())
        recordFinalDeath(hit);
    return 1;
}

void Player::stun()
{
    if (holdingHitStun) {
        hitStunHeld = true;
        return;
    }
    inflictStatusEffectNetworked(false, STATUS_STUNNED, HIT_STUN_STEPS, 1.f);
}

// The perks and game events that hang on the swings: the Godfist of the Fist tree, the Divine Weapon of the Holy
// tree, the elemental enchantments, and coin healing. On the server the player's copy only queues a game event
// for its own client, whose handler calls the same operation on the client's player.
#include "player/Player.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "combat/Skill.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "level/NetGameEvent.h"
#include "net/events/NetEvent.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int COIN_HEAL_PARTICLE = 8;
constexpr float TWO_PI = 6.2831855f;

// Queues a game event without payload for the player's own client.
void sendToOwnClient(Player& player, NetGameEvent::Kind kind)
{
    if (player.level == nullptr)
        return;
    NetGameEvent event;
    event.kind = kind;
    event.targetClient = player.playerIndex;
    player.level->gameEvents.push_back(std::move(event));
}

// The player's status effect of the kind for one step, held until something ends it: a new one when none is
// present, and a present one that has run down to no time is started again with one step.
void grantHeldEffect(Player& player, int kind)
{
    if (StatusEffect* effect = player.getStatusEffect(kind)) {
        if (effect->duration == 0) {
            effect->startOrEndEffect(true);
            effect->duration = 1;
            effect->remaining = 1;
        }
        return;
    }
    player.addStatusEffect(
        std::make_unique<StatusEffect>(std::static_pointer_cast<Unit>(player.shared_from_this()), kind, 1, 1.f));
}

bool isEnchantment(std::int32_t kind)
{
    return std::find(enchantmentStatusTypes.begin(), enchantmentStatusTypes.end(), kind)
        != enchantmentStatusTypes.end();
}

} // namespace

void Player::doCoinHeal(std::int32_t coins)
{
    if (coinHeal == 0 || coins <= 0)
        return;
    std::int32_t healed = 0;
    for (std::int32_t i = 0; i < coins; ++i)
        if (randomFloat() < 0.25f)
            ++healed;
    if (healed == 0)
        return;
    if (isServerSide != isClientSide) {
        LOG(L_ERROR) << "Player::doCoinHeal"
                     << ": totalCoinHeal=" << healed;
    }
    heal(healed);
    if (level != nullptr && level->areParticlesEnabled()) {
        const float px = x + randomFloat() * width;
        const float py = y + randomFloat() * height;
        level->addParticle(px, py, COIN_HEAL_PARTICLE, 0, false);
    }
}

void Player::onSwingStart()
{
    if (isSkeleton || godfistPending || !perks.godfistEnabled)
        return;
    const bool charged = isServerSide ? godfistSwing : hasStatusEffect(STATUS_GODFIST);
    if (!charged || currentWeapon == nullptr || !currentWeapon->hasCloseCombatFlag())
        return;
    if (!isServerSide && !isClientSide) {
        if (StatusEffect* godfist = getStatusEffect(STATUS_GODFIST))
            godfist->startOrEndEffect(false);
    }
    if (isServerSide)
        sendToOwnClient(*this, NetGameEvent::GOD_FIST_DEACTIVATE);
    if (level != nullptr)
        triggerGodFist(false);
    comboHashes.clear();
    godfistSwing = false;
}

void Player::setGodFist(bool forced)
{
    if (isServerSide) {
        sendToOwnClient(*this, NetGameEvent::GOD_FIST_ACTIVATE);
        godfistSwing = true;
        return;
    }
    if (isClientSide && !forced)
        return;
    grantHeldEffect(*this, STATUS_GODFIST);
}

void Player::triggerGodFist(bool forced)
{
    if (isClientSide) {
        if (!forced)
            return;
        chargeGlow = 0.f;
    } else if (isServerSide && level != nullptr) {
        sendToOwnClient(*this, NetGameEvent::GOD_FIST_TRIGGER);
    }
    spawnGodFistGlow();
}

void Player::spawnGodFistGlow()
{
    chargeGlowOffsets.clear();
    const float behind = facingLeft ? 50.f : -50.f;
    for (int i = 0; i < 9; ++i) {
        const float distance = randomFloat() * 40.f;
        const float angle = randomFloat() * TWO_PI;
        chargeGlowOffsets.emplace_back(std::cos(angle) * distance + behind, std::sin(angle) * distance);
    }
}

void Player::activateDivineWeapon()
{
    if (isServerSide) {
        sendToOwnClient(*this, NetGameEvent::DIVINE_WEAPON_ACTIVATE);
        return;
    }
    grantHeldEffect(*this, STATUS_DIVINE_AURA);
}

void Player::releaseDivineWeapon(float swingDuration)
{
    if (isSkeleton || perks.divineWeapon <= 0)
        return;
    const bool divine = isServerSide ? divineSwing : hasStatusEffect(STATUS_DIVINE_AURA);
    if (!divine || currentWeapon == nullptr)
        return;
    if (currentWeapon->attackScript && currentWeapon->attackScript->useAimOrigin)
        return;

    if (!isServerSide) {
        removeStatusEffect(STATUS_DIVINE_AURA);
        ResourceManager::playSoundAt("misc/throw.wav", getCenterX(), getCenterY());
    }
    if (level != nullptr && !isClientSide) {
        const int base = std::max(1, static_cast<int>(swingDuration * 0.1f));
        int damage = 0;
        const auto skill = std::find_if(skills.begin(), skills.end(),
            [](const std::unique_ptr<Skill>& s) { return s != nullptr && s->type == Skill::DIVINE_WEAPON; });
        if (skill != skills.end()) {
            const int lo = (*skill)->minDamage;
            const int hi = (*skill)->maxDamage;
            // A range of one value (or a reversed one) adds nothing random.
            damage = lo + base + (hi > lo ? randomInt() % (hi - lo + 1) : 0);
        } else {
            damage = base + static_cast<int>(static_cast<float>(getStat(5)) * 0.5f + static_cast<float>(randomInt() % 3));
        }
        const std::shared_ptr<Player> self = std::static_pointer_cast<Player>(shared_from_this());
        auto light = std::make_shared<Projectile>(currentWeapon->x, currentWeapon->y, facingLeft ? -4.f : 4.f, 0.f,
            Projectile::SWORD_LASER, team, damage, static_cast<int>(DamageType::PURE), nullptr,
            Projectile::DEFAULT_TARGET_RANGE, self, nullptr);
        std::shared_ptr<Entity> entity = light;
        level->addEntity(entity);
        light->setInstigator(self);
        light->copyWeaponSprite(currentWeapon);
        std::shared_ptr<Entity> sound = makeSoundNetEvent("misc/throw.wav", light->getCenter(), playerIndex);
        level->addEntity(sound);
        // The light flies at the height of the player's body, never above its top or below its feet.
        if (y < light->y)
            light->y = y;
        else
            light->y = std::min(y + height - 1.f - light->height, light->y);
    }
    divineWeaponPending = false;
    divineSwing = false;
}

void Player::addEnchantment(float power, std::int32_t statusType)
{
    if (!isEnchantment(statusType)) {
        LOG(L_ERROR) << "Player::addEnchantment"
                     << ": type=" << statusType << " is not an enchantment status effect!";
        return;
    }
    if (StatusEffect* present = getStatusEffect(statusType)) {
        present->level = std::max(present->level, power);
    } else {
        auto effect = std::make_unique<StatusEffect>(
            std::static_pointer_cast<Unit>(shared_from_this()), statusType, 1337, power);
        effect->permanent = true;
        addStatusEffect(std::move(effect));
    }

    // The list keeps its order of arrival, so the oldest enchantments are the first to end. Ended effects still
    // listed count too.
    const auto slots = static_cast<std::ptrdiff_t>(perks.enchantLevel);
    std::ptrdiff_t count = std::count_if(statusEffects.begin(), statusEffects.end(),
        [](const std::unique_ptr<StatusEffect>& e) { return e != nullptr && isEnchantment(e->type); });
    for (std::size_t i = 0; i < statusEffects.size() && count > slots; ++i) {
        const StatusEffect* listed = statusEffects[i].get();
        if (listed == nullptr || !isEnchantment(listed->type))
            continue;
        if (StatusEffect* present = getStatusEffect(listed->type))
            present->startOrEndEffect(false);
        --count;
    }
}

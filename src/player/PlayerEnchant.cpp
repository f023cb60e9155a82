// Enchanting, mana orbs, the cast target and held spells.
#include "player/Player.h"
#include "player/PlayerManaOrbs.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/Translation.h"
#include "combat/ManaOrb.h"
#include "combat/Projectile.h"
#include "combat/Skill.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint8_t NO_PLAYER = 4;

// Mana orb elements.
constexpr int ORB_NONE = -1;
constexpr int ORB_FIRE = 0;
constexpr int ORB_ICE = 1;
constexpr int ORB_LIGHTNING = 2;
// A player keeps at most this many orbs of one element circling it.
constexpr int MAX_ORBS_PER_ELEMENT = 2;
constexpr float ORB_DISTANCE = 80.f;

// Item kinds the enchanting looks at.
constexpr std::int32_t ITEM_BOMB = 100;
constexpr std::int32_t ITEM_BOOMERANG = 101;
constexpr std::int32_t ITEM_ENCHANTED_BOOMERANG = 102;
constexpr std::int32_t ITEM_SNOWBALL = 103;
constexpr std::int32_t ITEM_THROWING_DAGGER = 104;

// The orb element a summoning skill stores.
int summonElementOf(SkillType type)
{
    switch (type) {
    case Skill::FIRE_SHIELD:
    case Skill::FIREBALL:
    case Skill::FLAME_PILLAR:
        return ORB_FIRE;
    case Skill::ICEBALL:
    case Skill::BLUE_FIREBOLT:
        return ORB_ICE;
    case Skill::LIGHTNING:
    case Skill::CHAIN_LIGHTNING:
        return ORB_LIGHTNING;
    default:
        return ORB_NONE;
    }
}

// The orb element a skill may be cast from (a Flame Pillar may store fire but not release it).
int castElementOf(SkillType type)
{
    return type == Skill::FLAME_PILLAR ? ORB_NONE : summonElementOf(type);
}

std::shared_ptr<ManaOrb> asOrb(const std::shared_ptr<Entity>& entity)
{
    if (!entity || entity->type != EntityType::MANA_ORB)
        return nullptr;
    return std::static_pointer_cast<ManaOrb>(entity);
}

// The first orb circling the player that its selected skill can be cast from; null when none.
std::shared_ptr<ManaOrb> orbToCastFrom(Player& player)
{
    const Skill* skill = player.getCurrentSkill();
    const int element = skill != nullptr ? castElementOf(skill->type) : ORB_NONE;
    if (element == ORB_NONE)
        return nullptr;
    for (const std::shared_ptr<Entity>& entity : player.manaOrbs) {
        const std::shared_ptr<ManaOrb> orb = asOrb(entity);
        if (orb && orb->kind == element)
            return orb;
    }
    return nullptr;
}

// A ranged item that is used up when thrown keeps no brand.
bool brandable(const std::shared_ptr<Item>& ranged)
{
    return ranged && ranged->itemType != ITEM_BOMB && ranged->itemType != ITEM_SNOWBALL
        && ranged->itemType != ITEM_THROWING_DAGGER;
}

} // namespace

void Player::enchant()
{
    Skill* skill = getCurrentSkill();
    if (skill == nullptr) {
        LOG(L_ERROR) << "Player::enchant(): invalid skill: " << currentSkill;
        return;
    }
    // "Elemental Adept" lets a stronger spell give a stronger enchantment.
    const float power = perks.twoEnchantments != 0
        ? static_cast<float>(std::max(1, static_cast<std::int32_t>(skill->level) + skill->tier))
        : 1.f;
    const std::shared_ptr<Item> melee = inventory.getMeleeSlot(0);
    const std::shared_ptr<Item> ranged = inventory.getRangeSlot(0);

    auto elemental = [&](std::int32_t status, std::int32_t attribute) {
        addEnchantment(power, status);
        // "Rune Scribe" etches the element into the weapons too.
        if (perks.weaponRunes != 0) {
            brandItem(melee, attribute);
            if (brandable(ranged))
                brandItem(ranged, attribute);
        }
    };

    switch (skill->type) {
    case Skill::FIRE_SHIELD:
    case Skill::FIREBALL:
    case Skill::FLAME_PILLAR:
        elemental(STATUS_FIRE_ENCHANTED, ATTRIBUTE_BURN);
        break;
    case Skill::ICEBALL:
    case Skill::FROST_NOVA:
    case Skill::BLUE_FIREBOLT:
        elemental(STATUS_ICE_ENCHANTED, ATTRIBUTE_FREEZE);
        break;
    case Skill::LIGHTNING:
    case Skill::CHAIN_LIGHTNING:
    case Skill::ELECLANCE:
        elemental(STATUS_LIGHTNING_ENCHANTED, ATTRIBUTE_SHOCK);
        break;
    case Skill::BLINK:
    case Skill::PORTAL:
        inflictStatusEffect(STATUS_SPEEDY, 1200, 1.f, nullptr);
        break;
    case Skill::SPIRITS:
        inflictStatusEffect(STATUS_STONE_SKIN, 1800, 1.f, nullptr);
        break;
    case Skill::MAGIC_MISSILE:
        if (ranged && ranged->itemType == ITEM_BOOMERANG) {
            ranged->itemType = ITEM_ENCHANTED_BOOMERANG;
            ranged->setNameAndDescription(false);
        }
        inflictStatusEffect(STATUS_STRENGTH, 1200, 2.f, nullptr);
        break;
    case Skill::SHOCKWAVE:
        inflictStatusEffect(STATUS_STRENGTH, 1200, 2.f, nullptr);
        break;
    case Skill::EVIL_TRANSFORMATION: {
        // The player gives up health for spirits: the fuller its health, the more of them.
        const float spare = std::max(0.f, hp - 0.25f * maxHp);
        const float span = std::max(1.f, maxHp - 0.1f * maxHp);
        const int count = static_cast<int>(5.f * spare / span + 3.f);
        const float strength = 0.05f * static_cast<float>(getStat(5)) + power;
        const std::int32_t low = skill->minDamage;
        const std::int32_t high = skill->maxDamage;
        const sf::Vector2f centre = getCenter();
        const std::shared_ptr<Player> self = std::static_pointer_cast<Player>(shared_from_this());
        // The spirits are missiles: made where the creatures are decided, a client sees the server's.
        for (int i = 0; i < count && !isClientSide; ++i) {
            const std::int32_t roll = high != low ? randomInt() % (high - low + 1) : 0;
            int damage = static_cast<int>(static_cast<float>(low + roll) * strength);
            bool critical = false;
            if (!isSkeleton && perks.criticalSpells != 0 && critChance > 2.f * randomCanonical()) {
                damage *= 2;
                critical = true;
            }
            auto spirit = std::make_shared<Projectile>(centre.x, centre.y, 0.f, -1.f, Projectile::SPIRIT, team, damage,
                static_cast<int>(DamageType::PHYSICAL), nullptr, Projectile::DEFAULT_TARGET_RANGE, self, nullptr);
            if (critical)
                spirit->setCritical(true);
            if (level != nullptr) {
                std::shared_ptr<Entity> added = spirit;
                level->addEntity(added);
            }
            spirit->setInstigator(self);
        }
        DamageInfo sacrifice(static_cast<int>(0.1f * maxHp), static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
        hurt(sacrifice);
        break;
    }
    case Skill::CIRCLE_OF_LIGHT:
        heal(5);
        break;
    case Skill::PSYCHIC_PUSH:
        inflictStatusEffect(STATUS_FEATHERFALL, 600, 1.f, nullptr);
        break;
    default:
        LOG(L_INFO) << "Player::enchant(): skill (" << static_cast<int>(skill->type) << ") not implemented!";
        inflictStatusEffect(STATUS_FROZEN, 60, 0.05f, nullptr);
        break;
    }

    const sf::Vector2f centre = getCenter();
    if (level != nullptr) {
        for (int i = 0; i < 10; ++i)
            level->addParticle(centre.x, centre.y, 16, 0, false);
        if (!isClientSide) {
            std::shared_ptr<Entity> sound = makeSoundNetEvent("misc/teleport.wav", centre, NO_PLAYER);
            level->addEntity(sound);
        }
    }

    skill->cooldownLeft = getAdjustedCooldownTime(skill);
    castCooldown = getAdjustedCastDelay(skill);
    castCooldownTime = castCooldown;
    if (skill->charges > 0)
        --skill->charges;
}

void Player::brandItem(const std::shared_ptr<Item>& item, std::int32_t attributeType)
{
    if (!item)
        return;
    for (const ItemAttribute& attribute : item->attributes) {
        if (attribute.type == attributeType)
            return;
    }
    item->addAttribute(ItemAttribute::make(0.f, attributeType));
    // The word goes before the item's other name words once; a second brand keeps the name short.
    const std::string branded = translateInContext("Item name prefix", "Branded");
    if (!item->prefix.empty() && item->prefix.find(branded) == std::string::npos)
        item->prefix = branded + " " + item->prefix;
    else
        item->prefix = branded;
    item->setNameAndDescription(false);
}

void Player::summonManaOrb()
{
    Skill* skill = getCurrentSkill();
    if (skill == nullptr) {
        LOG(L_ERROR) << "Player::summonManaOrb(): invalid skill: " << currentSkill;
        return;
    }
    const int element = summonElementOf(skill->type);
    int sameElement = 0;
    for (const std::shared_ptr<Entity>& entity : manaOrbs) {
        const std::shared_ptr<ManaOrb> orb = asOrb(entity);
        if (orb && orb->kind == element)
            ++sameElement;
    }
    if (element == ORB_NONE || sameElement >= MAX_ORBS_PER_ELEMENT) {
        LOG(L_INFO) << "Player::summonManaOrb(): skill (" << static_cast<int>(skill->type) << ") not implemented!";
        ResourceManager::playSound("player/not_enough_mana.wav");
        return;
    }
    const float angle = randomCanonical() * 6.2831855f;
    const sf::Vector2f centre = getCenter();
    auto orb = std::make_shared<ManaOrb>(
        element, centre.x + std::cos(angle) * ORB_DISTANCE, centre.y + std::sin(angle) * ORB_DISTANCE);
    if (level != nullptr) {
        std::shared_ptr<Entity> added = orb;
        level->addEntity(added);
    }
    orb->attachTo(std::static_pointer_cast<Unit>(shared_from_this()));
    if (skill->charges >= 1)
        --skill->charges;
}

bool playerOrbs::canCastFromOrb(Player& player)
{
    return orbToCastFrom(player) != nullptr;
}

void Player::castManaOrb()
{
    Skill* skill = getCurrentSkill();
    if (skill == nullptr) {
        LOG(L_ERROR) << "Player::castManaOrb(): cannot castManaOrb with no skills";
        return;
    }
    const std::shared_ptr<ManaOrb> found = orbToCastFrom(*this);
    if (!found) {
        LOG(L_INFO) << "Player::castManaOrb(): skill (" << static_cast<int>(skill->type) << ") failed!";
        ResourceManager::playSound("player/not_enough_mana.wav");
        return;
    }
    // A stored spell is released at full strength and costs neither a charge nor a cooldown. As with a cast,
    // the missiles and bolts are made where the creatures are decided; a client sees the server's, and each
    // side breaks its own orb.
    if (isClientSide && skill->type != Skill::FIRE_SHIELD) {
        found->shatter();
        return;
    }
    switch (skill->type) {
    case Skill::FIRE_SHIELD:
        castFireShield(1.f, skill->duration);
        break;
    case Skill::ICEBALL:
        castIceball(1.f);
        break;
    case Skill::FIREBALL:
        castFireball(1.f);
        break;
    case Skill::LIGHTNING:
        castLightning(1.f, skill->targetRange);
        break;
    case Skill::CHAIN_LIGHTNING:
        castChainLightning(1.f, skill->targetRange);
        break;
    case Skill::BLUE_FIREBOLT:
        castBlueFirebolt(1.f, skill->targetRange);
        break;
    default:
        break;
    }
    found->shatter();
}

void Player::setCastTarget(const std::shared_ptr<Unit>& target)
{
    if (target) {
        LOG(L_DEBUG) << "Player::setCastTarget" << ": new castTarget!";
    }
    castTarget = target;
}

void Player::setCastTargetByNetId(std::int32_t netId)
{
    if (netId < 0) {
        setCastTarget(nullptr);
        return;
    }
    const std::shared_ptr<Entity> entity = level != nullptr ? level->getEntityByNetId(netId) : nullptr;
    const std::shared_ptr<Unit> unit = std::dynamic_pointer_cast<Unit>(entity);
    if (entity && !unit) {
        // Only a unit can be aimed at; a record naming anything else is not taken.
        LOG(L_WARNING) << "Player::setCastTargetByNetId" << ": entity " << netId << " is not a unit, ignored";
    }
    if (!unit) {
        setCastTarget(nullptr);
        return;
    }
    if (unit != castTarget)
        setCastTarget(unit);
}

std::shared_ptr<Unit> Player::getCastTarget()
{
    // A target that has left its level (killed and removed, or the level changed) is forgotten.
    if (castTarget && castTarget->level == nullptr)
        castTarget.reset();
    return castTarget;
}

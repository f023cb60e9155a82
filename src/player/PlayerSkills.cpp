// Casting the selected skill: the charge and cooldown checks, the effect of each skill kind on the sides of a
// networked game it belongs to, and the bookkeeping of a cast that counts (charge, cooldown, cast cooldown). The
// effects that are small enough live here; the utility skills with operations of their own are in
// PlayerUtilitySkills.cpp and the attack spells in PlayerAttackSpells.cpp.
#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "combat/Skill.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "player/Player.h"
#include "player/WornAttributes.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr int PARTICLE_PORTAL = 16;
constexpr int PORTAL_PARTICLES = 20;
constexpr float PORTAL_OFFSET = 16.f; // the second portal end goes this far from the centre
constexpr float HALF_SPELL = 8.f; // half the size of a spell entity's box
constexpr std::int32_t EVIL_TRANSFORMATION_PER_LEVEL = 1800;
constexpr std::int32_t NO_DAMAGE_TYPE = 7; // a thrown potion deals no damage of any named type
constexpr float TK_THROW_SPEED = 3.f;
constexpr float TK_FORWARD_ANGLE = std::numbers::pi_v<float> / 8.f; // 22.5 degrees above the facing
constexpr float TK_UPWARD_ANGLE = std::numbers::pi_v<float> / 3.f; // 60 degrees above the facing

void addToLevel(Level& level, std::shared_ptr<Entity> entity)
{
    level.addEntity(entity);
}

void portalParticles(Player& player)
{
    const sf::Vector2f centre = player.getCenter();
    for (int i = 0; i < PORTAL_PARTICLES; ++i)
        player.level->addParticle(centre.x, centre.y, PARTICLE_PORTAL, 0, false);
}

// Dash: starts only while no dash runs, off ledges and without the grappling hook.
bool dash(Player& player, const Skill& skill)
{
    if (player.dashTimer != 0 || player.isHoldingLedge || player.grapple)
        return false;
    player.dashTimer = skill.duration;
    player.dashUpward = player.upHeldLastStep;
    if (player.isAttacking && !player.dashUpward)
        player.dashAttack();
    return true;
}

// Divine Weapon: starts a divine melee attack unless an attack or a divine attack is under way.
bool divineWeapon(Player& player)
{
    if (player.isAttacking || player.divineWeaponPending
        || (player.currentWeapon && player.currentWeapon->isAttacking()))
        return false;
    player.divineWeaponPending = true;
    player.meleePress();
    return true;
}

bool evilTransformation(Player& player, const Skill& skill, float castStrength)
{
    const float steps
        = static_cast<float>(static_cast<std::int32_t>(skill.level) * EVIL_TRANSFORMATION_PER_LEVEL + skill.duration);
    player.inflictStatusEffect(
        STATUS_EVIL_TRANSFORMATION, static_cast<std::int32_t>(steps * castStrength), 1.f, nullptr);
    return true;
}

// Portal: the first cast opens the portal, the second its entrance, the third closes both. Only opening the
// portal counts as a cast.
bool portal(Player& player, float castStrength)
{
    if (player.level == nullptr)
        return false;
    if (player.heldSpell2) {
        player.releaseHeldSpells();
        return false;
    }
    const sf::Vector2f centre = player.getCenter();
    if (player.heldSpell) {
        if (castStrength > 0.f) {
            // Ahead, behind, above, below: the first point in a free tile, else the centre itself.
            const float ahead = player.facingLeft ? -PORTAL_OFFSET : PORTAL_OFFSET;
            const sf::Vector2f candidates[] = { { centre.x + ahead, centre.y }, { centre.x - ahead, centre.y },
                { centre.x, centre.y - PORTAL_OFFSET }, { centre.x, centre.y + PORTAL_OFFSET } };
            sf::Vector2f point = centre;
            for (const sf::Vector2f& candidate : candidates) {
                if (!player.level->isWorldPointSolid(candidate.x, candidate.y)) {
                    point = candidate;
                    break;
                }
            }
            player.heldSpell2 = std::make_shared<SpellEntity>(SpellEntity::PORTAL_ENTRANCE, player.team,
                point.x - HALF_SPELL, point.y - HALF_SPELL, player.facingLeft, player.shared_from_this());
            addToLevel(*player.level, player.heldSpell2);
        }
        portalParticles(player);
        return false;
    }
    if (castStrength > 0.f) {
        player.heldSpell = std::make_shared<SpellEntity>(SpellEntity::PORTAL, player.team, centre.x - HALF_SPELL,
            centre.y - HALF_SPELL, player.facingLeft, player.shared_from_this());
        addToLevel(*player.level, player.heldSpell);
    }
    portalParticles(player);
    return true;
}

// A spell entity of the kind at the player's centre, given the cast strength once it is in the level.
void castSpellAtCentre(Player& player, int spellType, float castStrength)
{
    const sf::Vector2f centre = player.getCenter();
    auto spell = std::make_shared<SpellEntity>(
        spellType, player.team, centre.x, centre.y, player.facingLeft, player.shared_from_this());
    addToLevel(*player.level, spell);
    spell->setScale(castStrength);
}

// Telekinesis: a wave that links the units it catches; with units linked, a throw of the first one, or with
// down held a drop of them all. Only the wave counts as a cast.
bool telekinesis(Player& player, float castStrength)
{
    if (player.level == nullptr)
        return false;
    std::vector<std::shared_ptr<Unit>>& linked = player.telepathicTargets;
    if (linked.empty()) {
        castSpellAtCentre(player, SpellEntity::TK_WAVE, castStrength);
        return true;
    }
    if (player.downHeldLastStep) {
        const std::vector<std::shared_ptr<Unit>> dropped = linked;
        for (const std::shared_ptr<Unit>& unit : dropped)
            if (unit)
                unit->detachTelepathically();
        linked.clear();
        return false;
    }
    const std::shared_ptr<Unit> unit = linked.front();
    if (!unit) {
        linked.erase(linked.begin());
        return false;
    }
    unit->detachTelepathically();
    // A link that was only on this side is dropped too, so the next throw takes the next unit.
    std::erase(linked, unit);

    float speed = castStrength * TK_THROW_SPEED;
    float angle = player.facingLeft ? TK_FORWARD_ANGLE : -TK_FORWARD_ANGLE;
    if (player.upHeldLastStep) {
        angle = player.facingLeft ? TK_UPWARD_ANGLE : -TK_UPWARD_ANGLE;
        speed *= 2.f;
    }
    const float facing = player.facingLeft ? -1.f : 1.f;
    float forceX = std::cos(angle) * facing * speed;
    float forceY = std::sin(angle) * facing * speed;
    // applyForce scales by the unit's force factor: divided first, the velocity changes by exactly the throw.
    if (unit->forceFactor != 0.f) {
        forceX /= unit->forceFactor;
        forceY /= unit->forceFactor;
    }
    unit->applyForce(forceX, forceY);
    return false;
}

bool createPotion(Player& player)
{
    if (player.level == nullptr || player.level->itemGenerator == nullptr) {
        // A client's level has no generator: the host's copy of the player makes the potion.
        LOG(L_DEBUG) << "Player::useSkill"
                     << ": no item generator to create a potion with";
        return true;
    }
    std::shared_ptr<Item> potion
        = player.level->itemGenerator->generateRandomPotion(player.level, player.x - 4.f, player.y - 10.f);
    if (potion) {
        potion->vy = -1.f;
        addToLevel(*player.level, potion);
    }
    return true;
}

// Throws the first potion of the inventory, aimed by the held directions.
bool throwPotion(Player& player)
{
    if (player.level == nullptr)
        return false;
    std::shared_ptr<Item> potion = player.inventory.takeFirstPotion();
    if (!potion)
        return false;
    const float velocityX
        = (player.facingLeft ? -1.f : 1.f) - (player.heldLeft ? 2.f : 0.f) + (player.heldRight ? 2.f : 0.f);
    const float velocityY = -2.f - (player.heldUp ? 2.f : 0.f) + (player.heldDown ? 3.f : 0.f);
    auto projectile = std::make_shared<Projectile>(player.x, player.y, velocityX, velocityY, Projectile::POTION, 0, 0,
        NO_DAMAGE_TYPE, nullptr, 0.f, std::static_pointer_cast<Player>(player.shared_from_this()), nullptr);
    projectile->setInstigator(player.shared_from_this());
    projectile->potionItem = potion;
    addToLevel(*player.level, projectile);
    // Joining the level builds the kind's own sprite (none for a potion), so the item's picture goes on after.
    if (potion->worldSprite) {
        projectile->sprite = std::make_unique<Sprite>(*potion->worldSprite);
        projectile->sprite->setOrigin(10.f, 10.f);
    }
    return true;
}

// The effect of the skill's kind on this side; true when the cast counts. A side the effect does not run on
// only counts the cast, so that every copy of the player spends the same charges.
bool runSkillEffect(Player& player, Skill& skill, float castStrength)
{
    const bool host = player.isServerSide;
    const bool client = player.isClientSide;
    const float range = skill.targetRange;
    switch (skill.type) {
    case Skill::DASH:
        return dash(player, skill);
    case Skill::FIRE_SHIELD:
        player.fireShieldPower = static_cast<std::int32_t>(skill.level);
        return player.castFireShield(castStrength, skill.duration);
    case Skill::BLINK:
        return host || player.castBlink(castStrength);
    case Skill::ICEBALL:
        return client || player.castIceball(castStrength);
    case Skill::FIREBALL:
        return client || player.castFireball(castStrength);
    case Skill::LIGHTNING:
        return client || player.castLightning(castStrength, range);
    case Skill::CHAIN_LIGHTNING:
        return client || player.castChainLightning(castStrength, range);
    case Skill::SPIRITS:
        return client || player.castSpirits(castStrength);
    case Skill::MAGIC_MISSILE:
        return client || player.castMagicMissile(castStrength, range);
    case Skill::SHOCKWAVE:
        return client || player.castShockwave(castStrength);
    case Skill::ELECLANCE:
        return client || player.castEleclance();
    case Skill::FROST_NOVA:
        return client || player.castFrostNova();
    case Skill::FLAME_PILLAR:
        return client || player.castFlamePillar();
    case Skill::EVIL_TRANSFORMATION:
        return host || evilTransformation(player, skill, castStrength);
    case Skill::CHARM:
        return player.castCharm(castStrength);
    case Skill::SUMMON_MONSTER:
        return client || player.castSummonMonster(skill, castStrength);
    case Skill::PORTAL:
        return client || portal(player, castStrength);
    case Skill::CIRCLE_OF_LIGHT:
        return client || player.castCircleOfLight(castStrength);
    case Skill::BLUE_FIREBOLT:
        return client || player.castBlueFirebolt(castStrength, range);
    case Skill::DIVINE_WEAPON:
        return divineWeapon(player);
    case Skill::THROW_BONE:
        if (!client)
            player.throwBone();
        return true;
    case Skill::TELEKINESIS:
        return client || telekinesis(player, castStrength);
    case Skill::PSYCHIC_PUSH:
        if (!client && player.level != nullptr)
            castSpellAtCentre(player, SpellEntity::PUSH, castStrength);
        return true;
    case Skill::CREATE_POTION:
        return createPotion(player);
    case Skill::THROW_POTION:
        return throwPotion(player);
    case Skill::WHISTLE:
        return true;
    default:
        LOG(L_ERROR) << "Skill not implemented: " << static_cast<int>(skill.type);
        return false;
    }
}

} // namespace

void Player::useSkill(float castStrength, bool ignoreCharges)
{
    const bool networked = isClientSide != isServerSide;
    if (networked) {
        LOG_SIDE(isServerSide, isClientSide) << "Player::useSkill - castStrength=" << castStrength;
    }
    if (currentSkill < 0 || static_cast<std::size_t>(currentSkill) >= skills.size() || !skills[currentSkill]
        || !skills[currentSkill]->selected)
        return;
    Skill& skill = *skills[currentSkill];
    const std::int32_t castDelay = getAdjustedCastDelay(&skill);

    if (skill.maxCharges != -1 && skill.charges < 1 && !ignoreCharges) {
        ResourceManager::playSound("player/not_enough_mana.wav");
        return;
    }
    if (skill.cooldownLeft > 0) {
        if (networked) {
            LOG_SIDE(isServerSide, isClientSide) << "Player::useSkill - cannot use spell, still on cooldown";
        }
        return;
    }

    if (runSkillEffect(*this, skill, castStrength)) {
        removeStatusEffect(STATUS_STEALTH);
        if (skill.charges > 0) {
            // Spell Cost Reduction on the first equipment slot makes one cast in three free; a no-charge level
            // (or none) makes every cast free.
            bool spend = true;
            if (carriesAttribute(inventory.equipment[0], ATTRIBUTE_SPELL_COST_REDUCTION) && randomInt() % 3 == 0)
                spend = false;
            if (level == nullptr || level->noSkillCharges)
                spend = false;
            if (spend)
                --skill.charges;
        }
        skill.cooldownLeft = getAdjustedCooldownTime(&skill);
    }
    castCooldown = castDelay;
    castCooldownTime = castDelay;
}

// Casting and aiming skills, and cycling weapons and skills with swap held.
#include "player/Player.h"

#include "base/Log.h"
#include "combat/CombatText.h"
#include "combat/Skill.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "level/Level.h"
#include "player/AttackScriptKind.h"
#include "player/PlayerManaOrbs.h"
#include "resources/ResourceManager.h"

#include <algorithm>

namespace {

// The weapon-name text over a player's head after a switch.
constexpr int WEAPON_NAME_TEXT = 16;

bool networkedGame(const Player& p)
{
    return p.isServerSide || p.isClientSide;
}

bool isInstant(const Skill& skill)
{
    return skill.chargeTime <= 1;
}

// Whether a cast may start or aim now (the conditions shared by the press and the hold).
bool canCast(const Player& p, const Skill& skill)
{
    return p.castCooldown <= 0 && !p.frozen && !p.stunned && (!p.isAttacking || isInstant(skill)) && !p.isRolling
        && !p.onLadder && !p.isHoldingLedge && !p.atBonfire;
}

// The name an item shows when switched to: its base name while it is not identified.
std::string switchedName(const Item& item)
{
    return item.isIdentified() ? item.getDisplayName() : item.getBaseName();
}

// The switched weapon's name floats over the player's head (not on the server's copy, whose client shows it).
void showSwitchText(Player& p, const std::string& name)
{
    if (p.isServerSide || p.level == nullptr || name.empty())
        return;
    auto text
        = std::make_shared<CombatText>(p.x + p.width / 2.f, p.y - 2.5f * p.height, p.level, WEAPON_NAME_TEXT, false, 0);
    text->setText(name);
    text->attachTo(p.shared_from_this());
    std::shared_ptr<Entity> entity = text;
    p.level->addEntity(entity);
}

// swapUsed is set on every step of the hold; the action runs only on its first step.
bool firstStepOfHold(Player& p)
{
    p.weaponCycleLatch = true;
    return !p.prevWeaponCycleLatch;
}

} // namespace

Skill* Player::getCurrentSkill()
{
    if (currentSkill < 0 || static_cast<std::size_t>(currentSkill) >= skills.size())
        return nullptr;
    Skill* skill = skills[static_cast<std::size_t>(currentSkill)].get();
    return skill != nullptr && skill->valid ? skill : nullptr;
}

void Player::cast()
{
    if (isSpectatingWraith)
        return;
    castOrigin = getCenter();
    if (onLadder && (isSkeleton || perks.castMovement == 0))
        onLadder = false;
    if (quickCastOption && !isSkeleton)
        selectControlledSkill();

    Skill* skill = getCurrentSkill();
    if (skill && canCast(*this, *skill) && !hasStatusEffect(STATUS_BERSERK)) {
        // A skeleton only throws its bones.
        if (isSkeleton && skill->type != Skill::THROW_BONE)
            return;
        // Down with the skill button casts from a mana orb of the spell's element when one circles the player;
        // the orb pays for it, so the skill's cooldown and charges do not matter.
        if (!castHandledLastStep && !isCasting && heldDown && !isSkeleton && playerOrbs::canCastFromOrb(*this)) {
            castManaOrb();
            castHandled = true;
            return;
        }
        if (!castHandledLastStep && !isCasting) {
            castingSprite.resetAnimation();
            setCastTarget(nullptr);
            if (skill->maxCharges == -1 || skill->charges > 0) {
                if (skill->cooldownLeft > 0) {
                    ResourceManager::playSound("player/not_enough_mana.wav");
                    LOG(L_INFO) << "Player::cast - cannot cast, skill is still on cooldown";
                } else if (isInstant(*skill)) {
                    useSkill(1.f, false);
                } else {
                    isCasting = true;
                }
            } else {
                ResourceManager::playSound("player/not_enough_mana.wav");
            }
        }
    }
    castHandled = true;
}

void Player::holdCast()
{
    Skill* skill = getCurrentSkill();
    if (skill && canCast(*this, *skill) && !hasStatusEffect(STATUS_BERSERK) && !phasing) {
        if (isSkeleton && skill->type != Skill::THROW_BONE)
            return;
        if (skill->targeted && isCasting && level != nullptr) {
            const std::shared_ptr<Entity> self = shared_from_this();
            std::shared_ptr<Unit> target = getCastTarget();
            if (!target || target->type == EntityType::DOODAD) {
                const std::shared_ptr<Entity> found
                    = level->getTargetsInCone(self, vx, vy, team, skill->targetRange, nullptr, facingLeft ? -1 : 1);
                // Only a unit can be the target of a cast.
                setCastTarget(found && found->isUnit ? std::static_pointer_cast<Unit>(found) : nullptr);
                target = getCastTarget();
            }
            // Every 10 steps a target that went dark or out of sight is let go.
            if (target && stepCounter % 10 == 0
                && !(target->brightness > 0.01f && level->canSeeAnyCorner(target, self)))
                setCastTarget(nullptr);
        }
    }
    castHandled = true;
}

void Player::cycleWeapon()
{
    const bool first = firstStepOfHold(*this);
    if (isAttacking) {
        if (currentWeapon && attackKind::isInterruptible(*currentWeapon))
            cancelAttack();
        return;
    }
    if (!first)
        return;
    if (networkedGame(*this)) {
        LOG_SIDE(isServerSide, isClientSide) << "Player::cycleWeapon";
    }
    if (weaponCycleTimer >= 1)
        return;
    const unsigned before = inventory.currMeleeWeaponIndex;
    inventory.cycleMeleeWeapon();
    if (inventory.currMeleeWeaponIndex == before)
        return;
    weaponCycleTimer = SWAP_TIMER_START;
    rangeCycleTimer = SWAP_TIMER_REST;
    skillCycleTimer = SWAP_TIMER_REST;
    startSwapTimer(SWAP_MELEE);
    const std::shared_ptr<Item> item = inventory.currMeleeItem ? inventory.currMeleeItem : inventory.unarmedItem;
    showSwitchText(*this, item ? switchedName(*item) : std::string());
}

void Player::cycleRangeWeapon()
{
    const bool first = firstStepOfHold(*this);
    if (isAttacking && currentWeapon && attackKind::isHoldOut(*currentWeapon)) {
        cancelAttack();
        return;
    }
    if (!first || rangeCycleTimer > 0)
        return;
    const unsigned before = inventory.currRangeWeapon;
    inventory.cycleRangeWeapon();
    if (inventory.currRangeWeapon == before)
        return;
    rangeCycleTimer = SWAP_TIMER_START;
    weaponCycleTimer = SWAP_TIMER_REST;
    skillCycleTimer = SWAP_TIMER_REST;
    startSwapTimer(SWAP_RANGED);
    if (inventory.currRangeItem)
        showSwitchText(*this, switchedName(*inventory.currRangeItem));
}

void Player::cycleSkill()
{
    const bool first = firstStepOfHold(*this);
    if (isAttacking && currentWeapon && currentWeapon->charging && !attackKind::isNoJump(*currentWeapon)) {
        cancelAttack();
        return;
    }
    if (isCasting) {
        isCasting = false;
        castTimer = 0;
        return;
    }
    if (!first || quickSkills.size() <= 1 || isServerSide)
        return;
    if (isSkeleton) {
        LOG(L_DEBUG) << "Player::cycleSkill"
                     << " isSkeleton. Aborting cycleSkill";
        return;
    }
    if (quickSwapOption && !swapTapMark) {
        selectControlledSkill();
        swapTapMark = true;
        return;
    }
    if (skillCycleTimer >= 1)
        return;
    // The quick skill after the selected one, round the list.
    const Skill* current = getCurrentSkill();
    const auto at = std::find(quickSkills.begin(), quickSkills.end(), current);
    const std::size_t next
        = at == quickSkills.end() ? 0 : static_cast<std::size_t>(at - quickSkills.begin() + 1) % quickSkills.size();
    const std::int32_t index = skillIndexOf(quickSkills[next]);
    if (index < 0)
        return;
    selectSkill(static_cast<std::uint32_t>(index), true);
    startSwapTimer(SWAP_SPELL);
}

// What a worn attribute does to its wearer. Nearly every attribute adds to a counter or a magnitude of the
// player that its movement, combat and stat routines read, so that items with the same attribute stack and
// taking one off leaves the others in force: applying adds the contribution, removing takes exactly that away.
// A few make or dismiss familiars or spawn the orbiting shield. The item's equip, unequip and curse-change
// routines call it in balanced pairs and run the player's stat update afterwards.

#include "items/Item.h"

#include "base/Log.h"
#include "character/Familiar.h"
#include "level/Level.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr std::int32_t LEVEL_TYPE_INTERMISSION = 9;
constexpr std::size_t STAT_SPD = 3;
constexpr std::int32_t SUPER_SPEED_SPD = 15;
constexpr std::int32_t FAMILIAR_SHOOTER = 0;
constexpr std::int32_t FAMILIAR_HEALER = 1;
constexpr std::int32_t FAMILIAR_MELEE = 2;
constexpr std::int32_t FAMILIAR_LIFTER = 3;

// The value cut to a whole number towards zero, held inside the 32-bit range.
std::int32_t truncated(float value)
{
    // Symmetric, so the amount can be negated for a cursed item.
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    constexpr double low = -high;
    return static_cast<std::int32_t>(std::clamp(std::trunc(static_cast<double>(value)), low, high));
}

// counter += amount, held inside the 32-bit range rather than wrapping.
void add(std::int32_t& counter, std::int64_t amount)
{
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    counter = static_cast<std::int32_t>(std::clamp(static_cast<std::int64_t>(counter) + amount, low, high));
}

// The first source of a kind brings its familiar (unless one of the kind is there already), the last one to go
// takes it away; the sources of every attribute share one count per kind. Familiars live only where the game
// state is decided, never on a client's copy of a player.
void applyFamiliar(Player& holder, std::int32_t kind, bool apply)
{
    if (holder.isClientSide)
        return;
    std::int32_t& sources = holder.familiarSources[static_cast<std::size_t>(kind)];
    if (apply) {
        ++sources;
        const bool present = std::any_of(holder.familiars.begin(), holder.familiars.end(),
            [kind](const std::shared_ptr<Familiar>& familiar) { return familiar && familiar->kind == kind; });
        if (present)
            return;
        std::shared_ptr<Familiar> familiar
            = std::make_shared<Familiar>(kind, std::dynamic_pointer_cast<Player>(holder.weak_from_this().lock()));
        if (holder.level != nullptr) {
            std::shared_ptr<Entity> entity = familiar;
            holder.level->addEntity(entity);
        }
        holder.familiars.push_back(familiar);
        return;
    }
    if (sources > 0)
        --sources;
    if (sources == 0)
        holder.removeFamiliar(kind);
}

// Every application spawns its three shields (two shielded items give six); when the last source comes off,
// the shields go with it, so taking an item off and on again does not pile them up.
void applyMagicShield(Player& holder, bool apply)
{
    if (apply) {
        ++holder.magicShieldSources;
        holder.spawnOrbitingProjectiles();
        return;
    }
    if (holder.magicShieldSources > 0)
        --holder.magicShieldSources;
    if (holder.magicShieldSources == 0)
        holder.removeOrbitingProjectiles();
}

} // namespace

void ItemAttribute::applyEffect(bool cursedVariant, bool apply, const std::shared_ptr<Player>& holder) const
{
    if (!holder)
        return;
    Player& p = *holder;
    // A kind without a cursed variant always has its normal effect.
    const bool cursed = cursedVariant && hasCursedVariant;
    const std::int64_t s = apply ? 1 : -1;
    const std::int32_t n = truncated(value);
    const std::int64_t m = std::abs(static_cast<std::int64_t>(n));
    const float f = apply ? value : -value;
    // One of the two counters by the variant, raised by s times the amount.
    const auto either = [&](std::int32_t& normal, std::int32_t& cursedCounter, std::int64_t amount = 1) {
        add(cursed ? cursedCounter : normal, s * amount);
    };
    if (p.bonusStats.size() < 7)
        p.bonusStats.resize(7, 0);

    switch (type) {
    case ATTRIBUTE_LIFE_STEAL:
        add(p.lifeSteal, s * (cursed ? -1 : 1));
        break;
    case ATTRIBUTE_KNOCKBACK:
        add(p.knockbackModifier, s * (cursed ? -3 : n));
        LOG(L_DEBUG) << "Knockback modifier: " << p.knockbackModifier;
        break;
    case ATTRIBUTE_BERSERK:
        add(p.berserkAttributeCount, s);
        break;
    case ATTRIBUTE_FAIRY_FIRE:
        either(p.fairyFireCount, p.corruptedFairyFire);
        break;
    case ATTRIBUTE_SLOW_ON_STRIKE:
        add(p.slowOnStrikeCount, s);
        break;
    case ATTRIBUTE_DOUBLE_JUMP:
    case ATTRIBUTE_TRIPLE_JUMP:
        add(p.extraJumps, s * (type == ATTRIBUTE_DOUBLE_JUMP ? 1 : 2));
        if (cursed)
            add(p.cursedJumpCount, s); // some of the extra jumps fail
        break;
    case ATTRIBUTE_FIRE_WALK:
        either(p.fireWalkCount, p.cursedFireWalkCount);
        break;
    case ATTRIBUTE_BOUNCY:
        either(p.bouncyCount, p.cursedBouncyCount);
        break;
    case ATTRIBUTE_SUPER_SPEED:
        if (cursed) {
            add(p.cursedSpeedCount, s);
        } else {
            add(p.bonusStats[STAT_SPD], s * SUPER_SPEED_SPD);
            add(p.superSpeedCount, s);
        }
        break;
    case ATTRIBUTE_GRAB_WALLS:
        either(p.grabWallsCount, p.cursedGrabWallsCount);
        break;
    case ATTRIBUTE_THROWING:
        either(p.throwingCount, p.cursedThrowingCount);
        break;
    case ATTRIBUTE_TRUE_SIGHT:
        either(p.trueSightCount, p.cursedTrueSightCount);
        break;
    case ATTRIBUTE_FAMILIAR_SHOOTER:
        applyFamiliar(p, cursed ? FAMILIAR_LIFTER : FAMILIAR_SHOOTER, apply);
        break;
    case ATTRIBUTE_FAMILIAR_HEALER:
        applyFamiliar(p, cursed ? FAMILIAR_LIFTER : FAMILIAR_HEALER, apply);
        break;
    case ATTRIBUTE_FAMILIAR_MELEE:
        applyFamiliar(p, cursed ? FAMILIAR_LIFTER : FAMILIAR_MELEE, apply);
        break;
    case ATTRIBUTE_REINCARNATE:
        if (!cursed)
            add(p.reincarnateCount, s);
        break;
    case ATTRIBUTE_LIGHT_RADIUS:
        add(p.lightRadius, s * (cursed ? -n : n));
        break;
    case ATTRIBUTE_JUMP_DAMAGE:
        (cursed ? p.cursedJumpDamage : p.jumpDamage) += f;
        break;
    case ATTRIBUTE_HEAVY:
        add(p.heavyCount, s);
        break;
    case ATTRIBUTE_JUMP_SPEED:
        p.jumpSpeed += f;
        break;
    case ATTRIBUTE_WALK_CHARGE_DAMAGE:
        add(p.walkChargeCount, s);
        break;
    case ATTRIBUTE_SWIM:
        add(p.swimCount, s);
        break;
    case ATTRIBUTE_BREATH_UNDERWATER:
        either(p.breatheUnderwaterCount, p.drowningCount);
        break;
    case ATTRIBUTE_FEATHERFALL:
        either(p.featherfallCount, p.heavyFallCount);
        break;
    case ATTRIBUTE_SNEAKY:
        if (!cursed)
            add(p.sneakyCount, s);
        break;
    case ATTRIBUTE_PHASE_VERTICAL:
        add(p.phaseVerticalCount, s);
        if (cursed)
            add(p.cursedPhaseVerticalCount, s); // and falls through floors unasked
        break;
    case ATTRIBUTE_PHASE_HORIZONTAL:
        add(p.phaseHorizontalCount, s);
        if (cursed)
            add(p.cursedPhaseHorizontalCount, s); // and is drawn into walls
        break;
    case ATTRIBUTE_MERCHANT:
        add(p.merchantCount, s);
        break;
    case ATTRIBUTE_HARD_HEAD:
        if (cursed)
            add(p.defense, -s);
        else
            add(p.boulderProtection, s);
        break;
    case ATTRIBUTE_SLOW_AURA:
        add(p.slowAura, s);
        break;
    case ATTRIBUTE_FREEZE_AURA:
        add(p.freezeAura, s);
        break;
    case ATTRIBUTE_FLAME_AURA:
        add(p.flameAura, s);
        break;
    case ATTRIBUTE_GREEDY:
        either(p.greedyCount, p.cursedGreedyCount);
        break;
    case ATTRIBUTE_SLAYING:
        p.damageBonus += cursed ? (apply ? -std::abs(value) : std::abs(value)) : f;
        break;
    case ATTRIBUTE_CRITICAL:
        add(p.criticalBonus, s * (cursed ? -m : n));
        break;
    case ATTRIBUTE_PROTECTION:
        add(p.defense, s * (cursed ? -n : n));
        break;
    case ATTRIBUTE_PUNCH:
        add(p.punchCount, s * (cursed ? -1 : 1));
        break;
    case ATTRIBUTE_RANGE_FOCUS:
        if (cursed)
            add(p.cursedRangeFocusCount, s); // shaky hands
        else
            add(p.rangeFocusCount, s * 2);
        break;
    case ATTRIBUTE_COIN_HEAL:
        add(p.coinHeal, s);
        break;
    case ATTRIBUTE_MORTAL:
        add(p.mortalCount, s);
        // The floors survived while mortal count from here; the intermission itself is the first of them.
        if (apply)
            p.mortalFloors = p.level != nullptr && p.level->levelType == LEVEL_TYPE_INTERMISSION ? 0 : -1;
        break;
    case ATTRIBUTE_ARMOR_BURN:
        either(p.armorBurnCount, p.cursedArmorBurnCount);
        break;
    case ATTRIBUTE_ARMOR_SHOCK:
        either(p.armorShockCount, p.cursedArmorShockCount);
        break;
    case ATTRIBUTE_ARMOR_FREEZE:
        either(p.armorFreezeCount, p.cursedArmorFreezeCount);
        break;
    case ATTRIBUTE_ARMOR_POISON:
        either(p.armorPoisonCount, p.cursedArmorPoisonCount);
        break;
    case ATTRIBUTE_ARMOR_REFLECT:
        add(p.armorReflectCount, s);
        break;
    case ATTRIBUTE_ARMOR_SPIRITS:
        add(p.armorSpiritsCount, s);
        break;
    case ATTRIBUTE_ARMOR_INCORPOREAL:
        add(p.armorIncorporealCount, s);
        break;
    case ATTRIBUTE_SPIKE_BREAKING:
        if (!cursed)
            add(p.crushesSpikes, s);
        break;
    case ATTRIBUTE_FLAPPY_JUMP:
        add(p.flappyJumpCount, s);
        break;
    case ATTRIBUTE_REPULSE_ATTACKERS:
        add(p.repulseAttackersCount, s);
        break;
    case ATTRIBUTE_PROJECTILE_DEFLECTION:
        add(p.projectileDeflection, s);
        break;
    case ATTRIBUTE_WEAPON_REACH:
        p.weaponReach += cursed ? -f : f;
        break;
    case ATTRIBUTE_ANTIGRAV:
        p.gravityMultiplier -= apply ? 0.5f : -0.5f;
        break;
    case ATTRIBUTE_MAGIC_POGO:
        add(p.magicPogo, s);
        break;
    case ATTRIBUTE_MAGIC_FIND:
        add(p.magicFindBonus, s * 5);
        break;
    case ATTRIBUTE_MAGIC_SHIELD:
        applyMagicShield(p, apply);
        break;
    case ATTRIBUTE_FAMILIAR_MASTER:
        for (const std::int32_t kind : { FAMILIAR_HEALER, FAMILIAR_SHOOTER, FAMILIAR_MELEE })
            applyFamiliar(p, kind, apply);
        break;
    case ATTRIBUTE_FENNET:
        add(p.seeHealthBarsCount, s);
        break;
    case ATTRIBUTE_PERODIN:
        add(p.seeHiddenEnemiesCount, s);
        break;
    case ATTRIBUTE_GOD_CURSE:
        add(p.godCurseCount, s);
        break;
    case ATTRIBUTE_MAGE_HEIRLOOM:
        p.hasMageHeirloom = apply;
        break;
    case ATTRIBUTE_STR:
    case ATTRIBUTE_DEX:
    case ATTRIBUTE_VIT:
    case ATTRIBUTE_SPD:
    case ATTRIBUTE_STA:
    case ATTRIBUTE_INT:
    case ATTRIBUTE_LUK:
        add(p.bonusStats[static_cast<std::size_t>(type - ATTRIBUTE_STR)], s * n);
        break;
    case ATTRIBUTE_DEFENSE:
        add(p.defense, s * n);
        break;
    case ATTRIBUTE_RESIST_FIRE:
        add(p.fireResistance, s * n);
        break;
    case ATTRIBUTE_RESIST_COLD:
        add(p.coldResistance, s * n);
        break;
    case ATTRIBUTE_RESIST_POISON:
        add(p.poisonResistance, s * n);
        break;
    case ATTRIBUTE_RESIST_ELEC:
        add(p.electricResistance, s * n);
        break;
    case ATTRIBUTE_RESIST_ALL:
        for (std::int32_t* resistance :
            { &p.fireResistance, &p.coldResistance, &p.poisonResistance, &p.electricResistance })
            add(*resistance, s * n);
        break;
    default:
        // The group markers, the kinds that act where the item's attribute list is read (weapons, projectiles,
        // chests, the damage routine) and anything outside the list change nothing here.
        break;
    }
}

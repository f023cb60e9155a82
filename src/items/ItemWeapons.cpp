// The weapon an item fights with: its kind names an attack script and a weapon, both keys of the attack file
// ("attacks.json": "attack-scripts" and "weapon-properties").
#include "items/Item.h"

#include "base/Log.h"
#include "combat/Weapon.h"
#include "entity/Unit.h"

namespace {

struct WeaponRow {
    std::int32_t itemType;
    const char* attackScript;
    const char* weaponName;
};

constexpr WeaponRow WEAPONS[] = {
    { 45, "player-stab", "dagger" },
    { 46, "player-stab", "dagger2" },
    { 47, "player-stab", "dagger3" },
    { 49, "player-stab", "sword" },
    { 50, "player-stab", "sword2" },
    { 51, "player-stab", "sword3" },
    { 52, "player-stab", "sword4" },
    { 53, "player-stab", "sword5" },
    { 55, "player-swing", "club" },
    { 56, "player-swing", "club2" },
    { 57, "player-swing", "club3" },
    { 58, "player-swing", "club4" },
    { 59, "player-swing", "club5" },
    { 60, "player-swing", "club6" },
    { 61, "player-swing", "spear" },
    { 62, "player-swing", "flail" },
    { 64, "player-heavy-swing", "axe" },
    { 65, "player-heavy-swing", "axe2" },
    { 68, "player-swing", "wand-lightning" },
    { 69, "player-swing", "wand-fire" },
    { 70, "player-swing", "wand-ice" },
    { 71, "player-swing", "wand-chaos" },
    { 72, "player-swing", "wand-blink" },
    { 73, "player-swing", "wand-poison" },
    { 74, "player-swing", "wand-dig" },
    { 75, "player-swing", "wand-heal" },
    { 76, "player-swing", "wand-broken" },
    { 79, "player-swing", "rod-magic" },
    { 80, "player-swing", "rod-spacer" },
    { 81, "player-swing", "rod-wave" },
    { 83, "player-stab", "spear" },
    { 85, "player-stab", "cqc-caestus" },
    { 86, "player-stab", "cqc-claw" },
    { 87, "player-stab", "cqc-qatar" },
    { 89, "player-stab", "dagger-blink" },
    { 90, "player-swing", "thunder-hammer" },
    { 93, "player-draw-bow", "bow" },
    { 94, "player-draw-bow", "bow2" },
    { 95, "player-draw-xbow", "xbow" },
    { 96, "player-draw-bow", "bow" },
    { 100, "player-throw", "projectile-bomb" },
    { 101, "player-throw", "projectile-boomerang" },
    { 102, "player-throw", "projectile-boomerang-enchanted" },
    { 103, "player-throw", "projectile-snowball" },
    { 104, "player-throw", "projectile-dagger" },
};

constexpr std::int32_t CROSSBOW = 95;
constexpr std::int32_t UNARMED = 231;

// The kinds that may make a weapon entity.
bool inWeaponRanges(std::int32_t t)
{
    return (t >= 45 && t <= 90) || (t >= 93 && t <= 96) || (t >= 100 && t <= 104);
}

// The names of the weapon the kind makes; null names for a kind that makes none. Bare hands and every kind
// outside the weapon ranges make none quietly; a kind inside them without a row is logged.
Item::WeaponNames checkedWeaponNames(std::int32_t itemType)
{
    if (!inWeaponRanges(itemType) || itemType == UNARMED)
        return {};
    const Item::WeaponNames names = Item::weaponNamesOf(itemType);
    if (names.attackScript == nullptr) {
        LOG(L_ERROR) << "Item::getWeapon() - Unknown weapon! itemType:" << itemType;
        LOG(L_ERROR) << "Item::getWeapon"
                     << " Failed to create weapon.";
    }
    return names;
}

} // namespace

Item::WeaponNames Item::weaponNamesOf(std::int32_t itemType)
{
    for (const WeaponRow& row : WEAPONS) {
        if (row.itemType == itemType)
            return { row.attackScript, row.weaponName };
    }
    return {};
}

const Item::WeaponFigures& Item::getWeaponFigures()
{
    if (weaponFigures.itemType == itemType)
        return weaponFigures;
    weaponFigures = WeaponFigures {};
    weaponFigures.itemType = itemType;
    const WeaponNames names = checkedWeaponNames(itemType);
    if (names.attackScript != nullptr) {
        // The wielder, attributes, charges and curse that getWeapon adds change neither figure.
        const auto weapon = std::make_shared<Weapon>(names.attackScript, names.weaponName);
        weaponFigures.hasWeapon = true;
        weaponFigures.damageMin = weapon->damageMin;
        weaponFigures.damageMax = weapon->damageMax;
        weaponFigures.swingDuration = weapon->getSwingDuration();
    }
    return weaponFigures;
}

std::shared_ptr<Weapon> Item::getWeapon()
{
    const WeaponNames names = checkedWeaponNames(itemType);
    if (names.attackScript == nullptr)
        return nullptr;
    // A weapon is made for every press of the attack button: its block is recycled when the last one goes.
    auto weapon = std::allocate_shared<Weapon>(RecyclingAllocator<Weapon>(), names.attackScript, names.weaponName);
    syncCrossbowLoaded(weapon);
    if (const std::shared_ptr<Entity> wielder = owner.lock()) {
        weapon->team = wielder->team;
        if (const auto unit = std::dynamic_pointer_cast<Unit>(wielder))
            weapon->setParent(unit);
    }
    weapon->setAttributes(attributes);
    if (isWand() || isRod())
        weapon->charges = charges;
    weapon->cursed = cursed;
    weapon->godCursed = godCursed;
    return weapon;
}

void Item::syncCrossbowLoaded(const std::shared_ptr<Weapon>& weapon)
{
    if (weapon && weapon->attackScript && weapon->attackScript->requireProjectileReloadAnimation && iconSprite
        && itemType == CROSSBOW)
        weapon->projectileLoaded = crossbowLoaded;
}

/*
 * Builds item attributes from two sources, game code and network messages, and keeps the tables
 * that turn a kind's number into its name and back. Both construction paths run the same sequence:
 * fill type and value, neutralise a damaged record, derive the flags, then have the texts built,
 * so later steps see only an accepted or a neutral record. Name lookups go through a fill-once
 * guard over two process-wide maps. The remaining functions are plain rules over the type number:
 * minimum level, uniqueness and display order. Several of them test ranges, so they depend on the
 * numeric order of the enumeration.
 */
#include "items/ItemAttribute.h"

#include "base/Log.h"
#include "net/wire/Message.h"

#include <bit>
#include <cmath>
#include <mutex>
#include <utility>

// Both maps are constructed empty during static initialisation and filled later, so other files'
// static initialisers must not look names up.
std::map<std::int32_t, std::string> ItemAttribute::typeToString;
std::map<std::string, std::int32_t> ItemAttribute::stringToType;

namespace {

// Every kind with its name in saves and room files, in value order.
const std::pair<std::int32_t, const char*> ATTRIBUTE_NAMES[] = {
    { ATTRIBUTE_PRIMARY_BEGIN, "ATTRIBUTE_PRIMARY_BEGIN" },
    { ATTRIBUTE_LIFE_STEAL, "ATTRIBUTE_LIFE_STEAL" },
    { ATTRIBUTE_EMITS_SPIRITS, "ATTRIBUTE_EMITS_SPIRITS" },
    { ATTRIBUTE_KNOCKBACK, "ATTRIBUTE_KNOCKBACK" },
    { ATTRIBUTE_BERSERK, "ATTRIBUTE_BERSERK" },
    { ATTRIBUTE_FAIRY_FIRE, "ATTRIBUTE_FAIRY_FIRE" },
    { ATTRIBUTE_SLOW_ON_STRIKE, "ATTRIBUTE_SLOW_ON_STRIKE" },
    { ATTRIBUTE_DOUBLE_JUMP, "ATTRIBUTE_DOUBLE_JUMP" },
    { ATTRIBUTE_TRIPLE_JUMP, "ATTRIBUTE_TRIPLE_JUMP" },
    { ATTRIBUTE_FIRE_WALK, "ATTRIBUTE_FIRE_WALK" },
    { ATTRIBUTE_BOUNCY, "ATTRIBUTE_BOUNCY" },
    { ATTRIBUTE_SUPER_SPEED, "ATTRIBUTE_SUPER_SPEED" },
    { ATTRIBUTE_GRAB_WALLS, "ATTRIBUTE_GRAB_WALLS" },
    { ATTRIBUTE_THROWING, "ATTRIBUTE_THROWING" },
    { ATTRIBUTE_TRUE_SIGHT, "ATTRIBUTE_TRUE_SIGHT" },
    { ATTRIBUTE_FAMILIAR_SHOOTER, "ATTRIBUTE_FAMILIAR_SHOOTER" },
    { ATTRIBUTE_FAMILIAR_HEALER, "ATTRIBUTE_FAMILIAR_HEALER" },
    { ATTRIBUTE_FAMILIAR_MELEE, "ATTRIBUTE_FAMILIAR_MELEE" },
    { ATTRIBUTE_REINCARNATE, "ATTRIBUTE_REINCARNATE" },
    { ATTRIBUTE_LIGHT_RADIUS, "ATTRIBUTE_LIGHT_RADIUS" },
    { ATTRIBUTE_JUMP_DAMAGE, "ATTRIBUTE_JUMP_DAMAGE" },
    { ATTRIBUTE_HEAVY, "ATTRIBUTE_HEAVY" },
    { ATTRIBUTE_JUMP_SPEED, "ATTRIBUTE_JUMP_SPEED" },
    { ATTRIBUTE_WALK_CHARGE_DAMAGE, "ATTRIBUTE_WALK_CHARGE_DAMAGE" },
    { ATTRIBUTE_SWIM, "ATTRIBUTE_SWIM" },
    { ATTRIBUTE_BREATH_UNDERWATER, "ATTRIBUTE_BREATH_UNDERWATER" },
    { ATTRIBUTE_FEATHERFALL, "ATTRIBUTE_FEATHERFALL" },
    { ATTRIBUTE_SNEAKY, "ATTRIBUTE_SNEAKY" },
    { ATTRIBUTE_PHASE_VERTICAL, "ATTRIBUTE_PHASE_VERTICAL" },
    { ATTRIBUTE_PHASE_HORIZONTAL, "ATTRIBUTE_PHASE_HORIZONTAL" },
    { ATTRIBUTE_MERCHANT, "ATTRIBUTE_MERCHANT" },
    { ATTRIBUTE_HARD_HEAD, "ATTRIBUTE_HARD_HEAD" },
    { ATTRIBUTE_SLOW_AURA, "ATTRIBUTE_SLOW_AURA" },
    { ATTRIBUTE_FREEZE_AURA, "ATTRIBUTE_FREEZE_AURA" },
    { ATTRIBUTE_FLAME_AURA, "ATTRIBUTE_FLAME_AURA" },
    { ATTRIBUTE_GREEDY, "ATTRIBUTE_GREEDY" },
    { ATTRIBUTE_SLAYING, "ATTRIBUTE_SLAYING" },
    { ATTRIBUTE_CRITICAL, "ATTRIBUTE_CRITICAL" },
    { ATTRIBUTE_PROTECTION, "ATTRIBUTE_PROTECTION" },
    { ATTRIBUTE_PUNCH, "ATTRIBUTE_PUNCH" },
    { ATTRIBUTE_RANGE_FOCUS, "ATTRIBUTE_RANGE_FOCUS" },
    { ATTRIBUTE_BURN, "ATTRIBUTE_BURN" },
    { ATTRIBUTE_FREEZE, "ATTRIBUTE_FREEZE" },
    { ATTRIBUTE_SHOCK, "ATTRIBUTE_SHOCK" },
    { ATTRIBUTE_STRONG_POISON, "ATTRIBUTE_STRONG_POISON" },
    { ATTRIBUTE_ARROW_NO_GRAVITY, "ATTRIBUTE_ARROW_NO_GRAVITY" },
    { ATTRIBUTE_ARROW_LIGHT, "ATTRIBUTE_ARROW_LIGHT" },
    { ATTRIBUTE_ARROW_TRAJECTORY, "ATTRIBUTE_ARROW_TRAJECTORY" },
    { ATTRIBUTE_ARROW_MULTI, "ATTRIBUTE_ARROW_MULTI" },
    { ATTRIBUTE_COIN_HEAL, "ATTRIBUTE_COIN_HEAL" },
    { ATTRIBUTE_MORTAL, "ATTRIBUTE_MORTAL" },
    { ATTRIBUTE_ARMOR_BURN, "ATTRIBUTE_ARMOR_BURN" },
    { ATTRIBUTE_ARMOR_SHOCK, "ATTRIBUTE_ARMOR_SHOCK" },
    { ATTRIBUTE_ARMOR_FREEZE, "ATTRIBUTE_ARMOR_FREEZE" },
    { ATTRIBUTE_ARMOR_POISON, "ATTRIBUTE_ARMOR_POISON" },
    { ATTRIBUTE_ARMOR_REFLECT, "ATTRIBUTE_ARMOR_REFLECT" },
    { ATTRIBUTE_ARMOR_SPIRITS, "ATTRIBUTE_ARMOR_SPIRITS" },
    { ATTRIBUTE_ARMOR_INCORPOREAL, "ATTRIBUTE_ARMOR_INCORPOREAL" },
    { ATTRIBUTE_SPIKE_BREAKING, "ATTRIBUTE_SPIKE_BREAKING" },
    { ATTRIBUTE_FLAPPY_JUMP, "ATTRIBUTE_FLAPPY_JUMP" },
    { ATTRIBUTE_REPULSE_ATTACKERS, "ATTRIBUTE_REPULSE_ATTACKERS" },
    { ATTRIBUTE_PROJECTILE_DEFLECTION, "ATTRIBUTE_PROJECTILE_DEFLECTION" },
    { ATTRIBUTE_WEAPON_REACH, "ATTRIBUTE_WEAPON_REACH" },
    { ATTRIBUTE_HOMING_ARROW, "ATTRIBUTE_HOMING_ARROW" },
    { ATTRIBUTE_ANTIGRAV, "ATTRIBUTE_ANTIGRAV" },
    { ATTRIBUTE_BLINK, "ATTRIBUTE_BLINK" },
    { ATTRIBUTE_LIGHTNING, "ATTRIBUTE_LIGHTNING" },
    { ATTRIBUTE_MAGIC_POGO, "ATTRIBUTE_MAGIC_POGO" },
    { ATTRIBUTE_MAGIC_FIND, "ATTRIBUTE_MAGIC_FIND" },
    { ATTRIBUTE_ONE_DAMAGE, "ATTRIBUTE_ONE_DAMAGE" },
    { ATTRIBUTE_MIDAS, "ATTRIBUTE_MIDAS" },
    { ATTRIBUTE_FIRE_JUMP, "ATTRIBUTE_FIRE_JUMP" },
    { ATTRIBUTE_SPELL_COST_REDUCTION, "ATTRIBUTE_SPELL_COST_REDUCTION" },
    { ATTRIBUTE_SPLASH_ATTACK, "ATTRIBUTE_SPLASH_ATTACK" },
    { ATTRIBUTE_MAGIC_SHIELD, "ATTRIBUTE_MAGIC_SHIELD" },
    { ATTRIBUTE_EXPLOSION_AFFINITY, "ATTRIBUTE_EXPLOSION_AFFINITY" },
    { ATTRIBUTE_CHEST_SPIRITS, "ATTRIBUTE_CHEST_SPIRITS" },
    { ATTRIBUTE_CHEST_HEAL, "ATTRIBUTE_CHEST_HEAL" },
    { ATTRIBUTE_FAMILIAR_MASTER, "ATTRIBUTE_FAMILIAR_MASTER" },
    { ATTRIBUTE_FENNET, "ATTRIBUTE_FENNET" },
    { ATTRIBUTE_PERODIN, "ATTRIBUTE_PERODIN" },
    { ATTRIBUTE_GOD_CURSE, "ATTRIBUTE_GOD_CURSE" },
    { ATTRIBUTE_MAGE_HEIRLOOM, "ATTRIBUTE_MAGE_HEIRLOOM" },
    { ATTRIBUTE_PRIMARY_END, "ATTRIBUTE_PRIMARY_END" },
    { ATTRIBUTE_SECONDARY_BEGIN, "ATTRIBUTE_SECONDARY_BEGIN" },
    { ATTRIBUTE_STR, "ATTRIBUTE_STR" },
    { ATTRIBUTE_DEX, "ATTRIBUTE_DEX" },
    { ATTRIBUTE_VIT, "ATTRIBUTE_VIT" },
    { ATTRIBUTE_SPD, "ATTRIBUTE_SPD" },
    { ATTRIBUTE_STA, "ATTRIBUTE_STA" },
    { ATTRIBUTE_INT, "ATTRIBUTE_INT" },
    { ATTRIBUTE_LUK, "ATTRIBUTE_LUK" },
    { ATTRIBUTE_DEFENSE, "ATTRIBUTE_DEFENSE" },
    { ATTRIBUTE_RESIST_FIRE, "ATTRIBUTE_RESIST_FIRE" },
    { ATTRIBUTE_RESIST_COLD, "ATTRIBUTE_RESIST_COLD" },
    { ATTRIBUTE_RESIST_POISON, "ATTRIBUTE_RESIST_POISON" },
    { ATTRIBUTE_RESIST_ELEC, "ATTRIBUTE_RESIST_ELEC" },
    { ATTRIBUTE_RESIST_ALL, "ATTRIBUTE_RESIST_ALL" },
    { ATTRIBUTE_WEAPON_POISON, "ATTRIBUTE_WEAPON_POISON" },
    { ATTRIBUTE_SECONDARY_END, "ATTRIBUTE_SECONDARY_END" },
    { NUM_ATTRIBUTE_TYPES, "NUM_ATTRIBUTE_TYPES" },
};

std::once_flag namesFilled;

// Start-up fills the name tables; a lookup that comes first (a tool, a test) fills them itself.
void ensureNames()
{
    // Concurrent first lookups wait here until one of them has filled the maps. The emptiness test
    // covers a start-up that already called initAttributeStrings directly; filling again would log
    // every row as a duplicate. Such a direct call takes no lock, so it must finish before other
    // threads look names up.
    std::call_once(namesFilled, [] {
        if (ItemAttribute::typeToString.empty())
            ItemAttribute::initAttributeStrings();
    });
}

// A value from outside that is not a finite number, or a type outside the enumeration, makes no attribute.
void refuseIfDamaged(ItemAttribute& attribute, const char* origin)
{
    // Both ends are accepted: 0, 100 and the group markers pass, while -1 or 101 does not. The
    // type is tested first, so a record with a bad type and a bad value logs once and is
    // neutralised in one go.
    if (attribute.type < ATTRIBUTE_PRIMARY_BEGIN || attribute.type > NUM_ATTRIBUTE_TYPES) {
        LOG(L_ERROR) << origin << ": attribute type " << attribute.type << " is outside the enumeration; refused.";
        attribute.type = NUM_ATTRIBUTE_TYPES;
        attribute.value = 0.f;
    } else if (!std::isfinite(attribute.value)) {
        // Logged before the fields are overwritten, so the message shows the numbers that arrived.
        // Infinities are caught here as well as NaN.
        LOG(L_ERROR) << origin << ": attribute " << attribute.type << " has the value " << attribute.value
                     << ", not a finite number; refused.";
        attribute.type = NUM_ATTRIBUTE_TYPES;
        attribute.value = 0.f;
    }
}

// True for 85 to 98, where the sign of the value alone tells a bonus from a penalty. Strength at
// -2 counts as negative by this test; jump speed (22) at -2 does not.
bool isSecondaryWithSign(std::int32_t type)
{
    return type >= ATTRIBUTE_STR && type <= ATTRIBUTE_WEAPON_POISON;
}

} // namespace

ItemAttribute ItemAttribute::make(float value, std::int32_t type)
{
    ItemAttribute attribute;
    attribute.type = type;
    attribute.value = value;
    refuseIfDamaged(attribute, "ItemAttribute::ItemAttribute");
    // Must follow the check, which may change the type: make(NaN, ATTRIBUTE_KNOCKBACK) ends as
    // type 100 with value 0, so it is not weapon-bound.
    attribute.weaponBound = isWeaponBound(attribute.type);
    attribute.setNameAndDescription(false);
    return attribute;
}

ItemAttribute ItemAttribute::read(Message& message, bool cursedVariant)
{
    ItemAttribute attribute;
    // The three reads must keep the order and widths of serialize. Eight bits can hold 0 to 255
    // but the enumeration ends at 100, hence the range check below.
    attribute.type = message.readBits(8);
    // The bits are reinterpreted, not converted, so 1.5 travels as 0x3FC00000 and comes back
    // exactly. Any pattern can arrive, including NaN and infinity.
    attribute.value = std::bit_cast<float>(message.readBits(32));
    attribute.blessed = message.readBits(1) != 0;
    // Runs once all 41 bits are consumed and before anything is derived. A refused record is type
    // 100 by then, so neither flag below is set for it, while blessed keeps the bit that was read.
    refuseIfDamaged(attribute, "ItemAttribute::ItemAttribute");
    attribute.negative = isSecondaryWithSign(attribute.type) && attribute.value < 0.f;
    attribute.weaponBound = isWeaponBound(attribute.type);
    attribute.setNameAndDescription(cursedVariant);
    return attribute;
}

// Sends only what the reader cannot derive. The texts, negative and weaponBound are rebuilt on
// arrival; innate is not sent.
void ItemAttribute::serialize(Message& message) const
{
    message.writeBits(type, 8);
    message.writeBits(std::bit_cast<std::int32_t>(value), 32);
    message.writeBits(blessed ? 1 : 0, 1);
}

void ItemAttribute::initAttributeStrings()
{
    for (const auto& [type, name] : ATTRIBUTE_NAMES) {
        // A duplicate is logged but not skipped: the later row overwrites the earlier one. If two
        // rows shared a type, both names would still lead to it, but the type would give only the
        // second name.
        if (typeToString.count(type) || stringToType.count(name)) {
            LOG(L_ERROR) << " Error initializing ItemAttribute strings, duplicate value detected.";
        }
        typeToString[type] = name;
        stringToType[name] = type;
    }
    // Catches an enumeration value added without a row in ATTRIBUTE_NAMES, up to and including
    // 100. It stops at the first gap, so one run reports at most one missing type.
    for (std::int32_t type = ATTRIBUTE_PRIMARY_BEGIN; type <= NUM_ATTRIBUTE_TYPES; ++type) {
        if (!typeToString.count(type)) {
            LOG(L_ERROR) << " Attribute Value: " << type << " not mapped!";
            LOG(L_ERROR) << "ItemAttribute::initAttributeStrings"
                         << " Not all ItemAttribute enumeration values are mapped.";
            break;
        }
    }
}

std::string ItemAttribute::getStringFromType(std::int32_t type)
{
    ensureNames();
    // Uses find because operator[] would insert an empty name for an unknown type and make later
    // lookups succeed.
    const auto found = typeToString.find(type);
    if (found == typeToString.end()) {
        LOG(L_ERROR) << "ItemAttribute::getStringFromType"
                     << "Invalid attribute type!: " << type;
        return "ERROR";
    }
    return found->second;
}

std::int32_t ItemAttribute::getTypeFromString(const std::string& name)
{
    ensureNames();
    const auto found = stringToType.find(name);
    if (found == stringToType.end()) {
        LOG(L_ERROR) << "ItemAttribute::getTypeFromString"
                     << "Invalid attribute type string!: " << name;
        // The table also holds the name "NUM_ATTRIBUTE_TYPES", so this result alone does not prove
        // that the name was unknown.
        return NUM_ATTRIBUTE_TYPES;
    }
    return found->second;
}

std::int32_t ItemAttribute::getMinimumItemLevel(std::int32_t type)
{
    switch (type) {
    case ATTRIBUTE_DOUBLE_JUMP:
    case ATTRIBUTE_SUPER_SPEED:
        return 1;
    case ATTRIBUTE_LIFE_STEAL:
    case ATTRIBUTE_FAMILIAR_HEALER:
    case ATTRIBUTE_SLAYING:
    case ATTRIBUTE_STRONG_POISON:
    case ATTRIBUTE_COIN_HEAL:
    case ATTRIBUTE_MORTAL:
    case ATTRIBUTE_FAMILIAR_MASTER:
        return 2;
    case ATTRIBUTE_TRIPLE_JUMP:
    case ATTRIBUTE_SWIM:
        return 3;
    case ATTRIBUTE_RESIST_ALL:
        return 4;
    // Kinds not listed above, and also the markers and numbers outside the enumeration, get level
    // 0.
    default:
        return 0;
    }
}

bool ItemAttribute::isUnique(std::int32_t type)
{
    // Covers 59, 63 and the whole run from 71 to 82. A kind given a number inside that run becomes
    // unique without a change here; ATTRIBUTE_MIDAS at 70 lies just outside.
    return type == ATTRIBUTE_FLAPPY_JUMP || type == ATTRIBUTE_HOMING_ARROW
        || (type >= ATTRIBUTE_FIRE_JUMP && type <= ATTRIBUTE_MAGE_HEIRLOOM);
}

// A strict ordering fit for std::sort; both pointers must be non-null. The group outranks harm: a
// harmful ATTRIBUTE_SLAYING (36) still precedes a harmless ATTRIBUTE_STR (85). Two entries with
// equal group, sign and type compare as equivalent, whatever their values.
bool ItemAttribute::lessForPrintout(const ItemAttribute* a, const ItemAttribute* b)
{
    const bool primaryA = isPrimary(a->type);
    if (primaryA != isPrimary(b->type))
        return primaryA;
    if (a->negative != b->negative)
        return !a->negative;
    return a->type < b->type;
}

bool ItemAttribute::lessForDescription(const ItemAttribute* a, const ItemAttribute* b)
{
    // Blessing outranks every other step, so a blessed ATTRIBUTE_LIFE_STEAL (1) comes after an
    // unblessed, harmful ATTRIBUTE_WEAPON_POISON (98).
    if (a->blessed != b->blessed)
        return !a->blessed;
    return lessForPrintout(a, b);
}

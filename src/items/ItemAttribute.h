#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class Message;
class Player;

// The kinds of item attribute, by value (saves and the network carry the number). 1 to 82 are the primary
// attributes (special properties), 85 to 98 the secondary ones (the seven stats in stat-block order, defense,
// the resistances and weapon poison); 0, 83, 84 and 99 only mark the groups.
enum ItemAttributeType : std::int32_t {
    ATTRIBUTE_PRIMARY_BEGIN = 0,
    ATTRIBUTE_LIFE_STEAL = 1,
    ATTRIBUTE_EMITS_SPIRITS = 2,
    ATTRIBUTE_KNOCKBACK = 3,
    ATTRIBUTE_BERSERK = 4,
    ATTRIBUTE_FAIRY_FIRE = 5,
    ATTRIBUTE_SLOW_ON_STRIKE = 6,
    ATTRIBUTE_DOUBLE_JUMP = 7,
    ATTRIBUTE_TRIPLE_JUMP = 8,
    ATTRIBUTE_FIRE_WALK = 9,
    ATTRIBUTE_BOUNCY = 10,
    ATTRIBUTE_SUPER_SPEED = 11,
    ATTRIBUTE_GRAB_WALLS = 12,
    ATTRIBUTE_THROWING = 13,
    ATTRIBUTE_TRUE_SIGHT = 14,
    ATTRIBUTE_FAMILIAR_SHOOTER = 15,
    ATTRIBUTE_FAMILIAR_HEALER = 16,
    ATTRIBUTE_FAMILIAR_MELEE = 17,
    ATTRIBUTE_REINCARNATE = 18,
    ATTRIBUTE_LIGHT_RADIUS = 19,
    ATTRIBUTE_JUMP_DAMAGE = 20,
    ATTRIBUTE_HEAVY = 21,
    ATTRIBUTE_JUMP_SPEED = 22,
    ATTRIBUTE_WALK_CHARGE_DAMAGE = 23,
    ATTRIBUTE_SWIM = 24,
    ATTRIBUTE_BREATH_UNDERWATER = 25,
    ATTRIBUTE_FEATHERFALL = 26,
    ATTRIBUTE_SNEAKY = 27,
    ATTRIBUTE_PHASE_VERTICAL = 28,
    ATTRIBUTE_PHASE_HORIZONTAL = 29,
    ATTRIBUTE_MERCHANT = 30,
    ATTRIBUTE_HARD_HEAD = 31,
    ATTRIBUTE_SLOW_AURA = 32,
    ATTRIBUTE_FREEZE_AURA = 33,
    ATTRIBUTE_FLAME_AURA = 34,
    ATTRIBUTE_GREEDY = 35,
    ATTRIBUTE_SLAYING = 36,
    ATTRIBUTE_CRITICAL = 37,
    ATTRIBUTE_PROTECTION = 38,
    ATTRIBUTE_PUNCH = 39,
    ATTRIBUTE_RANGE_FOCUS = 40,
    ATTRIBUTE_BURN = 41,
    ATTRIBUTE_FREEZE = 42,
    ATTRIBUTE_SHOCK = 43,
    ATTRIBUTE_STRONG_POISON = 44,
    ATTRIBUTE_ARROW_NO_GRAVITY = 45,
    ATTRIBUTE_ARROW_LIGHT = 46,
    ATTRIBUTE_ARROW_TRAJECTORY = 47,
    ATTRIBUTE_ARROW_MULTI = 48,
    ATTRIBUTE_COIN_HEAL = 49,
    ATTRIBUTE_MORTAL = 50,
    ATTRIBUTE_ARMOR_BURN = 51,
    ATTRIBUTE_ARMOR_SHOCK = 52,
    ATTRIBUTE_ARMOR_FREEZE = 53,
    ATTRIBUTE_ARMOR_POISON = 54,
    ATTRIBUTE_ARMOR_REFLECT = 55,
    ATTRIBUTE_ARMOR_SPIRITS = 56,
    ATTRIBUTE_ARMOR_INCORPOREAL = 57,
    ATTRIBUTE_SPIKE_BREAKING = 58,
    ATTRIBUTE_FLAPPY_JUMP = 59,
    ATTRIBUTE_REPULSE_ATTACKERS = 60,
    ATTRIBUTE_PROJECTILE_DEFLECTION = 61,
    ATTRIBUTE_WEAPON_REACH = 62,
    ATTRIBUTE_HOMING_ARROW = 63,
    ATTRIBUTE_ANTIGRAV = 64,
    ATTRIBUTE_BLINK = 65,
    ATTRIBUTE_LIGHTNING = 66,
    ATTRIBUTE_MAGIC_POGO = 67,
    ATTRIBUTE_MAGIC_FIND = 68,
    ATTRIBUTE_ONE_DAMAGE = 69,
    ATTRIBUTE_MIDAS = 70,
    ATTRIBUTE_FIRE_JUMP = 71,
    ATTRIBUTE_SPELL_COST_REDUCTION = 72,
    ATTRIBUTE_SPLASH_ATTACK = 73,
    ATTRIBUTE_MAGIC_SHIELD = 74,
    ATTRIBUTE_EXPLOSION_AFFINITY = 75,
    ATTRIBUTE_CHEST_SPIRITS = 76,
    ATTRIBUTE_CHEST_HEAL = 77,
    ATTRIBUTE_FAMILIAR_MASTER = 78,
    ATTRIBUTE_FENNET = 79,
    ATTRIBUTE_PERODIN = 80,
    ATTRIBUTE_GOD_CURSE = 81,
    ATTRIBUTE_MAGE_HEIRLOOM = 82,
    ATTRIBUTE_PRIMARY_END = 83,
    ATTRIBUTE_SECONDARY_BEGIN = 84,
    ATTRIBUTE_STR = 85,
    ATTRIBUTE_DEX = 86,
    ATTRIBUTE_VIT = 87,
    ATTRIBUTE_SPD = 88,
    ATTRIBUTE_STA = 89,
    ATTRIBUTE_INT = 90,
    ATTRIBUTE_LUK = 91,
    ATTRIBUTE_DEFENSE = 92,
    ATTRIBUTE_RESIST_FIRE = 93,
    ATTRIBUTE_RESIST_COLD = 94,
    ATTRIBUTE_RESIST_POISON = 95,
    ATTRIBUTE_RESIST_ELEC = 96,
    ATTRIBUTE_RESIST_ALL = 97,
    ATTRIBUTE_WEAPON_POISON = 98,
    ATTRIBUTE_SECONDARY_END = 99,
    NUM_ATTRIBUTE_TYPES = 100,
};

// One attribute of an item: its kind, a value (a magnitude, or a bonus or penalty by its sign) and the texts the
// player sees, each in a normal and a cursed variant. The record stays a plain aggregate so that fixed attribute
// lists can be written as { type, value } pairs; ItemAttribute::make builds a new attribute with its texts.
struct ItemAttribute {
    std::int32_t type = ATTRIBUTE_PRIMARY_BEGIN;
    float value = 0.f;
    std::string prefix {}; // word before the item's base name when the attribute names the item
    std::string suffix {}; // phrase after the base name; a kind sets at most one of the two
    std::string description {}; // the line of the item's description
    std::string cursedPrefix {};
    std::string cursedSuffix {};
    std::string cursedDescription {};
    bool negative = false; // harmful: its cursed variant is in force, or a secondary bonus below 0
    bool weaponBound = false; // knockback and weapon poison act through the weapon's attacks
    bool innate = false; // came with the item's kind rather than being rolled
    bool hasCursedVariant = false;
    bool blessed = false; // added by a blessing: listed last, in a colour of its own

    bool operator==(const ItemAttribute&) const = default;

    // A new attribute: the texts of its kind in the normal variant, weaponBound by kind. A value that is not a
    // finite number (a damaged file) is refused with a logged ERROR: the attribute becomes NUM_ATTRIBUTE_TYPES,
    // which no item takes.
    static ItemAttribute make(float value, std::int32_t type);
    // Reads the network form: 8 bits of type, the 32-bit pattern of the value, 1 bit blessed. negative and
    // weaponBound are derived, the texts built for the curse variant. A type outside the enumeration (101 to 255)
    // or a value that is not finite is refused with a logged ERROR the same way as in make; every bit of the
    // attribute is read in any case, so the rest of the message stays in step.
    static ItemAttribute read(Message& message, bool cursedVariant);
    // Writes the network form.
    void serialize(Message& message) const;

    // Builds the six texts for the kind and the sign of the value, sets hasCursedVariant and negative
    // (true when cursedVariant and the kind has a cursed variant; otherwise for 85 to 98 when the value is below
    // 0). The caller passes true when the carrying item is cursed and not god-cursed.
    void setNameAndDescription(bool cursedVariant);
    // Adds (apply) or takes away exactly the attribute's contribution to the wearer: counters, magnitudes, the
    // equipment stats, resistances, familiars and the orbiting shield (ItemAttributeEffect.cpp).
    void applyEffect(bool cursedVariant, bool apply, const std::shared_ptr<Player>& holder) const;

    // Primary attributes (1 to 82) go to the front of an item's list.
    static bool isPrimary(std::int32_t type) { return type >= ATTRIBUTE_LIFE_STEAL && type <= ATTRIBUTE_MAGE_HEIRLOOM; }
    static bool isWeaponBound(std::int32_t type)
    {
        return type == ATTRIBUTE_KNOCKBACK || type == ATTRIBUTE_WEAPON_POISON;
    }

    // The two process-wide name tables (type to name, name to type); filled once at start-up.
    static std::map<std::int32_t, std::string> typeToString;
    static std::map<std::string, std::int32_t> stringToType;
    static void initAttributeStrings();
    // The stored name, or "ERROR" (logged) for a type without one.
    static std::string getStringFromType(std::int32_t type);
    // The stored type (exact, case-sensitive), or NUM_ATTRIBUTE_TYPES (logged) for a name that is not there.
    static std::int32_t getTypeFromString(const std::string& name);
    // The lowest item level that may roll the kind.
    static std::int32_t getMinimumItemLevel(std::int32_t type);
    // Unique kinds are rolled at most once per game and make their item an artifact.
    static bool isUnique(std::int32_t type);

    // The tooltip's order: unblessed before blessed, then primary before the rest, then harmless before
    // harmful, then by type.
    static bool lessForDescription(const ItemAttribute* a, const ItemAttribute* b);
    // The plain stats text's order: the same without the blessed step.
    static bool lessForPrintout(const ItemAttribute* a, const ItemAttribute* b);
};

/*
 * Holds the fixed facts about each item type in one array indexed by type id, and picks the image
 * sheet that a type's cell number refers to. The array is filled once, on the first lookup, by a
 * run of small helpers that each write one entry or one block, and it is read-only from then on.
 * Ids that no helper touches keep a null name, which find reports as an unknown type. The sheet
 * choice does not read the array: it works from id ranges and the slot its caller passes in, so a
 * type moved to another id has to be checked against both.
 */
#include "items/ItemKindTable.h"

#include "items/ItemAttribute.h"

#include <array>

namespace ItemKindTable {
namespace {

using Table = std::array<Kind, ITEM_TYPE_COUNT>;

// Fills the three basic fields of an entry and returns a reference to it, so the caller can go on
// setting others. The id is not checked and must lie inside the array; a negative one would become
// a huge index. Only the name pointer is kept, so it has to outlive the table, as string literals
// do. A cell of -1 means that the table gives no fixed cell.
Kind& named(Table& t, std::int32_t id, const char* name, std::int32_t cell = -1, const char* description = "")
{
    Kind& k = t[static_cast<std::size_t>(id)];
    k.name = name;
    k.cell = cell;
    k.description = description;
    return k;
}

// Appends at the position given by innateCount, so attributes keep the order of the calls. There
// is no check against the size of the array; the kinds built here get two at most.
void innate(Kind& k, std::int32_t type, std::int32_t value)
{
    k.innate[k.innateCount].type = type;
    k.innate[k.innateCount].value = value;
    ++k.innateCount;
}

// One block of worn equipment: consecutive ids on consecutive even cells from firstCell.
struct Worn {
    const char* name;
    // Zero stands for no attribute, which lets short entries leave the rest out. The value beside
    // it is then ignored.
    std::int32_t attribute1 = 0;
    std::int32_t value1 = 0;
    std::int32_t attribute2 = 0;
    std::int32_t value2 = 0;
};

// The id and the cell of an entry follow from its position alone, so inserting or removing one in
// the middle shifts those after it. New entries belong at the end, and only if the next ids and
// cells are free. N is deduced from the braced list, so the length is not written down anywhere.
template <std::size_t N>
void wornBlock(Table& t, std::int32_t firstId, std::int32_t firstCell, EquipSlot slot, const Worn (&block)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        const std::int32_t id = firstId + static_cast<std::int32_t>(i);
        // Magic Stone is at index 3 of the block that starts at id 107 and cell 32, so it gets id
        // 110 and cell 32 + 6 = 38.
        Kind& k = named(t, id, block[i].name, firstCell + 2 * static_cast<std::int32_t>(i));
        k.slot = slot;
        if (block[i].attribute1 != 0)
            innate(k, block[i].attribute1, block[i].value1);
        if (block[i].attribute2 != 0)
            innate(k, block[i].attribute2, block[i].value2);
    }
}

// A potion acts on its user, so it is marked usable, and it gets no cell of its own here.
void potion(Table& t, std::int32_t id, const char* name, const char* description, const char* useText)
{
    Kind& k = named(t, id, name, -1, description);
    k.useText = useText;
    k.stackable = true;
    k.usable = Flag::YES;
}

// A scroll is either read directly or applied to another item: the two flags are set as opposites,
// so one that is applied to an item is not usable by itself.
void scroll(Table& t, std::int32_t id, const char* name, const char* description, const char* useText,
    bool appliedToItem = false)
{
    Kind& k = named(t, id, name, -1, description);
    k.useText = useText;
    k.stackable = true;
    k.appliedToItem = appliedToItem ? Flag::YES : Flag::NO;
    k.usable = appliedToItem ? Flag::NO : Flag::YES;
}

// The count is a std::uint8_t, so 255 is the highest number of charges a kind can have.
Kind& charged(Table& t, std::int32_t id, const char* name, std::int32_t cell, std::uint8_t charges,
    const char* description = "")
{
    Kind& k = named(t, id, name, cell, description);
    k.maxCharges = charges;
    return k;
}

// Fills a local array that starts out value-initialised, so the groups below set only what differs
// from the defaults. The references taken on the way point into this array and must not be kept
// beyond the function. Ids are stored in saves of neither kind here; they are simply positions,
// and some, such as 5, 32 and 33, are left without a name.
Table build()
{
    Table t {};

    // Gold, keys and arrows.
    {
        // Gold has id 0, so zero is a real item type and cannot serve as a mark for no item.
        Kind& gold = named(t, 0, "ITEM_GOLD", 60, "GOLD_DESCRIPTION");
        gold.stackable = true;
        gold.width = gold.height = 4.f;
        gold.nameTranslated = gold.descriptionTranslated = false;
    }
    named(t, 1, "Treasure Key", 62, "This key opens up a hoard of treasure.");
    named(t, 2, "Life Water", 0, "A single drop of water from the Fountain of Life.");
    {
        // Both arrows need a plural name because they stack. Only the plain one gets a cost here;
        // the explosive one keeps the default.
        Kind& arrows = named(t, 3, "Arrow", 2, "Stone tipped, and fletched with an Ozir's feathers.");
        arrows.pluralName = "Arrows";
        arrows.stackable = true;
        arrows.width = arrows.height = 7.f;
        arrows.cost = 1.f;
        Kind& explosive = named(t, 4, "Explosive Arrow", 4, "A common arrow, with a bomb attached to the end of it.");
        explosive.pluralName = "Explosive Arrows";
        explosive.stackable = true;
        explosive.width = explosive.height = 7.f;
    }

    // Potions and scrolls: their cells come from their random appearances.
    potion(t, 6, "Potion of Regeneration", "Heals everything from papercuts to broken bones.", "You begin to regenerate.");
    potion(t, 7, "Potion of Poison", "Best not drink this.", "That tasted strange.");
    potion(t, 8, "Potion of Featherfall", "Grants a feeling of weightlessness.", "Your body feels weightless.");
    potion(t, 9, "Potion of Quickness", "The very essence of wind is stoppered in this flask.", "You feel quicker.");
    potion(t, 10, "Potion of Defense", "Drinking this hardens the skin.", "Your skin hardens.");
    potion(t, 11, "Potion of Vigor", "It's imbued with the fortitude of a giant.", "You feel strong.");
    potion(t, 12, "Potion of Magic", "Grants increased magic power and recharges your skills.",
        "Magic courses through you.");
    potion(t, 13, "Potion of Strength", "Increases your STR by one.", "STR +1");
    potion(t, 14, "Potion of Intelligence", "Increases your INT by one.", "INT +1");
    potion(t, 15, "Potion of Dexterity", "Increases your DEX by one.", "DEX +1");
    potion(t, 16, "Potion of Luck", "Increases your LUK by one.", "LUK +1");
    potion(t, 17, "Potion of Vitality", "Increases your VIT by one.", "VIT +1");
    potion(t, 18, "Potion of Speed", "Increases your SPD by one.", "SPD +1");
    potion(t, 19, "Potion of Fire Resistance", "Increases your Fire Res by one.", "FIRERES +1");
    potion(t, 20, "Potion of Cold Resistance", "Increases your Cold Res by one.", "COLDRES +1");
    potion(t, 21, "Potion of Lightning Resistance", "Increases your Light Res by one.", "ELECRES +1");
    potion(t, 22, "Potion of Poison Resistance", "Increases your Poison Res by one.", "POISRES +1");
    potion(t, 23, "Potion of Lower Strength", "Decreases your STR by one.", "STR -1");
    potion(t, 24, "Potion of Lower Intelligence", "Decreases your INT by one.", "INT -1");
    potion(t, 25, "Potion of Lower Dexterity", "Decreases your DEX by one.", "DEX -1");
    potion(t, 26, "Potion of Lower Luck", "Decreases your LUK by one.", "LUK -1");
    potion(t, 27, "Potion of Lower Vitality", "Decreases your VIT by one.", "VIT -1");
    potion(t, 28, "Potion of Lower Fire Resistance", "Decreases your Fire Res by one.", "FIRERES -1");
    potion(t, 29, "Potion of Lower Cold Resistance", "Decreases your Cold Res by one.", "COLDRES -1");
    potion(t, 30, "Potion of Lower Lightning Resistance", "Decreases your Light Res by one.", "ELECRES -1");
    potion(t, 31, "Potion of Lower Poison Resistance", "Decreases your Poison Res by one.", "POISRES -1");
    // Enchant, Recharge and Identify pass true and so need a target item; the other scrolls take
    // effect when they are read.
    scroll(t, 34, "Scroll of Magic Mapping", "Reveals the layout of the current level.", "MAGIC MAPPING");
    scroll(t, 35, "Scroll of Enchant", "Permanently enchant an item.", "ENCHANT", true);
    scroll(t, 36, "Scroll of Teleport", "Randomly teleport to another location.", "TELEPORT");
    scroll(t, 37, "Scroll of Chaos", "Unleashes powerful and unpredictable effects. Dangerous to the unlucky.", "CHAOS");
    scroll(t, 38, "Scroll of Recharge", "Apply to wands to replenish their magic charges.", "RECHARGE", true);
    scroll(t, 39, "Scroll of Uncurse", "Purifies all currently equipped items.", "UNCURSE");
    scroll(t, 40, "Scroll of Identify", "Apply to unidentified items to reveal their secrets.", "IDENTIFY", true);
    scroll(t, 41, "Scroll of Jump", "Imbues the reader with the power to jump incredibly high once.", "JUMP");

    // Melee weapons.
    named(t, 45, "Dagger", 0, "Its small size belies its sharp point.");
    named(t, 46, "Baselard", 2);
    named(t, 47, "Glass Blade", 6);
    named(t, 49, "Copper Sword", 12);
    named(t, 50, "Steel Sword", 14);
    named(t, 51, "Broad Sword", 16);
    named(t, 52, "Dragon Slayer", 18);
    named(t, 53, "Bone Sword", 20);
    named(t, 55, "Wooden Club", 36);
    named(t, 56, "Hammer", 38);
    named(t, 57, "Flanged Mace", 40);
    named(t, 58, "Morning Star", 42);
    named(t, 59, "War Hammer", 44);
    named(t, 60, "Bludgeon", 46);
    named(t, 61, "Spearheaded Baton", 84);
    named(t, 62, "Flail", 48);
    named(t, 64, "Woodsman's Axe", 112);
    named(t, 65, "Battle Axe", 108);
    named(t, 83, "Spear", 86);
    named(t, 85, "Caestus", 122);
    named(t, 86, "Claw", 124);
    named(t, 87, "Qatar", 126);
    // One loop for both since they share flags and cost; the conditional expressions choose name,
    // cell and text by id. 90 is also the upper end of the weapon range in sheetFor, so a melee
    // weapon with a higher id would need a change there.
    for (std::int32_t id : { 89, 90 }) {
        Kind& k = named(t, id, id == 89 ? "Blink Dagger" : "Thunder God's Hammer", id == 89 ? 10 : 50,
            id == 89 ? "If you stare into the blade, you can see a distant place." : "Only a god can wield it correctly.");
        k.unique = k.artifact = Flag::YES;
        k.cost = 75.f;
    }
    // Has no cell, and its id lies far from the other weapons, which is why sheetFor tests for 231
    // by itself.
    named(t, 231, "Unarmed");

    // Wands and rods. The broken wand's texts are written by the item itself (Item::breakWand).
    charged(t, 68, "Lightning Wand", 60, 15,
        "A tool which converts magic charges into electricity.  The device appears to be magically grounded.");
    charged(t, 69, "Fire Wand", 62, 15);
    charged(t, 70, "Ice Wand", 64, 15);
    charged(t, 71, "Wand of Chaos", 66, 20);
    charged(t, 72, "Wand of Blink", 68, 15);
    charged(t, 73, "Wand of Pestilence", 70, 15);
    charged(t, 74, "Wand of Digging", 76, 10);
    charged(t, 75, "Wand of Healing", 74, 8);
    {
        // Goes through the same helper as the working wands but with a maximum of zero charges.
        Kind& broken = charged(t, 76, "Broken Wand", 72, 0, "The mana conductor is broken.");
        broken.nameTranslated = broken.descriptionTranslated = false;
    }
    charged(t, 79, "Magic Rod", 78, 6, "A magic weapon that recharges from hitting enemies. Hold attack to use.");
    charged(t, 80, "Spacer Rod", 80, 4, "A magic weapon that recharges from hitting enemies.  Hold attack to use.");
    charged(t, 81, "Wave Rod", 82, 2, "A magic weapon that recharges from hitting enemies.  Hold attack to use.");

    // Ranged weapons.
    named(t, 93, "Short Bow", 24);
    named(t, 94, "Longbow", 26);
    named(t, 95, "Crossbow", 98, "Always ready to fire, as long as you reload it after shooting.");
    named(t, 96, "Arm Cannon", 142);

    // Throwables.
    {
        // The bomb is the one throwable that can also be applied to an item.
        Kind& bomb = named(t, 100, "Bomb", 0, "Packs quite a punch.");
        bomb.appliedToItem = Flag::YES;
        bomb.cost = 75.f;
        bomb.stackable = true;
        // The boomerangs are not marked stackable, unlike the other throwables, and their cells
        // are on the weapon sheet, not the explosives one.
        named(t, 101, "Boomerang", 132, "It always seems to come back to you.  Sometimes...");
        named(t, 102, "Enchanted Boomerang", 134);
        Kind& snowball = named(t, 103, "Snowball", 2);
        // Set to zero on purpose of the entry itself, so that the default cost does not apply.
        snowball.cost = 0.f;
        snowball.stackable = true;
        Kind& dagger = named(t, 104, "Throwing Dagger", 7);
        dagger.cost = 5.f;
        dagger.stackable = true;
    }

    // Worn equipment.
    wornBlock(t, 107, 32, EQUIP_NECK,
        { Worn { "Kerchief" }, Worn { "Cross Amulet" }, Worn { "Monster Tooth" },
            Worn { "Magic Stone", ATTRIBUTE_LUK, 1 }, Worn { "Compass", ATTRIBUTE_LUK, 1 },
            Worn { "Bird Amulet", ATTRIBUTE_DEX, 1 }, Worn { "Feather Talisman", ATTRIBUTE_SPD, 1 },
            Worn { "Scarf", ATTRIBUTE_RESIST_COLD, 1 }, Worn { "Skull Necklace", ATTRIBUTE_RESIST_POISON, 1 },
            Worn { "Locket", ATTRIBUTE_LUK, 1 }, Worn { "Studded Collar", ATTRIBUTE_DEFENSE, 1 },
            Worn { "Shrunken Head", ATTRIBUTE_RESIST_POISON, 1, ATTRIBUTE_INT, 1 },
            Worn { "Lion Talisman", ATTRIBUTE_STR, 2 }, Worn { "Pocket Watch", ATTRIBUTE_SPD, 1 },
            Worn { "Wise Man's Beard", ATTRIBUTE_INT, 2 }, Worn { "Scarab", ATTRIBUTE_LUK, 2 } });
    // Takes ids 123 to 138 and cells 0 to 30, which ends right below the first cell of the neck
    // block.
    wornBlock(t, 123, 0, EQUIP_HEAD,
        { Worn { "Wooden Helm" }, Worn { "Old Hood" }, Worn { "Wizard Hat", ATTRIBUTE_INT, 1 }, Worn { "Boar Head" },
            Worn { "Studded Helm", ATTRIBUTE_DEFENSE, 1 }, Worn { "Vagabond Cap", ATTRIBUTE_LUK, 1 },
            Worn { "Bird Mask", ATTRIBUTE_DEX, 1 }, Worn { "Roc Head", ATTRIBUTE_SPD, 1 },
            Worn { "Great Helm", ATTRIBUTE_DEFENSE, 1 }, Worn { "Flat Cap", ATTRIBUTE_LUK, 1 },
            Worn { "Demon Mask", ATTRIBUTE_DEX, 1 }, Worn { "Wolf Head", ATTRIBUTE_DEX, 1 },
            Worn { "Royal Crown", ATTRIBUTE_STR, 1, ATTRIBUTE_DEX, 1 }, Worn { "Assassin Hood", ATTRIBUTE_DEX, 2 },
            Worn { "Lunar Circlet", ATTRIBUTE_RESIST_COLD, 1, ATTRIBUTE_INT, 1 },
            Worn { "Dragon Head", ATTRIBUTE_RESIST_ALL, 1 } });
    // Takes ids 139 to 154 and cells 64 to 94. Incomplete Ring has to stay at 139, because the
    // item generator allows it the chest attributes by that id.
    wornBlock(t, 139, 64, EQUIP_RING,
        { Worn { "Incomplete Ring" }, Worn { "Ring", ATTRIBUTE_RESIST_COLD, 1 },
            Worn { "Damaged Ring", ATTRIBUTE_RESIST_FIRE, 1 }, Worn { "Gem Studded Ring", ATTRIBUTE_RESIST_ELEC, 1 },
            Worn { "Wood Ring", ATTRIBUTE_RESIST_POISON, 1 }, Worn { "Leaf Ring", ATTRIBUTE_RESIST_POISON, 1 },
            Worn { "Flower Ring", ATTRIBUTE_RESIST_POISON, 1 }, Worn { "Sun Ring", ATTRIBUTE_RESIST_POISON, 1 },
            Worn { "Bone Ring", ATTRIBUTE_DEFENSE, 1 }, Worn { "Skull Ring", ATTRIBUTE_DEFENSE, 1 },
            Worn { "Star Ring", ATTRIBUTE_INT, 1 }, Worn { "Shield Ring", ATTRIBUTE_DEFENSE, 1 },
            Worn { "Mystery Ring" }, Worn { "Sword Ring", ATTRIBUTE_STR, 1 }, Worn { "Moon Ring", ATTRIBUTE_LUK, 1 },
            Worn { "Eye Ring", ATTRIBUTE_INT, 2 } });
    // This is Wood Ring, index 4 of the block above. It has to follow wornBlock, which would
    // otherwise overwrite the description with an empty one.
    t[143].description = "It almost looks like it was grown, rather than carved.";
    t[143].descriptionTranslated = false;
    // Takes ids 155 to 170 and cells 96 to 126. As in the blocks around it, both runs begin right
    // after those of the block before, so there is no room for a seventeenth entry.
    wornBlock(t, 155, 96, EQUIP_BODY,
        { Worn { "Breast Plate" }, Worn { "Traveler's Tunic" }, Worn { "Robes" }, Worn { "Animal Skin" },
            Worn { "Reinforced Armor", ATTRIBUTE_DEFENSE, 1 }, Worn { "Ranger Uniform", ATTRIBUTE_DEX, 1 },
            Worn { "Acolyte's Robes", ATTRIBUTE_INT, 1 }, Worn { "Druid Cloak", ATTRIBUTE_LUK, 1 },
            Worn { "Full Plate Armor", ATTRIBUTE_DEFENSE, 2 }, Worn { "Leather Armor", ATTRIBUTE_SPD, 1 },
            Worn { "High Priest's Robes", ATTRIBUTE_INT, 1 },
            Worn { "Berserker's Armor", ATTRIBUTE_STR, 1, ATTRIBUTE_DEFENSE, 1 },
            Worn { "Half Plate", ATTRIBUTE_DEX, 1, ATTRIBUTE_DEFENSE, 1 },
            Worn { "Assassin's Leathers", ATTRIBUTE_DEX, 2 }, Worn { "Conjurer's Robes", ATTRIBUTE_INT, 2 },
            Worn { "Gold Plate", ATTRIBUTE_STR, 1, ATTRIBUTE_DEFENSE, 2 } });
    // Takes ids 171 to 186 and cells 128 to 158.
    wornBlock(t, 171, 128, EQUIP_FEET,
        { Worn { "Page Greaves" }, Worn { "Peddler Boots", ATTRIBUTE_SPD, 1 }, Worn { "Peasant Shoes" },
            Worn { "Fighter Sandals" }, Worn { "Mercenary Greaves", ATTRIBUTE_DEFENSE, 1 },
            Worn { "Highwayman Boots", ATTRIBUTE_SPD, 1 }, Worn { "Mage Shoes", ATTRIBUTE_INT, 1 },
            Worn { "Colosseum Clogs", ATTRIBUTE_STR, 1 }, Worn { "Knight Greaves", ATTRIBUTE_DEFENSE, 1 },
            Worn { "Bandit Boots", ATTRIBUTE_SPD, 1 }, Worn { "Warlock Shoes", ATTRIBUTE_INT, 1 },
            Worn { "Savage Sandals", ATTRIBUTE_STR, 1 }, Worn { "Champion Greaves", ATTRIBUTE_DEFENSE, 2 },
            Worn { "Assassin's Boots", ATTRIBUTE_SPD, 1, ATTRIBUTE_DEX, 1 }, Worn { "Witch's Boots", ATTRIBUTE_INT, 2 },
            Worn { "Dragon Slayer Boots", ATTRIBUTE_STR, 2, ATTRIBUTE_RESIST_FIRE, 1 } });
    // Takes ids 187 to 202 and cells 160 to 190, the last of the worn blocks, and leaves 203 and
    // 204 unnamed before the named rings.
    wornBlock(t, 187, 160, EQUIP_HANDS,
        { Worn { "Page Gloves" }, Worn { "Peddler Mitts", ATTRIBUTE_LUK, 1 }, Worn { "Apprentice Gloves" },
            Worn { "Fighter's Gloves" }, Worn { "Knight Gauntlets", ATTRIBUTE_DEFENSE, 1 },
            Worn { "Thief Gloves", ATTRIBUTE_DEX, 1 }, Worn { "Mystic Gloves", ATTRIBUTE_INT, 1 },
            Worn { "Gladiator Gloves" }, Worn { "Crusader Gloves", ATTRIBUTE_DEFENSE, 1 },
            Worn { "Rogue Gloves", ATTRIBUTE_DEX, 1 }, Worn { "Voodoo Gloves", ATTRIBUTE_INT, 1, ATTRIBUTE_LUK, 1 },
            Worn { "Savage Gloves", ATTRIBUTE_STR, 1 },
            Worn { "Champion Gauntlets", ATTRIBUTE_DEFENSE, 1, ATTRIBUTE_STR, 1 },
            Worn { "Master Thief Gloves", ATTRIBUTE_DEX, 2 }, Worn { "Sage Gloves", ATTRIBUTE_INT, 2 },
            Worn { "Dragon Slayer Gloves", ATTRIBUTE_STR, 2, ATTRIBUTE_RESIST_FIRE, 1 } });

    // Named rings (on "items/items.png"): artifacts, unique except 206 and 207.
    {
        // Unlike Worn, each row carries its own id and cell, because several of these rings share
        // a picture: 205, 206 and 208 are all on cell 48. An attribute of 0 again means none.
        struct NamedRing {
            std::int32_t id;
            const char* name;
            std::int32_t cell;
            bool unique;
            const char* description;
            std::int32_t attribute;
        };
        // The item generator lists 205, 206, 207, 209 and 210 by number to keep primary attributes
        // off them, so changing an id here has to be matched there.
        const NamedRing rings[] = {
            { 205, "Ring of Fennet", 48, true, "Open your eyes and see your foes for what they are.", ATTRIBUTE_FENNET },
            { 206, "Ring of Ombrak", 48, false, "Creates physical after-images.", 0 },
            { 207, "Ring of Brumhold", 50, false,
                "Reflect all incoming projectiles.  It can never be wielded correctly by mortals.", 0 },
            { 208, "Stolen Ring", 48, true, "", 0 },
            { 209, "Adherent's Ring of the Shackled", 50, true,
                "This ring was gifted you by a god. Wearing cursed equipment empowers you.", ATTRIBUTE_GOD_CURSE },
            { 210, "Ring of Perodin", 52, true, "", ATTRIBUTE_PERODIN },
            { 211, "Heirloom Ring", 54, true, "", 0 },
        };
        for (const NamedRing& r : rings) {
            Kind& k = named(t, r.id, r.name, r.cell, r.description);
            k.slot = EQUIP_RING;
            k.artifact = Flag::YES;
            k.unique = r.unique ? Flag::YES : Flag::NO;
            // An innate attribute on these rings has the value 1. For 206, 207, 208 and 211
            // nothing is added.
            if (r.attribute != 0)
                innate(k, r.attribute, 1);
        }
        t[205].cost = 50.f;
    }

    // Tools: unique artifacts that are not equipped.
    {
        // The three references stay valid side by side, since naming another entry does not move
        // the array; the loop at the end uses them to set the shared flags.
        Kind& hook = named(t, 212, "Grappling Hook", 36,
            "A crossbow specially modified to launch a chain and hook. Hold up and range attack to use.");
        hook.cost = 50.f;
        Kind& whistle = named(t, 213, "Pet Whistle", 38,
            "Hold Up and Interact to use. Whistle once to summon your companion, twice to order them to wait.");
        whistle.cost = 50.f;
        // The whistle is the only entry in the table that is marked as not droppable.
        whistle.droppable = Flag::NO;
        Kind& quiver = named(t, 214, "Magic Quiver", 14,
            "This mysterious item never runs out of arrows if it is powered by enough mana.");
        quiver.cost = 75.f;
        for (Kind* k : { &hook, &whistle, &quiver })
            k->unique = k->artifact = Flag::YES;
    }

    // The spell book: its name, description and cell come from its skill.
    {
        // Left with a cell of -1 and an empty description, to be filled from the skill; only the
        // flags are fixed here.
        Kind& book = named(t, 216, "Spell Book");
        book.nameTranslated = false;
        book.usable = Flag::YES;
    }

    // Food.
    {
        Kind& chop = named(t, 217, "Pork Chop", 6, "What's the worst that could happen?!");
        chop.width = chop.height = 8.f;
        named(t, 224, "Roasted Chicken", 10);
        named(t, 225, "Rotten Chicken", 12);
        named(t, 226, "Cooked Eye", 20);
        named(t, 227, "Sashimi", 22);
        named(t, 228, "Cooked Rat", 34);
        named(t, 229, "Candy", 32);
        // The ids are listed one by one because food is not a single run: the rune orbs and two of
        // the containers lie between 217 and 224.
        for (std::int32_t id : { 217, 224, 225, 226, 227, 228, 229 }) {
            t[static_cast<std::size_t>(id)].stackable = true;
            t[static_cast<std::size_t>(id)].usable = Flag::YES;
        }
    }

    // Rune orbs.
    for (std::int32_t i = 0; i < 4; ++i) {
        // Gives ids 218 to 221 the cells 24, 26, 28 and 30. The four share name and text, so only
        // id and cell tell them apart.
        Kind& orb = named(t, 218 + i, "Rune Orb", 24 + 2 * i, "It's inscribed with pulsing magic runes.");
        orb.unique = orb.artifact = Flag::YES;
        orb.usable = Flag::NO;
    }

    // Containers.
    for (Kind* k : { &named(t, 222, "Backpack", 8, "The belongings of an unfortunate traveler."),
             &named(t, 223, "Shopkeeper's Stash", 8, "It has to have SOMETHING valuable in it!..."),
             &named(t, 230, "Sack of Loot", 40, "It could contain *anything*.") })
        k->usable = Flag::YES;

    return t;
}

// The static local is built on the first call and once only, even if several threads arrive
// together. Nothing called from build may come back here, as entering the initialisation again is
// undefined behaviour.
const Table& table()
{
    static const Table t = build();
    return t;
}

} // namespace

// Returns null both for an id outside the table and for a gap inside it, so callers have to test
// the result. The range check comes first because the index is not checked. A pointer that is
// returned stays valid for as long as the static table lives.
const Kind* find(std::int32_t itemType)
{
    if (!isInTable(itemType))
        return nullptr;
    const Kind& k = table()[static_cast<std::size_t>(itemType)];
    return k.name != nullptr ? &k : nullptr;
}

// The tests overlap, so the first match wins and their order matters. The slot comes from the
// caller and is not looked up. An id that fits no test gets the general sheet, so the result is
// not null.
const char* sheetFor(std::int32_t itemType, EquipSlot slot)
{
    const std::int32_t t = itemType;
    // Comes before the slot test, which would send a special item with a worn slot, such as a
    // ring, to the armor sheet.
    if (isSpecialItem(t))
        return "items/items.png";
    if (t == 231)
        return "items/unarmed.png";
    // The range from 45 to 90 takes in melee weapons, wands and rods alike. The two boomerangs are
    // named here so that they do not get as far as the isThrowable test.
    if ((t >= 45 && t <= 90) || isRangedWeapon(t) || t == 101 || t == 102)
        return "items/items-weapons.png";
    if (isWornSlot(slot))
        return "items/items-armor.png";
    if (isPotion(t))
        return "items/potions.png";
    if (isScroll(t))
        return "items/scrolls.png";
    if (isThrowable(t))
        return "items/items-explosives.png";
    if (t == 216)
        return "items/spell_books.png";
    return "items/items.png";
}

} // namespace ItemKindTable

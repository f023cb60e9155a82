// The backgrounds' texts: name, story line, advantages and drawbacks of each type.
#include "character/CharacterBackground.h"

#include "base/Translation.h"

#include <array>
#include <vector>

namespace {

// One row of the table. The pointers refer to string literals, which live as long as the program,
// and hold the untranslated text, so a change of language needs no new table.
struct BackgroundTexts {
    const char* name;
    const char* description;
    // Either list may be empty, which adds no line in the loops of setTexts.
    std::vector<const char*> pros;
    std::vector<const char*> cons;
};

// By type. Every text is translated except the lines of the Acolyte of Chaos, which stay "+???" everywhere.
const std::array<BackgroundTexts, CharacterBackground::TYPE_COUNT>& backgrounds()
{
    // A row's position is its type, so inserting or swapping rows would give stored types another
    // story: Strong must stay at index 1 and Faithless Heathen at 31. A surplus row does not
    // compile, but a row too few does, and leaves a null name in the last place. The table is
    // built on the first call and kept, since its vectors rule out a constexpr table.
    static const std::array<BackgroundTexts, CharacterBackground::TYPE_COUNT> table = { {
        { "No Background", "There's nothing special about you.", {}, {} },
        { "Strong", "You might not be the sharpest tool in the shed, but you're stronger than most.",
            { "Heavy throws", "+2 STR" }, { "-2 INT" } },
        { "Experienced",
            "You're older and more experienced than the average adventurer, but you've used up most of your "
            "beginner's luck.",
            { "+1 Starting Level" }, { "-3 LUK" } },
        { "Bookworm", "Due to your sickly nature, you've spent most of your life indoors reading books.",
            { "+1 Spellbook Starting Level" }, { "-1 STR", "-1 DEX" } },
        { "Survivor", "Years of living in the harsh wilderness have left you with impressive survival skills.",
            { "+5 Bonfire Healing" }, {} },
        { "Illiterate",
            "Instead of going to school and learning how to read, you spent your time tinkering with explosives.",
            { "+5 Bombs", "+Charred Helmet" }, { "Cannot read scrolls or books" } },
        { "Raised by Merchant", "Growing up as a merchant's child has taught you how to bargain effectively.",
            { "+25 Starting Gold", "Discount at Shops" }, {} },
        { "Wanted", "You were caught stealing something you shouldn't have. Now, you have a price on your head.",
            { "+Item: Stolen Ring" }, { "Shopkeepers attack on sight" } },
        { "Farsighted", "You have exceptional long-ranged vision which lets you aim much better with ranged weapons.",
            { "+1 Light Radius", "Increased Ranged Damage" }, {} },
        { "Ascetic", "You've taken an ascetic vow. Wearing equipment will break your holy vow.",
            { "Increased stats for each floor beaten without equipment" }, { "Breaking holy vow is permanent" } },
        { "Snake Eater", "Years of ingesting poisons to train your body has changed your metabolism.",
            { "+ Poison Potions", "+1 POISRES", "Poison Potions heal" }, { "Healing Potion effect reduced" } },
        { "Nimble", "You're generally quicker and nimbler than normal.", { "+2 SPD", "Reduced fall damage" }, {} },
        { "Wisp Curse", "They've followed you for most of your life, but you've learned to deal with it.", {}, {} },
        { "Synchronized", "The world moves in step with you.", {}, {} },
        { "Death's Acolyte",
            "Two tattoos of demonic dragons etched into your skin fill your body with deadly strength, at great cost. "
            "The souls of mortals tremble from your presence.",
            { "Death is easier to encounter" }, { "Death is easier to encounter" } },
        { "Heirloom",
            "You're not sure how old this ring is, but it's been passed down within the family for generations.",
            { "+Item: Heirloom Ring" }, {} },
        { "Crossbow",
            "Instead of spending your hard-earned money on a regular bow, you decided to invest in an enchanted "
            "crossbow.",
            { "+Item: Enchanted Crossbow" }, { "-Item: Short Bow" } },
        { "Armored", "You used your inheritance to purchase a full plate of the finest armor you could buy.",
            { "+Item: Full Plate Armor" }, {} },
        { "Will of the Elements", "Start with a caestus blessed by the elements.", { "+Item: Elemental Caestus" }, {} },
        { "Flail Wielder", "You're not a fan of conventional weapons.", { "+Item: Heavy Flail" },
            { "-Item: Wooden Club" } },
        { "Potion Addict", "You *really* love drinking potions.", { "Heal +4 when drinking any potion" }, {} },
        { "Stoic", "With your well-disciplined body, you can shrug off damage quicker than others.",
            { "Status Effect Duration -33%", "Reduced received knockback" }, {} },
        { "Tinkerer", "You've compensated for your bad leg by crafting something to help out your mobility.",
            { "+Item: Grappling Hook" }, { "-1 SPD" } },
        { "Boomerang", "You decided to use your spare time on the journey here carve a pair of throwing sticks.",
            { "+Item: Boomerangs" }, {} },
        { "Mimic Whisperer", "You've learned the secret behind the origin of mimics.", {}, {} },
        { "Bloody Adherent", "Followers of The God of Blood and War are most holy when in the thick of combat.",
            { "Heal in combat when low on health" }, {} },
        { "Disciple of the Smith", "The Smith looks favorably upon devotees that take care of their equipment.",
            { "Bonfires have a chance to grant stacking bonus to equipped items until unequipped" }, {} },
        { "Disciple of the Scholar", "Followers of The Scholar strive to comprehend the language of magic.",
            { "Sacrifices to the Scholar are rewarded more." }, {} },
        { "Cursed Adherent", "Adherents to the Shackled are blessed with more opportunities to embrace cursedness.",
            { "Greatly increased chance of cursed items from chests" }, {} },
        { "Acolyte of Light", "Acolytes of Light can heal their allies through the use of holy light.",
            { "Ability: Circle of Light" }, {} },
        { "Acolyte of Chaos", "The Deranged finds you interesting.", {}, {} },
        { "Faithless Heathen", "You reject the gods and they reject you.", { "Gain stats from destroying shrines" },
            { "Very Unlucky" } },
    } };
    return table;
}

// The index of the Acolyte of Chaos row in the table, counted from 0; it has to move with that
// row, or another background would receive the chaos lines.
constexpr std::uint8_t ACOLYTE_OF_CHAOS = 30;
constexpr const char* CHAOS_LINE = "+???";

// Keeps the context in one place, so that names, descriptions and lines are looked up under the
// same one.
std::string translated(const char* text)
{
    return translateInContext(CharacterBackground::TEXT_CONTEXT, text);
}

} // namespace

// Any byte is accepted; setTexts sorts out the ones beyond the table, so the object has a name and
// a description from the start.
CharacterBackground::CharacterBackground(std::uint8_t backgroundType)
    : type(backgroundType)
{
    // type is already set by the initializer list, and setTexts reads it.
    setTexts();
}

void CharacterBackground::setTexts()
{
    // addPro and addCon only append, so without clearing, a second run for Strong would list
    // "Heavy throws" and "+2 STR" twice. Clearing before the range test also removes the old lines
    // when the type has become an undefined one.
    pros.clear();
    cons.clear();
    // Guards the index below; type is unsigned, so one comparison is enough. 31 reads the last
    // row, 32 ends here.
    if (type >= TYPE_COUNT) {
        // These two texts are stored as they are, without translation.
        name = "Undefined Background";
        description = "Undefined Description";
        return;
    }
    // A reference, so the row's vectors are not copied.
    const BackgroundTexts& row = backgrounds()[type];
    name = translated(row.name);
    description = translated(row.description);
    // The row keeps the untranslated text and the members receive the translated copies, in the
    // row's order.
    for (const char* line : row.pros)
        addPro(translated(line));
    for (const char* line : row.cons)
        addCon(translated(line));
    // The row for type 30 has empty lists, so these calls give it exactly one advantage and one
    // drawback. Placing the line in the row instead would send it through translated.
    if (type == ACOLYTE_OF_CHAOS) {
        addPro(CHAOS_LINE);
        addCon(CHAOS_LINE);
    }
}

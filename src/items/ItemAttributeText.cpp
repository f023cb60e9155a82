/*
 * Turns an attribute's kind and value into the words a player reads. Two constant tables hold
 * English templates, one for kinds with a single set of texts and one for kinds whose texts follow
 * the sign. The lookup tries the first table, then the second, then falls back to a placeholder
 * row. The attribute's own method takes the row found, translates it, fills in the number and
 * stores the results in the attribute, together with the flags for a cursed variant and for a
 * negative effect. The stored texts contain the number, so they have to be rebuilt after each
 * change of value.
 */
#include "items/ItemAttributeText.h"

#include "base/Translation.h"
#include "items/ItemAttribute.h"

#include <cmath>
#include <string>

namespace {

// The kinds whose texts do not depend on the value, by kind; kinds without a row here are markers or have
// sign-dependent texts.
struct FixedRow {
    // Matched by equality, not used as an index, so rows may stand in any order and leave gaps, as
    // at 36 and 37, which are in the signed table. A kind listed in both tables would get this
    // row, because this table is searched first.
    std::int32_t type;
    // Filled by position in the order of the struct's fields: description, name part, prefix flag,
    // then the same three for the cursed variant. Swapping two text fields in the struct would
    // still compile and would mix up the texts of every row.
    ItemAttributeTexts texts;
};
// The plain and cursed name parts choose their side separately: kind 19 puts "Blinding" before the
// base name, but its cursed "of the Shadows" after it. Where a name part is nullptr, the flag
// behind it is not read. Kind 38 has a number in its text although its template is fixed: a value
// of 3 gives "+3 defense".
const FixedRow FIXED_TEXTS[] = {
    { 1, { "Life Steal", "Vampiric", true, "Bleed on attack", "Hemophiliac's", true } },
    { 2, { "Spirit Emitter", "of the Spirits", false, nullptr, nullptr, true } },
    { 3, { "+Knockback", "Strong", true, "Reduced Knockback", "Weak", true } },
    { 4, { "Berserkitis", "of Berserk", false, nullptr, nullptr, true } },
    { 5, { "Fairy Magic", "of Fairy Fire", false, "Corrupted Fairy Magic", "of Corrupted Fairy Fire", false } },
    { 6, { "Slow Enemies", "of Slow", false, nullptr, nullptr, true } },
    { 7, { "Double Jump", "Raccoon", true, "Double Jump?", "Squirrel", true } },
    { 8, { "Triple Jump", "Aero", true, "Triple Jump?", "Squirrel", true } },
    { 9, { "Trailblazer", "Blazing", true, "Smoky Trail", "Smoky", true } },
    { 10, { "Bouncy", "Bouncy", true, "Uncontrollable Bounciness", "Springy", true } },
    { 11, { "Super Speed", "Quick", true, "Unpredictable Speed", "Laggy", true } },
    { 12, { "Grab Walls", "Spider", true, "Bounce off walls", "Avoidant", true } },
    { 13, { "Throw Hard", "Gorilla", true, "Weak Throws", "Feeble", true } },
    { 14, { "Unbounded Sight", "Unbounded", true, "Unfocused Sight", "Amaurotic", true } },
    { 15, { "Demonic Familiar", "Helpful", true, "Soul of an evil familiar", "Devilish", true } },
    { 16, { "Compassionate Familiar", "Helpful", true, "Soul of an evil familiar", "Devilish", true } },
    { 17, { "Vengeful Familiar", "Helpful", true, "Soul of an evil familiar", "Devilish", true } },
    { 18, { "Death Protection", "Holy", true, "Cling to Life", "Unholy", true } },
    { 19, { "Luminous", "Blinding", true, "Shadowy", "of the Shadows", false } },
    { 20,
        { "Jumping on enemies deals damage", "Spiky", true, "Jumping on enemies hurts your feet", "Uncomfortable",
            true } },
    { 21, { "Sink like a Stone", "Metal", true, nullptr, nullptr, true } },
    { 22, { "High Jump", "Eagle", true, nullptr, nullptr, true } },
    { 23, { "Charge up extra damage by walking", "Plodding", true, nullptr, nullptr, true } },
    { 24, { "Swim like a Fish", "Webbed", true, nullptr, nullptr, true } },
    { 25, { "Underwater Breathing", "Amphibian", true, "Reduced lung capacity", "Asthmatic", true } },
    { 26, { "Featherfall", "Winged", true, "Fall like a rock", "Heavy", true } },
    { 27, { "Light Feet", "Muted", true, "Clunky", "Noisy", true } },
    { 28, { "Floor Phasing", "Ethereal", true, "Fall through floors", "Pitfall", true } },
    { 29, { "Wall Phasing", "Transient", true, "Absorbed by walls", "Ingurgitating", true } },
    { 30, { "Shop Deals", "Frugal", true, nullptr, nullptr, true } },
    { 31, { "Boulder Protection", "Hard", true, "Immaterial", "Immaterial", true } },
    { 32, { "Slow Aura", "Timekeeper's", true, nullptr, nullptr, true } },
    { 33, { "Freezing Aura", "Chilling", true, nullptr, nullptr, true } },
    { 34, { "Flame Aura", "Flickering", true, nullptr, nullptr, true } },
    { 35, { "Gold Collector", "Greedy", true, "Gold Repellent", "Ascetic", true } },
    { 38, { "+{1} defense", "of Protection", false, "-{1} defense", "of Thin Skin", false } },
    { 39, { "Heavy Punches", "Kangaroo", true, "Weak Punches", "Debilitating", true } },
    { 40, { "Improved Archery", "Precise", true, "Shaky Hands", "Inaccurate", true } },
    { 41, { "Burning", "Volcanic", true, nullptr, nullptr, true } },
    { 42, { "Freezing", "Tundra", true, nullptr, nullptr, true } },
    { 43, { "Shocking", "Cumulus", true, nullptr, nullptr, true } },
    { 44, { "Envenomed", "Envenomed", true, nullptr, nullptr, true } },
    { 45, { "Weightless Arrows", "Buoyant", true, "\"Weightless\" Arrows", "Buoyant", true } },
    { 46, { "Glowing Arrows", "Blazing", true, nullptr, nullptr, true } },
    { 47, { "Arrow Trajectory", "Sharpshooter's", true, nullptr, nullptr, true } },
    { 48, { "Multishot", "of Multishot", false, nullptr, nullptr, true } },
    { 49, { "Coins seem to heal injuries", "Churl", true, nullptr, nullptr, true } },
    { 50, { "Death becomes easier to encounter", "Mortal", true, nullptr, nullptr, true } },
    { 51,
        { "Attackers will sometimes be burned", "Burning", true, "Take extra fire damage when attacked", "Burning",
            true } },
    { 52,
        { "Attackers will sometimes be shocked", "Shocking", true, "Take extra lightning damage when attacked",
            "Shocking", true } },
    { 53,
        { "Attackers will sometimes be frozen", "Freezing", true, "Take extra cold damage when attacked", "Freezing",
            true } },
    { 54,
        { "Attackers will sometimes be poisoned", "Venomous", true, "Take extra poison damage when attacked",
            "Venomous", true } },
    { 55, { "Damage Reflection", "Speculum", true, nullptr, nullptr, true } },
    { 56, { "Protected by Spirits", "Haunted", true, nullptr, nullptr, true } },
    { 57, { "Chance to turn into mist when hurt", "Incorporeal", true, nullptr, nullptr, true } },
    { 58, { "Spike Protection", "Spike Breaking", true, "Does nothing against spikes", "Useless", true } },
    { 59, { "Timing jumps allows for unlimited mid-air jumps", "Flapping", true, nullptr, nullptr, true } },
    { 60, { "Attackers will get pushed back", "Reflex", true, nullptr, nullptr, true } },
    { 61, { "Reflects projectiles", "Deflection", true, nullptr, nullptr, true } },
    { 62, { "Subtly increases weapon reach", "Augmenting", true, "Decreased weapon reach", "Diminishing", true } },
    { 63, { "Homing Arrows", "Archangel's", true, "Avoidant Arrows", "Prankster's", true } },
    { 64, { "Reduces gravity", "Antigrav", true, nullptr, nullptr, true } },
    { 65, { "Cuts Through Both Time & Space", "Blink", true, nullptr, nullptr, true } },
    { 66, { "Summon Lightning", "Thurisaz", true, nullptr, nullptr, true } },
    { 67, { "Channel magic from the earth", "Rise", true, nullptr, nullptr, true } },
    { 68, { "Increased chance of finding magic items", "Lucky", true, nullptr, nullptr, true } },
    { 69, { "Reduced Physical Damage", nullptr, true, nullptr, nullptr, true } },
    { 70, { "Damage to Gold", "Midas", true, nullptr, nullptr, true } },
    { 71, { "Fire Jump", "Firey", true, nullptr, nullptr, true } },
    { 72, { "Spell Cost Reduction", "Insightful", true, nullptr, nullptr, true } },
    { 73, { "Splash Attack", "Splashy", true, nullptr, nullptr, true } },
    { 74, { "Force Shield", "Shielded", true, nullptr, nullptr, true } },
    { 75, { "Explosion Master", "Explosive", true, nullptr, nullptr, true } },
    { 76, { "Releases spirits upon opening a chest", "Vengeful", true, nullptr, nullptr, true } },
    { 77, { "Heal upon opening a chest", "Generous", true, nullptr, nullptr, true } },
    { 78, { "Keeper of Familiars", "Keeper's", true, nullptr, nullptr, true } },
    { 79, { "See enemy health bars", nullptr, true, nullptr, nullptr, true } },
    { 80, { "See hidden enemies", nullptr, true, nullptr, nullptr, true } },
    { 81, { "Curse Bonus", nullptr, true, nullptr, nullptr, true } },
    { 82, { "Faded Rune of Eleclance", nullptr, true, nullptr, nullptr, true } },
    { 98, { "Coated with poison", "Poisonous", true, nullptr, nullptr, true } },
};

// The kinds whose texts follow the sign: value above 0, then value of 0 and below.
struct SignedRow {
    // Must not also appear in the fixed table, or the sign would no longer matter for that kind.
    std::int32_t type;
    // Used for values strictly greater than 0, however small.
    ItemAttributeTexts above;
    // Also used for NaN, since the comparison with 0 is then false.
    ItemAttributeTexts atOrBelow;
};
// The sign is written in the template, because the number filled in is a magnitude. Both rows of a
// kind put their name part on the same side, so when a merge flips the sign the new word replaces
// the old one; with different sides, the old word would stay beside it. Kinds 36 and 37 have
// cursed texts in both rows, the others in neither.
const SignedRow SIGNED_TEXTS[] = {
    { 36, { "+{1} damage", "of Slaying", false, "-{1} damage", "of Weakness", false },
        { "-{1} damage", "of Weakness", false, "-{1} damage", "of Weakness", false } },
    { 37, { "+{1}% critical chance", "of Insight", false, "-{1}% critical chance", "of Negligence", false },
        { "-{1}% critical chance", "of Negligence", false, "-{1}% critical chance", "of Negligence", false } },
    { 85, { "+{1} strength", "of Strength", false, nullptr, nullptr, true },
        { "-{1} strength", "of Weakening", false, nullptr, nullptr, true } },
    { 86, { "+{1} dexterity", "of Dexterity", false, nullptr, nullptr, true },
        { "-{1} dexterity", "of Fumbling", false, nullptr, nullptr, true } },
    { 87, { "+{1} vitality", "of Vitality", false, nullptr, nullptr, true },
        { "-{1} vitality", "of Debilitation", false, nullptr, nullptr, true } },
    { 88, { "+{1} speed", "of Speed", false, nullptr, nullptr, true },
        { "-{1} speed", "of Lethargy", false, nullptr, nullptr, true } },
    { 89, { "+{1} stability", "of Stability", false, nullptr, nullptr, true },
        { "-{1} stability", "of Unsteadiness", false, nullptr, nullptr, true } },
    { 90, { "+{1} intelligence", "of Intelligence", false, nullptr, nullptr, true },
        { "-{1} intelligence", "of Stupidity", false, nullptr, nullptr, true } },
    { 91, { "+{1} luck", "of Luck", false, nullptr, nullptr, true },
        { "-{1} luck", "of Unluckiness", false, nullptr, nullptr, true } },
    { 92, { "+{1} defense", "Mountain", true, nullptr, nullptr, true },
        { "-{1} defense", "Shunted", true, nullptr, nullptr, true } },
    { 93, { "+{1} fire resist", "Vermillion", true, nullptr, nullptr, true },
        { "-{1} fire resist", "Charcoal", true, nullptr, nullptr, true } },
    { 94, { "+{1} cold resist", "Cobalt", true, nullptr, nullptr, true },
        { "-{1} cold resist", "Brittle", true, nullptr, nullptr, true } },
    { 95, { "+{1} poison resist", "Mantis", true, nullptr, nullptr, true },
        { "-{1} poison resist", "Nauseating", true, nullptr, nullptr, true } },
    { 96, { "+{1} lightning resist", "Ochre", true, nullptr, nullptr, true },
        { "-{1} lightning resist", "Moist", true, nullptr, nullptr, true } },
    { 97, { "+{1} all resistances", "Prismatic", true, nullptr, nullptr, true },
        { "-{1} all resistances", "Unfortunate", true, nullptr, nullptr, true } },
};

// Every row, this one included, needs a description: it is translated without a check for nullptr,
// unlike the name parts and the cursed description.
const ItemAttributeTexts UNKNOWN_TEXTS = { "Unknown Attribute", "unk_prefix", true, nullptr, nullptr, true };

} // namespace

// The result is a copy of pointers to string literals, which live as long as the program, so a
// caller may keep it. The texts are still untranslated and "{1}" is not yet filled in.
ItemAttributeTexts itemAttributeTexts(std::int32_t type, float value)
{
    // The value plays no part for these kinds, so the first row with the type settles it.
    for (const FixedRow& row : FIXED_TEXTS)
        if (row.type == type)
            return row.texts;
    // The row follows the exact value, while the number shown is cut later: 0.5 strength picks the
    // upper row and reads "+0 strength", -0.5 picks the lower one and reads "-0 strength".
    for (const SignedRow& row : SIGNED_TEXTS)
        if (row.type == type)
            return value > 0.f ? row.above : row.atOrBelow;
    // Types without a row, such as 0, 83 and 84, end here, so the caller gets usable texts for
    // every integer.
    return UNKNOWN_TEXTS;
}

// Needs type and value to be set first. Item::addAttribute calls it for a new attribute, and again
// after adding to the value of a held one, so it must cope with fields filled by an earlier call.
void ItemAttribute::setNameAndDescription(bool cursedVariant)
{
    // Cleared first and set again below if the row has a cursed description, so that no answer
    // from an earlier call survives.
    hasCursedVariant = false;
    // With kind 36 and a value of -4.8 this is the lower row: the description becomes "-4 damage"
    // and the suffix "of Weakness", before translation.
    const ItemAttributeTexts texts = itemAttributeTexts(type, value);
    // "{1}" takes the integer part of the magnitude, cut towards zero.
    const float size = std::isfinite(value) ? std::fmin(std::fabs(value), 1e15f) : 0.f;
    // Converting a float outside the range of long long is undefined, hence the cap at 1e15 and
    // the 0 for infinity and NaN. The cast drops the fraction: -3.7 has the size 3.7 and becomes
    // "3".
    const std::string magnitude = std::to_string(static_cast<long long>(size));
    // Translation comes before the number is filled in, because the key is the template with "{1}"
    // still in it; a finished line such as "+5 damage" would match no key. The plain and cursed
    // descriptions share the same magnitude.
    const auto line = [&](const char* text) { return formatText(translate(text), { magnitude }); };
    description = line(texts.description);
    // One side is written and the other keeps what it held; a kind without a name part leaves both
    // as they were. Name parts contain no "{1}", so they are translated but not formatted.
    if (texts.namePart != nullptr)
        (texts.nameIsPrefix ? prefix : suffix) = translate(texts.namePart);
    // Emptied so that a kind without a cursed variant holds no cursed line, in step with
    // hasCursedVariant.
    cursedDescription.clear();
    if (texts.cursedDescription != nullptr) {
        // The flag says that the row offers a cursed variant, not that the item uses it; that
        // choice comes in through cursedVariant.
        hasCursedVariant = true;
        cursedDescription = line(texts.cursedDescription);
        // This side is independent of the plain one, so a kind can fill prefix and cursedSuffix at
        // once.
        if (texts.cursedNamePart != nullptr)
            (texts.cursedNameIsPrefix ? cursedPrefix : cursedSuffix) = translate(texts.cursedNamePart);
    }
    // A cursed variant counts as negative even with a positive value: kind 19 at 1 is negative
    // here. A kind without one, such as 85, falls through to the sign test, which applies within
    // the given range of types; outside it, a value below 0 leaves the flag false. When merging,
    // Item::addAttribute overwrites this result with the plain sign of the sum, so it lasts for
    // newly added attributes.
    if (cursedVariant && hasCursedVariant)
        negative = true;
    else
        negative = type >= ATTRIBUTE_STR && type <= ATTRIBUTE_WEAPON_POISON && value < 0.f;
}

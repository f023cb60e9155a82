// The table of skill kinds, a skill's texts and icon, and its charge limit.
#include "combat/Skill.h"

#include "base/Log.h"
#include "base/Translation.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/TFont.h"

#include <SFML/Graphics/Color.hpp>

#include <map>

namespace {

// The skill names in the language of start-up; filled once on the loader thread, read-only afterwards.
std::map<SkillType, std::string>& skillNames()
{
    // Built on the first call, so it exists whichever code asks first. Callers share this one map
    // by reference.
    static std::map<SkillType, std::string> names;
    return names;
}

// One kind's numbers: the icon cell, tier, timings in steps, base damage, targeting and rod release. A
// maxCharges of 0 leaves the limit to the tier.
struct SkillKind {
    std::int32_t iconCell;
    // 1 to 4 select a row in the tier tables below. With -1 the kind takes its limit from
    // maxCharges and its tooltip has no level line.
    std::int32_t tier;
    std::int32_t maxCharges;
    std::int32_t cooldown, duration, chargeTime, minChargeTime, castTime;
    std::int32_t minDamage, maxDamage;
    // Also decides whether the kind is targeted at all: the constructor sets targeted from a range
    // above 0.
    float targetRange; // 0 for kinds that take no target
    bool rodCastable;
    // The English text, which is also the key handed to translate; changing it here breaks the
    // match with existing translations.
    const char* description;
};

// clang-format off
const SkillKind KINDS[Skill::KIND_COUNT] = {
    //cell tier lim  cool   dur  chrg min cast  damage  range  rod
    {  0,  1, 0,   10,   12,   0,  0,  0,  0,  0,   0.f, false, "Dash a short distance." },
    {  1,  2, 0,  120, 2400,  30, 30, 15,  0,  0,   0.f, true,  "Temporarily gain a shield of fire that reduces damage and burns attackers." },
    {  4,  2, 0,   60,    0,  60,  0, 15,  0,  0,   0.f, false, "Instantly teleport to a new location." },
    {  5,  2, 0,  100,   90,  20,  5, 15,  1,  1,   0.f, true,  "Toss a ball of incredibly cold magic." },
    {  6,  2, 0,  100,   90,  75, 30, 15,  0,  0,   0.f, true,  "Launch a burning mass of destruction." },
    {  7,  2, 0,  100,    0,  60, 60, 15,  6,  9, 100.f, true,  "Summon the power of storms upon your enemies." },
    {  8,  3, 0,  180,    0,  60, 60, 15,  5,  5, 132.f, true,  "Powerful electricity will arc to multiple enemies." },
    {  9,  3, 0,  180,    0,  60, 20, 15,  0,  0,   0.f, true,  "Summon spirits to protect you." },
    { 10,  1, 0,   80,    0,  40,  0, 15,  2,  3, 100.f, true,  "Cast a homing physical attack." },
    { 12,  2, 0,  120,   60, 100,  0, 15,  5,  5,   0.f, true,  "Launch an earth-trembling wave of destruction." },
    { 17,  0, 0,   22,    5,  10,  0, 30,  2,  3,   0.f, true,  "Thrust with powerful photonic energies." },
    { 18,  2, 0,   90,    0,   1,  0, 20,  0,  1,   0.f, true,  "Deep-freeze your surroundings." },
    { 19,  1, 0,  100,    0,   1,  0, 15, 10, 20,   0.f, true,  "Call forth a raging inferno before you." },
    { 20,  4, 0,   40, 5400,  60, 60, 40,  5,  8,   0.f, true,  "A forbidden technique developed by cursed immortal beings." },
    {  2,  2, 0,  100,    0,  60, 60, 15,  0,  0,  50.f, true,  "Charm a target enemy." },
    { 11,  3, 0,  100,    0,  60, 60, 15,  0,  0,   0.f, true,  "Summon a friendly monster that will attack enemies." },
    {  0, -1, 0,    0,    0,   0,  0,  0,  0,  0,   0.f, true,  "" }, // no kind
    {  3,  1, 0,   60,    0,   1,  0, 15,  0,  0,   0.f, false, "Create a portal, or teleport to an existing one." },
    { 16,  4, 0,   30,    0,   1,  0, 15,  0,  0,   0.f, false, "Summon a circle of light that heals allies and damages enemies." },
    { 13,  2, 0,  100,    0,  50, 30, 15,  2,  3, 100.f, true,  "Release an otherworldly burst of cold flame." },
    { 21, -1, 3,    0,    0,   1,  0, 15,  0,  0,   0.f, false, "Sheath your body in a holy shield of invulnerability." },
    { 23,  1, 0,    0,    0,   0,  0,  0,  5,  8,   0.f, true,  "Attack with holy light." },
    { 22, -1, 30,   0,    0,  20,  0, 20,  0,  0,   0.f, true,  "Throw a bone." },
    { 18,  2, 0,  120,    0,   1,  0, 60,  0,  0,   0.f, true,  "Raise shards of ice from the ground." },
    { 19,  5, 0,    0,    0,   1,  0,  1,  0,  0,   0.f, true,  "Ignite flammable elements." },
    { 11,  1, 0,   60,    0,  30,  0,  0,  0,  0,   0.f, false, "Manipulate certain objects with your mind, then toss them at your foes." },
    {  2,  1, 0,   60,    0,   0,  0, 15,  0,  0,   0.f, true,  "Exert a mysterious force on surrounding entities." },
    { 14,  3, 0, 3600,    0,   0,  0,  0,  0,  0,   0.f, false, "Create a new random potion." },
    { 15,  0, 0,   15,    0,   0,  0,  0,  0,  0,   0.f, true,  "Throw the first potion in your inventory." },
    { 24,  0, 0,   60,    0,   1,  0,  1,  0,  0,   0.f, true,  "Whistle for your companion." },
};
// clang-format on

constexpr const char* UNKNOWN_NAME = "UNKNOWN SKILL";
const sf::Color NAME_COLOUR(217, 87, 99, 255);
const sf::Color LEVEL_COLOUR(95, 205, 228, 255);

} // namespace

// Has to run before skills are made, since the constructor looks its name up here and falls back
// to UNKNOWN_NAME. The entries are assigned, so a second run replaces the texts instead of adding
// to them.
void Skill::initSkillStringIdentifiers()
{
    LOG(L_DEBUG) << "Skill::initSkillStringIdentifiers";
    std::map<SkillType, std::string>& names = skillNames();
    // Kinds 27 and 28 take their names when made; 16 has none.
    names[DASH] = translate("Dash");
    names[FIRE_SHIELD] = translate("Fire Shield");
    names[PSYCHIC_PUSH] = translate("Psychic Push");
    names[PORTAL] = translate("Portal");
    names[ICEBALL] = translate("Iceball");
    names[FIREBALL] = translate("Fireball");
    names[CHARM] = translate("Charm");
    names[SUMMON_MONSTER] = translate("Summon Monster");
    names[LIGHTNING] = translate("Lightning");
    names[CHAIN_LIGHTNING] = translate("Chain Lightning");
    names[SPIRITS] = translate("Spirits");
    // "Blink" alone is already the item word ("Blink Dagger"), which some languages make an adjective.
    names[BLINK] = translateInContext("Skill name", "Blink");
    names[MAGIC_MISSILE] = translate("Magic Missile");
    names[TELEKINESIS] = translate("Telekinesis");
    names[SHOCKWAVE] = translate("Shockwave");
    names[BLUE_FIREBOLT] = translate("Blue Firebolt");
    names[CIRCLE_OF_LIGHT] = translate("Circle of Light");
    names[ELECLANCE] = translate("Eleclance");
    names[FROST_NOVA] = translate("Frost Nova");
    names[FLAME_PILLAR] = translate("Flame Pillar");
    names[EVIL_TRANSFORMATION] = translate("Evil Transformation");
    names[ICE_SPIRE] = translate("Ice Spire");
    names[FLARE_NOVA] = translate("Flare Nova");
    names[HOLY_SHIELD] = translate("Holy Shield");
    names[DIVINE_WEAPON] = translate("Divine Weapon");
    names[THROW_BONE] = translate("Throw Bone");
    names[WHISTLE] = translate("Whistle");
}

// Looks the name up and translates the description again for a skill that already exists. Charges,
// timings and other numbers aren't touched.
void Skill::refreshTexts()
{
    const std::map<SkillType, std::string>& names = skillNames();
    const auto found = names.find(type);
    name = found != names.end() ? found->second : UNKNOWN_NAME;
    // Guards the table index, and passes over row 16, which stands for no kind.
    if (type < KIND_COUNT && type != 16)
        description = translate(KINDS[type].description);
    // Comes last because the panel lines are copies of name and description.
    updateLevelText();
}

// Builds a skill in a fixed order: the row of its kind, then the limit from its tier, then full
// charges, then the tooltip, which needs the finished name, description and tier. A type outside
// the table gets no numbers and keeps the defaults of the members.
Skill::Skill(SkillType skillType)
    : type(skillType)
    , icon("affinities/skills.png", 16, 16, -1, 0, 0.f, 0.f, false, false)
    , frameSprite("gui/menu_spells_bg.png", 20, 20, -1, 0, 0.f, 0.f, false, false)
{
    icon.setOrigin(0.f, 0.f);
    textPanel.growUpwards = false;

    const std::map<SkillType, std::string>& names = skillNames();
    const auto found = names.find(type);
    name = found != names.end() ? found->second : UNKNOWN_NAME;

    std::int32_t iconCell = 0;
    if (type < KIND_COUNT && type != 16) {
        const SkillKind& kind = KINDS[type];
        description = translate(kind.description);
        iconCell = kind.iconCell;
        tier = kind.tier;
        // 0 means that the row sets no limit, so the member keeps its default until the tier is
        // looked at below.
        if (kind.maxCharges != 0)
            maxCharges = kind.maxCharges;
        cooldown = kind.cooldown;
        duration = kind.duration;
        chargeTime = kind.chargeTime;
        minChargeTime = kind.minChargeTime;
        castTime = kind.castTime;
        minDamage = kind.minDamage;
        maxDamage = kind.maxDamage;
        targeted = kind.targetRange > 0.f;
        // A kind without a target keeps the default range of the member rather than a range of 0.
        if (targeted)
            targetRange = kind.targetRange;
        rodCastable = kind.rodCastable;
        // These two names aren't in the shared map, so they replace the UNKNOWN_NAME set above.
        if (type == CREATE_POTION)
            name = translate("Create Potion");
        else if (type == THROW_POTION)
            name = translate("Throw Potion");
    } else {
        name = UNKNOWN_NAME;
        description.clear();
    }

    static constexpr std::int32_t TIER_LIMITS[] = { -1, 6, 3, 2, 1 };
    // The tier has the last word on the limit: tier 1 gives 6 charges and tier 3 gives 2, whatever
    // the row said. Tier 0 gives -1, for which draw shows no count. Tiers outside 0 to 4 keep the
    // limit they have, such as the 30 of a row with tier -1.
    if (tier >= 0 && tier <= 4)
        maxCharges = TIER_LIMITS[tier];
    charges = maxCharges;
    cooldownLeft = 0;
    icon.setFrame(iconCell);
    updateLevelText();
}

// Works out the limit for a given INT without storing it. At tier 1 with INT 11 and "Meditation",
// the base of 6 gains 16 (16.5 cut down) and 7, which makes 29.
std::int32_t Skill::computeMaxCharges(std::int32_t intelligence, bool meditation, bool preparation) const
{
    if (type == CIRCLE_OF_LIGHT)
        return 4;
    // Per tier: the INT factor, then the bonus of "Meditation" alone and of "Preparation".
    struct TierCharges {
        float perInt;
        std::int32_t meditationBonus;
        std::int32_t preparationBonus;
    };
    static constexpr TierCharges TIERS[] = { { 1.5f, 7, 14 }, { 0.7f, 3, 7 }, { 0.3f, 2, 5 }, { 0.1f, 1, 3 } };
    // Keeps the index below within the four rows, and returns the plain limit for kinds outside
    // tiers 1 to 4, so a -1 passes through unchanged.
    if (tier < 1 || tier > 4)
        return maxCharges;
    const TierCharges& rule = TIERS[tier - 1];
    // Kept in a float variable so the product is rounded to single precision before it is truncated: at INT 90
    // a tier-2 skill gets 63, not the 62 of a double product.
    const float share = rule.perInt * static_cast<float>(intelligence);
    // The bonuses don't add up: with both, only the one for "Preparation" counts.
    const std::int32_t bonus = preparation ? rule.preparationBonus : (meditation ? rule.meditationBonus : 0);
    return maxCharges + static_cast<std::int32_t>(share) + bonus;
}

std::int32_t Skill::chargesPerLevel(std::int32_t tier)
{
    static constexpr std::int32_t PER_LEVEL[] = { 5, 3, 2, 1 };
    // Tiers start at 1 and the array at 0, hence the shift: tier 3 gives 2. A tier outside 1 to 4
    // gives 0.
    return tier >= 1 && tier <= 4 ? PER_LEVEL[tier - 1] : 0;
}

std::string Skill::getSkillBookName() const
{
    // The whole phrase is translated with a place for the name, so a language can put the name
    // where its grammar wants it. name itself is already translated.
    return formatText(translateInContext("Skill book name", "Book of {1}"), { name });
}

// Rebuilds the tooltip from scratch. The lines hold copies, so this has to be called again after a
// change to name, description, tier or level.
void Skill::updateLevelText()
{
    textPanel.lines.clear();
    textPanel.lines.push_back({ name, NAME_COLOUR });
    // level counts from 0 but is shown from 1, so a new skill at level 0 reads "Level: 1".
    if (tier >= 0)
        textPanel.lines.push_back({ translateFormat("Level: {1}", { std::to_string(level + 1) }), LEVEL_COLOUR });
    textPanel.lines.push_back({ description, sf::Color::White });
    // A fresh number marks the panel as changed, so it must be taken on each rebuild.
    textPanel.version = ItemTooltip::nextVersion();
}

sf::Color Skill::chargeCountColour(sf::Color iconColour) const
{
    // Only a skill that has a limit can run out; one with a limit of -1 keeps its colour. Cutting
    // green and blue to a fifth turns white into (255, 51, 51), a clear red, and leaves the red
    // part alone.
    if (charges < 1 && maxCharges >= 1) {
        iconColour.g = static_cast<std::uint8_t>(iconColour.g * 0.2f);
        iconColour.b = static_cast<std::uint8_t>(iconColour.b * 0.2f);
    }
    return iconColour;
}

void Skill::draw(sf::RenderTarget& target, float x, float y, float alpha, bool decorated, bool bright)
{
    // Clamped before the cast, because converting a float outside 0 to 255 to a byte is undefined:
    // 300 becomes 255 and -5 becomes 0.
    const auto a = static_cast<std::uint8_t>(alpha < 0.f ? 0.f : (alpha > 255.f ? 255.f : alpha));
    // bright wins over decorated: the icon is then drawn in full colour, but with neither frame
    // nor charge count.
    const bool decorations = decorated && !bright;
    if (decorations && (selected || controlled)) {
        // When a skill is both selected and controlled, the selected frame is shown.
        frameSprite.setFrame(selected ? 1 : 0);
        frameSprite.setColor(255, 255, 255);
        frameSprite.setAlpha(a);
        // Eight pixels in from the corner is the middle of the 16-pixel icon, whose own origin is
        // its top left corner. The frame is drawn first so that the icon lies over it.
        frameSprite.setPosition(x + 8.f, y + 8.f);
        frameSprite.draw(target);
    }
    if (selected || controlled || bright)
        icon.setColor(255, 255, 255);
    else
        icon.setColor(130, 130, 130);
    icon.setAlpha(a);
    icon.setPosition(x, y);
    icon.draw(target);

    if (!decorations || maxCharges == -1)
        return;
    // The font is looked up on the first draw that needs it and the pointer is kept for later
    // draws.
    if (chargeFont == nullptr)
        chargeFont = ResourceManager::getBitmapFont("font/font_small_outlined.png");
    if (chargeFont == nullptr)
        return; // looked up again on the next draw
    // The count starts from the icon's colour, so it dims along with it: an unselected skill with
    // no charges left shows (130, 26, 26).
    chargeFont->draw(target, chargeCountColour(icon.getColor()), false, std::to_string(charges), x + 2.f, y + 10.f, 4.f);
}

// What a player reads about an item: its names, its description, the coloured tooltip and the plain stat
// lines of the inventory printout.

#include "items/Item.h"

#include "base/Translation.h"
#include "items/ItemGenerator.h"
#include "player/Player.h"

#include <SFML/Graphics/Color.hpp>

#include <algorithm>
#include <string>

namespace {

constexpr std::int32_t BOMB = 100;
constexpr std::int32_t SNOWBALL = 103;

const sf::Color PLAIN_TITLE(203, 219, 252);
const sf::Color UNIDENTIFIED(90, 90, 130);
const sf::Color STAT_LINE(220, 220, 220);
const sf::Color CHARGES_FULL(0, 255, 0);
const sf::Color CHARGES_EMPTY(255, 0, 0);
const sf::Color CHARGES_PART(233, 247, 36);
const sf::Color CURSE_LINE(217, 57, 69);
const sf::Color STOLEN_LINE(207, 47, 47);
const sf::Color DESCRIPTION_LINE(150, 150, 150);

// The title's colour: what the item is above all, rarest first.
sf::Color titleColour(const Item& item)
{
    // The first match decides, so a cursed potion shows the curse's colour. Three attributes give
    // orange, one or two give blue, and a wand is orange even with none.
    if (item.artifact)
        return { 197, 95, 228 };
    if (item.cursed)
        return item.godCursed ? sf::Color(217, 114, 69) : sf::Color(228, 60, 60);
    if (item.attributes.size() > 2 || item.isWand())
        return { 223, 113, 38 };
    if (!item.attributes.empty())
        return { 95, 205, 228 };
    if (item.isPotion())
        return { 217, 160, 102 };
    if (item.isScroll())
        return { 153, 229, 80 };
    if (item.usable)
        return { 106, 190, 48 };
    return PLAIN_TITLE;
}

// The artifact-marking attributes.
bool marksArtifact(std::int32_t type)
{
    // The range follows the order of the attribute enumeration: a type inserted between its two
    // ends counts as artifact-marking too.
    return type == ATTRIBUTE_FLAPPY_JUMP || type == ATTRIBUTE_HOMING_ARROW
        || (type >= ATTRIBUTE_FIRE_JUMP && type <= ATTRIBUTE_MAGE_HEIRLOOM);
}

sf::Color attributeColour(const ItemAttribute& attribute)
{
    // A drawback is red whatever else it is, even when its type marks an artifact.
    if (attribute.negative)
        return { 217, 87, 99 };
    if (marksArtifact(attribute.type))
        return { 215, 97, 201 };
    if (ItemAttribute::isPrimary(attribute.type))
        return { 97, 103, 215 };
    if (attribute.blessed)
        return { 199, 160, 69 };
    return { 70, 200, 70 };
}

// An attribute's line: the cursed variant while the item carries an ordinary curse.
const std::string& attributeLine(const Item& item, const ItemAttribute& attribute)
{
    // An attribute without a cursed variant keeps its ordinary line. The result refers to the
    // attribute's own string, so use it before the list changes.
    return item.attributeCursedVariant() && attribute.hasCursedVariant ? attribute.cursedDescription
                                                                       : attribute.description;
}

// Sorts the item's own list (the order stays) by one of the attribute orders.
void sortAttributes(Item& item, bool (*less)(const ItemAttribute*, const ItemAttribute*))
{
    // Equal attributes keep their relative order. The list itself is rearranged, so indexes into
    // it do not survive, and serializeDetails later sends the attributes in this order.
    std::stable_sort(item.attributes.begin(), item.attributes.end(),
        [less](const ItemAttribute& a, const ItemAttribute& b) { return less(&a, &b); });
}

// The attack speed of a weapon: its word for the printout and its translated line for the tooltip.
struct SpeedText {
    const char* word;
    std::string line;
};

// A shorter swing is a faster weapon. The limits are exclusive: 20 is already Fast and 50 is Very
// Slow. Vorpal wins whatever the duration.
SpeedText speedText(bool vorpal, float swingDuration)
{
    if (vorpal)
        return { "Vorpal", translate("Vorpal Attack Speed") };
    if (swingDuration < 20.f)
        return { "Very Fast", translate("Very Fast Attack Speed") };
    if (swingDuration < 30.f)
        return { "Fast", translate("Fast Attack Speed") };
    if (swingDuration < 40.f)
        return { "Normal", translate("Normal Attack Speed") };
    if (swingDuration < 50.f)
        return { "Slow", translate("Slow Attack Speed") };
    return { "Very Slow", translate("Very Slow Attack Speed") };
}

// A sword carried by a player whose Quick Draw hastens it.
bool vorpalSword(const Item& item)
{
    if (item.itemType < 49 || item.itemType > 53)
        return false;
    const std::shared_ptr<Entity> owner = item.owner.lock();
    if (!owner || owner->type != EntityType::PLAYER)
        return false;
    // The cast is unchecked and relies on the type test just above.
    return std::static_pointer_cast<Player>(owner)->attackSpeedBonus > 0.f;
}

// The wands 68 to 75 and the rods show their charges; the broken wand has none.
bool showsCharges(const Item& item)
{
    return item.identified && ((item.itemType >= 68 && item.itemType <= 75) || item.isRod());
}

std::string chargesFigure(const Item& item)
{
    // Three of five charges read "[3/5]". std::to_string turns the small integers into digits,
    // where streaming them could print characters.
    return "[" + std::to_string(item.charges) + "/" + std::to_string(item.maxCharges) + "]";
}

// A revealed item is marked unidentified even when its identified flag is set.
bool showsUnidentified(const Item& item) { return !item.identified || item.genericLook || item.revealed; }

// The unidentified look of a potion or scroll kind, when the item shows one.
const ItemAppearance* appearanceOf(const Item& item)
{
    if (item.itemGenerator == nullptr || item.identified || item.genericLook)
        return nullptr;
    if (item.isPotion())
        return &item.itemGenerator->getPotionAppearance(item.itemType);
    if (item.isScroll())
        return &item.itemGenerator->getScrollAppearance(item.itemType);
    return nullptr;
}

} // namespace

std::string Item::getBaseName() const
{
    // An artifact's own name appears only once the item is identified; until then the lookups
    // below answer.
    if (!artifactName.empty() && identified)
        return artifactName;
    if (const ItemAppearance* appearance = appearanceOf(*this))
        return appearance->name;
    return baseName;
}

std::string Item::getDisplayName() const
{
    const std::string base = getBaseName();
    // The patterns go through translation so that a language can reorder the parts. The numbers
    // count the parts passed: with a suffix alone, {1} is the base name and {2} the suffix.
    if (!prefix.empty() && !suffix.empty())
        return formatText(
            translateInContext("item name order 1(prefix) 2(base item name) 3(suffix)", "{1} {2} {3}"),
            { prefix, base, suffix });
    if (!prefix.empty())
        return formatText(translateInContext("item name order 1(prefix) 2(base item name)", "{1} {2}"), { prefix, base });
    if (!suffix.empty())
        return formatText(translateInContext("item name order 1(base item name) 2(suffix)", "{1} {2}"), { base, suffix });
    return base;
}

const std::string& Item::getDescription() const
{
    if (const ItemAppearance* appearance = appearanceOf(*this))
        return appearance->description;
    return description;
}

// Rebuilds the tooltip from the item's present fields, top line first. It is a snapshot: charges,
// curse, owner or attributes that change later show only after another call. Building it also
// re-sorts the item's attributes.
void Item::refreshDescription()
{
    if (!tooltip)
        tooltip = std::make_unique<ItemTooltip>();
    ItemTooltip& t = *tooltip;
    t.growUpwards = true;
    // The lines are written over the previous build's, in their memory. An empty text adds no line, as the panel
    // adds none for it.
    std::size_t count = 0;
    const auto add = [&t, &count](const std::string& text, sf::Color colour) {
        if (!text.empty())
            t.rewriteLine(count++, colour).assign(text);
    };
    // Translates straight into the next slot and counts it only if something came out; an empty
    // slot is reused by the following line or cut at the end.
    const auto addTranslated = [&t, &count](const char* text, sf::Color colour) {
        std::string& line = t.rewriteLine(count, colour);
        translateInto(line, text);
        if (!line.empty())
            ++count;
    };

    // An unknown item shows its base name in the plain colour, so neither prefix, suffix nor title
    // colour gives away a curse or attributes.
    if (identified || genericLook)
        add(getDisplayName(), titleColour(*this));
    else
        add(getBaseName(), PLAIN_TITLE);
    if (showsUnidentified(*this))
        addTranslated(translatable("unidentified"), UNIDENTIFIED);

    if (isWeapon()) {
        const WeaponFigures& weapon = getWeaponFigures();
        // These two have fixed damage lines that ignore the weapon figures; the speed line below
        // still follows when there is a weapon.
        if (itemType == BOMB)
            addTranslated(translatable("99 Damage On Explosion"), STAT_LINE);
        else if (itemType == SNOWBALL)
            addTranslated(translatable("Deals 0 Damage"), STAT_LINE);
        else if (weapon.hasWeapon)
            add(formatText(translateInContext("3-7 Damage", "{1}-{2} Damage"),
                    { std::to_string(weapon.damageMin), std::to_string(weapon.damageMax) }),
                STAT_LINE);
        if (weapon.hasWeapon) {
            if (showsCharges(*this)) {
                // Full is tested before empty, so a weapon with 0 of 0 charges shows the full
                // colour.
                const sf::Color colour
                    = charges >= maxCharges ? CHARGES_FULL : (charges == 0 ? CHARGES_EMPTY : CHARGES_PART);
                add(translate("Charges") + " " + chargesFigure(*this), colour);
            }
            add(speedText(vorpalSword(*this), weapon.swingDuration).line, STAT_LINE);
        }
    }

    if (identified && !attributes.empty()) {
        sortAttributes(*this, ItemAttribute::lessForDescription);
        for (const ItemAttribute& attribute : attributes)
            add(attributeLine(*this, attribute), attributeColour(attribute));
    }
    // The curse is withheld until the item is identified, while the stolen mark shows at once.
    if (cursed && identified)
        addTranslated(godCursed ? translatable("God Cursed!") : translatable("Cursed!"), CURSE_LINE);
    if (stolen)
        addTranslated(translatable("Stolen"), STOLEN_LINE);
    add(getDescription(), DESCRIPTION_LINE);
    // Cuts what a longer previous build left behind: after nine lines then and six now, the last
    // three go. It has to follow the last added line.
    t.keepLines(count);
    // Taken last, so the new number stands for the finished text.
    t.version = ItemTooltip::nextVersion();
}

// Composes its own lines instead of reading the tooltip's, with fixed English words around the
// attribute lines. Title, stolen mark and description are left out, and each line ends in a
// newline. An item whose tooltip was never built gives its description alone.
std::string Item::getStatsText()
{
    if (!tooltip)
        return getDescription();
    std::string text;
    const auto line = [&text](const std::string& s) { text += s + "\n"; };
    if (showsUnidentified(*this))
        line("unidentified");
    if (isWeapon()) {
        const WeaponFigures& weapon = getWeaponFigures();
        if (itemType == BOMB)
            line("99 Damage On Explosion");
        else if (itemType == SNOWBALL)
            line("Deals 0 Damage");
        else if (weapon.hasWeapon)
            line(std::to_string(weapon.damageMin) + "-" + std::to_string(weapon.damageMax) + " Damage");
        if (weapon.hasWeapon) {
            if (showsCharges(*this))
                line("Charges " + chargesFigure(*this));
            line(std::string(speedText(vorpalSword(*this), weapon.swingDuration).word) + " Attack Speed");
        }
    }
    if (identified && !attributes.empty()) {
        // Uses another order than the tooltip. Both sort right before reading, so neither depends
        // on the order the other left.
        sortAttributes(*this, ItemAttribute::lessForPrintout);
        for (const ItemAttribute& attribute : attributes)
            line(attributeLine(*this, attribute));
    }
    if (cursed && identified)
        line(godCursed ? "God Cursed!" : "Cursed!");
    return text;
}

void Item::drawTooltip(sf::RenderTarget& target, float x, float y, float scale)
{
    // Builds only a missing tooltip; an existing one is drawn as it stands, so code that changes a
    // displayed field must call refreshDescription itself.
    if (!tooltip)
        refreshDescription();
    tooltip->scale = scale;
    // Without a registered drawer nothing is drawn, though the tooltip now exists and getStatsText
    // gives its full lines.
    if (const ItemTooltip::Drawer drawer = ItemTooltip::drawer())
        drawer(target, *tooltip, x, y);
}

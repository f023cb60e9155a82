// The character sheet of the player menu: the stats page and the affinities page.
#include "ui/PlayerMenu.h"

#include "base/TextUtil.h"
#include "base/Translation.h"
#include "character/Affinity.h"
#include "entity/StatusEffect.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "ui/WidgetText.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Positions in Player::stats and Player::baseStats, read through statEntries. The sequence skips
// 4, which no line of the page reads; closing the gap would make INT and LUK read the wrong
// positions.
constexpr int STR = 0;
constexpr int DEX = 1;
constexpr int VIT = 2;
constexpr int SPD = 3;
constexpr int INT = 5;
constexpr int LUK = 6;

constexpr int32_t TOOLTIP_WIDTH = 135;
// Two rows of five icons. statusIconIndices stops at this number and drawStatsPage starts a new
// row after five, so a larger limit would open a third row at cursor row 8.
constexpr std::size_t MAX_STATUS_ICONS = 10;

// Clamps before scaling, because casting a float that does not fit a byte is undefined. The cast
// drops the fraction: 0.3 gives 76 and 0.05 gives 12.
std::uint8_t alphaOf(float fraction)
{
    return static_cast<std::uint8_t>(std::clamp(fraction, 0.0f, 1.0f) * 255.0f);
}

// Text in the default font at half size, its top-left corner at (x, y).
void drawSmallText(
    sf::RenderTarget& target, const sf::Font& font, const std::string& text, float x, float y, sf::Color colour)
{
    sf::Text shown(utf8ToString(text), font, 16);
    shown.setScale(0.5f, 0.5f);
    shown.setFillColor(colour);
    shown.setPosition(x, y);
    target.draw(shown);
}

// Sets position, colour and alpha together, since the sprites belong to the menu and may still
// hold the tint or fade of an earlier draw.
void drawAt(Sprite& sprite, float x, float y, std::uint8_t alpha, sf::RenderTarget& target)
{
    sprite.setPosition(x, y);
    sprite.setColor(255, 255, 255);
    sprite.setAlpha(alpha);
    sprite.draw(target);
}

// The selected tree's level track at (x, y): the connectors over the gaps, the level backgrounds, the marker
// of the level under the cursor and the marks of the learned levels.
void drawLevelTrack(PlayerMenu& menu, const Affinity& tree, float x, float y, sf::RenderTarget& target)
{
    // The track's pieces stand on their centres; their frames are whole images, known once loaded.
    for (Sprite* piece : { &menu.affinityLevelBgSprite, &menu.affinityLevelBgConnectorSprite,
             &menu.affinityLevelIconSprite, &menu.affinityLevelSelectedSprite }) {
        piece->lazyLoadTexture();
        piece->setOrigin(
            static_cast<float>(piece->getFrameWidth()) * 0.5f, static_cast<float>(piece->getFrameHeight()) * 0.5f);
    }
    const float levelWidth = static_cast<float>(menu.affinityLevelBgSprite.getFrameWidth());
    // These are the centres of the levels, because the origins were just moved to the middle of
    // the frames. So x is the centre of the first level, not the left edge of the track.
    const std::vector<float> xs = PlayerMenu::affinityLevelXs(x, tree.maxLevel, levelWidth);
    if (xs.empty())
        return;
    // The connectors stretch over the gaps: 12 pixels of the art for 12 pixels of gap.
    const float spacing = xs.size() > 1 ? xs[1] - xs[0] - levelWidth : 0.0f;
    Sprite& connector = menu.affinityLevelBgConnectorSprite;
    // Five levels leave gaps of (100 - 60) / 4 = 10 pixels, so the connector is drawn at 10/12 of
    // its width. From nine levels on the spacing is negative and the level frames overlap;
    // std::abs keeps the scale from mirroring the sprite.
    connector.setScale(std::abs(spacing) / 12.0f, 1.0f);
    const float connectorWidth = static_cast<float>(connector.getFrameWidth());
    // Starts at 1, because each connector joins level i to the one before it. Half a gap and half
    // a width back from the centre of level i is the middle of the gap when both frames are
    // equally wide. The connectors go first so that the level backgrounds lie on top.
    for (std::size_t i = 1; i < xs.size(); ++i)
        drawAt(connector, xs[i] - spacing / 2.0f - connectorWidth / 2.0f, y, 255, target);
    for (const float levelX : xs)
        drawAt(menu.affinityLevelBgSprite, levelX, y, 255, target);
    const int32_t cursor = menu.currAffinity.x;
    // A cursor below 0 or past the last level draws no marker.
    if (cursor >= 0 && static_cast<std::size_t>(cursor) < xs.size()) {
        // Drawn without drawAt, which would replace the fade that drawAffinityPage has put on this
        // sprite.
        menu.affinityLevelSelectedSprite.setPosition(xs[static_cast<std::size_t>(cursor)], y);
        menu.affinityLevelSelectedSprite.draw(target);
    }
    // Marks the first tree.level positions, so level 3 of 5 marks three. A level above maxLevel
    // stops at the end of the track.
    for (std::size_t i = 0; i < xs.size() && static_cast<int32_t>(i) < tree.level; ++i)
        drawAt(menu.affinityLevelIconSprite, xs[i], y, 255, target);
}

} // namespace

// The sign of the modifier decides, not the shown value: a stat of 7 over a base of 9 has the
// modifier -2 and is red.
sf::Color PlayerMenu::statValueColour(int32_t modifier)
{
    if (modifier > 0)
        return sf::Color(100, 240, 90, 255);
    if (modifier < 0)
        return sf::Color(240, 80, 90, 255);
    return sf::Color::White;
}

// The column and row of an entry serve three ends: its place on the page, its short name in
// statLabel and the cursor position that opens its tooltip. An entry that moves here needs its
// label moved there too.
std::vector<PlayerMenu::StatEntry> PlayerMenu::statEntries(const Player& character)
{
    // An array too short for the stat reads as 0 instead of out of bounds. The base below is
    // treated alike, so a stat found in neither shows a white 0.
    const auto effective = [&](int stat) {
        return static_cast<std::size_t>(stat) < character.stats.size() ? character.stats[static_cast<std::size_t>(stat)]
                                                                       : 0;
    };
    const auto gained = [&](int stat) {
        const int32_t base = static_cast<std::size_t>(stat) < character.baseStats.size()
            ? character.baseStats[static_cast<std::size_t>(stat)]
            : 0;
        // An effective 8 over a base of 5 gives 3, which colours the 8 green.
        return effective(stat) - base;
    };
    const auto attribute = [&](int column, int row, int stat, std::string title, std::string description) {
        return StatEntry { column, row, effective(stat), gained(stat), std::move(title), std::move(description) };
    };
    // Resistances and combat values are coloured by their own sign.
    const auto signed_ = [](int column, int row, int32_t value, std::string title, std::string description) {
        return StatEntry { column, row, value, value, std::move(title), std::move(description) };
    };
    // Takes the perk bonus and the character's own defense out of the total, so these two leave
    // the number white. With armor 9, bonusDefense 2 and defense 4 the remaining 3 turns the shown
    // 9 green.
    const int32_t armourGained = character.armor - character.perks.bonusDefense - character.defense;
    // The casts to int32_t drop fractions: a critChance of 0.125 becomes 12.5 and shows 12. The
    // modifier is cut in the same way, so a value that is cut to 0 is also white.
    return {
        attribute(0, 0, STR, translate("Strength"),
            translate("Strength increases your damage, especially with melee weapons.")),
        attribute(0, 1, DEX, translate("Dexterity"),
            translate("Dexterity increases your attack speed and damage, especially with ranged weapons.")),
        attribute(0, 2, VIT, translate("Vitality"), translate("Vitality increases your maximum health.")),
        attribute(0, 3, INT, translate("Intelligence"),
            translate("Intelligence affects spell power as well as the number of spell charge each spell has.")),
        attribute(0, 4, LUK, translate("Luck"),
            translate("Luck affects your critical strike rate and evasion, as well as chance based effects.")),
        StatEntry { 1, 0, character.armor, armourGained, translate("Defense"),
            translate("Defense is how resistant you are to physical damage.") },
        signed_(1, 1, character.fireResistance, translate("Fire Resist"),
            translate("Each point of fire resistance increases your resistance to fire damage by 25%")),
        signed_(1, 2, character.coldResistance, translate("Cold Resist"),
            translate("Each point of cold resistance increases your resistance to cold damage by 25%")),
        signed_(1, 3, character.electricResistance, translate("Lightning Resist"),
            translate("Each point of lightning resistance increases your resistance to lightning damage by 25%")),
        signed_(1, 4, character.poisonResistance, translate("Poison Resist"),
            translate("Each point of poison resistance increases your resistance to poison damage by 25%")),
        signed_(2, 0, static_cast<int32_t>(character.meleeDamageFactor), translate("Melee Damage"),
            translate("Increased damage of melee weapons.")),
        signed_(2, 1, static_cast<int32_t>(character.rangedDamageFactor), translate("Ranged Damage"),
            translate("Increased damage of thrown or ranged weapons.")),
        signed_(2, 2, static_cast<int32_t>(character.critChance * 100.0f), translate("Critical"),
            translate("% Chance of a critical hit.")),
        signed_(2, 3, static_cast<int32_t>(character.attackSpeed * 100.0f), translate("Attack Speed"),
            translate("% Increased attack speed.")),
        attribute(2, 4, SPD, translate("Move Speed"), translate("Increased movement speed amount.")),
    };
}

// Returns positions in character.statusEffects, in the order they are held. The first effect of a
// type stands for the later ones: types 3, null, 3, 7 give positions 0 and 3. The positions hold
// only as long as the list is not changed.
std::vector<std::size_t> PlayerMenu::statusIconIndices(const Player& character)
{
    std::vector<std::size_t> shown;
    std::vector<int32_t> types;
    // The limit counts icons taken, not effects looked at, so null entries and repeated types use
    // up no place.
    for (std::size_t i = 0; i < character.statusEffects.size() && shown.size() < MAX_STATUS_ICONS; ++i) {
        const StatusEffect* effect = character.statusEffects[i].get();
        if (effect == nullptr || std::find(types.begin(), types.end(), effect->type) != types.end())
            continue;
        types.push_back(effect->type);
        shown.push_back(i);
    }
    return shown;
}

// Steps from x by the level width plus the spacing, which reckons with 12 pixels a level on a
// track of 100. Five levels 12 wide stand at x, x + 22, x + 44, x + 66 and x + 88. A tree without
// levels gives an empty list, and drawLevelTrack then draws nothing.
std::vector<float> PlayerMenu::affinityLevelXs(float x, int32_t maxLevel, float levelWidth)
{
    std::vector<float> xs;
    if (maxLevel <= 0)
        return xs;
    const float m = static_cast<float>(maxLevel);
    // A tree of one level has no spacing to speak of: its level sits at the start of the track.
    const float spacing = maxLevel > 1 ? (100.0f - 12.0f * m) / (m - 1.0f) : 0.0f;
    for (int32_t i = 0; i < maxLevel; ++i)
        xs.push_back(x + (levelWidth + spacing) * static_cast<float>(i));
    return xs;
}

// The number is used twice: translatePlural picks the form by it, and formatText puts it in place
// of {1}.
std::string PlayerMenu::affinityPointsText(int32_t points)
{
    return formatText(
        translatePlural("{1} point available", "{1} points available", points), { std::to_string(points) });
}

// Shared by both pages, so their tooltips start at the same place. The box sits 20 pixels lower
// once the run has ended.
sf::Vector2f PlayerMenu::characterTooltipCorner(sf::Vector2f origin) const
{
    return { origin.x - 5.0f, origin.y - (runHasEnded() ? 35.0f : 55.0f) };
}

// Cursor rows 0 to 4 are the values, 5 is the background, 6 and 7 are the status icons. Each part
// opens its own tooltip, and keeping the rows apart means that one tooltip shows at a time.
void PlayerMenu::drawStatsPage(float x, float y, sf::RenderTarget& target)
{
    if (!characterPlayer)
        return;
    const Player& character = *characterPlayer;
    const sf::Vector2f origin(x, y);

    for (const StatEntry& entry : statEntries(character))
        drawStatEntry(origin, entry, target);

    // The background's name; its story is the tooltip of row 5.
    if (sf::Font* font = ResourceManager::getDefaultFont())
        drawSmallText(target, *font, character.background.name, x + 3.0f, y + 45.0f, sf::Color::White);
    // Only the row is compared, so the tooltip opens from any column of row 5.
    if (statsCursor.y == 5)
        drawStatTooltip(origin, character.background.name, character.background.description, target);

    // The status effects: one icon per type, five a row, two rows at most.
    const std::vector<std::size_t> shown = statusIconIndices(character);
    for (std::size_t k = 0; k < shown.size(); ++k) {
        // Needs no null test, because statusIconIndices leaves null entries out. Icon 7 falls in
        // column 2, row 1: it is drawn at x + 54, y + 82 and has its tooltip at cursor (2, 7).
        StatusEffect& effect = *character.statusEffects[shown[k]];
        const int column = static_cast<int>(k % 5);
        const int row = static_cast<int>(k / 5);
        effect.drawIcon(
            target, x + 14.0f + 20.0f * static_cast<float>(column), y + 64.0f + 18.0f * static_cast<float>(row));
        if (statsCursor == sf::Vector2i(column, 6 + row))
            drawStatTooltip(origin, effect.getName(), effect.getDescription(), target);
    }
}

std::string PlayerMenu::statLabel(int column, int row)
{
    static constexpr std::array<std::array<const char*, 5>, 3> LABELS = { {
        { "STR", "DEX", "VIT", "INT", "LUK" },
        { "DEF", "FIRE", "COLD", "LTNG", "POIS" },
        { "MEL", "RNG", "CRIT", "ATK", "MOVE" },
    } };
    // Has to come before the casts below, which would turn a negative number into a huge index.
    // Outside the grid the label is empty.
    if (column < 0 || column > 2 || row < 0 || row > 4)
        return "";
    // The context lets a short word such as MOVE or COLD be translated differently here than
    // elsewhere.
    return translateInContext(
        "Stats page", LABELS[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)]);
}

void PlayerMenu::drawStatEntry(sf::Vector2f origin, const StatEntry& entry, sf::RenderTarget& target)
{
    static constexpr std::array<float, 3> COLUMN_X = { 28.0f, 73.0f, 122.0f };
    // Each value's short name stands at the left of its column, squeezed into the room before the value.
    static constexpr std::array<float, 3> LABEL_X = { 2.0f, 49.0f, 97.0f };
    static constexpr float LABEL_ROOM = 16.0f;
    // The clamp protects the two position arrays. statLabel gets the column unclamped and answers
    // one out of range with an empty label.
    const std::size_t column = static_cast<std::size_t>(std::clamp(entry.column, 0, 2));
    const float x = origin.x + COLUMN_X[column];
    const float y = origin.y + 9.0f * static_cast<float>(entry.row) - 2.0f;
    if (sf::Font* font = ResourceManager::getDefaultFont()) {
        sf::Text label(utf8ToString(statLabel(entry.column, entry.row)), *font, 16);
        const float width = label.getLocalBounds().width;
        // A label 40 wide is scaled to 16 / 40 = 0.4 and fills the room exactly; one 30 wide keeps
        // 0.5 and takes 15 pixels. Only the width is squeezed, so all labels keep the same letter
        // height. An empty label takes the 0.5 branch and never divides by zero.
        label.setScale(width * 0.5f > LABEL_ROOM ? LABEL_ROOM / width : 0.5f, 0.5f);
        label.setFillColor(sf::Color(150, 150, 170, 255));
        label.setPosition(origin.x + LABEL_X[column], y);
        target.draw(label);

        // Centred on x: half of the unscaled width is a quarter at half size.
        sf::Text value(std::to_string(entry.value), *font, 16);
        value.setScale(0.5f, 0.5f);
        value.setFillColor(statValueColour(entry.modifier));
        value.setPosition(x - value.getLocalBounds().width * 0.25f, y);
        target.draw(value);
    }
    if (statsCursor == sf::Vector2i(entry.column, entry.row))
        drawStatTooltip(origin, entry.title, entry.description, target);
}

void PlayerMenu::drawStatTooltip(
    sf::Vector2f origin, const std::string& title, const std::string& description, sf::RenderTarget& target)
{
    const sf::Vector2f corner = characterTooltipCorner(origin);
    // The container lives for this one call. Both texts must be in it before its height is read
    // below, or the box would be raised by the wrong amount.
    GuiTextContainer tooltip(static_cast<int32_t>(corner.x), static_cast<int32_t>(corner.y), TOOLTIP_WIDTH);
    tooltip.framed = true;
    tooltip.setText(sf::Color(255, 100, 100, 255), 0, title);
    tooltip.setText(sf::Color(200, 200, 200, 255), 0, description);
    // A long text grows the box upwards rather than over the page's top row; after the run has ended, rather
    // than over the prompt in the panel's row of equip slots.
    int32_t bottom = static_cast<int32_t>(origin.y) - 5;
    // std::min lets the panel's limit raise the bottom edge but never lower it.
    if (runHasEnded())
        bottom = std::min(bottom, static_cast<int32_t>(panelY) + 16);
    // With origin.y at 200 during a run, the box starts at 145 and may reach 195. A height of 60
    // would end at 205, so the top moves up to 135; a height of 40 ends at 185 and stays.
    if (tooltip.y + tooltip.boxHeight() > bottom)
        tooltip.y = bottom - tooltip.boxHeight();
    tooltip.draw(target);
}

void PlayerMenu::drawAffinityPage(float x, float y, sf::RenderTarget& target)
{
    sf::Font* font = ResourceManager::getDefaultFont();
    // The marker of the level under the cursor fades in over 20 steps after the cursor moves.
    affinityLevelSelectedSprite.setColor(255, 255, 255);
    // Must be set before drawLevelTrack runs, which draws the marker with the alpha it finds. Ten
    // ticks give 0.5 and a byte of 127; later ticks are held at 255 by the clamp in alphaOf.
    affinityLevelSelectedSprite.setAlpha(alphaOf(static_cast<float>(affinityCursorTicks) * 0.05f));

    if (characterPlayer) {
        Player& character = *characterPlayer;
        const int32_t count = static_cast<int32_t>(character.affinities.size());
        const int32_t selected = currAffinity.y;
        // A window on the list around the selected tree: offsets -2, -1, 0 and 1 stand at y + 6,
        // 18, 30 and 54, with the alphas 0.05, 0.3, 1 and 0.3.
        for (int32_t f = -2; f <= 1; ++f) {
            const int32_t index = selected + f;
            // The list does not wrap. With tree 0 selected, the offsets -2 and -1 fall outside and
            // their rows stay blank, as does the row of an empty slot.
            if (index < 0 || index >= count || !character.affinities[static_cast<std::size_t>(index)])
                continue;
            Affinity& tree = *character.affinities[static_cast<std::size_t>(index)];
            // The row below the selected tree leaves room for its level track.
            const float rowY = y + (f == 1 ? 54.0f : 12.0f * static_cast<float>(f) + 30.0f);
            const float alpha = f == 0 ? 1.0f : f == -2 ? 0.05f : 0.3f;
            if (f == 0) {
                const sf::Vector2f corner = characterTooltipCorner({ x, y });
                // Takes its level from currAffinity.x, the same cursor that drawLevelTrack marks,
                // so text and marker agree.
                tree.drawLevelTooltip(corner.x, corner.y, target, currAffinity.x);
                drawLevelTrack(*this, tree, x + 31.0f, rowY + 18.0f, target);
            }
            tree.drawIcon(target, alpha, x + 6.0f, rowY);
            if (font)
                drawSmallText(
                    target, *font, tree.name, x + 27.0f, rowY + 2.0f, sf::Color(255, 255, 255, alphaOf(alpha)));
        }
    }

    // The arrows up and down the list, pulsing.
    const std::uint8_t arrowAlpha
        = static_cast<std::uint8_t>(std::sin(static_cast<float>(stepCount) / 30.0f) * 100.0f + 155.0f);
    // One sprite serves both arrows, so the frame has to be set before each draw. The sine keeps
    // the alpha between 55 and 255, which fits the byte, and a pulse lasts about 188 steps. The
    // arrows do not depend on there being more trees.
    menuMiniIconsSprite.setFrame(0);
    drawAt(menuMiniIconsSprite, x + 40.0f, y, arrowAlpha, target);
    menuMiniIconsSprite.setFrame(1);
    drawAt(menuMiniIconsSprite, x + 40.0f, y + 68.0f, arrowAlpha, target);

    // The points waiting to be spent.
    if (characterPlayer && characterPlayer->affinityPoints > 0) {
        // The same range as the arrows but quicker, about 126 steps a pulse. Icon and text share
        // the value and so fade together.
        const std::uint8_t pulse
            = static_cast<std::uint8_t>(std::sin(static_cast<float>(stepCount) * 0.05f) * 100.0f + 155.0f);
        drawAt(redPlusSprite, x + 5.0f, y + 79.0f, pulse, target);
        if (font)
            drawSmallText(target, *font, affinityPointsText(characterPlayer->affinityPoints), x + 17.0f, y + 76.0f,
                sf::Color(255, 255, 255, pulse));
    }
}

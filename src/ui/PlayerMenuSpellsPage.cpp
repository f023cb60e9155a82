// The spells tab: the spell grid, the option boxes and the quick-slot configuration.
#include "ui/PlayerMenu.h"

#include "base/Translation.h"
#include "combat/Skill.h"
#include "items/ItemTooltip.h"
#include "player/Player.h"
#include "ui/WidgetText.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Cells fill row by row: spell 9 stands in column 9 % 7 = 2, row 9 / 7 = 1. Icons and cursor both
// use this split.
constexpr int SPELL_GRID_COLUMNS = 7;
// The grid shows at most this many spells: two rows and six cells of a third.
constexpr int SPELLS_SHOWN = 20;
constexpr int QUICK_SLOTS = 4;
constexpr int TOOLTIP_WIDTH = 135;

void fillRect(sf::RenderTarget& target, float x, float y, float width, float height, sf::Color colour)
{
    sf::RectangleShape box({ width, height });
    box.setPosition(x, y);
    box.setFillColor(colour);
    target.draw(box);
}

} // namespace

// Hands out the raw pointer held in controlledSkills. It is null without a character, for a slot
// outside 0 to 3, for a list shorter than the slot and for an empty entry, so callers test it.
Skill* PlayerMenu::quickSlotSkill(int slot) const
{
    if (!characterPlayer || slot < 0 || slot >= QUICK_SLOTS)
        return nullptr;
    // Converted only after the negative check: a negative slot would become a huge index here.
    const auto index = static_cast<std::size_t>(slot);
    const std::vector<Skill*>& slots = characterPlayer->controlledSkills;
    return index < slots.size() ? slots[index] : nullptr;
}

void PlayerMenu::placeSkillDescription(Skill& skill, sf::Vector2f q, sf::RenderTarget& target)
{
    const ItemTooltip::Drawer drawer = ItemTooltip::drawer();
    if (!drawer)
        return;
    // The drawer moves a box that grows upwards up by its own height.
    const float x = static_cast<float>(static_cast<int>(q.x - 5.0f));
    // Whole pixels, 55 above the grid's origin, or 35 once the run has ended: q.y 200.5 gives 145
    // during a run.
    const float y = static_cast<float>(static_cast<int>(q.y - (runHasEnded() ? 35.0f : 55.0f)));
    drawer(target, skill.textPanel, x, y);
}

// Takes its place from menuPageRect, which updateLayout sets, so the layout must be current. The
// box is built anew on every call and keeps nothing between frames.
void PlayerMenu::drawTooltipBox(const std::string& title, const std::string& text, sf::RenderTarget& target)
{
    const sf::Vector2f page(menuPageRect.left, menuPageRect.top);
    GuiTextContainer box(static_cast<int32_t>(page.x - 5.0f), static_cast<int32_t>(page.y - 55.0f), TOOLTIP_WIDTH);
    box.framed = true;
    box.setText(sf::Color(255, 100, 100, 255), 0, title);
    box.setText(sf::Color(200, 200, 200, 255), 0, text);
    box.draw(target);
}

// Draws from back to front: page art, options, slot art, then the spells through drawSpellPage and
// the cursor last. The art and options hang on page, the cells and the cursor on q. spellSection
// tells where the cursor is: 0 grid, 1 options, 2 quick slots.
void PlayerMenu::drawSpellsPage(sf::Vector2f page, sf::Vector2f q, sf::RenderTarget& target)
{
    menuSpellsSprite.setPosition(page);
    menuSpellsSprite.draw(target);
    menuSpellsQuickConfigSprite.setPosition(page);
    menuSpellsQuickConfigSprite.draw(target);

    const int px = static_cast<int>(page.x);
    const int py = static_cast<int>(page.y);
    quickCastCheckbox.x = px + 1;
    quickCastCheckbox.y = py + 62;
    quickCastCheckbox.draw(target);
    quickSwapCheckbox.x = px + 75;
    quickSwapCheckbox.y = py + 62;
    quickSwapCheckbox.draw(target);
    // Configuring the quick slots only matters while one of the two aids is on.
    const bool anyOption = quickCastCheckbox.checked || quickSwapCheckbox.checked;
    configureLabel.disabled = !anyOption;
    configureLabel.textColor = anyOption ? sf::Color::White : sf::Color(100, 100, 100, 255);
    configureLabel.x = px + 5;
    configureLabel.y = py + 81;
    configureLabel.draw(target);

    // drawSpellPage tests the same condition before it draws the slots' icons; change both
    // together, or icons and their art come apart.
    const bool controlsShown = spellSection == 2 || (showSpellControls && spellSection == 0);
    if (controlsShown) {
        menuSpellsControlsSprite.setPosition(page);
        menuSpellsControlsSprite.draw(target);
    }

    drawSpellPage(q.x, q.y, target);

    sf::Vector2f at;
    if (spellSection == 0) {
        // Spell 9 puts the cursor at q + (40, 34): two columns of 20, one row of 18 and 16 more
        // down.
        at = { q.x + 20.0f * static_cast<float>(spellCursor % SPELL_GRID_COLUMNS),
            q.y + 18.0f * static_cast<float>(spellCursor / SPELL_GRID_COLUMNS) + 16.0f };
    } else if (spellSection == 1) {
        // Two options to a row: option 2, the configure label, is at q + (0, 84).
        at = { q.x + 74.0f * static_cast<float>(spellOptionCursor % 2),
            q.y + 16.0f * static_cast<float>(spellOptionCursor / 2) + 68.0f };
        if (!runHasEnded()) {
            if (spellOptionCursor == 0)
                drawTooltipBox(translate("Quick Cast"),
                    translate("When enabled, cast specific spell depending on direction held."), target);
            else if (spellOptionCursor == 1)
                drawTooltipBox(translate("Quick Swap"),
                    translate("When enabled, swap to specific spell depending on direction held."), target);
            else if (spellOptionCursor == 2)
                drawTooltipBox(translate("Configure Spells"),
                    translate("Choose which spells are used in Quick Cast or Quick Swap."), target);
        }
    } else {
        at = { q.x + 54.0f + 65.0f * static_cast<float>(quickSlotCursor % 2),
            q.y + 69.0f + 18.0f * static_cast<float>(quickSlotCursor / 2) };
    }
    // Drawn after the icons and descriptions, so that none of them covers it.
    drawCommonCursor(at.x, at.y, target);
}

// Without a character this draws nothing, while drawSpellsPage still shows the art and the cursor.
void PlayerMenu::drawSpellPage(float x, float y, sf::RenderTarget& target)
{
    if (!characterPlayer)
        return;
    const sf::Vector2f q(x, y);
    const std::vector<std::unique_ptr<Skill>>& skills = characterPlayer->skills;
    // With 25 spells 20 are drawn, with 3 only 3; the hover test below uses the same bound.
    const int shown = std::min(SPELLS_SHOWN, static_cast<int>(skills.size()));
    const bool sliding = opening || closing;

    for (int i = 0; i < shown; ++i) {
        Skill* skill = skills[static_cast<std::size_t>(i)].get();
        if (!skill)
            continue;
        // Truncated to whole pixels after the cell offset is added: x 10.5 in column 1 gives 30.
        const float cellX = static_cast<float>(static_cast<int>(x + 20.0f * static_cast<float>(i % SPELL_GRID_COLUMNS)));
        const float cellY = static_cast<float>(static_cast<int>(y + 18.0f * static_cast<float>(i / SPELL_GRID_COLUMNS)));
        // The spell under the cursor shows at full colour, without its frame and count.
        skill->draw(target, cellX, cellY, 255.0f, true, spellSection == 0 && i == spellCursor);
    }
    // Waits until the whole grid is drawn, so that no later icon covers the description. The range
    // test keeps a cursor on an empty cell from reading past the list.
    if (!sliding && spellSection == 0 && spellCursor >= 0 && spellCursor < shown) {
        if (Skill* hovered = skills[static_cast<std::size_t>(spellCursor)].get())
            placeSkillDescription(*hovered, q, target);
    }

    // Dims the grid while a quick slot is being chosen. The shade goes over the icons already
    // drawn and ends at y + 54, above the slots, which begin at y + 57.
    if (spellSection == 2)
        fillRect(target, x - 2.0f, y - 2.0f, 139.0f, 56.0f, sf::Color(0, 0, 0, 150));

    if (!(spellSection == 2 || (showSpellControls && spellSection == 0)))
        return;
    for (int j = 0; j < QUICK_SLOTS; ++j) {
        // Two by two: slot 3 lies at x + 121, y + 75.
        const sf::Vector2f slot(x + 53.0f + 68.0f * static_cast<float>(j % 2), y + 57.0f + 18.0f * static_cast<float>(j / 2));
        if (showSpellControls && spellSection == 0 && j == quickSlotCursor) {
            // The slot a spell picked in the grid goes to.
            const float pulse = std::sin(static_cast<float>(stepCount) * 0.05f) * 10.0f + 30.0f;
            // The sine swings the opacity between 20 and 40, so the highlight stays faint; it is
            // drawn before the icon, which lies over it.
            fillRect(target, slot.x, slot.y - 1.0f, 17.0f, 17.0f,
                sf::Color(255, 255, 255, static_cast<std::uint8_t>(std::clamp(pulse, 0.0f, 255.0f))));
        }
        Skill* skill = quickSlotSkill(j);
        if (!skill)
            continue;
        skill->draw(target, slot.x, slot.y, 255.0f, true, spellSection == 2 && j == quickSlotCursor);
        // Passes the grid's origin rather than the slot's, so the description appears in the same
        // place as for a spell in the grid.
        if (spellSection == 2 && j == quickSlotCursor && !sliding)
            placeSkillDescription(*skill, q, target);
    }
}

// The spells tab: the spell grid, the option boxes and the quick-slot configuration.
#include "ui/PlayerMenu.h"

namespace {

constexpr int SPELL_GRID_COLUMNS = 7;

} // namespace

void PlayerMenu::drawSpellsPage(sf::Vector2f page, sf::Vector2f q, sf::RenderTarget& target)
{
    // The spell grid, the option boxes and the quick slots on this backdrop come with the spells page.
    menuSpellsSprite.setPosition(page);
    menuSpellsSprite.draw(target);
    menuSpellsQuickConfigSprite.setPosition(page);
    menuSpellsQuickConfigSprite.draw(target);
    sf::Vector2f at;
    if (spellSection == 0) {
        at = { q.x + 20.0f * static_cast<float>(spellCursor % SPELL_GRID_COLUMNS),
            q.y + 18.0f * static_cast<float>(spellCursor / SPELL_GRID_COLUMNS) + 16.0f };
    } else if (spellSection == 1) {
        at = { q.x + 74.0f * static_cast<float>(spellOptionCursor % 2),
            q.y + 16.0f * static_cast<float>(spellOptionCursor / 2) + 68.0f };
    } else {
        at = { q.x + 54.0f + 65.0f * static_cast<float>(quickSlotCursor % 2),
            q.y + 69.0f + 18.0f * static_cast<float>(quickSlotCursor / 2) };
    }
    drawCommonCursor(at.x, at.y, target);
}

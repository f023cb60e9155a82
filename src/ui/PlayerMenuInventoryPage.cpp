// The inventory tab: the grid with its items and cursor, the held item, the item-on-item arrow and the tooltip.
#include "ui/PlayerMenu.h"

#include "items/Inventory.h"
#include "items/Item.h"
#include "player/Player.h"
#include "ui/Widget.h"

namespace {

// The menu's cursor cells are 19 pixels apart both ways.
constexpr float CELL = 19.0f;

} // namespace

void PlayerMenu::drawInventoryPage(sf::Vector2f page, sf::Vector2f q, sf::RenderTarget& target)
{
    menuInventorySprite.setPosition(page);
    menuInventorySprite.draw(target);
    if (!player)
        return;
    Inventory& inventory = player->inventory;
    // While the menu slides the grid shows no tooltip.
    inventory.draw(target, q.x, q.y, opening || closing);

    const auto column = static_cast<float>(inventory.selectedX);
    const auto row = static_cast<float>(inventory.selectedY);
    const float x = q.x + CELL * column;
    if (!inventory.movingItem) {
        drawCommonCursor(x, q.y + CELL * (row + 1.0f) - 4.0f, target);
        return;
    }
    // The held item rides on the grab cursor over the slot it would go to.
    const float bob = cursorBob(grabCursorSprite);
    const bool heldInGrid = inventory.movingX >= 0 && inventory.movingX < Inventory::GRID_COLUMNS
        && inventory.movingY >= 0 && inventory.movingY < Inventory::GRID_ROWS;
    if (heldInGrid) {
        if (const std::shared_ptr<Item>& held = inventory.items[inventory.movingX][inventory.movingY])
            held->drawIcon(target, x, q.y + CELL * row + bob, 200, true);
    }
    grabCursorSprite.setPosition(x, q.y + CELL * row + 10.0f + bob);
    grabCursorSprite.draw(target);
}

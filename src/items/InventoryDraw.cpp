// The drawing of the inventory grid: the items at their slots, the grabbed item pulsing, the item under the
// cursor on top with its tooltip, and while an item is being applied to another the pulsing corners around it
// with the scrolling arrow to the cursor.
#include "items/Inventory.h"

#include "items/Item.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Rect.hpp>

#include <cmath>
#include <memory>

namespace {

constexpr float SLOT_WIDTH = 19.f;
constexpr float SLOT_HEIGHT = 18.f;
constexpr float PI = 3.1415927f;

} // namespace

void Inventory::draw(sf::RenderTarget& target, float x, float y, bool hideTooltip)
{
    // The sprites are made here on first use when construction did not make them.
    if (!selectionCornerSprite) {
        selectionCornerSprite = std::make_unique<Sprite>("gui/selection-corner.png", 16, 16, -1, 0, 0.f, 0.f, false,
            false);
        selectionCornerSprite->setOrigin(8.f, 8.f);
    }
    if (!arrowSprite) {
        arrowSprite = std::make_unique<Sprite>("gui/arrow.png", 16, 16, 1, 0, 0.f, 0.f, false, false);
        arrowSprite->setOrigin(8.f, 8.f);
    }

    const std::shared_ptr<Entity> holder = owner.lock();
    const auto* player = dynamic_cast<const Player*>(holder.get());
    const bool gameOver = player && player->runEnded;

    const sf::Vector2f origin(x + 2.f, y + 1.f);
    const auto corner = [&](int column, int row) {
        return sf::Vector2f(origin.x + SLOT_WIDTH * static_cast<float>(column),
            origin.y + SLOT_HEIGHT * static_cast<float>(row));
    };
    const auto centre = [&](int column, int row) { return corner(column, row) + sf::Vector2f(9.5f, 9.f); };
    const auto inGrid
        = [](int column, int row) { return column >= 0 && column < GRID_COLUMNS && row >= 0 && row < GRID_ROWS; };

    const bool grabbed = movingItem && inGrid(movingX, movingY);
    const bool cursorInGrid = inGrid(selectedX, selectedY);

    for (int column = 0; column < GRID_COLUMNS; ++column) {
        for (int row = 0; row < GRID_ROWS; ++row) {
            const std::shared_ptr<Item>& item = items[column][row];
            if (!item)
                continue;
            const sf::Vector2f at = corner(column, row);
            if (grabbed && column == movingX && row == movingY) {
                item->drawIcon(target, at.x, at.y,
                    static_cast<std::int32_t>(std::sin(2.f * cursorPhase) * 30.f + 40.f), true);
            } else if (column == selectedX && row == selectedY) {
                // Drawn last, over its neighbours; its tooltip now, above the grid.
                if (!hideTooltip)
                    item->drawTooltip(target, origin.x - 5.f, origin.y - (gameOver ? 35.f : 55.f), 1.f);
            } else {
                item->drawIcon(target, at.x, at.y, 255, true);
            }
        }
    }
    if (cursorInGrid && items[selectedX][selectedY] && !(grabbed && selectedX == movingX && selectedY == movingY)) {
        const sf::Vector2f at = corner(selectedX, selectedY);
        items[selectedX][selectedY]->drawIcon(target, at.x, at.y, 255, true);
    }

    if (!usingItemOnItem || !inGrid(itemOnItemX, itemOnItemY))
        return;
    // Four corners around the item being applied, pulsing in and out.
    const sf::Vector2f source = centre(itemOnItemX, itemOnItemY);
    const float radius = -(1.f / std::sqrt(2.f)) * 2.f * std::sin(cursorPhase);
    for (int quarter = 0; quarter < 4; ++quarter) {
        const float degrees = 90.f * static_cast<float>(quarter);
        const float angle = degrees * PI / 180.f;
        const float dx = radius * std::cos(angle) - radius * std::sin(angle);
        const float dy = radius * std::cos(angle) + radius * std::sin(angle);
        selectionCornerSprite->setRotation(degrees);
        selectionCornerSprite->setPosition(source.x + dx, source.y + dy);
        selectionCornerSprite->draw(target);
    }
    // The arrow from it to the slot under the cursor; its pattern scrolls along it.
    if (!cursorInGrid || (selectedX == itemOnItemX && selectedY == itemOnItemY))
        return;
    const sf::Vector2f to = centre(selectedX, selectedY);
    const float dx = to.x - source.x;
    const float dy = to.y - source.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    arrowSprite->setTextureRect(sf::IntRect(0, static_cast<int>(arrowScroll), 16, static_cast<int>(length)));
    arrowSprite->setOrigin(8.f, length * 0.5f);
    arrowSprite->setRotation(std::atan2(dy, dx) * 57.295776f + 90.f);
    arrowSprite->setPosition((source.x + to.x) * 0.5f, (source.y + to.y) * 0.5f);
    arrowSprite->draw(target);
}

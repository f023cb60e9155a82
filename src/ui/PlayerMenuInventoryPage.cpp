// The inventory tab: the grid with its items and cursor, the held item, the item-on-item arrow and the tooltip.
#include "ui/PlayerMenu.h"

void PlayerMenu::drawInventoryPage(sf::Vector2f page, sf::Vector2f, sf::RenderTarget& target)
{
    menuInventorySprite.setPosition(page);
    menuInventorySprite.draw(target);
}

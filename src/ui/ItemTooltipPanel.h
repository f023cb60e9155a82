#pragma once

#include <cstdint>

class GuiTextContainer;
struct ItemTooltip;

namespace sf {
class RenderTarget;
}

// The interface's side of the item tooltip: the word-wrapped panel that shows an item's coloured lines.
namespace ItemTooltipPanel {

// Makes the items draw their tooltips through draw. The entry function calls it at start-up.
void registerDrawer();

// Draws the tooltip's panel with its top left corner at (x, y) truncated to whole pixels, moved up by its
// height times the tooltip's scale (truncated) when the tooltip grows upwards. The wrapped panel of a tooltip
// version is kept and reused until the tooltip is rebuilt.
void draw(sf::RenderTarget& target, const ItemTooltip& tooltip, float x, float y);

// The kept panel of the tooltip's current version, wrapped now when it is not kept yet.
GuiTextContainer& panelFor(const ItemTooltip& tooltip);

} // namespace ItemTooltipPanel

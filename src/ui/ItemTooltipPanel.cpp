#include "ui/ItemTooltipPanel.h"

#include "items/ItemTooltip.h"
#include "ui/WidgetText.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A few tooltips are on screen at once (one per player's inventory and a shop's offer); the panel used least
// recently makes room for a new one.
constexpr std::size_t KEPT_PANELS = 8;

struct KeptPanel {
    const ItemTooltip* tooltip = nullptr;
    std::uint32_t version = 0;
    std::uint64_t lastUse = 0;
    std::unique_ptr<GuiTextContainer> panel;
};

// Drawing happens on the main thread only.
std::vector<KeptPanel> kept;
std::uint64_t useCounter = 0;

std::unique_ptr<GuiTextContainer> wrapTooltip(const ItemTooltip& tooltip)
{
    auto panel = std::make_unique<GuiTextContainer>(0, 0, static_cast<std::int32_t>(ItemTooltip::WIDTH));
    panel->lines.clear();
    panel->height = 0;
    panel->growUpwards = tooltip.growUpwards;
    panel->framed = true;
    for (const ItemTooltip::Line& line : tooltip.lines)
        panel->setText(line.colour, 0, line.text);
    return panel;
}

} // namespace

namespace ItemTooltipPanel {

void registerDrawer() { ItemTooltip::setDrawer(&ItemTooltipPanel::draw); }

GuiTextContainer& panelFor(const ItemTooltip& tooltip)
{
    ++useCounter;
    const auto found = std::find_if(kept.begin(), kept.end(),
        [&](const KeptPanel& entry) { return entry.tooltip == &tooltip && entry.version == tooltip.version; });
    if (found != kept.end()) {
        found->lastUse = useCounter;
        return *found->panel;
    }
    // An older version of the same tooltip, or the least recently used panel, gives its place.
    auto slot = std::find_if(
        kept.begin(), kept.end(), [&](const KeptPanel& entry) { return entry.tooltip == &tooltip; });
    if (slot == kept.end() && kept.size() < KEPT_PANELS)
        slot = kept.insert(kept.end(), KeptPanel {});
    if (slot == kept.end())
        slot = std::min_element(kept.begin(), kept.end(),
            [](const KeptPanel& a, const KeptPanel& b) { return a.lastUse < b.lastUse; });
    *slot = KeptPanel { &tooltip, tooltip.version, useCounter, wrapTooltip(tooltip) };
    return *slot->panel;
}

void draw(sf::RenderTarget& target, const ItemTooltip& tooltip, float x, float y)
{
    GuiTextContainer& panel = panelFor(tooltip);
    panel.scale = tooltip.scale;
    panel.x = static_cast<std::int32_t>(x);
    panel.y = static_cast<std::int32_t>(y);
    if (panel.growUpwards)
        panel.y -= static_cast<std::int32_t>(static_cast<float>(panel.boxHeight()) * tooltip.scale);
    panel.draw(target);
}

} // namespace ItemTooltipPanel

#include "items/ItemTooltip.h"

#include "base/RecyclingAllocator.h"
#include "base/SpareTexts.h"
#include "base/SpareVectors.h"

#include <atomic>

namespace {

// Set once at start-up by the interface, before any game state draws.
std::atomic<ItemTooltip::Drawer> registeredDrawer { nullptr };
std::atomic<std::uint32_t> versionCounter { 0 };

// The emptied line lists of tooltips gone: a dropped item's tooltip lists its lines without growing a list from
// nothing.
using SpareLines = SpareVectors<ItemTooltip::Line, 256>;

using TooltipBlocks = SpareBlocks<(sizeof(ItemTooltip) + 15) / 16 * 16, alignof(ItemTooltip)>;

} // namespace

ItemTooltip::ItemTooltip()
{
    SpareLines::take(lines);
}

ItemTooltip::ItemTooltip(const ItemTooltip& other)
    : growUpwards(other.growUpwards)
    , scale(other.scale)
    , version(other.version)
{
    SpareLines::take(lines);
    lines = other.lines;
}

ItemTooltip& ItemTooltip::operator=(const ItemTooltip& other) = default;

ItemTooltip::~ItemTooltip()
{
    keepLines(0);
    SpareLines::give(lines);
}

std::string& ItemTooltip::rewriteLine(std::size_t index, sf::Color colour)
{
    while (index >= lines.size()) {
        Line& added = lines.emplace_back();
        SpareTexts::take(added.text);
    }
    Line& line = lines[index];
    line.colour = colour;
    return line.text;
}

void ItemTooltip::keepLines(std::size_t count) noexcept
{
    while (lines.size() > count) {
        SpareTexts::give(lines.back().text);
        lines.pop_back();
    }
}

void* ItemTooltip::operator new(std::size_t size)
{
    return size == sizeof(ItemTooltip) ? TooltipBlocks::take() : ::operator new(size);
}

void ItemTooltip::operator delete(void* block, std::size_t size) noexcept
{
    if (block == nullptr)
        return;
    if (size == sizeof(ItemTooltip))
        TooltipBlocks::give(block);
    else
        ::operator delete(block);
}

std::uint32_t ItemTooltip::nextVersion()
{
    std::uint32_t next = versionCounter.fetch_add(1) + 1;
    if (next == 0) // wrapped: 0 stays the mark of a tooltip never built
        next = versionCounter.fetch_add(1) + 1;
    return next;
}

void ItemTooltip::setDrawer(Drawer drawer) { registeredDrawer.store(drawer); }

ItemTooltip::Drawer ItemTooltip::drawer() { return registeredDrawer.load(); }

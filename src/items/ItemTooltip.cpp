#include "items/ItemTooltip.h"

#include <atomic>

namespace {

// Set once at start-up by the interface, before any game state draws.
std::atomic<ItemTooltip::Drawer> registeredDrawer { nullptr };
std::atomic<std::uint32_t> versionCounter { 0 };

} // namespace

std::uint32_t ItemTooltip::nextVersion()
{
    std::uint32_t next = versionCounter.fetch_add(1) + 1;
    if (next == 0) // wrapped: 0 stays the mark of a tooltip never built
        next = versionCounter.fetch_add(1) + 1;
    return next;
}

void ItemTooltip::setDrawer(Drawer drawer) { registeredDrawer.store(drawer); }

ItemTooltip::Drawer ItemTooltip::drawer() { return registeredDrawer.load(); }

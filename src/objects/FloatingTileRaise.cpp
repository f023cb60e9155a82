/*
 * Keeps one process-wide maker of floating tiles that can be swapped at run time, so code that
 * raises a tile need not know the code that builds it.
 */
#include "objects/FloatingTileRaise.h"

#include "base/Log.h"

#include <atomic>
#include <utility>

namespace {

FloatingTileMaker& installedMaker()
{
    // A function-local static is built on first use, so a maker can be installed even during
    // static initialization.
    static FloatingTileMaker maker;
    return maker;
}

} // namespace

FloatingTileMaker setFloatingTileMaker(FloatingTileMaker maker)
{
    return std::exchange(installedMaker(), std::move(maker));
}

std::shared_ptr<Entity> makeFloatingTile(float x, float y)
{
    if (installedMaker())
        return installedMaker()(x, y);
    static std::atomic<bool> logged { false };
    if (!logged.exchange(true)) {
        LOG(L_WARNING) << "makeFloatingTile"
                       << ": no floating tile maker is installed";
    }
    return nullptr;
}

/*
 * Stores one replaceable floater maker and routes makeFloater through it, answering null while the
 * stored function is empty.
 */
#include "monsters/FloaterRelease.h"

#include "base/Log.h"

#include <atomic>
#include <utility>

namespace {

FloaterMaker& installedMaker()
{
    static FloaterMaker maker;
    return maker;
}

} // namespace

void setFloaterMaker(FloaterMaker maker)
{
    installedMaker() = std::move(maker);
}

std::shared_ptr<Entity> makeFloater(float x, float y, const std::shared_ptr<Entity>& swarm)
{
    if (installedMaker())
        return installedMaker()(x, y, swarm);
    static std::atomic<bool> logged { false };
    // exchange returns the old value, so even simultaneous first calls log a single warning.
    if (!logged.exchange(true)) {
        LOG(L_WARNING) << "makeFloater"
                       << ": floaters cannot be made yet";
    }
    return nullptr;
}

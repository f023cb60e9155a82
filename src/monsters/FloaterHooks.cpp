/*
 * Keeps one process-wide set of callbacks that set replaces whole and that get and makeFloater
 * read, so makeFloater yields null until a set with a make callback is stored.
 */
#include "monsters/FloaterHooks.h"

#include "base/Log.h"

#include <atomic>
#include <utility>

namespace {

FloaterHooks& installed()
{
    // Built on first use, so code registering during static initialisation finds it ready.
    static FloaterHooks hooks;
    return hooks;
}

} // namespace

void FloaterHooks::set(FloaterHooks hooks)
{
    installed() = std::move(hooks);
}

const FloaterHooks& FloaterHooks::get()
{
    return installed();
}

std::shared_ptr<Entity> makeFloater(float x, float y, const std::shared_ptr<Entity>& swarm)
{
    if (installed().make)
        return installed().make(x, y, swarm);
    static std::atomic<bool> logged { false };
    if (!logged.exchange(true)) {
        LOG(L_WARNING) << "makeFloater"
                       << ": no floater maker is installed";
    }
    return nullptr;
}

/*
 * Holds one set of hooks for the whole program, empty until set replaces it, through which
 * attachFairyCageToCarrier passes the cage on.
 */
#include "objects/FairyCageHooks.h"

#include "base/Log.h"

#include <atomic>

namespace {

FairyCageHooks& installed()
{
    static FairyCageHooks hooks;
    return hooks;
}

} // namespace

void FairyCageHooks::set(FairyCageHooks hooks)
{
    installed() = hooks;
}

const FairyCageHooks& FairyCageHooks::get()
{
    return installed();
}

bool attachFairyCageToCarrier(Entity& cage, const std::shared_ptr<Entity>& carrier)
{
    if (!carrier)
        return false;
    if (installed().attachToCarrier != nullptr) {
        installed().attachToCarrier(cage, carrier);
        return true;
    }
    static std::atomic<bool> warned { false };
    // exchange returns the previous value, so just one call logs, even with several threads.
    if (!warned.exchange(true)) {
        LOG(L_WARNING) << "FairyCageHooks: the fairy cage is not built yet; no cage rides on a creature";
    }
    return false;
}

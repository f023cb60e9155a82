/*
 * Keeps one process-wide hook table and forwards calls through it, so callers need no knowledge of
 * the plant or the connection. A null pointer in the table means the call does nothing beyond its
 * one warning.
 */
#include "monsters/ManEatingPlantHooks.h"

#include "base/Log.h"

#include <atomic>

namespace {

ManEatingPlantHooks& installed()
{
    static ManEatingPlantHooks hooks;
    return hooks;
}

} // namespace

void ManEatingPlantHooks::set(ManEatingPlantHooks hooks)
{
    // Replaces the whole table: to install one hook, start from a copy of get(), or the other one
    // is lost.
    installed() = hooks;
}

const ManEatingPlantHooks& ManEatingPlantHooks::get()
{
    return installed();
}

bool swallowByPlant(Entity& plant, const std::shared_ptr<Unit>& victim)
{
    if (installed().swallow != nullptr)
        return installed().swallow(plant, victim);
    static std::atomic<bool> warned { false };
    // exchange returns the old value, so one thread logs even when several arrive together.
    if (!warned.exchange(true)) {
        LOG(L_WARNING) << "ManEatingPlantHooks: no plant has installed its swallow; it swallows nothing";
    }
    return false;
}

void reportPlayerContactWithPlant(Entity& player, std::int32_t headNetId)
{
    if (installed().reportPlayerContact != nullptr) {
        installed().reportPlayerContact(player, headNetId);
        return;
    }
    static std::atomic<bool> warned { false };
    if (!warned.exchange(true)) {
        LOG(L_WARNING) << "ManEatingPlantHooks: no client connection takes the grab contacts; the player is not "
                          "swallowed";
    }
}

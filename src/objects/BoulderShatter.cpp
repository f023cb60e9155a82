/*
 * Leaves the entity untouched and logs one warning per process, however often it is called.
 */
#include "objects/BoulderShatter.h"

#include "base/Log.h"

#include <atomic>

void shatterBoulder(Entity&)
{
    static std::atomic<bool> logged { false };
    if (!logged.exchange(true)) {
        LOG(L_WARNING) << "shatterBoulder"
                       << ": boulders cannot be broken yet";
    }
}

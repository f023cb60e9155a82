#include "items/PotionEffect.h"

#include "base/Log.h"
#include "entity/StatusEffect.h"

#include <atomic>

std::unique_ptr<StatusEffect> createPotionEffect(const Item&)
{
    static std::atomic<bool> logged { false };
    if (!logged.exchange(true)) {
        LOG(L_WARNING) << "createPotionEffect"
                       << ": thrown potions have no effect yet";
    }
    return nullptr;
}

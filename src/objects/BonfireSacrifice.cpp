#include "objects/Bonfire.h"

#include "base/Log.h"

#include <atomic>

void Bonfire::sacrificeItem(const std::shared_ptr<Item>&)
{
    static std::atomic<bool> logged { false };
    if (!logged.exchange(true)) {
        LOG(L_WARNING) << "Bonfire::sacrificeItem"
                       << ": bonfire sacrifices are not built yet";
    }
}

// The wares a shop offers.
#include "base/Log.h"
#include "objects/Shop.h"

bool Shop::offersItem(const Item&) const
{
    static bool warned = false;
    if (!warned) {
        warned = true;
        LOG(L_WARNING) << "Shop::offersItem"
                       << ": the shop's wares are not built yet; no item counts as on offer";
    }
    return false;
}

std::shared_ptr<Item> Shop::getWareAt(std::int32_t) const
{
    return nullptr;
}

bool Shop::buy(const std::shared_ptr<Item>&)
{
    static bool warned = false;
    if (!warned) {
        warned = true;
        LOG(L_WARNING) << "Shop::buy"
                       << ": the shop's wares are not built yet; nothing is sold";
    }
    return false;
}

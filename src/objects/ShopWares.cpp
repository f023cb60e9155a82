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

// The item a pedestal shows.
#include "base/Log.h"
#include "items/Item.h"
#include "objects/Doodad.h"

#include <memory>

void Doodad::setPedestalItem(const std::shared_ptr<Item>& item)
{
    if (pedestalItem && pedestalItem->pedestal.lock().get() == this)
        pedestalItem->pedestal.reset();
    pedestalItem = item;
    if (!item || (doodadType != DOODAD_BOOK_PEDESTAL && doodadType != DOODAD_ITEM_PEDESTAL))
        return;
    item->pedestal = std::static_pointer_cast<Doodad>(weak_from_this().lock());
    item->x = x + width / 2.f - item->width / 2.f;
    if (doodadType == DOODAD_BOOK_PEDESTAL) {
        item->y = y + 2.f - item->height;
        return;
    }
    // The item pedestal's stand picture (three frames by the item's kind) and the item's height on it come
    // with the pedestal's drawing; until then the item stands on the pedestal's top.
    static bool warned = false;
    if (!warned) {
        warned = true;
        LOG(L_WARNING) << "Doodad::setPedestalItem"
                       << ": the item pedestal's stand picture is not built yet; the item stands on its top";
    }
    item->y = y - item->height;
}

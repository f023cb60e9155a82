// The item a pedestal shows.
#include "items/Item.h"
#include "objects/Doodad.h"
#include "resources/gfx/Sprite.h"

#include <memory>

namespace {

// Weapons (daggers to the hammers, wands among them), the throwables after the bomb and one more kind stand on
// the pedestal's low stand; anything else, the bomb included, on the flat one.
bool standsOnLowStand(std::int32_t itemType)
{
    return (itemType >= 45 && itemType <= 90) || (itemType >= 93 && itemType <= 96)
        || (itemType >= 101 && itemType <= 104) || itemType == 231;
}

} // namespace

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
    // The stand shows frame 1 for the long kinds and frame 2 for the rest. (Frame 0 belongs to an item class
    // value that no item carries, so every item takes one of the other two.)
    int frame = 2;
    if (standsOnLowStand(item->itemType)) {
        frame = 1;
        item->y = y - 3.f;
    } else {
        item->y = y + 3.f - item->height;
    }
    if (sprite)
        sprite->setFrame(frame);
}

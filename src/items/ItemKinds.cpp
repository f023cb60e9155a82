#include "items/ItemKinds.h"

#include "base/Log.h"
#include "entity/EntityFactory.h"
#include "items/Item.h"

namespace {

std::shared_ptr<Entity> makeItem(const EntityFactory::Making& making)
{
    if (!ItemKindTable::isInTable(making.argument)) {
        LOG(L_ERROR) << "Item::Item"
                     << ": refusing item type " << making.argument << ": not a kind (0 to "
                     << ItemKindTable::ITEM_TYPE_COUNT - 1 << ")";
        return nullptr;
    }
    return std::make_shared<Item>(making.level, making.x, making.y, making.argument, 1);
}

} // namespace

void registerItemKinds()
{
    // Room records place items at their position.
    EntityFactory::registerKind(EntityType::ITEM, { .make = makeItem, .fromRooms = true });
}

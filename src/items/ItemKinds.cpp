#include "items/ItemKinds.h"

#include "base/Log.h"
#include "entity/EntityFactory.h"
#include "entity/Monster.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"

namespace {

std::shared_ptr<Entity> makeItem(const EntityFactory::Making& making)
{
    if (!ItemKindTable::isInTable(making.argument)) {
        LOG(L_ERROR) << "Item::Item"
                     << ": refusing item type " << making.argument << ": not a kind (0 to "
                     << ItemKindTable::ITEM_TYPE_COUNT - 1 << ")";
        return nullptr;
    }
    auto item = std::make_shared<Item>(making.level, making.x, making.y, making.argument, 1);
    // One coin is worth one gold (a room's record, applied after, may say more).
    if (making.argument == Item::GOLD_ITEM_TYPE)
        item->value = 1;
    return item;
}

// What a monster's loot asks of the items.
void addStoredItem(Entity& container, const std::shared_ptr<Entity>& item)
{
    auto* sack = dynamic_cast<Item*>(&container);
    auto stored = std::dynamic_pointer_cast<Item>(item);
    if (sack != nullptr && stored)
        sack->addStoredItem(stored);
}

void setNameAndDescription(Entity& entity)
{
    if (auto* item = dynamic_cast<Item*>(&entity))
        item->setNameAndDescription(false);
}

std::shared_ptr<Entity> generateItem(Monster::LootItemKind kind, Level& level, float x, float y, int itemLevel)
{
    ItemGenerator* generator = level.itemGenerator;
    if (generator == nullptr)
        return nullptr;
    switch (kind) {
    case Monster::LootItemKind::SCROLL:
        return generator->generateRandomScroll(&level, x, y);
    case Monster::LootItemKind::POTION:
        return generator->generateRandomPotion(&level, x, y);
    case Monster::LootItemKind::SPELL_BOOK:
        return generator->generateRandomSpellBook(&level, x, y, itemLevel);
    case Monster::LootItemKind::EQUIPMENT:
        return generator->generateRandomEquipment(&level, x, y, itemLevel, 0);
    }
    return nullptr;
}

// A client's copy of an item: no kind yet (its state names the kind), one of it.
std::shared_ptr<Entity> makeNetworkItem(const EntityFactory::Making& making)
{
    return std::make_shared<Item>(making.level, making.x, making.y, Item::AwaitingKind {});
}

} // namespace

void registerItemKinds()
{
    // Room records place items at their position. A copy takes the pick-up's flight bit (flags2 bit 3) once, with
    // the state that brings the pick-up, and flies (or not) at its own pace from there: the bit a copy gives back
    // afterwards is its own pick-up's, not the one it is sent.
    EntityFactory::registerKind(EntityType::ITEM,
        { .make = makeItem, .fromRooms = true, .fromNetwork = true, .networkMake = makeNetworkItem,
            .copyPacedBits = { 0u, 1u << 3 } });
    Monster::setLootHooks({ .addStoredItem = addStoredItem,
        .setNameAndDescription = setNameAndDescription,
        .generateItem = generateItem });
}

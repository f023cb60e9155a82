// The shop's furnishing: the keeper, the stock on its pedestals and the door. Each run replaces what the last
// one built, so the last run wins.
#include "base/Log.h"
#include "entity/EntityFactory.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "monsters/ShopKeeper.h"
#include "objects/Doodad.h"
#include "objects/Door.h"
#include "objects/Shop.h"

#include <cmath>

namespace {

// Upgrades a new-game-plus run adds to the floor's.
constexpr std::int32_t NEW_GAME_PLUS_UPGRADES = 12;

void retire(const std::shared_ptr<Entity>& entity)
{
    if (!entity)
        return;
    entity->dead = true;
    entity->removeWhenDead = true;
}

// An entity of the kind made through the kind table at (x, y); null when its line has no make function (the
// caller says what it does without it).
std::shared_ptr<Entity> makeThroughTable(EntityType type, Level& level, float px, float py)
{
    const EntityFactory::KindLine& line = EntityFactory::getKind(type);
    if (line.make == nullptr)
        return nullptr;
    EntityFactory::Making making;
    making.x = px;
    making.y = py;
    making.level = &level;
    return line.make(making);
}

// Weapons and armour are shown identified: items with an equipment slot, melee weapons (45 to 90), bows, the
// crossbow and the arm cannon (93 to 96) and bare hands (231).
bool shownIdentified(const Item& item)
{
    const std::int32_t type = item.itemType;
    return item.equipSlot != EQUIP_NONE || (type >= 45 && type <= 90) || (type >= 93 && type <= 96) || type == 231;
}

sf::Vector2i tileUnder(const Item& item)
{
    return { static_cast<int>(std::floor(item.getCenterX() / 16.f)),
        static_cast<int>(std::floor(item.getCenterY() / 16.f)) };
}

} // namespace

void Shop::furnish()
{
    if (level == nullptr || level->isClientSide)
        return;
    furnished = true;

    // The keeper, made afresh.
    if (keeper) {
        keeper->shopItems = nullptr;
        retire(keeper);
        keeper.reset();
    }
    servesAlone = false;
    std::shared_ptr<Entity> made
        = makeThroughTable(EntityType::SHOP_KEEPER, *level, x + (facingLeft ? 32.f : -23.f), y);
    keeper = std::dynamic_pointer_cast<ShopKeeper>(made);
    if (keeper) {
        keeper->facingLeft = facingLeft;
        keeper->shop = std::static_pointer_cast<Shop>(shared_from_this());
        level->addEntity(made);
    } else {
        // No keeper can be made (its kind is out of the kind table): the stand sells by itself.
        static bool warned = false;
        if (!warned) {
            warned = true;
            LOG(L_WARNING) << "Shop::furnish: no shopkeeper could be made; the shop serves alone";
        }
        servesAlone = true;
    }

    // The old stock and pedestals go.
    for (const std::shared_ptr<Item>& item : slots)
        retire(item);
    if (keeper)
        keeper->itemSlots.clear();
    slots.clear();
    for (const std::shared_ptr<Doodad>& pedestal : pedestals)
        retire(pedestal);
    pedestals.clear();

    if (level->itemGenerator == nullptr) {
        slots.assign(static_cast<std::size_t>(size), nullptr);
        return;
    }
    ItemGenerator& generator = *level->itemGenerator;
    const bool linked = !linkedItems.empty();
    if (linked)
        setSize(static_cast<std::int32_t>(linkedItems.size()));
    pedestals.assign(static_cast<std::size_t>(size), nullptr);
    slots.assign(static_cast<std::size_t>(size), nullptr);

    if (linked) {
        // A room lists more linked items than a shop can show: the first five are shown.
        for (std::size_t i = 0; i < slots.size(); ++i)
            slots[i] = linkedItems[i];
    } else {
        for (std::shared_ptr<Item>& slot : slots)
            slot = generator.generateRandomShopItem(level, y + itemOffsetY, level->floor + 2);
        const std::int32_t upgrades = level->floor + (level->newGamePlus ? NEW_GAME_PLUS_UPGRADES : 0);
        for (std::int32_t u = 0; u < upgrades; ++u) {
            std::int32_t cheapest = -1;
            for (std::size_t i = 0; i < slots.size(); ++i) {
                if (slots[i] && (cheapest < 0 || slots[i]->cost < slots[static_cast<std::size_t>(cheapest)]->cost))
                    cheapest = static_cast<std::int32_t>(i);
            }
            if (cheapest < 0)
                break;
            if (auto better = generator.generateRandomShopItem(level, y + itemOffsetY, level->floor + 3))
                slots[static_cast<std::size_t>(cheapest)] = better;
        }
    }

    for (std::int32_t i = 0; i < size; ++i) {
        const std::shared_ptr<Item>& item = slots[static_cast<std::size_t>(i)];
        if (!item)
            continue;
        const float centre = getSlotX(i);
        item->x = centre - item->width / 2.f;
        if (shownIdentified(*item))
            item->identify();
        item->holder = shared_from_this();
        item->forSale = true;
        item->setNameAndDescription(false);

        std::shared_ptr<Doodad>& pedestal = pedestals[static_cast<std::size_t>(i)];
        if (!pedestal) {
            std::shared_ptr<Entity> stand = makeThroughTable(EntityType::DOODAD, *level, -1.f, -1.f);
            pedestal = std::dynamic_pointer_cast<Doodad>(stand);
            if (pedestal) {
                pedestal->doodadType = Doodad::DOODAD_ITEM_PEDESTAL;
                level->addEntity(stand);
            } else {
                static bool warned = false;
                if (!warned) {
                    warned = true;
                    LOG(L_WARNING) << "Shop::furnish: the kind table made no doodad; the stock stands without pedestals";
                }
            }
            if (!linked) {
                std::shared_ptr<Entity> entity = item;
                level->addEntity(entity);
            }
        }
        if (pedestal) {
            pedestal->x = centre + 8.f - pedestal->width / 2.f;
            pedestal->y = 16.f * static_cast<float>(static_cast<int>(y / 16.f + 1.f)) - pedestal->height;
            pedestal->setPedestalItem(item);
        }
        if (keeper)
            keeper->itemSlots[item] = tileUnder(*item);
    }

    if (keeper)
        keeper->shopItems = &slots;

    if (door) {
        retire(door);
        door.reset();
    }
    door = std::make_shared<Door>(x + (facingLeft ? 48.f : -48.f), y, facingLeft);
    door->shop = std::static_pointer_cast<Shop>(shared_from_this());
    if (keeper)
        keeper->door = door;
    std::shared_ptr<Entity> entity = door;
    level->addEntity(entity);
}

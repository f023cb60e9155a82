// What the party puts into the fire: offered scrolls and spell books, and carried critters to cook.
#include "objects/Bonfire.h"

#include "base/Log.h"
#include "items/Item.h"
#include "level/Level.h"
#include "player/Player.h"
#include "progression/Stats.h"

void Bonfire::sacrificeItem(const std::shared_ptr<Item>& item)
{
    if (networkedGame()) {
        LOG_SIDE(isServerSide, isClientSide) << "Bonfire::sacrificeItem";
    }
    // The item may come from a client's request: only a loose item of this floor, not yet offered, counts. An
    // item offered twice would burn twice.
    if (!item || item->dead || item->sacrificed || item->level != level || item->isHeld()) {
        LOG(L_WARNING) << "Bonfire::sacrificeItem"
                       << ": refused an item that is gone, held or already offered";
        return;
    }
    const std::int32_t value = offeringValue(item->itemType, item->count);
    if (value == 0)
        return;
    item->sacrificed = true;
    const sf::Vector2f centre = item->getCenter();
    offerings.push_back(Offering { item, 0, centre.x, centre.y, value });
}

void Bonfire::cookFood(const std::shared_ptr<Unit>& food, const std::shared_ptr<Player>& player)
{
    if (!food) {
        LOG(L_ERROR) << "Bonfire::cookFood"
                     << " sacrifice is null.";
        return;
    }
    const bool deadChicken = !player || !player->carriedUnit || player->carriedUnit->dead;
    const std::int32_t cooked = cookedTypeOf(food->type, deadChicken);
    if (cooked < 0) {
        if (player)
            player->dropCarriedUnits();
        return;
    }
    const sf::Vector2f centre = food->getCenter();
    cooking.push_back(Cooking { food, cooked, player, 0, centre.x, centre.y });
    food->setPickedUp(std::weak_ptr<Unit>());
    food->collidesWithEntities = false;
    if (player) {
        if (player->carriedUnit == food)
            player->carriedUnit.reset();
        Stats::addAccumulator("food_cooked", player->playerIndex, 1);
    }
}

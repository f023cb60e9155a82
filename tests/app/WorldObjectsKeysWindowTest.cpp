// A knight meets the furnished floors through the real Client, by keys on the default keyboard layout: it opens a
// chest of the first floor and picks its loot up, buys at the floor's shop, rests at the intermission's bonfire,
// charges an island's portal to leave its island, and in the tutorial reads the sign while the course's labels
// show. The knight is put beside each object (walking there is the movement tests' business); everything it does there is
// done by its keys. With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "entity/DamageInfo.h"
#include "entity/Unit.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "items/Item.h"
#include "objects/Bonfire.h"
#include "objects/Chest.h"
#include "objects/HoverText.h"
#include "objects/Shop.h"
#include "objects/Sign.h"
#include "objects/Teleportal.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Keys of the default layout (the key codes of the multimedia library).
constexpr int KEY_UP = 73;
constexpr int KEY_DOWN = 74;
constexpr int KEY_MELEE = 3;
constexpr int KEY_INTERACT = 4;

class WorldObjectsKeysWindowTest : public KnightKeysFixture {
protected:
    // The level's first live entity of the class and kind that passes the test.
    template <class T>
    std::shared_ptr<T> find(EntityType type, const std::function<bool(const T&)>& test = nullptr) const
    {
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && entity->type == type && !entity->dead)
                if (auto found = std::dynamic_pointer_cast<T>(entity); found && (!test || test(*found)))
                    return found;
        return nullptr;
    }
    std::set<Entity*> looseItems() const
    {
        std::set<Entity*> items;
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && entity->type == EntityType::ITEM && !entity->dead)
                items.insert(entity.get());
        return items;
    }
};

TEST_F(WorldObjectsKeysWindowTest, ABonfireAChestAShopAndAnIslandPortalByKeys)
{
    newKnightRun();
    sf::Image image = settled(60, "objects-camp");
    // The knight has come into the camp before the run goes on.
    ASSERT_TRUE(arrived(200));
    ASSERT_NE(knight(), nullptr);

    // The first floor's chest: held up against it, the knight opens it; its loot comes out and down picks it up.
    // Every floor keeps a chest and most a shop: a floor without both is left for another.
    std::shared_ptr<Chest> chest;
    std::shared_ptr<Shop> shop;
    for (int attempt = 0; attempt < 6 && !(chest && shop); ++attempt) {
        enterFloor(1, false);
        settled(150, "objects-floor");
        // A chest away from the way in (the entrance's light and dust stand over one beside it).
        const sf::Vector2i in = level().entrances.empty() ? sf::Vector2i(0, 0) : level().entrances.front();
        chest = find<Chest>(EntityType::CHEST, [&in](const Chest& c) {
            return !c.opened && !c.locked && std::hypot(c.x - in.x * 16.f, c.y - in.y * 16.f) > 64.f;
        });
        shop = find<Shop>(EntityType::SHOP);
    }
    ASSERT_NE(chest, nullptr) << "the first floor keeps a chest";
    ASSERT_NE(shop, nullptr) << "the first floor has its shop";
    const std::set<Entity*> before = looseItems();
    standAt(chest->getCenterX(), chest->y + chest->height);
    step(1, "objects-chest-stand");
    ASSERT_NEAR(knight()->getCenterX(), chest->getCenterX(), 8.f)
        << "the knight stands at the chest";
    hold(KEY_UP, 3, "objects-chest-open");
    EXPECT_TRUE(chest->opened);
    image = step(20, "objects-chest-loot");
    std::shared_ptr<Item> loot;
    for (const std::shared_ptr<Entity>& entity : *level().getEntities())
        if (entity && entity->type == EntityType::ITEM && !entity->dead && !before.count(entity.get()))
            loot = std::dynamic_pointer_cast<Item>(entity);
    ASSERT_NE(loot, nullptr) << "the chest gave its loot";
    step(90, "objects-chest-landed");
    standAt(loot->getCenterX(), loot->y + loot->height);
    step(2, "objects-loot-stand");
    hold(KEY_DOWN, 3, "objects-loot-pick");
    EXPECT_TRUE(knight()->inventory.hasItem(loot)) << "the knight carries the chest's loot";

    // The floor's shop: at its counter, interact starts shopping and melee buys the ware shown first.
    client->gameEngine->gold = 100000;
    standAt(shop->getCenterX(), shop->y + shop->height);
    step(5, "objects-shop-stand");
    ASSERT_EQ(knight()->touchingShop.get(), shop.get());
    hold(KEY_INTERACT, 2, "objects-shop-interact");
    ASSERT_TRUE(shop->hasCustomer());
    const std::shared_ptr<Item> ware = shop->getWareAt(shop->selectedSlot);
    ASSERT_NE(ware, nullptr);
    const std::int32_t price = shop->getPriceOf(ware.get(), *knight());
    // The ware's panel and the price show while browsing (the hall itself is dim).
    image = step(30, "objects-shop-browse");
    EXPECT_GT(litShare(image), 0.05f);
    hold(KEY_MELEE, 2, "objects-shop-buy");
    EXPECT_EQ(client->gameEngine->gold, 100000 - price);
    EXPECT_TRUE(logContains(" buys " + ware->getDisplayName() + " for " + std::to_string(price) + " gold."));
    step(30, "objects-shop-bought");

    // The intermission after the floor: its bonfire. Hurt, the knight sits down by interact and is healed up to
    // the fire's cap.
    client->gameEngine->inIntermission = false;
    client->loadNextLevel();
    ASSERT_TRUE(client->gameEngine->inIntermission);
    settled(150, "objects-intermission");
    const std::shared_ptr<Bonfire> bonfire = find<Bonfire>(EntityType::BONFIRE);
    ASSERT_NE(bonfire, nullptr) << "the intermission has its bonfire";
    knight()->hp = 10.f;
    standAt(bonfire->getCenterX() - 8.f, bonfire->y + bonfire->height);
    step(10, "objects-bonfire-stand");
    ASSERT_EQ(knight()->touchingBonfire.get(), bonfire.get());
    hold(KEY_INTERACT, 2, "objects-bonfire-interact");
    EXPECT_TRUE(bonfire->isLit()) << "interact lights the fire";
    image = settled(400, "objects-bonfire-rest");
    EXPECT_GT(knight()->hp, 10.f) << "healed at the fire";
    EXPECT_LT(knight()->hp, knight()->maxHp) << "up to the fire's cap, not to full health";
    EXPECT_TRUE(knight()->atBonfire);
    EXPECT_GT(litShare(image), 0.1f);


    // An island floor: the knight holds up on a portal until it sends it to the next island.
    enterFloor(9, false);
    settled(150, "objects-islands");
    const std::shared_ptr<Teleportal> portal = find<Teleportal>(EntityType::TELEPORTAL, [](const Teleportal& p) {
        return std::hypot(p.destination.x - p.x, p.destination.y - p.y) > 64.f;
    });
    ASSERT_NE(portal, nullptr) << "the island floor has its portals";
    // The creatures about the portal are struck down first (as a knight clears the way): the knight, healed only
    // up to the fire's cap, holds still on the portal for two seconds.
    for (const std::shared_ptr<Entity>& entity : std::vector<std::shared_ptr<Entity>>(*level().getEntities())) {
        if (!entity || !entity->isMonster || entity->dead
            || std::hypot(entity->getCenterX() - portal->getCenterX(), entity->getCenterY() - portal->getCenterY())
                > 240.f)
            continue;
        if (auto unit = std::dynamic_pointer_cast<Unit>(entity)) {
            DamageInfo blow(9999, static_cast<int>(DamageType::PURE), false, knight(), nullptr);
            unit->hurt(blow);
        }
    }
    standAt(portal->getCenterX(), portal->y + portal->height);
    step(20, "objects-portal-stand");
    ASSERT_EQ(knight()->touchingTeleportal.get(), portal.get());
    image = hold(KEY_UP, 110, "objects-portal-charge");
    for (int i = 0; i < 240 && knight()->isSlowTeleporting; ++i)
        advance(1);
    image = settled(30, "objects-portal-arrived");
    EXPECT_NEAR(knight()->x, portal->destination.x, 16.f);
    EXPECT_NEAR(knight()->y, portal->destination.y, 32.f);
    EXPECT_GT(litShare(image), 0.05f);
}

TEST_F(WorldObjectsKeysWindowTest, TheTutorialsLabelsShowAndItsSignIsRead)
{
    // A first start leads through the camp's exit into the tutorial: the knight walks onto the exit tile from
    // beside the caravan and stands there.
    client->newGame({ CLASS_KNIGHT, 7, 7, 7 }, { 0, 0, 0, 0 });
    client->titleScreenOpen = false;
    ASSERT_TRUE(arrived(600));
    ASSERT_TRUE(walkOntoExit("objects-camp-exit")) << "the knight at " << knight()->x;
    for (int i = 0; i < 20 && !client->gameEngine->inTutorial; ++i)
        advance(30);
    ASSERT_TRUE(client->gameEngine->inTutorial);
    settled(120, "objects-tutorial");

    const std::shared_ptr<Sign> sign = find<Sign>(EntityType::SIGN);
    ASSERT_NE(sign, nullptr);
    ASSERT_FALSE(sign->linkedEntities.empty());
    auto label = std::dynamic_pointer_cast<HoverText>(sign->linkedEntities.front().lock());
    ASSERT_NE(label, nullptr);
    standAt(sign->getCenterX(), sign->y + sign->height);
    step(20, "objects-sign-stand");
    ASSERT_EQ(knight()->touchingSign.get(), sign.get());
    hold(KEY_INTERACT, 2, "objects-sign-interact");
    const sf::Image image = step(40, "objects-sign-read");
    EXPECT_TRUE(sign->isShowing());
    EXPECT_FLOAT_EQ(label->alpha, 1.f) << "the sign's label shows";

    // The course's labels: those the knight stands in show as it walks through their triggers; some is shown.
    int shown = 0;
    for (const std::shared_ptr<Entity>& entity : *level().getEntities())
        if (auto text = std::dynamic_pointer_cast<HoverText>(entity); text && text->alpha > 0.f)
            ++shown;
    EXPECT_GE(shown, 1);
    EXPECT_GT(litShare(image), 0.05f);
}

} // namespace

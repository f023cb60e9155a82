// A knight on the first floor through the real Client, by keys on the default keyboard layout: the floor holds its
// own creatures, a goblin notices the knight, hunts and hurts it, the knight's sword kills it and the coins it drops
// are taken; at the floor's shop the keeper greets the knight and sells it the ware shown. The knight is put beside
// the goblin, beside one creature of each kind for a look and at the shop (walking there is the movement tests'
// business); the fight and the sale are done by its keys. With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/CreatureKeysFixture.h"

#include "entity/Monster.h"
#include "input/Input.h"
#include "items/Item.h"
#include "monsters/ShopKeeper.h"
#include "objects/Shop.h"
#include "objects/SpeechBubble.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class CaveCreaturesKeysWindowTest : public CreatureKeysFixture { };

TEST_F(CaveCreaturesKeysWindowTest, AGoblinHuntsTheKnightAndIsKilledForItsGoldAndTheKeeperGreetsAndSells)
{
    newKnightRun();
    run(30);
    ASSERT_NE(knight(), nullptr);

    // The first floor with its own creatures and its shop; a floor without them (a camp-like floor), without a
    // goblin on open floor or without a shop is left for another.
    std::shared_ptr<Monster> goblin;
    std::shared_ptr<Shop> shop;
    std::shared_ptr<ShopKeeper> keeper;
    for (int attempt = 0; attempt < 8 && !(goblin && shop && keeper); ++attempt) {
        // Past the knight's entrance into the floor.
        enterFloorPastEntrance(1, false);
        run(10);
        goblin.reset();
        shop = find<Shop>(EntityType::SHOP);
        keeper = find<ShopKeeper>(EntityType::SHOP_KEEPER);
        if (creatures().size() < 3)
            continue;
        // A goblin away from the floor's boss, which the boss test meets (its blows must not be taken for the
        // goblin's).
        const auto farFromBosses = [this](const Monster& creature) {
            for (const std::shared_ptr<Monster>& other : creatures())
                if (other->isBoss
                    && std::hypot(
                           other->getCenterX() - creature.getCenterX(), other->getCenterY() - creature.getCenterY())
                        < 480.f)
                    return false;
            return true;
        };
        for (const std::shared_ptr<Monster>& creature : creatures())
            if (creature->type == EntityType::GOBLIN && creature->onGround && !goblin && spotBeside(*creature, 40.f)
                && farFromBosses(*creature))
                goblin = creature;
    }
    ASSERT_NE(goblin, nullptr) << "eight first floors without a goblin on open floor";
    ASSERT_NE(shop, nullptr) << "the first floor has its shop";
    ASSERT_NE(keeper, nullptr) << "and its keeper";
    EXPECT_EQ(knight()->getStateBits() & Level::PLAYER_STATE_ENTERING_LEVEL, 0u) << "the knight is in the floor";

    // One look at a creature of each other kind on the floor, from beside it (the creatures come at the knight;
    // it is healed after each look).
    std::map<EntityType, std::shared_ptr<Monster>> kinds;
    for (const std::shared_ptr<Monster>& creature : creatures())
        if (creature->type != EntityType::GOBLIN && !creature->isBoss
            && (creature->onGround || !kinds.count(creature->type)))
            kinds[creature->type] = creature;
    for (const auto& [type, creature] : kinds) {
        if (!standNear(*creature)) {
            ADD_FAILURE() << "no floor near the " << creature->getName();
            continue;
        }
        const sf::Image image = look("creatures-look-" + creature->getName());
        EXPECT_GT(colours(image), 20) << creature->getName();
        knight()->hp = knight()->maxHp;
    }

    // The goblin notices the knight on the open floor beside it, comes at it and stabs it. It has walked on during
    // the looks, maybe into a dip narrower than the usual gap: the knight stands as far from it as the floor there
    // allows, or lets it walk out (a second at a time, up to five) when it is in the air or boxed in.
    const auto meetGoblin = [&] {
        for (const float gap : { 40.f, 32.f, 24.f })
            if (goblin->onGround && standBeside(*goblin, gap))
                return true;
        return false;
    };
    bool besideGoblin = meetGoblin();
    for (int wait = 0; wait < 5 && !besideGoblin && !goblin->dead; ++wait) {
        run(60);
        knight()->hp = knight()->maxHp;
        besideGoblin = meetGoblin();
    }
    ASSERT_TRUE(besideGoblin) << "open floor beside the goblin";
    sf::Image image = look("creatures-goblin", 1);
    EXPECT_GT(litShare(image), 0.05f);
    const float fullHp = knight()->hp;
    bool hunted = false;
    for (int i = 0; i < 300 && knight()->hp >= fullHp; ++i) {
        run(1);
        hunted = hunted || goblin->isTarget(knight());
        if (i == 75)
            step(1, "creatures-hunt");
    }
    image = step(1, "creatures-stabbed");
    EXPECT_TRUE(hunted) << "the goblin hunts the knight";
    EXPECT_LT(knight()->hp, fullHp) << "and hurts it";
    EXPECT_LT(std::abs(goblin->getCenterX() - knight()->getCenterX()), 24.f) << "up close";

    // The knight turns to it and swings until it falls.
    const std::int32_t goldBefore = client->gameEngine->gold;
    for (int swing = 0; swing < 30 && !goblin->dead; ++swing) {
        press(goblin->getCenterX() < knight()->getCenterX() ? KEY_LEFT : KEY_RIGHT, 1);
        press(KEY_MELEE, 2);
        run(18);
    }
    image = step(1, "creatures-killed");
    ASSERT_TRUE(goblin->dead) << "the knight's sword killed the goblin";

    // Its coins fall; the knight stands on each and takes it by down.
    run(50);
    step(1, "creatures-drops");
    int coins = 0;
    for (const std::shared_ptr<Entity>& entity : *level().getEntities()) {
        const auto coin = std::dynamic_pointer_cast<Item>(entity);
        if (!coin || coin->dead || coin->itemType != 0 || std::hypot(coin->x - goblin->x, coin->y - goblin->y) > 96.f)
            continue;
        ++coins;
        standAt(coin->getCenterX(), coin->y + coin->height);
        run(2);
        press(KEY_DOWN, 3);
    }
    run(30);
    // Coins near a player are drawn to him: some may be his before they are counted lying.
    EXPECT_TRUE(coins >= 1 || client->gameEngine->gold > goldBefore) << "the goblin dropped coins";
    EXPECT_GT(client->gameEngine->gold, goldBefore) << "the goblin's gold was taken";

    // At the shop's counter the keeper greets the knight; interact starts shopping and melee buys the ware shown.
    client->gameEngine->gold = 100000;
    knight()->hp = knight()->maxHp;
    standAt(shop->getCenterX(), shop->y + shop->height);
    run(5);
    ASSERT_EQ(knight()->touchingShop.get(), shop.get());
    ASSERT_NE(keeper->speechBubble, nullptr);
    image = look("creatures-keeper-greets", 15);
    EXPECT_TRUE(keeper->speechBubble->isShowing(ShopKeeper::ICON_GREETING)) << "the keeper greets the knight";
    EXPECT_GT(litShare(image), 0.05f);
    press(KEY_INTERACT, 2);
    ASSERT_TRUE(shop->hasCustomer());
    const std::shared_ptr<Item> ware = shop->getWareAt(shop->selectedSlot);
    ASSERT_NE(ware, nullptr);
    const std::int32_t price = shop->getPriceOf(ware.get(), *knight());
    press(KEY_MELEE, 2);
    EXPECT_EQ(client->gameEngine->gold, 100000 - price) << "the keeper sold " << ware->getDisplayName();
    run(30);
    step(1, "creatures-shop-sold");
}

} // namespace

// A knight on the first floor through the real Client, by keys on the default keyboard layout: the floor holds its
// own creatures, a goblin notices the knight, hunts and hurts it, the knight's sword kills it and the coins it drops
// are taken; at the floor's shop the keeper greets the knight and sells it the ware shown. The knight is put beside
// the goblin, beside one creature of each kind for a look and at the shop (walking there is the movement tests'
// business); the fight and the sale are done by its keys. With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "entity/Monster.h"
#include "input/Input.h"
#include "items/Item.h"
#include "level/Tile.h"
#include "monsters/ShopKeeper.h"
#include "objects/Shop.h"
#include "objects/SpeechBubble.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Keys of the default layout (the key codes of the multimedia library).
constexpr int KEY_LEFT = 71;
constexpr int KEY_RIGHT = 72;
constexpr int KEY_DOWN = 74;
constexpr int KEY_MELEE = 3;
constexpr int KEY_INTERACT = 4;

constexpr float TILE = 16.f;

int tileOf(float v)
{
    return static_cast<int>(std::floor(v / TILE));
}

class CaveCreaturesKeysWindowTest : public KnightKeysFixture {
protected:
    std::vector<std::shared_ptr<Monster>> creatures() const
    {
        std::vector<std::shared_ptr<Monster>> found;
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && entity->isMonster && !entity->dead && entity->type != EntityType::SHOP_KEEPER)
                if (auto monster = std::dynamic_pointer_cast<Monster>(entity))
                    found.push_back(monster);
        return found;
    }
    template <class T> std::shared_ptr<T> find(EntityType type) const
    {
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && entity->type == type && !entity->dead)
                if (auto found = std::dynamic_pointer_cast<T>(entity))
                    return found;
        return nullptr;
    }
    bool standable(int column, int row) const
    {
        const Tile* below = level().getTile(column, row + 1);
        return !level().isTileSolid(column, row) && !level().isTileSolid(column, row - 1)
            && (level().isTileSolid(column, row + 1) || (below != nullptr && below->type == Tile::PLATFORM));
    }
    // Where the knight stands `gap` pixels to one side of the creature on the creature's footing, with open floor
    // all the way between them (the two see each other and the creature can walk up); nothing when neither side
    // has that.
    std::optional<float> spotBeside(const Entity& creature, float gap) const
    {
        const float bottom = creature.y + creature.height;
        const int row = tileOf(bottom - 1.f);
        for (const float side : { -1.f, 1.f }) {
            const float centreX = creature.getCenterX() + side * gap;
            const float halfWidth = knight()->width / 2.f;
            const int from = tileOf(std::min(creature.getCenterX(), centreX - halfWidth));
            const int to = tileOf(std::max(creature.getCenterX(), centreX + halfWidth - 1.f));
            bool open = true;
            for (int column = from; column <= to && open; ++column)
                open = standable(column, row);
            if (open)
                return centreX;
        }
        return std::nullopt;
    }
    bool standBeside(const Entity& creature, float gap)
    {
        const std::optional<float> spot = spotBeside(creature, gap);
        if (spot)
            standAt(*spot, creature.y + creature.height);
        return spot.has_value();
    }
    // Puts the knight on open floor near the creature: beside it on its footing, or else on the floor below it
    // or a little to one side (a creature that flies or hangs); false when there is none within ten tiles.
    bool standNear(const Entity& creature)
    {
        if (standBeside(creature, 40.f))
            return true;
        for (const float side : { 0.f, 40.f, -40.f }) {
            const float centreX = creature.getCenterX() + side;
            const int top = tileOf(creature.getCenterY());
            for (int row = top; row < top + 10; ++row)
                if (standable(tileOf(centreX), row)) {
                    standAt(centreX, static_cast<float>(row + 1) * TILE);
                    return true;
                }
        }
        return false;
    }
    // Steps without drawing the world (the creatures act all the same; only the picture waits).
    void run(int steps) { play(steps, "creatures-run", 0); }
    // Holds the key for the given steps, then lets it go for one step.
    void press(int key, int steps)
    {
        keys.set(static_cast<std::size_t>(key));
        run(steps);
        keys.reset(static_cast<std::size_t>(key));
        run(1);
    }
    // The picture of the knight's place once the light there has come up: steps, then one frame in full.
    sf::Image look(const std::string& name, int steps = 8)
    {
        run(steps);
        settleFog();
        return step(1, name);
    }
};

TEST_F(CaveCreaturesKeysWindowTest, AGoblinHuntsTheKnightAndIsKilledForItsGoldAndTheKeeperGreetsAndSells)
{
    Stats::setInteger("started_tutorial", 1);
    client->newGame({ CLASS_KNIGHT, 7, 7, 7 }, { 0, 0, 0, 0 });
    client->titleScreenOpen = false;
    run(30);
    ASSERT_NE(knight(), nullptr);

    // The first floor with its own creatures and its shop; a floor without them (a camp-like floor), without a
    // goblin on open floor or without a shop is left for another.
    std::shared_ptr<Monster> goblin;
    std::shared_ptr<Shop> shop;
    std::shared_ptr<ShopKeeper> keeper;
    for (int attempt = 0; attempt < 8 && !(goblin && shop && keeper); ++attempt) {
        enterFloor(1, false);
        // Past the knight's entrance into the floor.
        for (int i = 0; i < 15 && (knight()->getStateBits() & Level::PLAYER_STATE_ENTERING_LEVEL) != 0; ++i)
            run(10);
        run(10);
        goblin.reset();
        shop = find<Shop>(EntityType::SHOP);
        keeper = find<ShopKeeper>(EntityType::SHOP_KEEPER);
        if (creatures().size() < 3)
            continue;
        for (const std::shared_ptr<Monster>& creature : creatures())
            if (creature->type == EntityType::GOBLIN && creature->onGround && !goblin && spotBeside(*creature, 40.f))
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
        if (creature->type != EntityType::GOBLIN && (creature->onGround || !kinds.count(creature->type)))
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

    // The goblin notices the knight on the open floor beside it, comes at it and stabs it.
    ASSERT_TRUE(standBeside(*goblin, 40.f));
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
    EXPECT_GE(coins, 1) << "the goblin dropped coins";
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

// A knight on the first floor through the real Client, by keys on the default keyboard layout: the floor holds its
// own creatures, a goblin notices the knight, hunts and hurts it, the knight's sword kills it and the coins it drops
// are taken. The knight is put beside the goblin and beside one creature of each kind for a look (walking there is
// the movement tests' business); the fight is done by its keys. With TARNVEL_SCREENSHOTS set the pictures are saved
// there.
#include "support/RunWindowFixture.h"

#include "entity/Monster.h"
#include "input/Input.h"
#include "items/Item.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keys of the default layout (the key codes of the multimedia library).
constexpr int KEY_LEFT = 71;
constexpr int KEY_RIGHT = 72;
constexpr int KEY_DOWN = 74;
constexpr int KEY_MELEE = 3;

class CaveCreaturesKeysWindowTest : public RunWindowFixture {
protected:
    void SetUp() override
    {
        RunWindowFixture::SetUp();
        if (IsSkipped())
            return;
        useKeyboards({ "Default Keyboard" });
    }

    std::shared_ptr<Player> knight() const { return client->gameEngine->players[0]; }
    Level& level() const { return *client->gameEngine->currLevel; }

    std::vector<std::shared_ptr<Monster>> creatures() const
    {
        std::vector<std::shared_ptr<Monster>> found;
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && entity->isMonster && !entity->dead)
                if (auto monster = std::dynamic_pointer_cast<Monster>(entity))
                    found.push_back(monster);
        return found;
    }
    // The knight's box with its feet on `bottom`, centred on x, is free of solid tiles.
    bool roomFor(float centreX, float bottom) const
    {
        const std::shared_ptr<Player> player = knight();
        const int left = static_cast<int>(std::floor((centreX - player->width / 2.f) / 16.f));
        const int right = static_cast<int>(std::floor((centreX + player->width / 2.f - 1.f) / 16.f));
        const int top = static_cast<int>(std::floor((bottom - player->height) / 16.f));
        const int low = static_cast<int>(std::floor((bottom - 1.f) / 16.f));
        for (int row = top; row <= low; ++row)
            for (int column = left; column <= right; ++column)
                if (level().isTileSolid(column, row))
                    return false;
        return true;
    }
    // Puts the knight at rest beside the creature, on its footing, where there is room; false when there is none.
    bool standBeside(const Entity& creature, float gap)
    {
        const float bottom = creature.y + creature.height;
        for (const float side : { -1.f, 1.f }) {
            const float centreX = creature.getCenterX() + side * gap;
            if (!roomFor(centreX, bottom))
                continue;
            const std::shared_ptr<Player> player = knight();
            player->x = centreX - player->width / 2.f;
            player->y = bottom - player->height;
            player->vx = 0.f;
            player->vy = 0.f;
            return true;
        }
        return false;
    }
    // One step's press of the arrow toward x, which turns the knight that way.
    void face(float x)
    {
        hold(x < knight()->getCenterX() ? KEY_LEFT : KEY_RIGHT, 1, "creatures-turn");
    }
};

TEST_F(CaveCreaturesKeysWindowTest, AGoblinHuntsTheKnightAndIsKilledForItsGold)
{
    Stats::setInteger("started_tutorial", 1);
    client->newGame({ CLASS_KNIGHT, 7, 7, 7 }, { 0, 0, 0, 0 });
    client->titleScreenOpen = false;
    play(60, "creatures-camp");
    ASSERT_NE(knight(), nullptr);

    // The first floor with its own creatures; a floor without them or without a goblin on its feet is left for
    // another.
    std::shared_ptr<Monster> goblin;
    for (int attempt = 0; attempt < 8 && !goblin; ++attempt) {
        enterFloor(1, false);
        play(150, "creatures-floor");
        if (creatures().size() < 3)
            continue; // a camp-like floor without its population
        for (const std::shared_ptr<Monster>& creature : creatures())
            if (creature->type == EntityType::GOBLIN && creature->onGround && !goblin)
                goblin = creature;
    }
    ASSERT_NE(goblin, nullptr) << "eight first floors without a goblin";

    // One look at a creature of each kind on the floor.
    std::map<EntityType, std::shared_ptr<Monster>> kinds;
    for (const std::shared_ptr<Monster>& creature : creatures())
        kinds.emplace(creature->type, creature);
    for (const auto& [type, creature] : kinds) {
        if (!standBeside(*creature, 40.f))
            continue;
        // The light of the knight's new place builds up over the frames drawn in full.
        const sf::Image image = play(40, "creatures-look-" + creature->getName());
        EXPECT_GT(colours(image), 20) << creature->getName();
    }

    // The goblin notices the knight beside it, comes at it and stabs it.
    ASSERT_TRUE(standBeside(*goblin, 56.f)) << "room beside the goblin";
    const float fullHp = knight()->hp;
    sf::Image image;
    // Creatures act where there is light: every frame is drawn in full, as the game draws them.
    for (int i = 0; i < 60 && knight()->hp >= fullHp; ++i)
        image = play(10, "creatures-hunt", 10);
    EXPECT_TRUE(goblin->isTarget(knight())) << "the goblin hunts the knight";
    EXPECT_LT(knight()->hp, fullHp) << "and hurts it";

    // The knight turns to it and swings until it falls.
    const std::int32_t goldBefore = client->gameEngine->gold;
    for (int swing = 0; swing < 60 && !goblin->dead; ++swing) {
        face(goblin->getCenterX());
        hold(KEY_MELEE, 2, "creatures-swing");
        image = play(18, "creatures-fight", 18);
    }
    ASSERT_TRUE(goblin->dead) << "the knight's sword killed the goblin";

    // Its coins fall; the knight walks over each and takes it.
    image = play(60, "creatures-drops", 60);
    for (const std::shared_ptr<Entity>& entity : *level().getEntities()) {
        const auto coin = std::dynamic_pointer_cast<Item>(entity);
        if (!coin || coin->dead || coin->itemType != 0 || std::hypot(coin->x - goblin->x, coin->y - goblin->y) > 96.f)
            continue;
        if (standBeside(*coin, 0.f)) {
            step(3, "creatures-coin");
            hold(KEY_DOWN, 3, "creatures-coin-take");
        }
    }
    EXPECT_GT(client->gameEngine->gold, goldBefore) << "the goblin's gold was taken";
}

} // namespace

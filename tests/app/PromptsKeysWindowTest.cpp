// What tells a player how to act, on screen through the real Client with the default keyboard layout: the key
// over the knight's head at a chest and at a shop's stand, the counter's word when the gold is short, and the
// end-of-run "Press Start" with its key. The knight is put beside each object (walking there is the movement
// tests' business). With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "input/InputBind.h"
#include "objects/Chest.h"
#include "objects/HoverText.h"
#include "objects/Shop.h"
#include "player/PlayerClass.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int KEY_INTERACT = 4;

class PromptsKeysWindowTest : public KnightKeysFixture {
protected:
    // Light grey pixels (a key cap's face) in a box around the knight's prompt, on the screen.
    int capPixels(const sf::Image& image) const
    {
        const HoverText& label = *knight()->hoverText;
        const sf::Vector2i at = window.mapCoordsToPixel({ label.x, label.y + 6.f }, client->worldView);
        const int x0 = std::clamp(at.x - 60, 0, 1279), x1 = std::clamp(at.x + 60, 1, 1280);
        const int y0 = std::clamp(at.y - 50, 0, 719), y1 = std::clamp(at.y + 50, 1, 720);
        return count(image, static_cast<unsigned>(x0), static_cast<unsigned>(y0), static_cast<unsigned>(x1),
            static_cast<unsigned>(y1), [](sf::Color c) {
                return c.r > 110 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 16;
            });
    }
};

TEST_F(PromptsKeysWindowTest, TheKeysToPressShowWhereTheyApply)
{
    newKnightRun();
    settled(60, "prompts-camp");
    ASSERT_NE(knight(), nullptr);

    std::shared_ptr<Chest> chest;
    std::shared_ptr<Shop> shop;
    for (int attempt = 0; attempt < 6 && !(chest && shop); ++attempt) {
        enterFloor(1, false);
        settled(150, "prompts-floor");
        chest = find<Chest>(EntityType::CHEST);
        shop = find<Shop>(EntityType::SHOP);
        if (chest && (chest->opened || chest->locked))
            chest.reset();
    }
    ASSERT_NE(chest, nullptr) << "the first floor keeps a chest";
    ASSERT_NE(shop, nullptr) << "the first floor has its shop";
    ASSERT_NE(knight()->hoverText, nullptr);

    // At the chest: nothing at first, then the up key over the head once the knight has stood there a moment.
    standAt(chest->getCenterX(), chest->y + chest->height);
    sf::Image image = step(5, "prompts-chest-arrived");
    const int before = capPixels(image);
    EXPECT_EQ(knight()->hoverText->alpha, 0.f);
    image = step(60, "prompts-chest");
    EXPECT_EQ(knight()->hoverText->text, "@UP");
    EXPECT_GT(knight()->hoverText->alpha, 0.f);
    EXPECT_GT(capPixels(image), before + 20) << "the key cap shows over the knight";

    // At the shop's stand: the interact key; shopping without the gold, the counter says so.
    client->gameEngine->gold = 0;
    standAt(shop->getCenterX(), shop->y + shop->height);
    image = step(60, "prompts-shop-stand");
    EXPECT_EQ(knight()->hoverText->text, "@EX");
    EXPECT_GT(knight()->hoverText->alpha, 0.f);
    hold(KEY_INTERACT, 2, "prompts-shop-interact");
    ASSERT_TRUE(shop->hasCustomer());
    step(30, "prompts-shop-no-gold");
    EXPECT_TRUE(shop->wareUnaffordable());

    // The end of the run: the menu opens by itself under "Press Start" and the key that answers it.
    knight()->hurtSelf(100000);
    for (int i = 0; i < 40 && client->gameEngine->playerMenus[0]->endState == 0; ++i)
        advance(30);
    EXPECT_GT(client->gameEngine->playerMenus[0]->endState, 0);
    step(60, "prompts-end-of-run");
}

} // namespace

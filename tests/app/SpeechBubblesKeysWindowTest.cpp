// Speech bubbles through the real Client on the first floor, by keys on the default keyboard layout, with the game
// set to German: the bubbles speak in pictures, so a player reads them in any language. The keeper's greeting (a
// smile) fades in over its head while the knight stands at the counter and fades out once the knight has left
// it; the caged fairy's cry for help (a red "!!") rises over the cage while the knight is near; the knight breaks
// the cage with its sword and the fairy let out shows her joy (a heart). The pictures are read in each bubble's
// box on the screen. With TARNVEL_SCREENSHOTS set they are saved there.
#include "support/CreatureKeysFixture.h"

#include "input/Config.h"
#include "monsters/ShopKeeper.h"
#include "objects/Fairy.h"
#include "objects/FairyCage.h"
#include "objects/Shop.h"
#include "objects/SpeechBubble.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <locale>
#include <memory>
#include <optional>

namespace {

class SpeechBubblesKeysWindowTest : public CreatureKeysFixture {
protected:
    void SetUp() override
    {
        CreatureKeysFixture::SetUp();
        if (IsSkipped())
            return;
        // The catalogues beside the game, as the installed game has them.
        std::filesystem::create_directory_symlink(
            std::filesystem::path(TARNVEL_RUN_DIR) / "locales", folder / "locales");
    }
    void TearDown() override
    {
        CreatureKeysFixture::TearDown();
        std::locale::global(std::locale::classic());
    }
    // Pixels of the bubble's box on the screen that pass the test.
    int bubblePixels(const sf::Image& image, const SpeechBubble& bubble, const std::function<bool(sf::Color)>& test)
    {
        const sf::Vector2i from = window.mapCoordsToPixel({ bubble.x, bubble.y }, client->worldView);
        const sf::Vector2i to = window.mapCoordsToPixel(
            { bubble.x + SpeechBubble::SIZE, bubble.y + SpeechBubble::SIZE }, client->worldView);
        const auto clampX = [](int v) { return static_cast<unsigned>(std::clamp(v, 0, 1280)); };
        const auto clampY = [](int v) { return static_cast<unsigned>(std::clamp(v, 0, 720)); };
        return count(image, clampX(from.x), clampY(from.y), clampX(to.x), clampY(to.y), test);
    }
    // A trap within three tiles, which the knight beside the object would set off and which would break a cage.
    bool trapNear(const Entity& object) const
    {
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && !entity->dead
                && (entity->type == EntityType::SPIKE_TRAP || entity->type == EntityType::SPIKES
                    || entity->type == EntityType::DART_TRAP || entity->type == EntityType::BOULDER_TRAP
                    || entity->type == EntityType::MAGIC_TRAP || entity->type == EntityType::ELEC_TRAP
                    || entity->type == EntityType::GAS_TRAP_SPOUT)
                && std::abs(entity->getCenterX() - object.getCenterX()) < 3.f * TILE
                && std::abs(entity->getCenterY() - object.getCenterY()) < 3.f * TILE)
                return true;
        return false;
    }
    static bool paper(sf::Color c) { return c.r > 200 && c.g > 200 && c.b > 200; }
    static bool smile(sf::Color c) { return c.r > 200 && c.g > 150 && c.b < 120; }
    static bool cry(sf::Color c) { return c.r > 150 && c.g < 100 && c.b < 100; }
    static bool heart(sf::Color c) { return c.r > 170 && c.g < 130 && c.b > 80 && c.b < 170; }
};

TEST_F(SpeechBubblesKeysWindowTest, TheKeeperGreetsAndTheCagedFairyCriesForHelpInPictures)
{
    Stats::setInteger("started_tutorial", 1);
    config.setLanguage(1);
    client->refreshTexts();

    // A first floor with its shop and keeper and a cage standing on open floor away from traps (the first act's
    // fairy waits on the first floor, in a new run).
    std::shared_ptr<Shop> shop;
    std::shared_ptr<ShopKeeper> keeper;
    std::shared_ptr<FairyCage> cage;
    for (int attempt = 0; attempt < 6 && !(shop && keeper && cage); ++attempt) {
        client->newGame({ CLASS_KNIGHT, 7, 7, 7 }, { 0, 0, 0, 0 });
        client->titleScreenOpen = false;
        run(30);
        ASSERT_NE(knight(), nullptr);
        enterFloorPastEntrance(1, false);
        run(10);
        shop = find<Shop>(EntityType::SHOP);
        keeper = find<ShopKeeper>(EntityType::SHOP_KEEPER);
        cage = find<FairyCage>(EntityType::FAIRY_CAGE);
        if (cage && (cage->carrier || !spotBeside(*cage, 20.f) || trapNear(*cage)))
            cage.reset();
    }
    ASSERT_NE(shop, nullptr) << "six first floors without a shop";
    ASSERT_NE(keeper, nullptr);
    ASSERT_NE(cage, nullptr) << "six first floors without a cage on open floor away from traps";
    EXPECT_EQ(level().getLevelName(), "Dunkle Höhlen 2") << "the game speaks German";
    ASSERT_NE(keeper->speechBubble, nullptr);
    ASSERT_NE(cage->speechBubble, nullptr);

    // At the counter the keeper greets, and its greeting stays fully shown while the knight stays.
    standAt(shop->getCenterX(), shop->y + shop->height);
    run(2);
    centreCamera();
    sf::Image image = look("bubbles-keeper-greets", 40);
    const SpeechBubble& greeting = *keeper->speechBubble;
    EXPECT_TRUE(greeting.isShowing(ShopKeeper::ICON_GREETING)) << "the keeper greets the knight";
    EXPECT_EQ(greeting.getAlpha(), 255);
    EXPECT_LT(greeting.y + SpeechBubble::SIZE, keeper->y + 4.f) << "over the keeper's head";
    EXPECT_GT(bubblePixels(image, greeting, paper), 150) << "the bubble is drawn";
    EXPECT_GT(bubblePixels(image, greeting, smile), 40) << "with the smile";

    // Five tiles off the counter the greeting is no longer renewed: gone within its 60 steps.
    const std::optional<float> aside = spotBeside(*knight(), 80.f);
    ASSERT_TRUE(aside.has_value()) << "no floor beside the counter";
    standAt(*aside, knight()->y + knight()->height);
    run(2);
    centreCamera();
    image = look("bubbles-keeper-quiet", 70);
    EXPECT_EQ(greeting.getAlpha(), 0);
    EXPECT_LT(bubblePixels(image, greeting, smile), 5) << "the smile is gone";

    // Beside the cage: its cry for help.
    knight()->hp = knight()->maxHp;
    ASSERT_TRUE(standBeside(*cage, 20.f));
    run(2);
    centreCamera();
    image = look("bubbles-cage-cries", 45);
    ASSERT_NE(cage->speechBubble, nullptr) << "the cage stands";
    const SpeechBubble& help = *cage->speechBubble;
    EXPECT_TRUE(help.isShowing(FairyCage::ICON_DISTRESS)) << "the caged fairy calls the knight";
    EXPECT_EQ(help.getAlpha(), 255);
    EXPECT_GT(bubblePixels(image, help, paper), 150);
    EXPECT_GT(bubblePixels(image, help, cry), 20) << "with the red cry";

    // The knight's sword breaks the cage; the fairy let out is glad.
    for (int swing = 0; swing < 12 && !cage->dead; ++swing) {
        press(cage->getCenterX() < knight()->getCenterX() ? KEY_LEFT : KEY_RIGHT, 1);
        press(KEY_MELEE, 2);
        run(18);
    }
    ASSERT_TRUE(cage->dead) << "the knight's sword broke the cage";
    const std::shared_ptr<Fairy> fairy = find<Fairy>(EntityType::FAIRY);
    ASSERT_NE(fairy, nullptr) << "the broken cage let a fairy out";
    ASSERT_NE(fairy->speechBubble, nullptr);
    centreCamera();
    image = look("bubbles-fairy-glad", 25);
    const SpeechBubble& joy = *fairy->speechBubble;
    EXPECT_TRUE(joy.isShowing(Fairy::ICON_HAPPY));
    EXPECT_GT(bubblePixels(image, joy, heart), 20) << "with the heart";
}

} // namespace

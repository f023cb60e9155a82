// The start of a run through the real Client, by keys from the title screen: "New Game" opens the start camp on the
// character creation, and the camp fades in over the whole length of its fade (a hundred frames) instead of showing
// at once. All the while the caravan of the title screen stays in sight over the dark: the GUI pass draws it over the
// fade, in the world where it stands, and lets it fade out as the camp comes up around it; once the fade is over the
// GUI pass draws it no longer and the world's own caravan stands in its place. With TARNVEL_SCREENSHOTS set the
// pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "ui/PlayerCustomizeMenu.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class CampFadeInKeysWindowTest : public KnightKeysFixture {
protected:
    PlayerCustomizeMenu& stage() const
    {
        return dynamic_cast<PlayerCustomizeMenu&>(*client->gameEngine->playerCustomizeMenu);
    }
    // The caravan's picture on the screen: its 128 x 80 frame where the world view shows it.
    sf::IntRect caravanOnScreen() const
    {
        const PlayerCustomizeMenu& s = stage();
        const sf::Vector2i a = window.mapCoordsToPixel({ s.caravanX, s.caravanY }, client->worldView);
        const sf::Vector2i b = window.mapCoordsToPixel({ s.caravanX + 128.f, s.caravanY + 80.f }, client->worldView);
        return { a, b - a };
    }
    // The GUI pass of one frame alone, over black, at full size; it moves the fades on like any frame.
    sf::Image guiAlone(const std::string& name)
    {
        if (gui.getSize().x == 0) {
            EXPECT_TRUE(gui.create(1280, 720));
        }
        client->update();
        gui.clear(sf::Color::Black);
        client->drawGui(gui, 1.0f);
        return texturePicture(gui, name);
    }
    // The share of the box's pixels that are not near black, and their mean brightness (0 to 765).
    static float litShareIn(const sf::Image& image, const sf::IntRect& box)
    {
        const auto x0 = static_cast<unsigned>(std::clamp(box.left, 0, 1280));
        const auto y0 = static_cast<unsigned>(std::clamp(box.top, 0, 720));
        const auto x1 = static_cast<unsigned>(std::clamp(box.left + box.width, 0, 1280));
        const auto y1 = static_cast<unsigned>(std::clamp(box.top + box.height, 0, 720));
        const int area = static_cast<int>((x1 - x0) * (y1 - y0));
        if (area <= 0)
            return 0.f;
        return static_cast<float>(count(image, x0, y0, x1, y1, [](sf::Color c) { return c.r + c.g + c.b > 60; }))
            / static_cast<float>(area);
    }
    // The mean brightness of the screen above the panels outside the box.
    static float brightnessOutside(const sf::Image& image, const sf::IntRect& box)
    {
        const sf::IntRect screen(0, 0, 1280, 600);
        sf::IntRect inside;
        if (!screen.intersects(box, inside))
            return meanBrightness(image, screen);
        const float all = meanBrightness(image, screen) * 1280.f * 600.f;
        const float within = meanBrightness(image, inside) * static_cast<float>(inside.width * inside.height);
        return (all - within) / (1280.f * 600.f - static_cast<float>(inside.width * inside.height));
    }

    sf::RenderTexture gui;
};

TEST_F(CampFadeInKeysWindowTest, TheCampFadesInWhileTheCaravanStaysInSightOverTheDark)
{
    // From the title screen by keys: melee chooses "New Game".
    for (int i = 0; i < 20 && client->titleScreenOpen; ++i) {
        hold(keyOf(ACTION_MELEE), 2, "campfade-title");
        advanceUntil([&] { return !client->titleScreenOpen; }, 60);
    }
    ASSERT_FALSE(client->titleScreenOpen) << "New Game never started";
    ASSERT_TRUE(advanceUntil(
        [&] { return client->gameEngine && client->gameEngine->runStarting && client->gameEngine->currLevel; }, 600));
    GameEngine& engine = *client->gameEngine;
    ASSERT_TRUE(stage().isStageOpen()) << "the camp opens on the character creation";
    ASSERT_TRUE(engine.fadeIn);
    const float started = engine.fadeInRecord.time;
    EXPECT_LT(started, 5.f) << "the camp has just come";

    // The first frame in full: the camp still dark, the caravan over it. (The fog of war is let arrive at once in
    // every picture in full, so that only the fade darkens the camp.)
    settleFog();
    const sf::Image first = step(1, "campfade-start");
    sf::IntRect caravan = caravanOnScreen();
    ASSERT_GT(caravan.width, 100);
    ASSERT_GT(caravan.height, 60);
    EXPECT_GT(litShareIn(first, caravan), 0.3f) << "the caravan shows over the dark";
    const float darkAround = brightnessOutside(first, caravan);
    EXPECT_LT(darkAround, 5.f) << "the camp around it has not come up yet";

    // The GUI pass draws it: at first in full, halfway through at about half strength. (The caravan's own grey
    // brightens with every picture of it; the brightness is taken for that grey.)
    const auto shadeGrey = [&] { return static_cast<float>(180 - static_cast<int>(stage().caravanShade * 100.f)); };
    const sf::Image early = guiAlone("campfade-gui-early");
    caravan = caravanOnScreen();
    EXPECT_GT(litShareIn(early, caravan), 0.3f);
    const float earlyStrength = meanBrightness(early, caravan) / shadeGrey();
    advance(45);
    ASSERT_TRUE(engine.fadeIn) << "the fade runs on while the character creation waits";
    const sf::Image middle = guiAlone("campfade-gui-middle");
    caravan = caravanOnScreen();
    const float middleStrength = meanBrightness(middle, caravan) / shadeGrey();
    EXPECT_LT(middleStrength, earlyStrength * 0.7f) << "the caravan over the fade fades out";
    EXPECT_GT(middleStrength, earlyStrength * 0.35f);
    settleFog();
    const sf::Image half = step(1, "campfade-middle");
    caravan = caravanOnScreen();
    const float halfAround = brightnessOutside(half, caravan);
    EXPECT_GT(halfAround, darkAround + 5.f) << "the camp comes up";
    EXPECT_GT(litShareIn(half, caravan), 0.3f) << "the caravan stays in sight";

    // The fade ends after its hundred frames, not before.
    const float frames = engine.fadeInRecord.time - started;
    EXPECT_NEAR(frames, 49.f, 2.f);
    advance(45);
    EXPECT_TRUE(engine.fadeIn);
    ASSERT_TRUE(advanceUntil([&] { return !engine.fadeIn; }, 20)) << "the fade is over after its hundred frames";
    EXPECT_TRUE(stage().isStageOpen());

    // Now the GUI pass draws no caravan; the world's caravan stands where it stood.
    const sf::Image gone = guiAlone("campfade-gui-after");
    EXPECT_LT(litShareIn(gone, caravanOnScreen()), 0.02f);
    settleFog();
    const sf::Image after = step(1, "campfade-after");
    caravan = caravanOnScreen();
    EXPECT_GT(litShareIn(after, caravan), 0.3f);
    EXPECT_GT(brightnessOutside(after, caravan), halfAround * 1.5f) << "the camp in full";
    std::printf("camp around the caravan: %.1f at the start, %.1f halfway, %.1f after the fade\n", darkAround,
        halfAround, brightnessOutside(after, caravan));
}

} // namespace

// The start camp's far side, by keys through the real Client: a knight made by the caravan walks off the camp's
// right edge (the tutorial seen) and comes out on the camp's other side, which is played like a rest stop: his
// health panel and portrait stay along the bottom, the menu key opens his tabs, the place is lit around him, and
// its way on, a lit doorway, is in sight before he stands on it. The camera follows him there at the floors'
// zoom, and half a screen inside the room the room fills the screen. He walks onto the doorway and the party
// goes on to the first floor. With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "game/PlayerMenus.h"
#include "objects/Doodad.h"
#include "progression/Stats.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

class CampFarSideKeysWindowTest : public KnightKeysFixture {
protected:
    // The camp level's lit way-on doodad, or null.
    std::shared_ptr<Doodad> wayOn() const
    {
        for (const std::shared_ptr<Entity>& entity : client->gameEngine->entities)
            if (const auto doodad = std::dynamic_pointer_cast<Doodad>(entity);
                doodad && doodad->level == &level() && doodad->doodadType == Doodad::DOODAD_EXIT)
                return doodad;
        return nullptr;
    }
    // The doodad's box on the screen.
    sf::IntRect onScreen(const Entity& entity) const
    {
        const sf::Vector2i a = window.mapCoordsToPixel({ entity.x, entity.y }, client->worldView);
        const sf::Vector2i b
            = window.mapCoordsToPixel({ entity.x + entity.width, entity.y + entity.height }, client->worldView);
        return { a, b - a };
    }
    static int healthBarPixels(const sf::Image& image)
    {
        return count(image, 0, 600, 320, 720, [](sf::Color c) { return healthBar(c); });
    }
    // The share of the screen's left half above the panels that is not near black.
    static float leftHalfLitShare(const sf::Image& image)
    {
        const int lit = count(image, 0, 0, 640, 600, [](sf::Color c) { return c.r + c.g + c.b > 60; });
        return static_cast<float>(lit) / (640.f * 600.f);
    }
};

TEST_F(CampFarSideKeysWindowTest, TheFarSideKeepsThePanelsAndTheMenuIsLitAndShowsItsWayOn)
{
    Stats::setInteger("started_tutorial", 1);
    for (int i = 0; i < 20 && client->titleScreenOpen; ++i) {
        hold(keyOf(ACTION_MELEE), 2, "farside-title");
        advanceUntil([&] { return !client->titleScreenOpen; }, 60);
    }
    ASSERT_FALSE(client->titleScreenOpen) << "New Game never started";
    ASSERT_TRUE(advanceUntil(
        [&] { return client->gameEngine && client->gameEngine->runStarting && client->gameEngine->currLevel; }, 600));
    ASSERT_TRUE(makeCharacter("farside"));
    GameEngine& engine = *client->gameEngine;
    const sf::Image camp = settled(2, "farside-0-camp");
    EXPECT_GT(healthBarPixels(camp), 20) << "the knight's panel by the caravan";

    // Off the camp's right edge: the party comes out on the far side.
    // Right, jumping over what stops him (the mound before the graves).
    const auto right = static_cast<std::size_t>(keyOf(ACTION_RIGHT));
    const auto jump = static_cast<std::size_t>(keyOf(ACTION_JUMP));
    bool crossed = false;
    for (int i = 0; i < 1500 && !crossed; ++i) {
        keys.set(right);
        const bool blocked = knight()->onGround && std::fabs(knight()->vx) < 0.2f && i % 20 == 10;
        if (blocked)
            keys.set(jump);
        else if (i % 20 == 0)
            keys.reset(jump);
        advance(1);
        crossed = !engine.startCampSide;
    }
    keys.reset(right);
    keys.reset(jump);
    step(1, "farside-0-walked");
    ASSERT_TRUE(crossed) << "the knight never came to the far side: at " << knight()->x << ", " << knight()->y << " of "
                         << level().width * 16;
    ASSERT_TRUE(engine.runStarting);
    ASSERT_TRUE(arrived(600));
    const sf::Image far = settled(60, "farside-1-arrived");

    // His panel and portrait stay, and the place is lit.
    EXPECT_GT(healthBarPixels(far), 20) << "the health panel along the bottom";
    EXPECT_GT(litShare(far), 0.35f) << "the far side is lit";

    // The far side is no longer the place where the characters are chosen: the camera follows him there at the
    // zoom of the floors (one player fits well inside a screen, so the zoom goes no closer than 1) instead of the
    // start side's fixed, wider view.
    EXPECT_FLOAT_EQ(client->cameraZoom, 1.f);
    EXPECT_FLOAT_EQ(client->viewZoomFactor, config.viewZoom);
    EXPECT_NEAR(client->worldView.getSize().x, 1280.f / (client->pixelScale * config.viewZoom), 0.5f);

    // Its way on, a lit doorway beyond the screen's right edge as he comes in, is shown there by a gold marker
    // pointing at it; walking toward it, the doorway itself comes into sight, lit, before he stands on it.
    const std::shared_ptr<Doodad> door = wayOn();
    ASSERT_NE(door, nullptr);
    const auto gold = [](sf::Color c) { return c.r > 200 && c.g > 140 && c.g < 235 && c.b < 130; };
    if (onScreen(*door).left > 1280) {
        EXPECT_GT(count(far, 1200, 150, 1280, 600, gold), 30) << "no marker at the edge toward the way on";
    }
    keys.set(right);
    // (The world view is made by the full frames; the camera centre moves with every step.)
    const float halfView = client->worldView.getSize().x * 0.5f;
    advanceUntil([&] { return door->x + door->width < client->cameraCenter.x + halfView - 12.f; }, 600);
    keys.reset(right);
    settleFog();
    const sf::Image near = step(1, "farside-1b-door-in-sight");
    const sf::IntRect box = onScreen(*door);
    EXPECT_GE(box.left, 0);
    EXPECT_LE(box.left + box.width, 1280);
    const int area = std::max(1, box.width * box.height);
    const int drawn = count(near, static_cast<unsigned>(std::max(box.left, 0)),
        static_cast<unsigned>(std::max(box.top, 0)), static_cast<unsigned>(std::min(box.left + box.width, 1280)),
        static_cast<unsigned>(std::min(box.top + box.height, 720)), [](sf::Color c) { return c.r + c.g + c.b > 90; });
    EXPECT_GT(drawn * 10, area) << "the doorway is not in sight";
    EXPECT_GT(door->x - (knight()->x + knight()->width), 16.f) << "seen before he stands on it";

    // The menu key opens his tabs here, and closes them.
    PlayerMenu& menu = *engine.playerMenus[0];
    hold(keyOf(ACTION_PLAYER_MENU), 2, "farside-menu-key");
    step(30, "farside-2-menu");
    EXPECT_TRUE(isPlayerMenuOpen(menu));
    hold(keyOf(ACTION_PLAYER_MENU), 2, "farside-menu-key");
    step(30, "farside-3-menu-closed");
    EXPECT_FALSE(isPlayerMenuOpen(menu));

    // Once he stands half a screen inside the room, the room fills the screen from its left edge to its right:
    // no black half beyond the camp's edge.
    ASSERT_TRUE(walkTo(door->x - 30.f, door->x - 14.f, "farside-3b-before-door"));
    const sf::Image inside = settled(90, "farside-3c-inside");
    EXPECT_GT(leftHalfLitShare(inside), 0.5f) << "the left half of the screen is black";
    EXPECT_GT(litShare(inside), 0.35f);

    // Onto the doorway: the party goes on to the first floor.
    ASSERT_TRUE(walkTo(door->x + 6.f, door->x + 10.f, "farside-4-on-exit"));
    ASSERT_TRUE(advanceUntil([&] { return !engine.runStarting; }, 900)) << "the doorway took him nowhere";
    EXPECT_FALSE(engine.inIntermission);
    EXPECT_EQ(engine.currLevel->floor, 0);
}

} // namespace

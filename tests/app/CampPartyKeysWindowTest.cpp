// The start camp by keys through the real Client, as newcomers play it: a German game's menu tabs are written in
// German, and two players on one keyboard, the second on keys of his own, join at the caravan, walk each on his
// own keys and leave the camp together for the first floor. With TARNVEL_SCREENSHOTS set the pictures are saved
// there.
#include "support/KnightKeysFixture.h"

#include "game/PlayerMenus.h"
#include "input/Config.h"
#include "progression/Stats.h"
#include "ui/PlayerMenu.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <locale>
#include <set>

namespace {

class CampPartyKeysWindowTest : public KnightKeysFixture {
protected:
    void SetUp() override
    {
        KnightKeysFixture::SetUp();
        if (IsSkipped())
            return;
        // The catalogues beside the game, as the installed game has them.
        std::filesystem::create_directory_symlink(
            std::filesystem::path(TARNVEL_RUN_DIR) / "locales", folder / "locales");
        Stats::setInteger("started_tutorial", 1);
    }
    void TearDown() override
    {
        KnightKeysFixture::TearDown();
        std::locale::global(std::locale::classic());
    }
    // "New Game" from the title by the confirm key, on to the camp.
    void startNewGame()
    {
        for (int i = 0; i < 20 && client->titleScreenOpen; ++i) {
            hold(keyOf(ACTION_MELEE), 2, "party-title");
            advanceUntil([&] { return !client->titleScreenOpen; }, 60);
        }
        ASSERT_FALSE(client->titleScreenOpen) << "New Game never started";
        ASSERT_TRUE(advanceUntil(
            [&] { return client->gameEngine && client->gameEngine->runStarting && client->gameEngine->currLevel; },
            600));
    }
    // The tab bar of the first player's menu on the screen, read from the picture.
    sf::Image tabBar(const sf::Image& shot, const PlayerMenu& menu) const
    {
        const sf::FloatRect tabs = menu.tabsRect;
        const sf::Vector2i a = window.mapCoordsToPixel({ tabs.left, tabs.top }, client->guiView);
        const sf::Vector2i b = window.mapCoordsToPixel({ tabs.left + tabs.width, tabs.top + tabs.height }, client->guiView);
        sf::Image bar;
        bar.create(static_cast<unsigned>(std::max(1, b.x - a.x)), static_cast<unsigned>(std::max(1, b.y - a.y)));
        bar.copy(shot, 0, 0, sf::IntRect(a, b - a));
        return bar;
    }
    // Pixels of the names on the tabs (the frames are dark; a tab that cannot be opened is named in grey).
    static int lightPixels(const sf::Image& image)
    {
        int n = 0;
        for (unsigned x = 0; x < image.getSize().x; ++x)
            for (unsigned y = 0; y < image.getSize().y; ++y) {
                const sf::Color c = image.getPixel(x, y);
                n += c.r + c.g + c.b > 250 ? 1 : 0;
            }
        return n;
    }
};

// The menu's tab names are drawn as text in the player's language: in a German game "SACHEN", "ZAUBER", "WERTE"
// and "TALENTE" stand on the tabs under his panel, and the same bar drawn in English shows other letters; on the
// first floor the menu key opens his menu on the German tabs.
TEST_F(CampPartyKeysWindowTest, AGermanGamesMenuTabsAreGerman)
{
    config.setLanguage(1);
    client->refreshTexts();
    startNewGame();
    ASSERT_TRUE(makeCharacter("german"));
    GameEngine& engine = *client->gameEngine;
    PlayerMenu& menu = *engine.playerMenus[0];
    EXPECT_EQ(PlayerMenu::tabLabel(TAB_INVENTORY), "SACHEN");
    EXPECT_EQ(PlayerMenu::tabLabel(TAB_AFFINITIES), "TALENTE");
    const sf::Image german = settled(2, "german-0-camp");
    const sf::Image germanBar = tabBar(german, menu);
    EXPECT_GT(lightPixels(germanBar), 40) << "no names on the tabs";

    config.setLanguage(0);
    client->refreshTexts();
    const sf::Image english = step(2, "german-1-camp-in-english");
    const sf::Image englishBar = tabBar(english, menu);
    ASSERT_EQ(englishBar.getSize(), germanBar.getSize());
    int differing = 0;
    for (unsigned x = 0; x < germanBar.getSize().x; ++x)
        for (unsigned y = 0; y < germanBar.getSize().y; ++y)
            differing += germanBar.getPixel(x, y) != englishBar.getPixel(x, y) ? 1 : 0;
    EXPECT_GT(differing, 40) << "the German tabs read as the English ones";

    // On the first floor his menu opens by its key on the German tabs.
    config.setLanguage(1);
    client->refreshTexts();
    ASSERT_TRUE(walkOntoExit("german-2-camp-exit"));
    ASSERT_TRUE(advanceUntil([&] { return !engine.runStarting && engine.currLevel; }, 900)) << "no first floor";
    ASSERT_TRUE(arrived(900));
    hold(keyOf(ACTION_PLAYER_MENU), 2, "german-menu-key");
    const sf::Image open = step(40, "german-3-floor-menu");
    ASSERT_TRUE(isPlayerMenuOpen(menu));
    EXPECT_GT(lightPixels(tabBar(open, menu)), 40) << "no names on the open menu's tabs";
}

// Two players on one keyboard: the second has rebound every action to keys of his own, joins at the caravan by
// his menu key, and each walks on his own keys only; both walk onto the camp's exit and the party comes to the
// first floor together.
TEST_F(CampPartyKeysWindowTest, TwoPlayersOnOneKeyboardWithReboundKeysLeaveTheCampTogether)
{
    useKeyboards({ "Default Keyboard", "Default Keyboard" });
    // The second player's keys: letters and digits the first player's layout does not use.
    std::set<int> taken;
    for (const InputBind& bind : input.controllers[0].keyboardBinds)
        taken.insert(bind.key);
    int next = sf::Keyboard::A;
    for (int action = 0; action < ACTION_COUNT; ++action) {
        while (taken.count(next) != 0)
            ++next;
        ASSERT_LE(next, sf::Keyboard::Num9);
        input.controllers[1].keyboardBinds[static_cast<std::size_t>(action)] = InputBind::keyboardKey(next);
        taken.insert(next++);
    }
    const auto keyOfSecond = [&](int action) {
        return input.controllers[1].keyboardBinds[static_cast<std::size_t>(action)].key;
    };

    startNewGame();
    ASSERT_TRUE(makeCharacter("pair-first"));
    GameEngine& engine = *client->gameEngine;
    ASSERT_EQ(engine.players[1], nullptr);
    hold(keyOfSecond(ACTION_PLAYER_MENU), 2, "pair-second-panel");
    step(30, "pair-second-panel-open");
    hold(keyOfSecond(ACTION_PLAYER_MENU), 2, "pair-second-character");
    ASSERT_TRUE(advanceUntil(
        [&] { return engine.players[1] != nullptr && !engine.players[1]->enteringLevel && engine.players[1]->onGround; },
        600))
        << "the second player never joined";
    const std::shared_ptr<Player> first = engine.players[0];
    const std::shared_ptr<Player> second = engine.players[1];
    settled(30, "pair-0-joined");

    // The second player's right key moves him alone; the first player's moves the first alone.
    const float firstX = first->x;
    const float secondX = second->x;
    keys.set(static_cast<std::size_t>(keyOfSecond(ACTION_RIGHT)));
    advance(20);
    keys.reset(static_cast<std::size_t>(keyOfSecond(ACTION_RIGHT)));
    advance(20);
    EXPECT_GT(second->x, secondX + 8.f) << "the second player's key moved him not";
    EXPECT_NEAR(first->x, firstX, 1.f) << "the second player's key moved the first";

    // Both walk to the camp's exit on their own keys, jumping over what stops them.
    const float exitMiddle = static_cast<float>(level().exitX * 16) + 8.f;
    struct Walker {
        std::shared_ptr<Player> player;
        std::function<int(int)> key;
    };
    const std::array<Walker, 2> walkers {
        Walker { first, [this](int action) { return keyOf(action); } },
        Walker { second, keyOfSecond },
    };
    for (int i = 0; i < 2400 && engine.runStarting && !engine.fadeOut; ++i) {
        for (const Walker& w : walkers) {
            const Player& p = *w.player;
            const float d = exitMiddle - p.getCenterX();
            const auto right = static_cast<std::size_t>(w.key(ACTION_RIGHT));
            const auto left = static_cast<std::size_t>(w.key(ACTION_LEFT));
            const auto jump = static_cast<std::size_t>(w.key(ACTION_JUMP));
            keys.reset(right);
            keys.reset(left);
            if (std::fabs(d) > 2.f)
                keys.set(d > 0.f ? right : left);
            if (p.onGround && std::fabs(p.vx) < 0.2f && std::fabs(d) > 16.f && i % 20 == 10)
                keys.set(jump);
            else if (i % 20 == 0)
                keys.reset(jump);
        }
        advance(1);
    }
    keys.reset();
    step(1, "pair-1-at-exit");
    ASSERT_TRUE(engine.fadeOut || !engine.runStarting)
        << "the pair never left the camp: at " << first->getCenterX() << " and " << second->getCenterX()
        << ", the exit at " << exitMiddle;
    ASSERT_TRUE(advanceUntil([&] { return !engine.runStarting && engine.currLevel; }, 1200))
        << "the exit took the pair nowhere";
    ASSERT_TRUE(arrived(900));
    settled(30, "pair-2-first-floor");
    EXPECT_EQ(engine.currLevel->floor, 0);
    EXPECT_FALSE(engine.inIntermission);
    for (const std::shared_ptr<Player>& player : { engine.players[0], engine.players[1] }) {
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->level, engine.currLevel.get()) << "a player was left behind";
    }
}

} // namespace

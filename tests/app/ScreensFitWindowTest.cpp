// The heads-up panels, the player menus, the creation panels and the unlock cards fit the window: the real Client
// at 1280 x 720 and then resized to 1920 x 1080 as the main loop resizes it, with four players who joined by
// their own keys. The rectangles the layouts draw in lie inside the GUI view and clear of each other, and the
// panels' own colours are found inside them. With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/RunWindowFixture.h"

#include "app/TitleScreenComponent.h"
#include "app/UnlocksMenu.h"
#include "ui/PlayerCustomizeMenu.h"
#include "ui/PlayerMenu.h"
#include "ui/ProgressionGui.h"

#include <SFML/Graphics/Rect.hpp>

#include <string>
#include <utility>
#include <vector>

namespace {

struct WindowSize {
    unsigned width;
    unsigned height;
    const char* name;
};
const WindowSize SIZES[] = { { 1280, 720, "1280x720" }, { 1920, 1080, "1920x1080" } };

class ScreensFitWindowTest : public RunWindowFixture {
protected:
    void SetUp() override
    {
        RunWindowFixture::SetUp();
        if (IsSkipped())
            return;
        Stats::setInteger("started_tutorial", 1);
        // Four players on the keyboard layouts; where a layout's menu key is another player's too, the player
        // has moved it to a letter no one uses (as the controls page lets a player do).
        useKeyboards({ "Default Keyboard", "Classic Keyboard", "Keyboard Home-Row", "Keyboard Home-Row" });
        const auto bound = [this](int key, std::size_t slots) {
            for (std::size_t slot = 0; slot < slots; ++slot)
                for (const InputBind& bind : input.controllers[slot].keyboardBinds)
                    if (bind.key == key)
                        return true;
            return false;
        };
        for (std::size_t slot = 1; slot < 4; ++slot) {
            InputBind& menuBind = input.controllers[slot].keyboardBinds[ACTION_PLAYER_MENU];
            if (!bound(menuBind.key, slot))
                continue;
            for (int key = 0; key < 26; ++key)
                if (!bound(key, 4)) {
                    menuBind.key = key;
                    break;
                }
        }
    }

    // The window resized as a player drags it, and the Client told as the main loop tells it.
    void resizeWindow(const WindowSize& size)
    {
        window.setSize({ size.width, size.height });
        client->resized();
        ASSERT_EQ(window.getSize(), sf::Vector2u(size.width, size.height));
    }
    // A full frame (after the given steps with the GUI pass only), in the window's size.
    sf::Image frame(int steps, const std::string& name)
    {
        advance(steps);
        window.clear(sf::Color::Black);
        client->draw(16666.f, 1.0f);
        const sf::Vector2u size = window.getSize();
        sf::Texture texture;
        EXPECT_TRUE(texture.create(size.x, size.y));
        texture.update(window);
        window.display();
        const sf::Image image = texture.copyToImage();
        if (const char* dir = std::getenv("TARNVEL_SCREENSHOTS"))
            image.saveToFile(std::string(dir) + "/" + name + ".png");
        return image;
    }
    // A key of a player's layout pressed for a step and let go.
    void press(std::size_t slot, int action)
    {
        const int key = input.controllers[slot].keyboardBinds[static_cast<std::size_t>(action)].key;
        keys.set(static_cast<std::size_t>(key));
        advance(1);
        keys.reset(static_cast<std::size_t>(key));
        advance(1);
    }
    PlayerMenu& menu(std::size_t slot) { return *client->gameEngine->playerMenus[slot]; }

    // A rectangle of the GUI view lies inside it with a pixel to spare.
    void expectInside(const sf::FloatRect& r, const std::string& what) const
    {
        const sf::Vector2f view = client->guiView.getSize();
        EXPECT_TRUE(r.left >= 1.0f && r.top >= 1.0f && r.left + r.width <= view.x - 1.0f
            && r.top + r.height <= view.y - 1.0f)
            << what << " at " << r.left << ", " << r.top << ", " << r.width << " x " << r.height << " in a "
            << view.x << " x " << view.y << " view";
    }
    static void expectApart(const std::vector<std::pair<std::string, sf::FloatRect>>& rects)
    {
        for (std::size_t a = 0; a < rects.size(); ++a)
            for (std::size_t b = a + 1; b < rects.size(); ++b)
                EXPECT_FALSE(rects[a].second.intersects(rects[b].second)) << rects[a].first << " and " << rects[b].first;
    }
    // The pixels of the picture in a rectangle of the GUI view that pass the test.
    int countIn(const sf::Image& image, const sf::FloatRect& r, const std::function<bool(sf::Color)>& test) const
    {
        const float scale = static_cast<float>(image.getSize().x) / client->guiView.getSize().x;
        return count(image, static_cast<unsigned>(r.left * scale), static_cast<unsigned>(r.top * scale),
            static_cast<unsigned>((r.left + r.width) * scale), static_cast<unsigned>((r.top + r.height) * scale), test);
    }
};

TEST_F(ScreensFitWindowTest, FourPlayersPanelsAndMenusFitAt1280x720AndAt1920x1080)
{
    // "New Game" from the title screen: the start camp, where each player joins by the menu key.
    chooseTitleButton(0);
    advance(95);
    ASSERT_EQ(client->screen(), Client::Screen::GAME);
    ASSERT_TRUE(client->gameEngine->playerCustomizeMenu->isStageOpen());
    advance(240); // the caravan parks, the camp's fade-in and name banner are over

    for (std::size_t slot = 0; slot < 4; ++slot)
        press(slot, ACTION_PLAYER_MENU);
    advance(30);
    for (std::size_t slot = 0; slot < 4; ++slot)
        ASSERT_TRUE(menu(slot).creationPanelOpen) << slot;
    sf::Image image = frame(1, "fit-creation-1280x720");
    for (std::size_t slot = 0; slot < 4; ++slot) {
        // The creation panel's backdrop stands on the bottom edge of its player's column.
        const PlayerMenu& m = menu(slot);
        expectInside(sf::FloatRect(m.panelX, client->guiView.getSize().y - 321.f, 136.f, 320.f),
            "slot " + std::to_string(slot) + " creation panel");
    }

    // Each confirms: four characters leap out of the caravan. The party leaves for the first floor.
    for (std::size_t slot = 0; slot < 4; ++slot)
        press(slot, ACTION_PLAYER_MENU);
    advance(60);
    for (std::size_t slot = 0; slot < 4; ++slot)
        ASSERT_NE(client->gameEngine->players[slot], nullptr) << slot;
    enterFloor(1, false);
    advance(150);
    // The first and the third player open their menus; the others keep playing.
    press(0, ACTION_PLAYER_MENU);
    press(2, ACTION_PLAYER_MENU);

    for (const WindowSize& size : SIZES) {
        SCOPED_TRACE(size.name);
        resizeWindow(size);
        image = frame(40, std::string("fit-party-") + size.name);
        ASSERT_EQ(menu(0).openness, 1.0f);
        ASSERT_EQ(menu(1).openness, 0.0f);
        std::vector<std::pair<std::string, sf::FloatRect>> rects;
        for (std::size_t slot = 0; slot < 4; ++slot) {
            const PlayerMenu& m = menu(slot);
            const std::string name = "slot " + std::to_string(slot);
            rects.emplace_back(name + " panel", m.hudPanelRect());
            rects.emplace_back(name + " tabs", m.tabBarRect());
            if (m.openness == 1.0f)
                rects.emplace_back(name + " page", m.pageRect());
            for (std::size_t i = rects.size() - (m.openness == 1.0f ? 3 : 2); i < rects.size(); ++i)
                expectInside(rects[i].second, rects[i].first);
            // The panel's health bar is drawn inside its rectangle.
            EXPECT_GT(countIn(image, m.hudPanelRect(), healthBar), 300) << name;
        }
        // Only different players' pieces are kept apart (a player's own tabs lie under its panel's page).
        for (std::size_t a = 0; a < rects.size(); ++a)
            for (std::size_t b = a + 1; b < rects.size(); ++b)
                if (rects[a].first.substr(0, 6) != rects[b].first.substr(0, 6)) {
                    EXPECT_FALSE(rects[a].second.intersects(rects[b].second))
                        << rects[a].first << " and " << rects[b].first;
                }
    }
}

TEST_F(ScreensFitWindowTest, TheUnlockCardsFitAt1280x720AndAt1920x1080)
{
    // A player who has reached a few progression levels: unlocked cards lead the first page, locked ones follow.
    Stats::addPoints(500);
    Stats::evaluateUnlocks();
    UnlocksMenu& unlocks = client->unlocksMenu();
    unlocks.open();
    for (const WindowSize& size : SIZES) {
        SCOPED_TRACE(size.name);
        resizeWindow(size);
        // The cards flip in over 25 steps. The pointer rests, so the keys lead the cursor to the first card,
        // which turns to its back.
        advance(30);
        for (int moves = 0; moves < 8 && unlocks.gui.cursorRow != 1; ++moves)
            press(0, unlocks.gui.cursorRow == 0 ? ACTION_DOWN : ACTION_UP);
        for (int moves = 0; moves < 3 && unlocks.gui.cursorColumn != 0; ++moves)
            press(0, ACTION_LEFT);
        ASSERT_EQ(unlocks.gui.selectedElement, unlocks.gui.cardList[0].first);
        advance(30);
        frame(1, std::string("fit-unlocks-") + size.name);
        // The menu's view is the GUI view centred on (320, 180).
        const sf::Vector2f view = client->guiView.getSize();
        const sf::Vector2f corner = sf::Vector2f(320.f, 180.f) - view * 0.5f;
        std::vector<std::pair<std::string, sf::FloatRect>> rects;
        for (const auto& [name, element] : unlocks.gui.elements) {
            const sf::FloatRect r(element->position - element->size * 0.5f - corner, element->size);
            expectInside(r, name);
            rects.emplace_back(name, r);
            // The sprite is drawn inside the rectangle it is laid out in (a card narrows as it turns).
            const sf::FloatRect drawn = element->getTransform().transformRect(sf::FloatRect(
                0.f, 0.f, static_cast<float>(element->getFrameWidth()), static_cast<float>(element->getFrameHeight())));
            EXPECT_GE(drawn.left, element->position.x - element->size.x * 0.5f - 0.01f) << name;
            EXPECT_LE(drawn.left + drawn.width, element->position.x + element->size.x * 0.5f + 0.01f) << name;
            EXPECT_NEAR(drawn.top, element->position.y - element->size.y * 0.5f, 0.01f) << name;
            EXPECT_NEAR(drawn.height, element->size.y, 0.01f) << name;
        }
        EXPECT_EQ(rects.size(), 4u + 12u) << "four buttons and a full page of cards";
        expectApart(rects);
    }
}

} // namespace

// The window that Config makes, its icon, gamma, and the GUI binding drawing into a real window.
#include "support/DisplayLock.h"
#include "support/TempFolderTest.h"

#include "input/Config.h"
#include "resources/gfx/WindowIcon.h"
#include "ui/ImGuiSfml.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Event.hpp>

#include <imgui.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

class ShellWindowTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        // Windows on the shared display take turns with the other tests that look at or type into theirs.
        displayLock = std::make_unique<DisplayLock>(display);
        ASSERT_TRUE(displayLock->held());
        window = std::make_unique<sf::RenderWindow>();
    }
    void TearDown() override
    {
        if (window)
            window->close();
        window.reset();
        displayLock.reset();
        TempFolderTest::TearDown();
    }

    std::unique_ptr<sf::RenderWindow> window;
    std::unique_ptr<DisplayLock> displayLock;
};

TEST_F(ShellWindowTest, WindowIsClampedToTheDesktop)
{
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    Config config;
    config.windowSizeX = 4000;
    config.windowSizeY = 3000;
    config.updateWindowSize(*window);
    ASSERT_TRUE(window->isOpen());
    EXPECT_EQ(config.windowSizeX, static_cast<int32_t>(desktop.width));
    EXPECT_EQ(config.windowSizeY, static_cast<int32_t>(desktop.height));
    EXPECT_EQ(window->getSize(), sf::Vector2u(desktop.width, desktop.height));
    EXPECT_TRUE(logContains(
        "Current Desktop VideoMode: (" + std::to_string(desktop.width) + ", " + std::to_string(desktop.height) + ", "));
}

TEST_F(ShellWindowTest, WindowTakesTheConfiguredSizeAndFullScreenTheDesktop)
{
    Config config;
    config.windowSizeX = 800;
    config.windowSizeY = 450;
    config.updateWindowSize(*window);
    ASSERT_TRUE(window->isOpen());
    EXPECT_EQ(window->getSize(), sf::Vector2u(800, 450));

    // Made again, borderless at the desktop's size, whatever the window settings hold.
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    config.fullScreen = true;
    config.updateWindowSize(*window);
    ASSERT_TRUE(window->isOpen());
    EXPECT_EQ(window->getSize(), sf::Vector2u(desktop.width, desktop.height));
    EXPECT_EQ(config.windowSizeX, 800);
    EXPECT_TRUE(logContains("Config::updateWindowSize: windowName=Tarnvel windowStyle=0x0"));
}

// The window opens on the screen whole, without a window manager to place it: one of the screen's own size and a
// full-screen one at the screen's corner, a smaller one in its middle.
TEST_F(ShellWindowTest, TheWindowOpensOnTheScreenWhole)
{
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    Config config;
    config.windowSizeX = static_cast<int32_t>(desktop.width);
    config.windowSizeY = static_cast<int32_t>(desktop.height);
    config.updateWindowSize(*window);
    ASSERT_TRUE(window->isOpen());
    EXPECT_EQ(window->getSize(), sf::Vector2u(desktop.width, desktop.height));
    EXPECT_EQ(window->getPosition(), sf::Vector2i(0, 0)) << "the screen's own size";

    config.windowSizeX = 640;
    config.windowSizeY = 360;
    config.updateWindowSize(*window);
    ASSERT_TRUE(window->isOpen());
    EXPECT_EQ(window->getPosition(),
        sf::Vector2i(static_cast<int>(desktop.width - 640) / 2, static_cast<int>(desktop.height - 360) / 2))
        << "a smaller window";

    config.fullScreen = true;
    config.updateWindowSize(*window);
    ASSERT_TRUE(window->isOpen());
    EXPECT_EQ(window->getSize(), sf::Vector2u(desktop.width, desktop.height));
    EXPECT_EQ(window->getPosition(), sf::Vector2i(0, 0)) << "full screen";
}

TEST_F(ShellWindowTest, GammaNeedsPostProcessingAndTheShader)
{
    Config config;
    config.postProcessingEnabled = false;
    config.updateGamma();
    EXPECT_FALSE(logContains("Config::updateGamma"));
    // No assets are loaded in this test: the shader is missing.
    config.postProcessingEnabled = true;
    config.updateGamma();
    EXPECT_TRUE(logContains("ERROR  : Config::updateGamma: postprocessing shader is null, cannot set gamma!"));
}

TEST(WindowIcon, IsAnOpaqueBadgeOnATransparentSquare)
{
    const WindowIconPixels& icon = windowIconPixels();
    ASSERT_EQ(icon.size(), 4096u);
    const auto alpha = [&](int x, int y) { return icon[(static_cast<std::size_t>(y) * 32 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
    EXPECT_EQ(alpha(16, 16), 255);
    EXPECT_EQ(&windowIconPixels(), &icon) << "drawn once";
}

TEST_F(ShellWindowTest, GuiIsDrawnOverTheGameAfterItsUpdate)
{
    window->create(sf::VideoMode(320, 240), "TarnvelShellWindowTest");
    ASSERT_TRUE(ImGuiSfml::init(*window));
    const auto frame = [&](bool withGui) {
        window->clear(sf::Color(0, 0, 0, 255));
        sf::RectangleShape game(sf::Vector2f(320.0f, 240.0f));
        game.setFillColor(sf::Color(0, 0, 255));
        window->draw(game);
        window->resetGLStates();
        if (withGui) {
            ImGui::SetNextWindowPos(ImVec2(10.0f, 10.0f));
            ImGui::SetNextWindowSize(ImVec2(150.0f, 100.0f));
            ImGui::Begin("Debug");
            ImGui::Text("Hello");
            ImGui::End();
        }
        ImGuiSfml::render(*window);
        sf::Texture shot;
        shot.create(320, 240);
        shot.update(*window);
        window->display();
        return shot.copyToImage();
    };
    // Before the first update there is no GUI frame: nothing but the game is drawn.
    sf::Image before = frame(false);
    EXPECT_EQ(before.getPixel(50, 50), sf::Color(0, 0, 255));

    sf::Event event {};
    event.type = sf::Event::LostFocus;
    ImGuiSfml::processEvent(event);
    ImGuiSfml::update(*window, sf::milliseconds(16));
    sf::Image after = frame(true);
    // The GUI window covers the game inside its rectangle and the game is still drawn outside it, so the
    // game's drawing state was restored around the GUI's.
    EXPECT_NE(after.getPixel(50, 60), sf::Color(0, 0, 255));
    EXPECT_EQ(after.getPixel(300, 220), sf::Color(0, 0, 255));
    ImGuiSfml::shutdown();
}

} // namespace

#pragma once

#include "resources/ResourceManagerFixture.h"

#include "app/Client.h"
#include "app/TitleScreenComponent.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"
#include "ui/MainMenu.h"

#include <SFML/Graphics/RenderWindow.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

// A Client over a window of its own, in a fresh resource folder with the settings published (loose files). The
// test is skipped without a display: a derived SetUp calls this one first and returns at once when IsSkipped().
class ClientWindowFixture : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        publishConfig(false);
    }
    void TearDown() override
    {
        client.reset();
        window.close();
        ResourceManagerFixture::TearDown();
    }

    // The Client started with the command line (none by default), stepping at 60 steps a second as the main loop
    // sets it.
    void makeClient(int argc = 0, const char* const* argv = nullptr)
    {
        client = std::make_unique<Client>(window, input, config, argc, argv);
        client->stepMicroseconds = 16666;
    }

    // The title screen as it comes back from a game (no intro to skip, no fade), one step, then its button of the
    // index chosen.
    void chooseTitleButton(int button)
    {
        MainMenu& title = client->titleScreen->menu;
        title.reset(false, true);
        title.fadeInSteps = 0;
        client->update();
        title.selected = button;
        title.action(true);
        title.action(false);
    }

    // Writes the system's DejaVu font under one of the game's font names and loads it.
    void loadSystemFont(const std::string& gameName)
    {
        const char* const systemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        std::ifstream in(systemFont, std::ios::binary);
        ASSERT_TRUE(in) << systemFont;
        writeFile("gfx/font/" + gameName, std::string(std::istreambuf_iterator<char>(in), {}));
        ASSERT_TRUE(ResourceManager::loadFont(gameName, false));
    }

    sf::RenderWindow window;
    Input input;
    std::unique_ptr<Client> client;
};

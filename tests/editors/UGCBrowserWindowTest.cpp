// The "Custom Worlds" window drawn on a real window: the local worlds and a Workshop item whose preview picture
// arrived through the Steam fake, shown in the details panel once its texture is made in the drawing frame.
#include "support/TempFolderTest.h"

#include "editors/UGCBrowser.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "platform/Steam.h"
#include "ui/ImGuiSfml.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Event.hpp>

#include <imgui.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

class UGCBrowserWindowTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        if (const char* old = std::getenv("TMPDIR"))
            oldTmp = old;
        setenv("TMPDIR", folder.string().c_str(), 1);
        input.setKeyboardSource([](int) { return false; });
        window.create(sf::VideoMode(1024, 600), "TarnvelUGCBrowserWindowTest");
        ASSERT_TRUE(ImGuiSfml::init(window));
    }
    void TearDown() override
    {
        ImGuiSfml::shutdown();
        window.close();
        SteamWorkshop::disableFake();
        Steam::disableFake();
        if (!oldTmp.empty())
            setenv("TMPDIR", oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        TempFolderTest::TearDown();
    }

    // One frame of the browser; the picture of the window.
    sf::Image frame(UGCBrowser& browser, UGCBrowser::Mode mode)
    {
        ImGuiSfml::update(window, sf::milliseconds(16));
        EXPECT_EQ(browser.step(mode), UGCBrowser::RESULT_NONE);
        window.clear(sf::Color::Black);
        window.resetGLStates();
        ImGuiSfml::render(window);
        sf::Texture shot;
        shot.create(window.getSize().x, window.getSize().y);
        shot.update(window);
        window.display();
        return shot.copyToImage();
    }

    sf::RenderWindow window;
    Input input;
    std::string oldTmp;
};

TEST_F(UGCBrowserWindowTest, AWorkshopItemsPreviewIsShownInItsDetails)
{
    writeFile("custom/meadow/rooms.json",
        R"({"world_name": "Meadow", "world_author": "me", "act_specifications": [], "acts": []})");
    // A picture of one colour that the GUI's own colours never take.
    sf::Image picture;
    picture.create(64, 32, sf::Color(250, 10, 200));
    ASSERT_TRUE(picture.saveToFile((folder / "picture.png").string()));
    std::ifstream in(folder / "picture.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    Steam::enableFake();
    SteamWorkshopFake& workshop = SteamWorkshop::enableFake();
    SteamWorkshopFake::Item item;
    item.id = 31;
    item.folder = (folder / "steam/31").string();
    item.details.title = "Pink World";
    item.details.previewFile = 3100;
    item.previewBytes = bytes;
    workshop.items = { item };

    UGCBrowser browser(window, input);
    SteamWorkshop::runCallbacks(); // the details
    SteamWorkshop::runCallbacks(); // the preview
    ASSERT_EQ(browser.workshopItems.size(), 1u);
    ASSERT_TRUE(browser.workshopItems[0].previewLoaded);
    ASSERT_TRUE(browser.workshopItems[0].previewImage);

    browser.selectedWorldIndex = 0;
    // The texture is made in the first frame that shows the item and drawn from the next.
    frame(browser, UGCBrowser::Mode::HOSTING);
    const sf::Image shown = frame(browser, UGCBrowser::Mode::HOSTING);
    ASSERT_TRUE(browser.workshopItems[0].previewTexture);
    int pink = 0;
    for (unsigned x = 0; x < shown.getSize().x; ++x)
        for (unsigned y = 0; y < shown.getSize().y; ++y)
            pink += shown.getPixel(x, y) == sf::Color(250, 10, 200) ? 1 : 0;
    EXPECT_GT(pink, 64 * 32 / 2);

    // The editor's form, on the local world: a name that would leave the custom folder is refused in red.
    const auto reds = [](const sf::Image& image) {
        int count = 0;
        for (unsigned x = 0; x < image.getSize().x; ++x)
            for (unsigned y = 0; y < image.getSize().y; ++y)
                count += image.getPixel(x, y) == sf::Color(255, 100, 100) ? 1 : 0;
        return count;
    };
    browser.selectedWorldIndex = 1;
    frame(browser, UGCBrowser::Mode::EDITING);
    EXPECT_EQ(reds(frame(browser, UGCBrowser::Mode::EDITING)), 0);
    browser.worldNameBuffer = "../escape";
    const sf::Image refused = frame(browser, UGCBrowser::Mode::EDITING);
    EXPECT_GT(reds(refused), 20);
}

TEST_F(UGCBrowserWindowTest, KeysTypedIntoTheWorldNameAreNotTakenAsActions)
{
    writeFile("custom/meadow/rooms.json", R"({"world_name": "Meadow", "act_specifications": [], "acts": []})");
    UGCBrowser browser(window, input);
    ASSERT_EQ(browser.localWorlds.size(), 1u);
    browser.selectedWorldIndex = 0;
    InputController& pad = input.controllers[0];
    pad.enabled = true;
    const auto jump = [&](bool down) {
        pad.previousActions = pad.currentActions;
        pad.currentActions.reset();
        if (down)
            pad.currentActions.set(ACTION_JUMP);
    };
    sf::Event focus {};
    focus.type = sf::Event::GainedFocus;
    ImGuiSfml::processEvent(focus);
    frame(browser, UGCBrowser::Mode::EDITING);
    // Jump plays the selected world while no field has the keys.
    jump(true);
    ImGuiSfml::update(window, sf::milliseconds(16));
    EXPECT_EQ(browser.step(UGCBrowser::Mode::EDITING), UGCBrowser::RESULT_PLAY);
    ImGuiSfml::render(window);
    jump(false);
    frame(browser, UGCBrowser::Mode::EDITING);
    // Tab puts the keys into the name field.
    sf::Event tab {};
    tab.type = sf::Event::KeyPressed;
    tab.key.code = sf::Keyboard::Tab;
    ImGuiSfml::processEvent(tab);
    frame(browser, UGCBrowser::Mode::EDITING);
    tab.type = sf::Event::KeyReleased;
    ImGuiSfml::processEvent(tab);
    for (int i = 0; i < 5 && !ImGui::GetIO().WantTextInput; ++i)
        frame(browser, UGCBrowser::Mode::EDITING);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the name field never took the keys";
    // A letter bound to jump is typed, not acted on.
    jump(true);
    ImGuiSfml::update(window, sf::milliseconds(16));
    EXPECT_EQ(browser.step(UGCBrowser::Mode::EDITING), UGCBrowser::RESULT_NONE);
    ImGuiSfml::render(window);
    jump(false);
}

} // namespace

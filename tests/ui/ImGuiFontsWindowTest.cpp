// ImGui's font on a real window when the player changes the language: the atlas and its texture are made again
// between two frames, and a window then draws the new language's text from it.
#include "support/TempFolderTest.h"

#include "base/Translation.h"
#include "input/Config.h"
#include "ui/ImGuiSfml.h"
#include "ui/ImGuiText.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/String.hpp>

#include <imgui.h>

#include <cstdlib>
#include <locale>

namespace {

namespace fs = std::filesystem;

class ImGuiFontsWindowTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        // The game's fonts and catalogues, where the game finds them beside itself.
        fs::create_directories(folder / "gfx");
        fs::create_directory_symlink(fs::path(TARNVEL_RUN_DIR) / "gfx/font", folder / "gfx/font");
        fs::create_directory_symlink(fs::path(TARNVEL_RUN_DIR) / "locales", folder / "locales");
        Config::publish(&config);
        window.create(sf::VideoMode(640, 360), "TarnvelImGuiFontsWindowTest");
        ASSERT_TRUE(ImGuiSfml::init(window));
    }
    void TearDown() override
    {
        ImGuiSfml::shutdown();
        window.close();
        Config::publish(nullptr);
        std::locale::global(std::locale::classic());
        TempFolderTest::TearDown();
    }

    // One frame showing a window with a text; the number of the text's bright pixels in the window.
    int frame(const std::string& text)
    {
        ImGuiSfml::update(window, sf::milliseconds(16));
        ImGui::SetNextWindowPos(ImVec2(10.f, 10.f));
        ImGui::SetNextWindowSize(ImVec2(400.f, 100.f));
        ImGui::Begin(translateLabel("Tools").c_str());
        ImGui::TextUnformatted(text.c_str());
        ImGui::End();
        window.clear(sf::Color::Black);
        window.resetGLStates();
        ImGuiSfml::render(window);
        sf::Texture shot;
        shot.create(window.getSize().x, window.getSize().y);
        shot.update(window);
        window.display();
        const sf::Image image = shot.copyToImage();
        if (const char* dir = std::getenv("TARNVEL_SCREENSHOTS"))
            image.saveToFile(std::string(dir) + "/imgui-font-" + std::to_string(++shots) + ".png");
        int bright = 0;
        // Below the title bar, where the text is.
        for (unsigned y = 35; y < 100; ++y)
            for (unsigned x = 10; x < 400; ++x)
                if (image.getPixel(x, y).r > 200 && image.getPixel(x, y).g > 200 && image.getPixel(x, y).b > 200)
                    ++bright;
        return bright;
    }

    // Whether the current font has its own glyph for every character of the text.
    static bool drawsEveryCharacter(const std::string& text)
    {
        const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
        for (sf::Uint32 c : sf::String::fromUtf8(text.begin(), text.end()))
            if (c > 0xFFFF || font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr)
                return false;
        return true;
    }

    Config config;
    sf::RenderWindow window;
    int shots = 0;
};

TEST_F(ImGuiFontsWindowTest, ALanguageChangeRebuildsTheFontBetweenFrames)
{
    config.setLanguage(0);
    EXPECT_GT(frame(translate("Room Properties")), 20);
    const std::string english = translate("Room Properties");

    // Japanese: the font texture is made again from the game's font, and the text is drawn with it.
    config.setLanguage(4);
    const std::string japanese = translate("Room Properties");
    ASSERT_NE(japanese, english);
    EXPECT_GT(frame(japanese), 20);
    EXPECT_TRUE(drawsEveryCharacter(japanese)) << japanese;
    EXPECT_NE(ImGui::GetIO().Fonts->TexID, nullptr);
    // Thai, the other script of that font.
    config.setLanguage(11);
    const std::string thai = translate("Room Properties");
    EXPECT_GT(frame(thai), 20);
    EXPECT_TRUE(drawsEveryCharacter(thai)) << thai;
    EXPECT_NE(ImGui::GetIO().Fonts->TexID, nullptr);

    // Back in English the built-in font returns, without the other scripts' glyphs.
    config.setLanguage(0);
    EXPECT_GT(frame(english), 20);
    EXPECT_FALSE(drawsEveryCharacter(japanese));
    EXPECT_TRUE(drawsEveryCharacter(english));
    EXPECT_NE(ImGui::GetIO().Fonts->TexID, nullptr);
}

} // namespace

// The real game, driven by the keyboard alone: from the title screen into the options menu, the music volume
// turned up on the settings page, the jump action bound to another key on the controls page, and back to the
// title screen (Escape goes back from a page to the main page, and from there closes the menu), which writes both
// settings files.
#include "support/GameWindow.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

using OptionsGameWindowTest = GameWindowTest;

// The value of key in the first section of an ini text that holds it ("" when none does).
std::string iniValue(const std::string& text, const std::string& key)
{
    const std::string prefix = "\n" + key + "=";
    const std::size_t at = ("\n" + text).find(prefix);
    if (at == std::string::npos)
        return "";
    const std::size_t start = at + prefix.size() - 1;
    const std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST_F(OptionsGameWindowTest, VolumeAndAKeyBindChangedByKeysAreSaved)
{
    startGame();
    // Clicks away from the buttons skip the intro (a second one does nothing); then the pointer goes out of the
    // way, so that the menus follow the keys.
    std::this_thread::sleep_for(2s);
    for (int i = 0; i < 2; ++i) {
        xdotool("mousemove 640 100 click 1");
        std::this_thread::sleep_for(1s);
    }
    xdotool("mousemove 1279 719");
    std::this_thread::sleep_for(1500ms);
    const std::string musicBefore = iniValue(readFile("config/config.ini"), "musicVolume");
    ASSERT_FALSE(musicBefore.empty()) << readFile("config/config.ini");
    screenshot("options-0-title");

    // "Options" is one above the last title entry; the options menu opens on "Return", five entries below
    // "Settings".
    for (int i = 0; i < 4; ++i)
        tap("Down"); // stops on the last entry
    tap("Up");
    tap("d");
    std::this_thread::sleep_for(1s);
    screenshot("options-1-main-page");
    for (int i = 0; i < 5; ++i)
        tap("Up");
    tap("d");
    std::this_thread::sleep_for(1s);
    tap("Right"); // the music volume slider, selected first, one step up
    screenshot("options-2-settings");
    tap("Escape"); // back to the main page
    std::this_thread::sleep_for(500ms);
    tap("Escape"); // closes the menu and saves
    ASSERT_TRUE(waitForLog("Config::saveIni", 10s));
    std::this_thread::sleep_for(1s);

    // Again, to the controls page: one step right of "Player Enabled" is the first bind, four below it "Jump".
    tap("d");
    std::this_thread::sleep_for(1s);
    for (int i = 0; i < 4; ++i)
        tap("Up");
    tap("d");
    std::this_thread::sleep_for(1s);
    tap("Right");
    for (int i = 0; i < 4; ++i)
        tap("Down");
    tap("d");
    std::this_thread::sleep_for(500ms);
    tap("q", 2500ms, 1s); // a new bind is taken once its key is held for a while
    screenshot("options-3-controls");
    tap("Escape"); // back to the main page
    std::this_thread::sleep_for(500ms);
    tap("Escape");
    std::this_thread::sleep_for(2s);
    screenshot("options-4-back");

    const std::string config = readFile("config/config.ini");
    const std::string input = readFile("config/input.ini");
    EXPECT_GT(std::stod(iniValue(config, "musicVolume")), std::stod(musicBefore)) << config;
    EXPECT_EQ(iniValue(input, "jump"), "[10] | Q") << input;
    // Back on the title screen: the keyboard still reaches "Exit Game" (one below "Options").
    tap("Down");
    tap("d");
    EXPECT_EQ(waitForExit(), 0) << readFile("logs/log.log");
}

} // namespace

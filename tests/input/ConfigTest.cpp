/*
 * Checks how the game settings are read, corrected, passed on and written, using real files in a
 * temporary folder and the log text they leave behind. A typical test writes a settings file or a
 * legacy binary file, loads it, then looks at the fields, at the resource manager and joystick
 * statics that loading also changes, and at the file a save writes. Those statics outlive a Config
 * object, so the fixture resets them around each test. Two long file texts serve as exact expected
 * output, so a new key or a changed key order shows up there first. The last test stands outside
 * the fixture and checks only the arithmetic that places the window.
 */
#include "input/Config.h"
#include "base/Log.h"
#include "input/EJoystick.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"
#include "support/TempFolderTest.h"

#include <array>
#include <functional>
#include <limits>
#include <locale>

namespace {

// Keeps the tests independent of their order by resetting the process-wide state that settings
// touch. Config objects are locals of a test body, so they are already gone when TearDown runs.
class ConfigTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // These values are static, and a load writes them: EveryKeyIsReadAndWrittenBack ends with
        // DirectInput on and the volumes at 12.5 and 100, which the next test would otherwise
        // start from.
        EJoystick::supportDirectInput = false;
        ResourceManager::setMusicVolume(50.0f);
        ResourceManager::setEffectsVolume(50.0f);
    }
    void TearDown() override
    {
        // Publishing null also takes the settings back from the resource manager, so one call
        // clears both places.
        Config::publish(nullptr);
        Config::setUnlockQuery(nullptr);
        // The global locale belongs to the whole process and would carry its number format into
        // later tests.
        std::locale::global(std::locale::classic());
        TempFolderTest::TearDown();
    }

    // The log messages without their time stamps, e.g. "INFO   : Config::load ...".
    std::vector<std::string> messages() const
    {
        // Copies each line without its first 13 characters. A line of 13 characters or fewer is
        // kept whole, as substr would throw for one shorter than the cut.
        std::vector<std::string> result;
        for (const auto& line : logLines())
            result.push_back(line.size() > 13 ? line.substr(13) : line);
        return result;
    }

    // True when the messages hold the expected ones in this order (others may stand between them).
    bool messagesInOrder(const std::vector<std::string>& expected) const
    {
        // One pass is enough: next marks the message still waited for and moves on only when a
        // whole message is equal. Expecting A, B in the log A, X, B ends with next at 2 and gives
        // true; in the log B, A it stops at 1 and gives false. An empty expectation is true.
        auto all = messages();
        size_t next = 0;
        for (const auto& m : all)
            if (next < expected.size() && m == expected[next])
                ++next;
        return next == expected.size();
    }

    // The Input lives only for this call, so a test that looks at the binds has to call
    // Config::load with an Input of its own. A false result means that no settings could be read,
    // not that the object is unusable: the defaults are in place by then.
    bool load(Config& config)
    {
        Input input;
        return config.load(input);
    }
};

// The start values, and the file a save of them writes: every section and key in its order.
const char* const START_FILE = "[game]\n"
                               "enableMenuToolTips=true\n"
                               "enableInGameTooltips=true\n"
                               "drawNetInformation=true\n"
                               "cumulativeCombatText=false\n"
                               "particlesEnabled=true\n"
                               "language=\n"
                               "[input]\n"
                               "supportDirectInput=false\n"
                               "[audio]\n"
                               "musicVolume=50\n"
                               "sfxVolume=50\n"
                               "[developer]\n"
                               "loadFromArchive=true\n"
                               "[graphics]\n"
                               "fullScreen=false\n"
                               "windowSizeX=1280\n"
                               "windowSizeY=720\n"
                               "verticalSync=true\n"
                               "viewZoom=1.5454545\n"
                               "gamma=1\n"
                               "postProcessingEnabled=false\n"
                               "useVertexArrays=true\n"
                               "forcePerfectPixelScaling=false\n"
                               "minimapScale=1\n"
                               "[gamemode]\n"
                               "hardmode=false\n"
                               "[player0]\n"
                               "quickCast=false\n"
                               "quickSwap=false\n"
                               "[player1]\n"
                               "quickCast=false\n"
                               "quickSwap=false\n"
                               "[player2]\n"
                               "quickCast=false\n"
                               "quickSwap=false\n"
                               "[player3]\n"
                               "quickCast=false\n"
                               "quickSwap=false\n";

// Every key with a value other than its default (hard mode aside: it stays locked).
const char* const CHANGED_FILE = "[game]\n"
                                 "enableMenuToolTips=false\n"
                                 "enableInGameTooltips=false\n"
                                 "drawNetInformation=false\n"
                                 "cumulativeCombatText=true\n"
                                 "particlesEnabled=false\n"
                                 "language=cs\n"
                                 "[input]\n"
                                 "supportDirectInput=true\n"
                                 "[audio]\n"
                                 "musicVolume=12.5\n"
                                 "sfxVolume=100\n"
                                 "[developer]\n"
                                 "loadFromArchive=false\n"
                                 "[graphics]\n"
                                 "fullScreen=true\n"
                                 "windowSizeX=1920\n"
                                 "windowSizeY=1080\n"
                                 "verticalSync=false\n"
                                 "viewZoom=2\n"
                                 "gamma=1.5\n"
                                 "postProcessingEnabled=true\n"
                                 "useVertexArrays=false\n"
                                 "forcePerfectPixelScaling=true\n"
                                 "minimapScale=0.75\n"
                                 "[gamemode]\n"
                                 "hardmode=false\n"
                                 "[player0]\n"
                                 "quickCast=true\n"
                                 "quickSwap=false\n"
                                 "[player1]\n"
                                 "quickCast=false\n"
                                 "quickSwap=true\n"
                                 "[player2]\n"
                                 "quickCast=false\n"
                                 "quickSwap=false\n"
                                 "[player3]\n"
                                 "quickCast=true\n"
                                 "quickSwap=true\n";

// The comparison with the whole text fixes the key order and the number format: 17/11 is written
// as 1.5454545 and a whole float such as 50 without a decimal point. The language is empty because
// nothing has chosen one before a load.
TEST_F(ConfigTest, StartValuesAndTheWrittenFile)
{
    Config config;
    EXPECT_EQ(config.windowSizeX, 1280);
    EXPECT_EQ(config.windowSizeY, 720);
    EXPECT_EQ(config.languageIndex, LANGUAGE_NONE);
    EXPECT_FLOAT_EQ(config.viewZoom, 17.0f / 11.0f);
    EXPECT_FALSE(config.windowChanged);
    EXPECT_FALSE(config.languageChanged);
    EXPECT_FALSE(config.drawLevelDebug);

    // No config folder exists at this point; saveIni makes it before it writes the file.
    ASSERT_TRUE(config.saveIni());
    EXPECT_EQ(readFile("config/config.ini"), START_FILE);
    EXPECT_TRUE(logContains("DEBUG  : Config::saveIni Successfully saved ./config/config.ini"));
}

TEST_F(ConfigTest, PublishedInstance)
{
    // Publishing stores the address and leaves the object with its owner. A local like this one
    // has to be withdrawn with null before it goes out of scope.
    Config config;
    Config::publish(&config);
    EXPECT_EQ(Config::instance(), &config);
    Config::publish(nullptr);
    EXPECT_EQ(Config::instance(), nullptr);
}

// Only the published object hands its settings to the resource manager: when published, when loaded and
// when its language changes; publishing null takes them back.
TEST_F(ConfigTest, ThePublishedSettingsReachTheResourceManager)
{
    // Reads what the resource manager holds as one comparable pair of archive flag and language.
    // No settings at all reads as (false, -1); a freshly published object differs from that
    // because its archive flag starts as true.
    auto handedOver = [] {
        const auto settings = ResourceManager::getSettings();
        return settings ? std::make_pair(settings->loadFromArchive, settings->language) : std::make_pair(false, -1);
    };
    writeFile("config/config.ini", "[game]\nlanguage=fr\n[developer]\nloadFromArchive=false\n");
    Config config;
    Config other;
    // Creating the objects hands nothing over, so the resource manager still has no settings.
    EXPECT_EQ(handedOver(), std::make_pair(false, -1));
    Config::publish(&config);
    EXPECT_EQ(handedOver(), std::make_pair(true, LANGUAGE_NONE));
    ASSERT_TRUE(load(config));
    EXPECT_EQ(handedOver(), std::make_pair(false, 2));
    config.setLanguage(5);
    // Only the language moves, from 2 to 5; the archive flag keeps the false that came from the
    // file.
    EXPECT_EQ(handedOver(), std::make_pair(false, 5));
    // This object is not published. Neither its language change nor its load of the same file,
    // which would bring the language back to 2, may replace the 5 of the published one.
    other.setLanguage(1);
    ASSERT_TRUE(load(other));
    EXPECT_EQ(handedOver(), std::make_pair(false, 5));
    Config::publish(nullptr);
    EXPECT_EQ(handedOver(), std::make_pair(false, -1));
}

// Load reports false here, yet leaves a usable object with its start values and English installed.
// Going from no language to index 0 is a first choice, so languageChanged stays false.
TEST_F(ConfigTest, NoFilesAtAllKeepsTheStartValuesInEnglish)
{
    Config config;
    EXPECT_FALSE(load(config));
    EXPECT_EQ(config.windowSizeX, 1280);
    EXPECT_EQ(config.windowSizeY, 720);
    EXPECT_EQ(config.languageIndex, 0);
    EXPECT_FALSE(config.languageChanged);
    // The order shows the steps of a load: look for the settings file, then for the legacy file,
    // then try to read the settings anyway, and on failure fall back to the defaults, which ends
    // with installing English.
    EXPECT_TRUE(messagesInOrder({
        "INFO   : Config::load./config/config.ini not found, checking for legacy config file...",
        "INFO   : Config::load Legacy config file 'tarnvel.cfg' not found.",
        "ERROR  : Config::loadIni Not a regular file: \"./config/config.ini\"",
        "INFO   :  Could not open config.ini. Using defaults...",
        "DEBUG  : Config::setLanguage Set language to en - 0",
    }));
    // Loading makes the folder but writes no settings file into it when there was nothing to
    // migrate.
    EXPECT_TRUE(std::filesystem::is_directory(folder / "config"));
    EXPECT_FALSE(std::filesystem::exists(folder / "config/config.ini"));
}

// The input already has the exact form a save writes. Comparing the saved text with it therefore
// also covers the keys that have no check of their own, such as viewZoom or verticalSync.
TEST_F(ConfigTest, EveryKeyIsReadAndWrittenBack)
{
    writeFile("config/config.ini", CHANGED_FILE);
    Config config;
    ASSERT_TRUE(load(config));
    EXPECT_FALSE(config.enableMenuToolTips);
    EXPECT_TRUE(config.cumulativeCombatText);
    // The code cs stands at index 13, the upper end of the language list.
    EXPECT_EQ(config.languageIndex, 13);
    EXPECT_TRUE(config.supportDirectInput);
    // Loading does more than fill the fields: the DirectInput flag goes on to EJoystick and the
    // volumes to the resource manager, replacing the false and 50 from SetUp.
    EXPECT_TRUE(EJoystick::supportDirectInput);
    EXPECT_EQ(config.musicVolume, 12.5f);
    EXPECT_EQ(ResourceManager::getMusicVolume(), 12.5f);
    EXPECT_EQ(ResourceManager::getEffectsVolume(), 100.0f);
    EXPECT_EQ(config.windowSizeX, 1920);
    EXPECT_EQ(config.windowSizeY, 1080);
    EXPECT_EQ(config.gamma, 1.5f);
    EXPECT_EQ(config.minimapScale, 0.75f);
    // The player sections differ on purpose: player 0 has only quickCast, player 1 only quickSwap
    // and player 2 neither. Mixed-up section numbers or keys would fail one of these checks.
    EXPECT_TRUE(config.quickCast[0]);
    EXPECT_TRUE(config.quickSwap[1]);
    EXPECT_FALSE(config.quickCast[2]);

    ASSERT_TRUE(config.saveIni());
    EXPECT_EQ(readFile("config/config.ini"), CHANGED_FILE);
}

// Covers three ways to have no usable value: text that is not a number (loud), an empty value
// (gamma=) and a key that is absent. A section the settings do not know, [extra], does not make
// the load fail.
TEST_F(ConfigTest, MissingAndUnreadableKeysTakeTheirDefaults)
{
    // Without the window keys the window is 1024 x 768, not the 1280 x 720 of a first start.
    writeFile("config/config.ini", "[audio]\nmusicVolume=loud\n[graphics]\ngamma=\n[extra]\nkey=1\n");
    Config config;
    // Set beforehand to show that a load overwrites fields whose key is empty or absent as well:
    // gamma goes from 3 to 1 and quickCast[1] back to false. Values from before the load do not
    // survive it.
    config.gamma = 3.0f;
    config.quickCast[1] = true;
    ASSERT_TRUE(load(config));
    EXPECT_EQ(config.windowSizeX, 1024);
    EXPECT_EQ(config.windowSizeY, 768);
    EXPECT_EQ(config.musicVolume, 50.0f);
    EXPECT_EQ(config.gamma, 1.0f);
    EXPECT_EQ(config.languageIndex, 0);
    EXPECT_FALSE(config.quickCast[1]);
    // An absent language key gives English silently. A key that is there with an unknown or empty
    // code gives English too, but logs an error.
    EXPECT_FALSE(logContains("Unknown language"));
}

TEST_F(ConfigTest, UnknownKeysAreDroppedAtTheNextSave)
{
    std::string file = START_FILE;
    // Inserting in front of [input] puts the key at the end of [game]. With the section appended
    // below, the test covers an unknown key in a known section as well as a whole unknown section.
    file.insert(file.find("[input]"), "handAdded=1\n");
    file += "[mods]\nfoo=bar\n";
    writeFile("config/config.ini", file);
    Config config;
    ASSERT_TRUE(load(config));
    ASSERT_TRUE(config.saveIni());
    std::string expected = START_FILE;
    // The start file has an empty language, but the load has chosen English since, so the save
    // writes en. The 10 is the length of the replaced text: nine characters up to the equals sign
    // and the line break.
    expected.replace(expected.find("language=\n"), 10, "language=en\n");
    EXPECT_EQ(readFile("config/config.ini"), expected);
}

TEST_F(ConfigTest, UnknownLanguageCodeFallsBackToEnglish)
{
    writeFile("config/config.ini", "[game]\nlanguage=xx\n");
    Config config;
    ASSERT_TRUE(load(config));
    EXPECT_EQ(config.languageIndex, 0);
    EXPECT_TRUE(logContains("ERROR  : Unknown language: xx. Defaulting to english"));
    // The save makes the fallback lasting: xx is replaced in the file, so the next start reads a
    // known code.
    ASSERT_TRUE(config.saveIni());
    EXPECT_NE(readFile("config/config.ini").find("language=en\n"), std::string::npos);
}

// No unlock query is registered here, which counts as locked. The flag is set to true before the
// load so that the test proves it is cleared, not merely left at its start value.
TEST_F(ConfigTest, HardModeStaysOffWhileLocked)
{
    writeFile("config/config.ini", "[gamemode]\nhardmode=true\n");
    Config config;
    config.gameModes[GAME_HARD_MODE] = true;
    ASSERT_TRUE(load(config));
    EXPECT_FALSE(config.gameModes[GAME_HARD_MODE]);
    ASSERT_TRUE(config.saveIni());
    // The save writes the mode in effect, so the true that stood in the file becomes false.
    EXPECT_NE(readFile("config/config.ini").find("[gamemode]\nhardmode=false\n"), std::string::npos);
}

// The unlocks are the game's: the settings ask them through the registered query, and only when the key
// reads true.
std::vector<std::string> unlockQuestions;
// Notes each key it is asked for, so a test can compare what was asked and how often. The list is
// shared with answerLocked and has to be cleared before each case.
bool answerUnlocked(const std::string& key)
{
    unlockQuestions.push_back(key);
    return true;
}
// Records the key although it refuses, which tells a refused question from one that was not asked.
bool answerLocked(const std::string& key)
{
    unlockQuestions.push_back(key);
    return false;
}

TEST_F(ConfigTest, HardModeFollowsTheRegisteredUnlockQuery)
{
    struct Case {
        const char* name;
        const char* key;
        Config::UnlockQuery query;
        bool on;
        // The exact questions expected during the load; an empty list demands that the query is
        // not called at all.
        std::vector<std::string> asked;
    };
    // Hard mode goes on only when the key reads true and a registered query agrees. In the last
    // case the query would agree, but the key reads false, so it is not asked and the list stays
    // empty.
    const Case cases[] = {
        { "unlocked", "true", answerUnlocked, true, { "hard_mode" } },
        { "locked", "true", answerLocked, false, { "hard_mode" } },
        { "no query", "true", nullptr, false, {} },
        { "switched off", "false", answerUnlocked, false, {} },
    };
    for (const Case& c : cases) {
        writeFile("config/config.ini", std::string("[gamemode]\nhardmode=") + c.key + "\n");
        unlockQuestions.clear();
        // Has to come before the load, which is where the question is asked. Passing null removes
        // the query of the case before.
        Config::setUnlockQuery(c.query);
        Config config;
        ASSERT_TRUE(load(config)) << c.name;
        EXPECT_EQ(config.gameModes[GAME_HARD_MODE], c.on) << c.name;
        EXPECT_EQ(unlockQuestions, c.asked) << c.name;
        ASSERT_TRUE(config.saveIni()) << c.name;
        // A refused wish is not kept: after the save the file says false, so a later unlock does
        // not switch the mode on by itself.
        const std::string saved = std::string("[gamemode]\nhardmode=") + (c.on ? "true" : "false");
        EXPECT_NE(readFile("config/config.ini").find(saved), std::string::npos) << c.name;
    }
}

// The fault is in the third line, after a valid windowSizeX=800. A broken file does not count even
// in part: the width is neither 800 nor the 1024 of a readable file without that key, but the 1280
// of a first start.
TEST_F(ConfigTest, FileThatDoesNotParseLeavesTheStartValues)
{
    writeFile("config/config.ini", "[graphics]\nwindowSizeX=800\n[game\n");
    Config config;
    EXPECT_FALSE(load(config));
    EXPECT_EQ(config.windowSizeX, 1280);
    EXPECT_EQ(config.languageIndex, 0);
    EXPECT_TRUE(logContains("ERROR  : Config::loadIni ./config/config.ini:3 unmatched '['"));
    EXPECT_TRUE(logContains("INFO   :  Could not open config.ini. Using defaults..."));
    // The legacy file is only looked for when no settings file exists.
    EXPECT_FALSE(logContains("checking for legacy config file"));
}

TEST_F(ConfigTest, SaveFailsWhenTheFolderCannotBeMade)
{
    // A plain file of this name keeps the folder from being made. Saving and loading both need the
    // folder, so both fail, each with a message of its own.
    writeFile("config", "a file where the folder should be");
    Config config;
    EXPECT_FALSE(config.saveIni());
    EXPECT_TRUE(logContains("ERROR  : Config::saveIni Unable to create directory: ./config"));
    EXPECT_FALSE(config.loadIni());
    EXPECT_TRUE(logContains("ERROR  : Config::loadIni Unable to create path: ./config"));
}

TEST_F(ConfigTest, ChosenLanguageDoesNotChangeHowNumbersAreWritten)
{
    Config config;
    config.setLanguage(1); // German writes 1,5 and 1.920 in its own number format
    config.gamma = 1.5f;
    config.windowSizeX = 1920;
    ASSERT_TRUE(config.saveIni());
    const std::string file = readFile("config/config.ini");
    // The line break belongs to the searched text: it proves that the number ends there, so 1.50
    // or 1920.0 would not pass.
    EXPECT_NE(file.find("gamma=1.5\n"), std::string::npos);
    EXPECT_NE(file.find("windowSizeX=1920\n"), std::string::npos);
    // Parsing numbers can depend on the locale as much as writing them. A second object therefore
    // reads the file back while German is still the language chosen last.
    Config again;
    again.languageIndex = 1;
    ASSERT_TRUE(again.loadIni());
    EXPECT_EQ(again.gamma, 1.5f);
    EXPECT_EQ(again.windowSizeX, 1920);
}

// The languageChanged flag is raised only when a language was installed before and the new index
// differs from it: none to 0 leaves it off, 0 to 0 as well, and 0 to 2 sets it.
TEST_F(ConfigTest, LanguageChangeRequests)
{
    Config config;
    config.setLanguage(0); // the first choice after start-up
    EXPECT_FALSE(config.languageChanged);
    config.setLanguage(0);
    EXPECT_FALSE(config.languageChanged);
    config.setLanguage(2);
    EXPECT_TRUE(config.languageChanged);
    EXPECT_EQ(config.languageIndex, 2);
    EXPECT_TRUE(logContains("DEBUG  : Config::setLanguage Set language to fr - 2"));

    // An index outside 0 to 13 is kept, installs nothing and is saved as an empty code.
    config.setLanguage(-3);
    EXPECT_EQ(config.languageIndex, -3);
    // The index -3 has no code, so nothing stands between "to" and the dash, which leaves two
    // spaces in the message.
    EXPECT_TRUE(logContains("DEBUG  : Config::setLanguage Set language to  - -3"));
    ASSERT_TRUE(config.saveIni());
    EXPECT_NE(readFile("config/config.ini").find("language=\n"), std::string::npos);
}

// --- Values read from a file are range-checked --------------------------------------------------------

TEST_F(ConfigTest, IniValuesThatWouldBreakTheGameAreCorrected)
{
    struct Case {
        const char* file;
        const char* warning;
        // Runs right after the load because some checks also ask the resource manager, whose
        // volumes the next case overwrites. They show that the corrected volume is passed on, not
        // the one in the file.
        std::function<bool(const Config&)> check;
    };
    // Two kinds of correction: a window size is raised to its minimum and a volume moved to the
    // nearer end of its range, while zoom, gamma and minimap scale, which have to be above zero,
    // go back to their defaults. In the first case the width 100 becomes 640, and the absent
    // height takes 768 without needing a correction.
    const Case cases[] = {
        { "[graphics]\nwindowSizeX=100\n", "graphics.windowSizeX 100 is below 640, using 640",
            [](const Config& c) { return c.windowSizeX == 640 && c.windowSizeY == 768; } },
        { "[graphics]\nwindowSizeX=0\nwindowSizeY=-5\n", "graphics.windowSizeY -5 is below 360, using 360",
            [](const Config& c) { return c.windowSizeX == 640 && c.windowSizeY == 360; } },
        { "[audio]\nmusicVolume=-3\n", "audio.musicVolume -3 is outside 0 to 100, using 0",
            [](const Config& c) { return c.musicVolume == 0.0f && ResourceManager::getMusicVolume() == 0.0f; } },
        { "[audio]\nsfxVolume=250\n", "audio.sfxVolume 250 is outside 0 to 100, using 100",
            [](const Config& c) { return c.sfxVolume == 100.0f && ResourceManager::getEffectsVolume() == 100.0f; } },
        { "[graphics]\nviewZoom=0\n", "graphics.viewZoom 0 is not a positive number",
            [](const Config& c) { return c.viewZoom == 17.0f / 11.0f; } },
        { "[graphics]\ngamma=-1\n", "graphics.gamma -1 is not a positive number, using 1",
            [](const Config& c) { return c.gamma == 1.0f; } },
        { "[graphics]\nminimapScale=-0.5\n", "graphics.minimapScale -0.5 is not a positive number, using 1",
            [](const Config& c) { return c.minimapScale == 1.0f; } },
    };
    for (const auto& c : cases) {
        writeFile("config/config.ini", c.file);
        Config config;
        // Calls loadIni itself, whose name starts the warnings. The legacy path makes the same
        // corrections but reports them as Config::loadLegacy.
        ASSERT_TRUE(config.loadIni()) << c.file;
        EXPECT_TRUE(c.check(config)) << c.file;
        EXPECT_TRUE(logContains(std::string("WARNING: Config::loadIni: ") + c.warning)) << c.file;
    }

    // Values at the limits are kept without a word.
    writeFile("config/config.ini",
        "[audio]\nmusicVolume=0\nsfxVolume=100\n[graphics]\nwindowSizeX=640\nwindowSizeY=360\ngamma=0.01\n");
    // The log still holds the warnings of the cases above, which would fail the last check. The
    // logger is shut down first so that the file is not removed while in use, then started again
    // with an empty one.
    Log::shutdown();
    std::filesystem::remove(folder / "logs/log.log");
    Log::init();
    Config config;
    ASSERT_TRUE(config.loadIni());
    EXPECT_EQ(config.windowSizeX, 640);
    EXPECT_EQ(config.windowSizeY, 360);
    EXPECT_EQ(config.gamma, 0.01f);
    EXPECT_FALSE(logContains("WARNING"));
}

// --- The legacy binary settings file ------------------------------------------------------------------

struct LegacyFields {
    // Version 34 is the one these tests see migrated; 35 is refused as the current version and 7
    // as too old. The values below differ from the start values of Config, so a field that is not
    // taken over is noticed.
    int32_t version = 34;
    float musicVolume = 30.0f;
    float sfxVolume = 70.0f;
    int32_t windowSizeX = 1600;
    int32_t windowSizeY = 900;
    float viewZoom = 2.0f;
    float gamma = 1.25f;
    int32_t language = 2;
};

// Packs the fields one after another without padding, in the order the legacy file has them. The
// struct cannot be written in one piece, since groups of one-byte flags lie between its numbers.
std::string legacyBytes(const LegacyFields& f)
{
    std::string bytes;
    // Appends the bytes of the value as they lie in memory, with the width of its type, so the
    // type passed in decides the layout: an integer field has to be an int32_t, not whatever a
    // plain expression gives.
    auto raw = [&](const auto& value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof(value)); };
    raw(f.version);
    raw(f.musicVolume);
    raw(f.sfxVolume);
    // The length is passed along because a string made from the literal alone would end at the
    // first zero byte, here before its first character.
    bytes += std::string("\x00\x00\x01", 3); // particles off, archive off, full screen on
    raw(f.windowSizeX);
    raw(f.windowSizeY);
    raw(f.viewZoom);
    raw(f.gamma);
    // post-processing, vertex arrays, menu tips, vertical sync, in-game tips, cumulative text, net info,
    // perfect pixel scaling, reserved, DirectInput
    bytes += std::string("\x01\x00\x00\x00\x00\x01\x00\x01\x01\x01", 10);
    raw(f.language);
    // Two little-endian 32-bit numbers, the block version 7 and the chat key 24, with no slots
    // after them. The settings are migrated all the same, so they do not depend on a complete
    // input block.
    bytes += std::string("\x07\x00\x00\x00\x18\x00\x00\x00", 8); // the start of the input block
    return bytes;
}

TEST_F(ConfigTest, LegacyFileIsMigratedOnceAndDeleted)
{
    const std::string bytes = legacyBytes({});
    // Adds up to 12 bytes for version and volumes, 3 flags, 8 for the window, 8 for zoom and
    // gamma, 10 flags, 4 for the language and 8 for the input block. A changed width stops the
    // test here, before shifted fields give puzzling values further down.
    ASSERT_EQ(bytes.size(), 53u);
    writeFile("tarnvel.cfg", bytes);
    Config config;
    ASSERT_TRUE(load(config));

    EXPECT_EQ(config.musicVolume, 30.0f);
    EXPECT_EQ(config.sfxVolume, 70.0f);
    // All twelve flags checked here are the opposite of their start values, so one that is skipped
    // shows up.
    EXPECT_FALSE(config.particlesEnabled);
    EXPECT_FALSE(config.loadFromArchive);
    EXPECT_TRUE(config.fullScreen);
    EXPECT_EQ(config.windowSizeX, 1600);
    EXPECT_EQ(config.windowSizeY, 900);
    EXPECT_EQ(config.viewZoom, 2.0f);
    EXPECT_EQ(config.gamma, 1.25f);
    EXPECT_TRUE(config.postProcessingEnabled);
    EXPECT_FALSE(config.useVertexArrays);
    EXPECT_FALSE(config.enableMenuToolTips);
    EXPECT_FALSE(config.verticalSync);
    EXPECT_FALSE(config.enableInGameTooltips);
    EXPECT_TRUE(config.cumulativeCombatText);
    EXPECT_FALSE(config.drawNetInformation);
    EXPECT_TRUE(config.forcePerfectPixelScaling);
    EXPECT_TRUE(config.supportDirectInput);
    EXPECT_EQ(config.languageIndex, 2);
    EXPECT_FALSE(config.languageChanged);
    // Not in the legacy file: they keep their start values.
    EXPECT_EQ(config.minimapScale, 1.0f);
    EXPECT_FALSE(config.gameModes[GAME_HARD_MODE]);
    EXPECT_FALSE(config.quickCast[0]);

    EXPECT_TRUE(EJoystick::supportDirectInput);
    EXPECT_EQ(ResourceManager::getMusicVolume(), 30.0f);
    EXPECT_EQ(ResourceManager::getEffectsVolume(), 70.0f);
    EXPECT_TRUE(messagesInOrder({
        "INFO   : Config::load./config/config.ini not found, checking for legacy config file...",
        "DEBUG  : Config::setLanguage Set language to fr - 2",
        "INFO   : Config::load Successfully loaded legacy configuration file.",
    }));
    EXPECT_TRUE(logContains("Input::upgradeLegacyBinds"));
    // With the legacy file gone and config.ini in place, the next start takes the ordinary path,
    // so the migration happens once.
    EXPECT_FALSE(std::filesystem::exists(folder / "tarnvel.cfg"));
    // Written before the legacy file went.
    EXPECT_NE(readFile("config/config.ini").find("language=fr\n"), std::string::npos);
    EXPECT_NE(readFile("config/config.ini").find("windowSizeX=1600\n"), std::string::npos);
    // The binds go to a file of their own during the same load, so keeping them does not depend on
    // a later save by the caller.
    EXPECT_TRUE(std::filesystem::exists(folder / "config/input.ini"));
}

// A whole legacy file: the settings of legacyBytes, then an input block of version 7 in which every slot
// has key keys[n] and pad button n on action n (chat: chatKey).
std::string legacyFileWithBinds(int32_t chatKey, const std::array<int32_t, ACTION_CHAT>& keys)
{
    std::string bytes = legacyBytes({});
    bytes.resize(bytes.size() - 8); // the start of the input block, written again below
    auto raw = [&](const auto& value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof(value)); };
    raw(int32_t { 7 });
    raw(chatKey);
    // Each slot is a head of 16 bytes followed by 24 bytes per action: two pad binds of 10 bytes
    // and a key of 4. The inner loop stops before ACTION_CHAT because chat has a single key for
    // all slots, written once ahead of them.
    for (int slot = 0; slot < 4; ++slot) {
        bytes += std::string("\x01\x00", 2); // enabled, on the keyboard
        raw(int32_t { 0 }); // joystick id
        bytes += std::string("\x00\x00", 2); // unused, no Steam controller
        raw(int64_t { 0 }); // Steam handle
        for (int action = 0; action < ACTION_CHAT; ++action) {
            bytes += std::string("\x00\x00", 2);
            raw(int32_t { 0 });
            raw(int32_t { action }); // primary pad button
            bytes += std::string("\x00\x00", 2);
            raw(int32_t { 0 });
            raw(int32_t { action }); // second pad bind: the same
            raw(keys[action]);
        }
    }
    return bytes;
}

// Start-up as the entry function runs it: Config::load with the Input, then Input::load.
TEST_F(ConfigTest, StartUpWithALegacyFileKeepsThePlayersBinds)
{
    // Q, W, E, R ... instead of the built-in keys.
    const std::array<int32_t, ACTION_CHAT> keys { 16, 22, 4, 17, 19, 24, 20, 8, 14, 15, 11, 12, 13, 10 };
    const int32_t chatKey = 25; // Z
    writeFile("tarnvel.cfg", legacyFileWithBinds(chatKey, keys));

    // Goes through every controller because the file gave all slots the same binds. The text in
    // when tells the two starts apart in a failure message.
    auto expectLegacyBinds = [&](const Input& input, const char* when) {
        for (const InputController& c : input.controllers) {
            EXPECT_TRUE(c.enabled) << when;
            for (int action = 0; action < ACTION_CHAT; ++action) {
                EXPECT_EQ(c.keyboardBinds[action].key, keys[action]) << when << " action " << action;
                // The file used the action number as the button number, so a bind that lands on
                // the wrong action differs at once.
                EXPECT_EQ(c.gamepadBinds[action].button, action) << when << " action " << action;
            }
            EXPECT_EQ(c.keyboardBinds[ACTION_CHAT].key, chatKey) << when;
        }
    };
    {
        // This block is the first start. Both objects end with it, so the second start below can
        // know the binds only from the files.
        Config config;
        Input input;
        ASSERT_TRUE(config.load(input));
        // Runs after the migration in the same start and reads the binds from their file. The
        // migration must have saved them by now, or they would not survive this call.
        input.load();
        expectLegacyBinds(input, "first start");
        EXPECT_EQ(config.windowSizeX, 1600);
        EXPECT_FALSE(std::filesystem::exists(folder / "tarnvel.cfg"));
        // What the entry function saves next changes nothing.
        ASSERT_TRUE(config.saveIni());
        ASSERT_TRUE(input.save());
    }
    // The second start finds no legacy file and goes through the ordinary settings files; the
    // binds and the width of 1600 have to come out the same.
    Config config;
    Input input;
    ASSERT_TRUE(config.load(input));
    input.load();
    expectLegacyBinds(input, "next start");
    EXPECT_EQ(config.windowSizeX, 1600);
}

TEST_F(ConfigTest, LegacyFileStaysWhenTheMigratedSettingsCannotBeSaved)
{
    writeFile("tarnvel.cfg", legacyBytes({}));
    writeFile("config", "a file where the settings folder should be");
    Config config;
    Input input;
    // The load still succeeds, as the migrated values are in effect for this run. Only the
    // deletion is held back: the legacy file is the one lasting copy of the settings while the new
    // file cannot be written.
    EXPECT_TRUE(config.load(input));
    EXPECT_EQ(config.windowSizeX, 1600);
    EXPECT_TRUE(std::filesystem::exists(folder / "tarnvel.cfg"));
    EXPECT_TRUE(logContains("WARNING: Config::load: the migrated settings could not be saved; keeping the legacy "
                            "config file 'tarnvel.cfg' for the next start"));
}

TEST_F(ConfigTest, LegacyFilesThatCannotBeMigratedAreDeletedAndIgnored)
{
    LegacyFields current;
    current.version = 35;
    LegacyFields older;
    older.version = 7;
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // Byte 17 lies in the middle of the window width, which starts at 15, and byte 43 in the
    // middle of the language, which starts at 41; the two cuts are reported differently. The two
    // bytes of the "no version" case are the first half of a little-endian 34, too few to be read
    // as a version.
    const Case cases[] = {
        { "cut inside the window size", legacyBytes({}).substr(0, 17),
            "INFO   : Config::load Could not load legacy configuration file with version: 34" },
        { "cut inside the language", legacyBytes({}).substr(0, 43),
            "WARNING: Config::loadLegacy: the legacy config file ends before its settings do; ignoring it" },
        { "current version", legacyBytes(current),
            "ERROR  : Config::load Legacy config file version impossibly matches current version." },
        { "older version", legacyBytes(older),
            "INFO   : Config::load Could not load legacy configuration file with version: 7" },
        { "no version", std::string("\x22\x00", 2),
            "INFO   : Config::load Legacy config file 'tarnvel.cfg' is too short to hold a version." },
        { "empty", std::string(),
            "INFO   : Config::load Legacy config file 'tarnvel.cfg' is too short to hold a version." },
    };
    for (const auto& c : cases) {
        writeFile("tarnvel.cfg", c.bytes);
        // Reset for each case so that a flag taken from a rejected file would show in the check
        // below.
        EJoystick::supportDirectInput = false;
        Config config;
        EXPECT_FALSE(load(config)) << c.name;
        EXPECT_TRUE(logContains(c.message)) << c.name;
        EXPECT_TRUE(logContains("INFO   :  Could not open config.ini. Using defaults...")) << c.name;
        // Nothing read before the cut may stay. The file cut inside its language already held 30
        // for the music, 1600 for the width and DirectInput switched on, yet the start values have
        // to be seen.
        EXPECT_EQ(config.musicVolume, 50.0f) << c.name;
        EXPECT_EQ(config.windowSizeX, 1280) << c.name;
        EXPECT_TRUE(config.fullScreen == false && config.particlesEnabled) << c.name;
        EXPECT_FALSE(EJoystick::supportDirectInput) << c.name;
        EXPECT_EQ(config.languageIndex, 0) << c.name;
        // An unusable file is deleted too, so the next start does not try it again.
        EXPECT_FALSE(std::filesystem::exists(folder / "tarnvel.cfg")) << c.name;
    }
}

TEST_F(ConfigTest, LegacyFileIsLeftAloneWhenSettingsExist)
{
    writeFile("config/config.ini", "[graphics]\nwindowSizeX=800\n");
    writeFile("tarnvel.cfg", legacyBytes({}));
    Config config;
    ASSERT_TRUE(load(config));
    // The settings file wins with 800 over the 1600 of the legacy file, which is neither read nor
    // deleted.
    EXPECT_EQ(config.windowSizeX, 800);
    EXPECT_TRUE(std::filesystem::exists(folder / "tarnvel.cfg"));
}

TEST_F(ConfigTest, LegacyLanguageOutsideTheListIsKeptUntilTheNextStart)
{
    // Index 20 has no language code. It stays in the field for this run and is saved as an empty
    // code; the next load finds that empty code, reports it as unknown and falls back to index 0.
    LegacyFields fields;
    fields.language = 20;
    writeFile("tarnvel.cfg", legacyBytes(fields));
    Config config;
    ASSERT_TRUE(load(config));
    EXPECT_EQ(config.languageIndex, 20);
    ASSERT_TRUE(config.saveIni());
    EXPECT_NE(readFile("config/config.ini").find("language=\n"), std::string::npos);

    Config next;
    ASSERT_TRUE(load(next));
    EXPECT_EQ(next.languageIndex, 0);
    EXPECT_TRUE(logContains("ERROR  : Unknown language: . Defaulting to english"));
}

TEST_F(ConfigTest, LegacyValuesThatWouldBreakTheGameAreCorrected)
{
    LegacyFields fields;
    fields.windowSizeX = 0;
    fields.windowSizeY = 200;
    // NaN compares false with everything, so a test for "below 0 or above 100" alone would let it
    // through. It has no nearer end of the range either, so it becomes the default 50, while the
    // -1 of the effects volume is moved to 0.
    fields.musicVolume = std::numeric_limits<float>::quiet_NaN();
    fields.sfxVolume = -1.0f;
    // Infinity is greater than zero but still refused: the zoom has to be a finite number as well.
    fields.viewZoom = std::numeric_limits<float>::infinity();
    fields.gamma = std::numeric_limits<float>::quiet_NaN();
    writeFile("tarnvel.cfg", legacyBytes(fields));
    Config config;
    ASSERT_TRUE(load(config));
    EXPECT_EQ(config.windowSizeX, 640);
    EXPECT_EQ(config.windowSizeY, 360);
    EXPECT_EQ(config.musicVolume, 50.0f);
    EXPECT_EQ(config.sfxVolume, 0.0f);
    EXPECT_EQ(config.viewZoom, 17.0f / 11.0f);
    EXPECT_EQ(config.gamma, 1.0f);
    // The correction comes before the volume is handed on, so the resource manager does not end up
    // with the NaN.
    EXPECT_EQ(ResourceManager::getMusicVolume(), 50.0f);
    EXPECT_TRUE(logContains("WARNING: Config::loadLegacy: graphics.windowSizeX 0 is below 640, using 640"));
    EXPECT_TRUE(logContains("WARNING: Config::loadLegacy: audio.musicVolume nan is outside 0 to 100, using 50"));
    EXPECT_TRUE(logContains("WARNING: Config::loadLegacy: graphics.viewZoom inf is not a positive number"));
}

} // namespace

namespace {

// A window is centred on the screen and never starts above or left of it: one of the screen's own size lies at
// its corner, a smaller one in its middle, and one larger than the screen at the corner as well.
TEST(ConfigWindowPlaceTest, TheWindowLiesOnTheScreenWhole)
{
    struct Case {
        const char* what;
        // The sizes are unsigned: for a window larger than the screen a plain subtraction would
        // wrap round to a huge number instead of going below zero.
        unsigned screenW, screenH, windowW, windowH;
        std::array<int, 2> place;
    };
    // Each axis is placed by itself at half of the space left over, or at 0 when there is none.
    // The smaller window gets (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 = 180; the one that is
    // only wider gets 0 across and (1024 - 720) / 2 = 152 down.
    const Case cases[] = {
        { "the screen's own size", 1280, 720, 1280, 720, { 0, 0 } },
        { "smaller", 1920, 1080, 1280, 720, { 320, 180 } },
        { "larger than the screen", 1280, 720, 1600, 900, { 0, 0 } },
        { "wider only", 1280, 1024, 1920, 720, { 0, 152 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Config::windowPositionOnScreen(c.screenW, c.screenH, c.windowW, c.windowH), c.place) << c.what;
}

} // namespace

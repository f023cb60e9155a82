// The unlocks menu without a display: the card order and the pages, the controller cursor and confirm on any
// slot, the mouse, the page slide, the banner's phases and its bar, and the card texts in the catalogue.
#include "ui/ProgressionGui.h"
#include "base/Translation.h"
#include "input/Input.h"
#include "progression/Stats.h"
#include "support/TempFolderTest.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/View.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <set>
#include <sstream>

namespace {

// Maps pointer pixels one to one onto a 640 x 360 view; never drawn into.
class MappingTarget : public sf::RenderTarget {
public:
    sf::Vector2u getSize() const override { return { 640, 360 }; }
};

class ProgressionGuiTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Stats::reset();
        Stats::buildUnlockTable();
        gui.pointer = [this] { return pointer; };
        for (InputController& slot : input.controllers)
            slot.enabled = true;
    }
    void TearDown() override
    {
        Stats::reset();
        std::locale::global(std::locale::classic());
        TempFolderTest::TearDown();
    }

    // One step of the menu, as the owner runs it: input first while open.
    bool step(bool open = true)
    {
        if (open)
            gui.handleInput(input);
        sf::View view(sf::FloatRect(0.0f, 0.0f, 640.0f, 360.0f));
        const bool stillOpen = gui.step(target, view, open);
        for (InputController& slot : input.controllers)
            slot.previousActions = slot.currentActions;
        return stillOpen;
    }
    // The action goes down on the slot for one step, then up for one step.
    void tap(int action, int slot = 0)
    {
        input.controllers[slot].currentActions.set(action);
        step();
        input.controllers[slot].currentActions.reset(action);
        step();
    }
    std::vector<std::string> cardKeys() const
    {
        std::vector<std::string> keys;
        for (const auto& [key, unlock] : gui.cardList)
            keys.push_back(key);
        return keys;
    }

    MappingTarget target;
    Input input;
    ProgressionPointer pointer { { 5, 350 }, false };
    ProgressionGui gui;
};

TEST_F(ProgressionGuiTest, CardsSortByLockThenGroupThenKindThenLevelTwelveToAPage)
{
    step();
    const std::vector<std::string> keys = cardKeys();
    ASSERT_EQ(keys.size(), 39u);
    const std::vector<std::string> firstPage = { "experienced", "survivor", "strong", "nimble", "bookworm",
        "illiterate", "merchant", "ascetic", "farsighted", "snakeeater", "wanted", "potion_addict" };
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 12), firstPage);
    // After the 22 progression backgrounds come the 7 condition ones, then the classes by level, the four music
    // themes (in no particular order among themselves), the game mode and the specials, progression first.
    EXPECT_EQ(keys[21], "faithless");
    EXPECT_EQ(std::set<std::string>(keys.begin() + 22, keys.begin() + 29),
        (std::set<std::string> { "tinkerer", "death", "knight_armored", "rogue_boomerang", "mage_heirloom",
            "wildling_weapon", "houndmaster_flail" }));
    EXPECT_EQ(std::vector<std::string>(keys.begin() + 29, keys.begin() + 32),
        (std::vector<std::string> { "wildling", "random", "ranger" }));
    EXPECT_EQ(std::set<std::string>(keys.begin() + 32, keys.begin() + 36),
        (std::set<std::string> { "music_cave", "music_forest", "music_catacombs", "music_rift" }));
    EXPECT_EQ(std::vector<std::string>(keys.end() - 3, keys.end()),
        (std::vector<std::string> { "hard_mode", "dummy", "boss_trophy" }));
    EXPECT_EQ(gui.lastPage(), 3);
    EXPECT_EQ(gui.pageLabel.getString().toAnsiString(), "Page 1/4");
    EXPECT_EQ(gui.elementAt(0, 1), "experienced");
    EXPECT_EQ(gui.elementAt(2, 4), "potion_addict");
    EXPECT_EQ(gui.elementAt(3, 0), "button_sort");
    gui.page = 3;
    EXPECT_EQ(gui.elementAt(2, 1), "boss_trophy");
    EXPECT_EQ(gui.elementAt(0, 2), "");
    gui.page = 0;

    // Unlocked first; the sort button (by controller) puts the locked ones first and returns to page 0.
    Stats::unlock("hard_mode");
    Stats::unlock("survivor");
    gui.sortCards();
    EXPECT_EQ(gui.cardList[0].first, "survivor");
    EXPECT_EQ(gui.cardList[1].first, "hard_mode");
    gui.cursorColumn = 3;
    tap(ACTION_JUMP);
    EXPECT_EQ(gui.sortMode, 1);
    EXPECT_EQ(gui.sortLabel.getString().toAnsiString(), "Locked First");
    EXPECT_EQ(gui.cardList[37].first, "survivor");
    EXPECT_EQ(gui.cardList[38].first, "hard_mode");
}

TEST_F(ProgressionGuiTest, ControllerCursorMovesWithinTheButtonRowAndTheCardRows)
{
    step();
    struct Move {
        int column, row, action, expectedColumn, expectedRow;
    };
    const Move moves[] = {
        { 3, 0, ACTION_DOWN, 2, 1 }, // the button row is wider than the card rows
        { 2, 1, ACTION_UP, 3, 0 }, // back up lands on the sort button
        { 1, 1, ACTION_UP, 1, 0 },
        { 2, 1, ACTION_RIGHT, 2, 1 }, // right stops at column 2 in the card rows
        { 3, 0, ACTION_RIGHT, 3, 0 }, // and at column 3 in the button row
        { 0, 2, ACTION_LEFT, 0, 2 },
        { 1, 2, ACTION_LEFT, 0, 2 },
        { 1, 4, ACTION_DOWN, 1, 4 },
        { 1, 0, ACTION_UP, 1, 0 },
    };
    for (const Move& move : moves) {
        gui.cursorColumn = move.column;
        gui.cursorRow = move.row;
        tap(move.action, 3);
        EXPECT_EQ(gui.cursorColumn, move.expectedColumn) << move.column << "," << move.row << " action " << move.action;
        EXPECT_EQ(gui.cursorRow, move.expectedRow) << move.column << "," << move.row << " action " << move.action;
        EXPECT_FALSE(gui.mouseMode);
        EXPECT_EQ(gui.selectedElement, gui.elementAt(gui.cursorColumn, gui.cursorRow));
    }
}

TEST_F(ProgressionGuiTest, ControllerConfirmClicksOnlyWhenReleasedOverTheElementItWasPressedOn)
{
    step();
    // Previous on page 0 is grey: the confirm goes nowhere.
    gui.cursorColumn = 1;
    tap(ACTION_MELEE, 1);
    EXPECT_EQ(gui.page, 0);

    // Pressed on "next", moved away, released on "sort": nothing; "next" stays pressed.
    gui.cursorColumn = 2;
    input.controllers[2].currentActions.set(ACTION_RANGE);
    step();
    EXPECT_EQ(gui.pressedElement, "button_next");
    input.controllers[0].currentActions.set(ACTION_RIGHT);
    step();
    input.controllers[0].currentActions.reset(ACTION_RIGHT);
    input.controllers[2].currentActions.reset(ACTION_RANGE);
    step();
    EXPECT_EQ(gui.page, 0);
    EXPECT_EQ(gui.sortMode, 0);
    EXPECT_EQ(gui.pressedElement, "button_next");

    // Next, three times: the last page is the end.
    gui.cursorColumn = 2;
    for (int i = 0; i < 4; ++i)
        tap(ACTION_JUMP, 2);
    EXPECT_EQ(gui.page, 3);
    EXPECT_EQ(gui.slideDirection, 1);
    EXPECT_EQ(gui.pageLabel.getString().toAnsiString(), "Page 4/4");

    // Back closes the menu.
    gui.cursorColumn = 0;
    input.controllers[0].currentActions.set(ACTION_JUMP);
    EXPECT_TRUE(step());
    input.controllers[0].currentActions.reset(ACTION_JUMP);
    EXPECT_FALSE(step());
}

TEST_F(ProgressionGuiTest, MouseHoversAndClicksUntilItRestsThirtySteps)
{
    step();
    // Over the first card: it is selected and, once its flip-in is over, turns to its back.
    pointer.pixel = { 173, 102 };
    step();
    EXPECT_TRUE(gui.mouseMode);
    for (int i = 0; i < 24 + 15; ++i)
        step();
    EXPECT_EQ(gui.selectedElement, "experienced");
    EXPECT_EQ(gui.cursorColumn, 0);
    EXPECT_EQ(gui.cursorRow, 1);
    ProgressionCard& card = *gui.elements.at("experienced");
    EXPECT_FLOAT_EQ(card.flip, 1.0f);
    EXPECT_EQ(card.getFrame(), 3 + 4);

    // Press and release over "next": a click.
    pointer.pixel = { 362, 44 };
    step();
    pointer.leftDown = true;
    step();
    EXPECT_EQ(gui.pressedElement, "button_next");
    pointer.leftDown = false;
    step();
    EXPECT_EQ(gui.page, 1);
    // The first card turns back at 0.05 a step now that it is not selected.
    EXPECT_NEAR(card.flip, 0.9f, 1e-4f);

    // Resting for 30 steps ends mouse mode: hovering another button no longer selects it.
    for (int i = 0; i < 30; ++i)
        step();
    EXPECT_FALSE(gui.mouseMode);
    gui.mousePosition = { 194.0f, 44.0f };
    gui.doButton("button_back", 194.0f, 44.0f, 2, true);
    EXPECT_EQ(gui.selectedElement, "button_next");
}

TEST_F(ProgressionGuiTest, NewPageSlidesInFromTheRightWhileTheOldOneSlidesAway)
{
    step();
    gui.cursorColumn = 2;
    tap(ACTION_JUMP); // clicks in the step of the release
    step();
    // One step after the page change: the new cards are laid out 500 x (1 - 1/15) right of their slot, the old
    // ones 50 left of theirs.
    EXPECT_NEAR(gui.elements.at(gui.cardList[12].first)->position.x, 173.0f + 500.0f * (1.0f - 1.0f / 15.0f), 1e-3f);
    EXPECT_NEAR(gui.elements.at("experienced")->position.x, 173.0f - 50.0f, 1e-3f);
    EXPECT_EQ(gui.elements.at("experienced")->mode, ProgressionGui::MODE_SLIDING_AWAY);
    for (int i = 0; i < 15; ++i)
        step();
    EXPECT_NEAR(gui.elements.at(gui.cardList[12].first)->position.x, 173.0f, 1e-3f);
    for (int i = 0; i < 60; ++i)
        step();
    EXPECT_EQ(gui.elements.count("experienced"), 0u);
    // Closed: every element goes one step later.
    step(false);
    step(false);
    EXPECT_TRUE(gui.elements.empty());
}

TEST_F(ProgressionGuiTest, BannerPhasesAndTheBarFillFromThePointsBeforeToThePointsAfter)
{
    Stats::addPoints(330);
    gui.startBanner(90);
    std::vector<int32_t> phaseEnds;
    for (int i = 0; i < 400 && gui.bannerPhase < 4; ++i) {
        const int32_t phase = gui.bannerPhase;
        gui.stepBanner();
        if (gui.bannerPhase != phase)
            phaseEnds.push_back(i + 1);
    }
    // A phase ends when its count exceeds 20, 25, 180 and 30 steps.
    EXPECT_EQ(phaseEnds, (std::vector<int32_t> { 21, 21 + 26, 21 + 26 + 181, 21 + 26 + 181 + 31 }));

    struct Case {
        int32_t oldPoints, points, phase;
        float progress;
        float fraction;
        std::string text;
        float alpha;
    };
    const Case cases[] = {
        { 90, 330, 0, 0.5f, 0.9f, "90 / 100", 0.5f }, // fading in, still at the old points
        { 90, 330, 2, 0.0f, 0.9f, "90 / 100", 1.0f },
        { 90, 330, 2, 0.5f, 1.0f, "110 / 110", 1.0f }, // 210 on the dot: the level below it, full
        { 90, 330, 2, 1.0f, 3.0f / 124.0f, "3 / 124", 1.0f },
        { 90, 330, 3, 0.0f, 3.0f / 124.0f, "3 / 124", 1.0f },
        { 4400, 5000, 4, 0.0f, 1.0f, "MAX", 1.0f },
    };
    for (const Case& c : cases) {
        const ProgressionBar bar = progressionBarAt(c.oldPoints, c.points, c.phase, c.progress);
        EXPECT_NEAR(bar.fraction, c.fraction, 1e-4f) << c.phase << " " << c.progress;
        EXPECT_EQ(bar.text, c.text) << c.phase << " " << c.progress;
        EXPECT_FLOAT_EQ(bar.alpha, c.alpha);
    }
}

TEST_F(ProgressionGuiTest, CardTextsWrapAtBlanksAndAWordTooWideStaysWhole)
{
    // Six units a character: "Disciple of the" is 90 wide.
    const auto width = [](const std::string& s) { return 6.0f * static_cast<float>(s.size()); };
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        bool failed;
    };
    const Case cases[] = {
        { "Strong", { "Strong" }, false },
        { "Disciple of the Scholar", { "Disciple of", "the Scholar" }, false },
        { "Complete 3 floors with mortality armor.", { "Complete 3", "floors with", "mortality", "armor." }, false },
        { "Unbreakablecharacters", { "Unbreakablecharacters" }, true },
        { "A Unbreakablecharacters", { "A", "Unbreakablecharacters" }, true },
    };
    for (const Case& c : cases) {
        const WrappedCardText wrapped = wrapCardText(c.text, width);
        EXPECT_EQ(wrapped.lines, c.lines) << c.text;
        EXPECT_EQ(wrapped.failed, c.failed) << c.text;
    }
    std::string many;
    for (int i = 0; i < 30; ++i)
        many += "ab ";
    many += "averyveryverylongword";
    const WrappedCardText wrapped = wrapCardText(many, width);
    EXPECT_TRUE(wrapped.tooManyAttempts);
}

// Every card text of every language is cut at its blanks into lines that keep all its words in order, at a narrow
// card, the card's own width and a wide one; a line stays wider than the width only when it is a single word.
TEST_F(ProgressionGuiTest, EveryLanguagesCardTextsAreCutIntoWholeLinesAtSeveralWidths)
{
    std::filesystem::copy(std::filesystem::path(TARNVEL_RUN_DIR) / "locales", folder / "locales",
        std::filesystem::copy_options::recursive);
    // Six units a code point (UTF-8 continuation bytes take none).
    const auto width = [](const std::string& s) {
        const auto points = std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; });
        return 6.0f * static_cast<float>(points);
    };
    const auto words = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string word; in >> word;)
            out.push_back(word);
        return out;
    };
    for (const char* code : { "en", "de", "fr", "es", "ja", "ko", "zh", "ru", "pt", "pl", "tr", "th", "it", "cs" }) {
        ASSERT_TRUE(installLanguage(code)) << code;
        std::vector<std::string> texts;
        for (const auto& [key, unlock] : Stats::getUnlocks()) {
            texts.push_back(ProgressionGui::cardName(unlock));
            texts.push_back(ProgressionGui::cardRequirement(unlock));
        }
        for (const float maxWidth : { 40.0f, 87.0f, 160.0f })
            for (const std::string& text : texts) {
                const WrappedCardText wrapped = wrapCardText(text, width, maxWidth);
                const std::string where = std::string(code) + " at " + std::to_string(maxWidth) + ": " + text;
                EXPECT_FALSE(wrapped.tooManyAttempts) << where;
                std::vector<std::string> rejoined;
                for (std::size_t i = 0; i < wrapped.lines.size(); ++i) {
                    const std::vector<std::string> lineWords = words(wrapped.lines[i]);
                    ASSERT_FALSE(lineWords.empty()) << where;
                    // Too wide only as a word of its own, or where the cutting stopped at one: the last line,
                    // which starts with that word.
                    if (width(wrapped.lines[i]) >= maxWidth && lineWords.size() > 1) {
                        EXPECT_EQ(i + 1, wrapped.lines.size()) << where << " | " << wrapped.lines[i];
                        EXPECT_GE(width(lineWords[0]), maxWidth) << where << " | " << wrapped.lines[i];
                    }
                    rejoined.insert(rejoined.end(), lineWords.begin(), lineWords.end());
                }
                EXPECT_EQ(rejoined, words(text)) << where;
                const std::vector<std::string> all = words(text);
                EXPECT_EQ(wrapped.failed,
                    std::any_of(all.begin(), all.end(), [&](const std::string& w) { return width(w) >= maxWidth; }))
                    << where;
            }
    }
    ASSERT_TRUE(installLanguage("en"));
}

// The names and requirements come from the unlock table at run time, so the catalogue scan of the code cannot
// see them: every one a card shows has its entry.
TEST_F(ProgressionGuiTest, EveryCardTextIsInTheCatalogue)
{
    std::ifstream in(std::string(TARNVEL_SOURCE_DIR) + "/data/locales/en.po");
    std::stringstream catalogue;
    catalogue << in.rdbuf();
    const auto catalogued = [&](const std::string& text) {
        return catalogue.str().find("msgctxt \"Unlocks menu\"\nmsgid \"" + text + "\"\n") != std::string::npos;
    };
    for (const auto& [key, unlock] : Stats::getUnlocks()) {
        EXPECT_TRUE(catalogued(unlock.name)) << key;
        if (unlock.kind == UNLOCK_CONDITION)
            EXPECT_TRUE(catalogued(unlock.requirement)) << key;
        else
            EXPECT_EQ(ProgressionGui::cardRequirement(unlock),
                "Reach progression level " + std::to_string(unlock.level) + ".");
    }
    EXPECT_TRUE(catalogued("Reach progression level {1}."));
}

// The table is built at start-up, before the settings choose a language: a card is made when it is shown, in
// the language chosen by then, and a language change drops the cards made in the old one.
TEST_F(ProgressionGuiTest, CardsSpeakTheLanguageChosenAfterTheTableWasBuilt)
{
    writeFile("probe.po",
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
        "msgctxt \"Unlocks menu\"\nmsgid \"Experienced\"\nmsgstr \"Erfahren\"\n\n"
        "msgctxt \"Unlocks menu\"\nmsgid \"Reach progression level {1}.\"\nmsgstr \"Fortschrittsstufe {1} "
        "erreichen.\"\n");
    std::filesystem::create_directories(folder / "locales/de/LC_MESSAGES");
    ASSERT_EQ(std::system("msgfmt -o locales/de/LC_MESSAGES/de.mo probe.po"), 0);
    step();
    ASSERT_EQ(gui.elements.count("experienced"), 1u);

    ASSERT_TRUE(installLanguage("de"));
    const Unlock experienced = Stats::getUnlocks().at("experienced");
    EXPECT_EQ(experienced.name, "Experienced");
    EXPECT_EQ(ProgressionGui::cardName(experienced), "Erfahren");
    EXPECT_EQ(ProgressionGui::cardRequirement(experienced), "Fortschrittsstufe 1 erreichen.");
    gui.rebuildTexts();
    EXPECT_TRUE(gui.elements.empty());
}

} // namespace

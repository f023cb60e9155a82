// The end-of-run screen of a player menu without a window: how a card line types out, what the card says about
// a death, how wide a line may be, which parts each state shows, and how long the killer's icon stays.
#include "resources/ResourceManagerFixture.h"

#include "base/Translation.h"
#include "entity/EntityType.h"
#include "game/EngineTestSupport.h"
#include "game/PlayerMenus.h"
#include "progression/Stats.h"
#include "support/LocalesFolderTest.h"
#include "ui/PlayerMenu.h"
#include "ui/PlayerMenuGameOverCard.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int32_t RAT = static_cast<int32_t>(EntityType::RAT);
constexpr int32_t CRAWLER = static_cast<int32_t>(EntityType::CRAWLER);
constexpr int32_t SPIDER = static_cast<int32_t>(EntityType::SPIDER);

std::string utf8Of(const sf::String& text)
{
    const auto bytes = text.toUtf8();
    return std::string(bytes.begin(), bytes.end());
}

// Nothing reaches it: without sheets and a font the screen's draw stops before the target.
class NoTarget : public sf::RenderTarget {
public:
    sf::Vector2u getSize() const override { return { 640, 360 }; }
};

class PlayerMenuGameOverCardTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        Stats::reset();
        giveEngineLevel(engine);
        rogue = seatPlayer(engine, 0, CLASS_ROGUE);
        ASSERT_EQ(rogue->level, engine.currLevel.get());
        engine.attachPlayerMenu(0);
        menu().creationMode = false;
        rogue->runEnded = true;
        menu().endState = END_GAME_OVER;
    }
    void TearDown() override
    {
        Stats::reset();
        ResourceManagerFixture::TearDown();
    }

    PlayerMenu& menu() { return *engine.playerMenus[0]; }
    // One frame of the GUI pass over the menus.
    void drawFrame()
    {
        ASSERT_EQ(ResourceManager::getDefaultFont(), nullptr);
        drawPlayerMenus(engine.playerMenus, target);
    }

    GameEngine engine;
    std::shared_ptr<EnginePlayer> rogue;
    NoTarget target;
};

TEST_F(PlayerMenuGameOverCardTest, ALineTypesOutFromPaleRedToGrey)
{
    struct Case {
        int32_t ticks;
        int32_t start;
        int32_t end;
        std::string line;
        std::string shown;
        sf::Color colour;
    };
    const std::string cyrillic = "Замёрз"; // two bytes a letter
    const Case cases[] = {
        { 0, 0, 30, "Burned", "", sf::Color(255, 170, 170, 0) },
        { 15, 0, 30, "Burned", "Bur", sf::Color(242, 185, 185, 127) },
        { 29, 0, 30, "Burned", "Burne", sf::Color(229, 199, 199, 246) },
        { 30, 0, 30, "Burned", "Burned", sf::Color(228, 200, 200, 255) },
        // Long after its end a line has settled to grey.
        { 200, 0, 30, "Burned", "Burned", sf::Color(200, 200, 200, 255) },
        // Before its start a line is hidden and pale red.
        { 10, 35, 60, "1 Death as a Rogue", "", sf::Color(255, 170, 170, 0) },
        // Typing never stops inside a character: 3 of 12 bytes show one letter, not a letter and a half.
        { 5, 0, 20, cyrillic, "З", sf::Color(249, 177, 177, 63) },
        { 10, 0, 20, cyrillic, "Зам", sf::Color(242, 185, 185, 127) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.line << " at " << c.ticks);
        menu().endTicks = c.ticks;
        sf::Text text;
        menu().revealText(text, c.start, c.end, c.line);
        EXPECT_EQ(utf8Of(text.getString()), c.shown);
        EXPECT_EQ(text.getFillColor(), c.colour);
    }
}

TEST_F(PlayerMenuGameOverCardTest, TheCardNamesTheCauseAndCountsTheDeaths)
{
    Stats::setInteger("Rogue_deaths", 5);
    Stats::setInteger("Skeleton_deaths", 2);
    Stats::addDeathTo("Crawler", 3);
    struct Case {
        int32_t playerClass;
        int32_t characterClass;
        int32_t killer;
        int32_t damage;
        const char* cause;
        const char* classDeaths;
        const char* killerDeaths;
    };
    const Case cases[] = {
        { CLASS_ROGUE, CLASS_ROGUE, NO_KILLER, 2, "Burned", "5 Deaths as a Rogue", "" },
        { CLASS_ROGUE, CLASS_ROGUE, NO_KILLER, 3, "Frozen", "5 Deaths as a Rogue", "" },
        { CLASS_ROGUE, CLASS_ROGUE, NO_KILLER, 4, "Poisoned", "5 Deaths as a Rogue", "" },
        { CLASS_ROGUE, CLASS_ROGUE, NO_KILLER, 5, "Electrocuted", "5 Deaths as a Rogue", "" },
        { CLASS_ROGUE, CLASS_ROGUE, NO_KILLER, 6, "Corroded", "5 Deaths as a Rogue", "" },
        { CLASS_ROGUE, CLASS_ROGUE, NO_KILLER, 0, "Mysteriously Died", "5 Deaths as a Rogue", "" },
        { CLASS_ROGUE, CLASS_ROGUE, NO_KILLER, 7, "Mysteriously Died", "5 Deaths as a Rogue", "" },
        // A creature: its shown name on the card, its identifier in the statistics.
        { CLASS_ROGUE, CLASS_ROGUE, CRAWLER, 0, "Died to Rock Worm Larva", "5 Deaths as a Rogue",
            "3 Deaths to Rock Worm Larva" },
        { CLASS_KNIGHT, CLASS_KNIGHT, RAT, 2, "Died to Rat", "1 Death as a Knight", "0 Deaths to Rat" },
        // A fallen rogue in skeleton form counts the skeleton's deaths under the rogue's name.
        { CLASS_SKELETON, CLASS_ROGUE, RAT, 0, "Died to Rat", "2 Deaths as a Rogue", "0 Deaths to Rat" },
        { CLASS_RANGER, CLASS_RANGER, NO_KILLER, 2, "Burned", "1 Death as a Houndmaster", "" },
        { CLASS_WILDLING, CLASS_WILDLING, NO_KILLER, 2, "Burned", "1 Death as a Wildling", "" },
        // An unknown class has no name; an unassigned killer value no name and no deaths.
        { 9, 9, NO_KILLER, 2, "Burned", "1 Death as a ", "" },
        { CLASS_MAGE, CLASS_MAGE, 200, 0, "Died to ", "1 Death as a Mage", "0 Deaths to " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            ::testing::Message() << "class " << c.playerClass << " killer " << c.killer << " damage " << c.damage);
        const GameOverCardTexts texts = gameOverCardTexts(c.playerClass, c.characterClass, c.killer, c.damage);
        EXPECT_EQ(texts.cause, c.cause);
        EXPECT_EQ(texts.classDeaths, c.classDeaths);
        EXPECT_EQ(texts.killerDeaths, c.killerDeaths);
    }
}

TEST(PlayerMenuGameOverLineTest, ALongLineIsSqueezedToFiftyPixels)
{
    struct Case {
        float width;
        float scaleX;
    };
    const Case cases[] = { { 0.0f, 0.5f }, { 60.0f, 0.5f }, { 100.0f, 0.5f }, { 125.0f, 0.4f }, { 400.0f, 0.125f } };
    for (const Case& c : cases) {
        const sf::Vector2f scale = gameOverLineScale(c.width);
        EXPECT_FLOAT_EQ(scale.x, c.scaleX) << c.width;
        EXPECT_FLOAT_EQ(scale.y, 0.5f) << c.width;
        EXPECT_LE(c.width * scale.x, 50.0f) << c.width;
    }
}

TEST_F(PlayerMenuGameOverCardTest, EachStateShowsItsParts)
{
    struct Case {
        int32_t state;
        bool won;
        bool remote;
        bool closing;
        GameOverScreenParts parts;
    };
    const Case cases[] = {
        // The menu shown once more: only the prompt, also after a won run; none on a remote menu.
        { END_MENU_SHOWN, false, false, false, { false, false, false, true } },
        { END_MENU_SHOWN, true, false, false, { false, false, false, true } },
        { END_MENU_SHOWN, false, true, false, { false, false, false, false } },
        // The card with the counts and the prompt; a remote card has the cause and the icon only.
        { END_GAME_OVER, false, false, false, { true, true, false, true } },
        { END_GAME_OVER, false, true, false, { true, false, false, false } },
        // Confirmed: "Ready" while the card waits, not while it goes down; no prompt.
        { END_LEAVING_GAME_OVER, false, false, false, { true, true, true, false } },
        { END_LEAVING_GAME_OVER, false, false, true, { true, true, false, false } },
        // A won run has no card.
        { END_GAME_OVER, true, false, false, { false, false, false, true } },
        { END_LEAVING_GAME_OVER, true, false, false, { false, false, false, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
            << "state " << c.state << " won " << c.won << " remote " << c.remote << " closing " << c.closing);
        menu().endState = c.state;
        menu().closing = c.closing;
        engine.currLevel->victory = c.won;
        const GameOverScreenParts parts = gameOverScreenParts(menu(), c.remote);
        EXPECT_EQ(parts.card, c.parts.card);
        EXPECT_EQ(parts.deathCounts, c.parts.deathCounts);
        EXPECT_EQ(parts.ready, c.parts.ready);
        EXPECT_EQ(parts.prompt, c.parts.prompt);
    }
}

TEST_F(PlayerMenuGameOverCardTest, TheKillersIconStaysUntilResetAndOnlyTheDebugKillerReplacesIt)
{
    rogue->lastDamageSourceType = static_cast<std::uint8_t>(RAT);
    drawFrame();
    ASSERT_NE(menu().killerIcon, nullptr);
    EXPECT_EQ(menu().killerIcon->getFileName(), "monster/rat/idle_1.png");
    const Sprite* first = menu().killerIcon.get();
    // A later change of the cause of death leaves the icon as it is.
    rogue->lastDamageSourceType = static_cast<std::uint8_t>(NO_KILLER);
    rogue->lastDamageType = 2;
    drawFrame();
    EXPECT_EQ(menu().killerIcon.get(), first);
    // A killer picked in the debug window replaces it once.
    rogue->lastDamageSourceType = static_cast<std::uint8_t>(RAT);
    menu().debugKillerType = SPIDER;
    menu().debugKillerChanged = true;
    drawFrame();
    EXPECT_NE(menu().killerIcon->getFileName(), "monster/rat/idle_1.png");
    EXPECT_FALSE(menu().debugKillerChanged);
    const Sprite* picked = menu().killerIcon.get();
    drawFrame();
    EXPECT_EQ(menu().killerIcon.get(), picked);
    menu().reset(false, 0, false);
    EXPECT_EQ(menu().killerIcon, nullptr);
}

TEST_F(PlayerMenuGameOverCardTest, ABurnedCharacterShowsItsOwnDeathPictureAndAWonRunNoIcon)
{
    rogue->lastDamageSourceType = static_cast<std::uint8_t>(NO_KILLER);
    rogue->lastDamageType = 2;
    drawFrame();
    ASSERT_NE(menu().killerIcon, nullptr);
    EXPECT_EQ(menu().killerIcon->getFileName(), "classes/rogue/1/dead.png");
    // The icon rises with the card and fades in from step 30 to step 90.
    menu().endTicks = 60;
    drawFrame();
    EXPECT_EQ(menu().killerIcon->getColor().a, 127);
    EXPECT_EQ(menu().killerIcon->getPosition(), sf::Vector2f(menu().panelX + 68.0f, menu().menuTop - 21.0f + 45.0f));

    menu().reset(false, 0, false);
    menu().creationMode = false;
    menu().endState = END_GAME_OVER;
    engine.currLevel->victory = true;
    drawFrame();
    EXPECT_EQ(menu().killerIcon, nullptr);
}

} // namespace

// The card's counts agree with their number in each language through the catalogues' plural forms: one
// form in Japanese, two in English and French (where 0 and 1 take the singular), three in Russian and Polish.
class GameOverCardPluralTest : public LocalesFolderTest {
protected:
    void SetUp() override
    {
        LocalesFolderTest::SetUp();
        Stats::reset();
    }
    void TearDown() override
    {
        Stats::reset();
        LocalesFolderTest::TearDown();
    }
};

TEST_F(GameOverCardPluralTest, DeathCountsTakeTheFormOfTheirNumber)
{
    struct Case {
        const char* language;
        int32_t deaths;
        const char* classDeaths;
        const char* killerDeaths; // checked when given
    };
    const Case cases[] = {
        { "en", 1, "1 Death as a Knight", "1 Death to Rat" },
        { "en", 2, "2 Deaths as a Knight", "2 Deaths to Rat" },
        { "en", 5, "5 Deaths as a Knight", nullptr },
        { "en", 21, "21 Deaths as a Knight", nullptr },
        { "fr", 1, "1 mort en tant que Chevalier", nullptr },
        { "fr", 2, "2 morts en tant que Chevalier", nullptr },
        { "fr", 21, "21 morts en tant que Chevalier", nullptr },
        { "ru", 1, "1 смерть за класс «Рыцарь»", nullptr },
        { "ru", 2, "2 смерти за класс «Рыцарь»", nullptr },
        { "ru", 5, "5 смертей за класс «Рыцарь»", nullptr },
        { "ru", 11, "11 смертей за класс «Рыцарь»", nullptr },
        { "ru", 21, "21 смерть за класс «Рыцарь»", nullptr },
        { "pl", 1, "1 śmierć jako Rycerz", nullptr },
        { "pl", 2, "2 śmierci jako Rycerz", nullptr },
        { "pl", 5, "5 śmierci jako Rycerz", nullptr },
        { "pl", 21, "21 śmierci jako Rycerz", nullptr },
        { "ja", 1, "ナイトとして1回死亡", nullptr },
        { "ja", 5, "ナイトとして5回死亡", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.language << " " << c.deaths);
        ASSERT_TRUE(installLanguage(c.language));
        Stats::reset();
        Stats::setInteger("Knight_deaths", c.deaths);
        Stats::addDeathTo("Rat", c.deaths);
        const GameOverCardTexts texts = gameOverCardTexts(CLASS_KNIGHT, CLASS_KNIGHT, RAT, 0);
        EXPECT_EQ(texts.classDeaths, c.classDeaths);
        if (c.killerDeaths != nullptr)
            EXPECT_EQ(texts.killerDeaths, c.killerDeaths);
    }
}

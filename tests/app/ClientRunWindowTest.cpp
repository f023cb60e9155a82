// The run inside the application object: a new game closes the title screen in the step that starts it, the
// options menu pauses a local game only, leaving a game from it, and the fluid worker ending before a level goes.
#include "support/ClientWindowFixture.h"

#include "../entity/EntityTestSupport.h"
#include "app/Client.h"
#include "app/ClientOptionsMenu.h"
#include "base/Translation.h"
#include "combat/Skill.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "items/Item.h"
#include "level/FluidGrid.h"
#include "level/Level.h"
#include "net/ClientConnection.h"
#include "net/Server.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"
#include "ui/PlayerMenu.h"

#include <SFML/Graphics/RenderWindow.hpp>

#include <cstdlib>
#include <filesystem>
#include <locale>
#include <memory>

namespace {

// A fixture builds a fresh client over the test window, and the tests then drive it by calling its
// methods or setting request flags and letting client->update() act on them. Most of them first
// swap in a tiny level holding one entity whose step count shows whether the world moved. Results
// are read back from the engine, the menu, the HUD and the log. The language tests share one
// order: build the named things in English, copy the translations, install German, refresh the
// texts, and put the classic locale back before comparing.
struct CountingEntity : TestEntity {
    void step() override { ++steps; }
    int steps = 0;
};

class ClientRunWindowTest : public ClientWindowFixture {
protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        // A skip raised in the base SetUp leaves that function alone, so without this check a
        // client would still be made for a skipped test.
        if (IsSkipped())
            return;
        input.createBuiltInProfiles();
        makeClient();
    }

    // A running local game on a small level with one entity that counts its steps.
    void startPlaying()
    {
        // The order matters: the level is given the address of the engine's entity list before the
        // entity is added, so the counter lands in the list the engine steps. A second call
        // replaces engine, level and counter, so a loop starts again from a count of 0.
        client->gameEngine = std::make_unique<GameEngine>();
        client->gameEngine->currLevel = std::make_unique<Level>(1, 1, 4, 4, 0);
        client->gameEngine->currLevel->setEntities(&client->gameEngine->entities);
        counter = std::make_shared<CountingEntity>();
        std::shared_ptr<Entity> entity = counter;
        client->gameEngine->currLevel->addEntity(entity);
        client->titleScreenOpen = false;
    }

    // Owned by the test as well, so its count can still be read once the level has been dropped.
    std::shared_ptr<CountingEntity> counter;
};

TEST_F(ClientRunWindowTest, ANewGameRequestStartsTheRunAndClosesTheTitleScreenInOneStep)
{
    client->startGameFromTitleScreen();
    // The call above merely asks for the run; the title screen stays open until the next update
    // takes up the request.
    ASSERT_TRUE(client->titleScreenOpen);
    client->update();
    EXPECT_FALSE(client->titleScreenOpen);
    EXPECT_FALSE(client->gameEngine->runFinished);
    EXPECT_TRUE(client->gameEngine->playerCustomizeMenu->isStageOpen());
    EXPECT_TRUE(logContains("| NEW GAME | Seed: "));
    EXPECT_TRUE(logContains("Client::newGame complete."));
}

TEST_F(ClientRunWindowTest, TheOptionsMenuPausesALocalGameButNotANetworkedOne)
{
    startPlaying();
    GameEngine& engine = *client->gameEngine;
    client->update();
    // Baseline: one update is one step for both the entity and the engine, so a count still at 1
    // later means nothing moved.
    ASSERT_EQ(counter->steps, 1);
    ASSERT_EQ(engine.runSteps, 1);

    client->optionsMenu->menu.toggle();
    client->update();
    // A second update shows that the pause holds and is not just one missed step.
    client->update();
    EXPECT_TRUE(client->paused);
    EXPECT_EQ(counter->steps, 1);
    EXPECT_EQ(engine.runSteps, 1);
    // The music is still chosen while paused.
    EXPECT_NE(client->musicChoice.musicState, MusicChoice::NONE);

    // The menu is not toggled again, so the networked flag alone lifts the pause, and this one
    // update takes runSteps from 1 to 2.
    engine.networked = true;
    client->update();
    EXPECT_FALSE(client->paused);
    EXPECT_EQ(engine.runSteps, 2);
}

TEST_F(ClientRunWindowTest, LeavingALocalGameGoesToTheTitleOnlyFromCharacterSelection)
{
    for (const bool onCharacterSelection : { true, false }) {
        // Needed in both rounds: the first one leaves the level gone and the title screen open.
        startPlaying();
        client->gameEngine->runStarting = onCharacterSelection;
        client->optionsMenu->menu.toggle();
        client->update();
        client->optionsMenu->menu.exitToMainMenuRequested = true;
        // Taken while the menu is up, so the check below proves that the step which leaves the
        // game does not move the world once more.
        const int stepsBefore = counter->steps;
        client->update();
        // With runStarting true the title opens and the run is not marked finished; with false the
        // title stays closed and runFinished is set instead.
        EXPECT_EQ(client->titleScreenOpen, onCharacterSelection);
        EXPECT_EQ(client->gameEngine->runFinished, !onCharacterSelection);
        EXPECT_EQ(client->gameEngine->currLevel, nullptr);
        EXPECT_FALSE(client->optionsMenu->menu.exitToMainMenuRequested);
        EXPECT_EQ(counter->steps, stepsBefore);
    }
}

TEST_F(ClientRunWindowTest, TheFluidWorkerEndsBeforeALevelGoes)
{
    enum Path { LEVEL_CHANGE, NEW_GAME, LEAVING, CLIENT_END };
    for (const Path path : { LEVEL_CHANGE, NEW_GAME, LEAVING, CLIENT_END }) {
        // CLIENT_END destroys the client, so a path placed after it in the list would get a new
        // one here.
        if (!client)
            client = std::make_unique<Client>(window, input, config, 0, nullptr);
        startPlaying();
        // Set before the update, since the worker has to be running by the end of it.
        client->fluidThreadMode = 1;
        client->update();
        // The test keeps the worker's owner alive, so a worker left running would still run afterwards.
        const std::shared_ptr<FluidGrid> grid = client->gameEngine->currLevel->fluidGrid;
        // If no worker had started, the check after the switch would pass without proving
        // anything.
        ASSERT_TRUE(grid && grid->isWorkerRunning()) << path;
        switch (path) {
        case LEVEL_CHANGE:
            client->loadNextLevel();
            break;
        case NEW_GAME:
            // One valid class is enough; entries of 7 or more do not count as valid.
            client->newGame({ 0, 7, 7, 7 }, { 0, 0, 0, 0 });
            break;
        case LEAVING:
            // The flag is enough by itself; the menu need not be opened first.
            client->optionsMenu->menu.exitToMainMenuRequested = true;
            client->update();
            break;
        case CLIENT_END:
            client.reset();
            break;
        }
        EXPECT_FALSE(grid->isWorkerRunning()) << path;
    }
}

TEST_F(ClientRunWindowTest, AHostedServerIsStoppedAndDeletedWithTheClient)
{
    // The connection takes a reference to the engine, so the engine has to exist first.
    client->gameEngine = std::make_unique<GameEngine>();
    client->connection = std::make_unique<ClientConnection>(*client->gameEngine, ClientConnectionSettings {});
    client->connection->hostedServer = std::make_unique<Server>(false, ServerAddress { 0, sf::IpAddress::LocalHost });
    client->connection->hostedServer->start("test");
    // Destroying the client here rather than in TearDown lets the test read what the destructor
    // logged.
    client.reset();
    EXPECT_TRUE(logContains("Client::~Client() - Deleted Server."));
}

} // namespace

TEST_F(ClientRunWindowTest, QuickStartDefaultsToTheRogueAndGoesStraightToTheFirstFloor)
{
    client->quickStart = true;
    // No entry is below 7, so the first one becomes 1, the rogue, giving { 1, 7, 9, 7 }.
    client->newGame({ 7, 7, 9, 7 }, { 0, 0, 0, 0 });
    EXPECT_TRUE(logContains("No valid class specified, defaulting to CLASS_ROGUE."));
    // No update is called, so this line can come only from newGame itself going on to the first
    // floor.
    EXPECT_TRUE(logContains("Client::loadNextLevel"));
}

TEST_F(ClientRunWindowTest, AChangeOfLanguageRefillsThePlayersBackgrounds)
{
    startPlaying();
    GameEngine& engine = *client->gameEngine;
    engine.players[0] = createPlayer(engine.currLevel.get(), 16.f, 16.f, CLASS_KNIGHT, 1, 0);
    ASSERT_EQ(engine.players[0]->background.name, "Strong");
    // The translations must be in the test's folder before the language is installed. Without the
    // recursive option the copy would leave out the subfolders.
    std::filesystem::copy(std::filesystem::path(TARNVEL_RUN_DIR) / "locales", folder / "locales",
        std::filesystem::copy_options::recursive);
    ASSERT_TRUE(installLanguage("de"));
    client->refreshTexts();
    const CharacterBackground& background = engine.players[0]->background;
    // The global locale belongs to the whole process, and later tests compare English names. The
    // background keeps the strings it was refilled with, so it can still be checked afterwards.
    std::locale::global(std::locale::classic());
    EXPECT_EQ(background.name, "Stark");
    EXPECT_EQ(background.pros, (std::vector<std::string> { "Schwere Würfe", "+2 STR" }));
}

TEST_F(ClientRunWindowTest, AChangeOfLanguageRenamesTheItemsOfTheGame)
{
    startPlaying();
    Level& level = *client->gameEngine->currLevel;
    auto talisman = std::make_shared<Item>(&level, 16.f, 16.f, 119, 1); // a lion talisman: strength +2
    std::shared_ptr<Entity> entity = talisman;
    level.addEntity(entity);
    ASSERT_EQ(talisman->getDisplayName(), "Lion Talisman");
    // A spell the knight knows, and a book of the same spell lying beside it, named in the language of the moment.
    Skill::initSkillStringIdentifiers();
    GameEngine& engine = *client->gameEngine;
    engine.players[0] = createPlayer(engine.currLevel.get(), 16.f, 16.f, CLASS_KNIGHT, 0, 0);
    Player& knight = *engine.players[0];
    knight.skills.push_back(std::make_unique<Skill>(Skill::FROST_NOVA));
    auto book = std::make_shared<Item>(&level, 32.f, 16.f, 216, 1);
    std::shared_ptr<Entity> bookEntity = book;
    level.addEntity(bookEntity);
    ASSERT_TRUE(book->setSkill(Skill::FROST_NOVA));
    ASSERT_EQ(knight.skills.back()->name, "Frost Nova");
    std::filesystem::copy(std::filesystem::path(TARNVEL_RUN_DIR) / "locales", folder / "locales",
        std::filesystem::copy_options::recursive);
    ASSERT_TRUE(installLanguage("de"));
    client->refreshTexts();
    // The names are copied while German is installed, because getDisplayName is a call and might
    // answer differently once the locale is back.
    const std::string name = talisman->getDisplayName();
    // An item without attributes gives an empty text, which fails the check below instead of
    // reading past the end.
    const std::string strength = talisman->attributes.empty() ? "" : talisman->attributes[0].description;
    const std::string spell = knight.skills.back()->name;
    const std::string bookName = book->getDisplayName();
    std::locale::global(std::locale::classic());
    EXPECT_EQ(name, "Löwentalisman");
    EXPECT_EQ(strength, "+2 Stärke");
    EXPECT_EQ(spell, "Frostnova");
    // The book's name holds other words around the spell's, so the spell is searched for within
    // it.
    EXPECT_NE(bookName.find("Frostnova"), std::string::npos) << bookName;
}

TEST_F(ClientRunWindowTest, AChangeOfLanguageRenamesTheSpellOptionsOfEveryPlayerMenu)
{
    startPlaying();
    const auto& menus = client->gameEngine->playerMenus;
    // The engine brings its four menus along even though no player was created; the count is
    // asserted before menus[0] is read.
    ASSERT_EQ(menus.size(), 4u);
    ASSERT_EQ(menus[0]->quickCastCheckbox.label, "Quick Cast");
    std::filesystem::copy(std::filesystem::path(TARNVEL_RUN_DIR) / "locales", folder / "locales",
        std::filesystem::copy_options::recursive);
    ASSERT_TRUE(installLanguage("de"));
    client->refreshTexts();
    std::locale::global(std::locale::classic());
    for (const auto& menu : menus) {
        EXPECT_EQ(menu->quickCastCheckbox.label, "Schnellzauber");
        EXPECT_EQ(menu->quickSwapCheckbox.label, "Schnellwechsel");
        EXPECT_EQ(menu->configureLabel.label, "Einrichten");
    }
}

TEST_F(ClientRunWindowTest, CollectedGoldIsHeldOnTheBannerThenCountedOff)
{
    startPlaying();
    GameEngine& engine = *client->gameEngine;
    engine.goldCollected = 3;
    client->update();
    EXPECT_EQ(client->hud.goldBannerHold, 90);
    EXPECT_EQ(client->hud.shownGoldGain, 3);
    // The hold runs down from 90 during these updates, and the collected gold must stay at 3
    // throughout.
    for (int i = 0; i < 90; ++i)
        client->update();
    EXPECT_EQ(engine.goldCollected, 3);
    // With the hold over, the 3 gold must be counted off within six more updates, from the engine
    // and the banner alike.
    for (int i = 0; i < 6; ++i)
        client->update();
    EXPECT_EQ(engine.goldCollected, 0);
    EXPECT_EQ(client->hud.shownGoldGain, 0);
}

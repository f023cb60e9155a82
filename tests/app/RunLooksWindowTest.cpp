// What a player sees in the first minutes, drawn by the real Client over the built-in art and world at 1280 x 720:
// the title screen, the start camp with the caravan, the tutorial, a floor of each act and an island floor with
// four players. Each picture is checked for what makes it read as a game (a lit screen around the party, every
// player's health panel along the bottom); with TARNVEL_SCREENSHOTS set the pictures are also saved there.
#include "support/KnightKeysFixture.h"

#include "../entity/EntityTestSupport.h"

#include "app/Client.h"
#include "entity/DamageInfo.h"
#include "entity/Entity.h"
#include "game/GameEngine.h"
#include "items/Item.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"
#include "ui/ItemTooltipPanel.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using RunLooksWindowTest = KnightKeysFixture;

TEST_F(RunLooksWindowTest, TheTitleTheCampAndTheTutorialAreDrawnInFull)
{
    sf::Image image = play(240, "looks-title");
    EXPECT_GT(litShare(image), 0.9f) << "the title scene fills the screen";
    EXPECT_GT(colours(image), 150);

    // A first start: the camp; the knight walks onto its way out and rests there, which leads to the tutorial.
    client->newGame({ CLASS_KNIGHT, 7, 7, 7 }, { 0, 0, 0, 0 });
    client->titleScreenOpen = false;
    image = settled(60, "looks-camp");
    EXPECT_GT(litShare(image), 0.15f) << "the camp under its night sky";
    EXPECT_GT(colours(image), 40);
    ASSERT_TRUE(arrived(600));
    ASSERT_TRUE(walkOntoExit("looks-camp-exit"));

    for (int i = 0; i < 20 && !client->gameEngine->inTutorial; ++i)
        advance(30);
    ASSERT_TRUE(client->gameEngine->inTutorial);
    image = settled(120, "looks-tutorial");
    EXPECT_GT(litShare(image), 0.08f) << "the tutorial around the player";
    EXPECT_GT(count(image, 0, 640, 320, 720, healthBar), 1000) << "the knight's health panel";
}

TEST_F(RunLooksWindowTest, AFloorOfEachActAndTheIslandsWithFourPlayers)
{
    Stats::setInteger("started_tutorial", 1);
    // Four local players, each on a controller of its own (a slot without one leaves the camp).
    input.controllers.resize(std::max<size_t>(input.controllers.size(), 4));
    for (unsigned slot = 0; slot < 4; ++slot)
        input.controllers[slot].enabled = true;
    client->newGame({ CLASS_KNIGHT, CLASS_ROGUE, CLASS_MAGE, CLASS_RANGER }, { 0, 1, 2, 3 });
    client->titleScreenOpen = false;
    advance(60);
    for (unsigned slot = 0; slot < 4; ++slot)
        ASSERT_NE(client->gameEngine->players[slot], nullptr) << slot;

    struct Floor {
        const char* name;
        int floorsBefore;
        bool branch;
    } floors[] = {
        { "looks-act1", 1, false },
        { "looks-act2", 4, false },
        { "looks-act3", 7, false },
        { "looks-islands", 9, false },
        { "looks-ruins", 1, true },
        { "looks-forest-temple", 4, true },
        { "looks-tower", 7, true },
        { "looks-factory", 9, true },
    };
    for (const Floor& floor : floors) {
        SCOPED_TRACE(floor.name);
        enterFloor(floor.floorsBefore, floor.branch);
        const sf::Image image = settled(200, floor.name);
        // A floor is dark until it is explored; what lights it at the start is the players' own light (the
        // level's sky, where it has one, lights more).
        EXPECT_GT(litShare(image), 0.05f) << "the ground around the party can be seen";
        EXPECT_GT(colours(image), 60);
        // Every player's panel in its quarter of the bottom edge.
        for (unsigned slot = 0; slot < 4; ++slot)
            EXPECT_GT(count(image, slot * 320, 640, slot * 320 + 320, 720, healthBar), 500) << "slot " << slot;
    }
}

// A champion slain on the first floor: its coins and sack of loot fly out, fall and come to rest on the ground
// beside the knight, drawn with their own pictures; the loot's tooltip is the coloured panel the inventory shows.
TEST_F(RunLooksWindowTest, AChampionsLootFallsOnTheFirstFloor)
{
    newKnightRun();
    advance(30);
    enterFloor(1, false);
    advance(60);
    GameEngine& engine = *client->gameEngine;
    const std::shared_ptr<Player> knight = engine.players[0];
    ASSERT_NE(knight, nullptr);

    auto champion = std::make_shared<TestMonster>();
    champion->x = knight->x + 40.f;
    champion->y = knight->y - 24.f;
    champion->hp = champion->maxHp = 5.f;
    champion->championLevel = 1;
    std::shared_ptr<Entity> entity = champion;
    engine.currLevel->addEntity(entity);
    DamageInfo hit;
    hit.damage = 99;
    hit.type = DamageType::PURE;
    ASSERT_EQ(champion->hurt(hit), 1);

    std::vector<std::shared_ptr<Item>> loot;
    for (const auto& e : *engine.currLevel->getEntities())
        if (auto item = std::dynamic_pointer_cast<Item>(e); item && item->level != nullptr)
            loot.push_back(item);
    ASSERT_FALSE(loot.empty());
    settled(150, "looks-loot");
    const auto sack = std::find_if(loot.begin(), loot.end(), [](const auto& i) { return i->itemType == 230; });
    ASSERT_NE(sack, loot.end());
    EXPECT_TRUE((*sack)->onGround) << "the sack came to rest";

    // The first piece of loot in the sack, with its coloured tooltip drawn over the floor at twice the size.
    std::shared_ptr<Item> piece;
    for (const auto& weak : (*sack)->storedItems)
        if (auto stored = weak.lock(); stored && stored->itemType != Item::GOLD_ITEM_TYPE)
            piece = stored;
    ASSERT_NE(piece, nullptr);
    ItemTooltipPanel::registerDrawer();
    window.clear(sf::Color::Black);
    client->draw(16666.f, 1.0f);
    window.setView(window.getDefaultView());
    piece->drawTooltip(window, 540.f, 500.f, 2.f);
    sf::Texture texture;
    ASSERT_TRUE(texture.create(1280, 720));
    texture.update(window);
    window.display();
    const sf::Image image = texture.copyToImage();
    if (const char* dir = std::getenv("TARNVEL_SCREENSHOTS"))
        image.saveToFile(std::string(dir) + "/looks-loot-tooltip.png");
    // Every line of the tooltip shows in its own colour in the panel above the anchor: the title, and whichever
    // of the unidentified mark, figures, attributes and description the rolled piece has.
    ASSERT_NE(piece->tooltip, nullptr);
    ASSERT_FALSE(piece->tooltip->lines.empty()) << piece->getDisplayName();
    for (const ItemTooltip::Line& line : piece->tooltip->lines) {
        const auto own = [&line](sf::Color c) { return c == line.colour; };
        EXPECT_GT(count(image, 540, 200, 900, 500, own), 20) << piece->getDisplayName() << ": " << line.text;
    }
    ItemTooltip::setDrawer(nullptr);
}

} // namespace

// The players' heads-up panels drawn with the game's own generated art into a 640 x 360 render texture: one
// player, then four players in different states. The pictures are saved beside the run folder as
// "player-hud-1.png" and "player-hud-4.png" for a look, and a few pixels are checked.
#include "resources/ResourceManagerFixture.h"
#include "support/WindowPictures.h"

#include "combat/Skill.h"
#include "entity/EntityTestSupport.h"
#include "entity/StatusEffect.h"
#include "game/GameEngine.h"
#include "ui/PlayerMenu.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

namespace fs = std::filesystem;
using Task = ResourceTask;

const sf::Color BACKDROP(30, 40, 60);
const sf::Color HEALTH(120, 44, 11);

class PlayerHudWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        // The generated art of the run folder, copied into the test's own folder.
        const std::vector<std::string> images { "gui/hud_player.png", "gui/hud_player_net_no_class.png",
            "gui/hud_equip_slots.png", "gui/hud_quantity_bg.png", "status.png", "classes/knight/1/portrait_small.png",
            "classes/mage/2/portrait_small.png", "classes/rogue/3/portrait_small.png",
            "classes/ranger/4/portrait_small.png", "font/font_small_outlined.png", "affinities/skills.png" };
        std::vector<AssetTask> tasks { task(Task::FONT, "Tiny_04b.ttf"), task(Task::FONT, "NotoSansCJKkr-Regular.otf"),
            task(Task::BITMAP_FONT_OUTLINED, "font/font_small_outlined.png") };
        for (const std::string& name :
            { std::string("font/Tiny_04b.ttf"), std::string("font/NotoSansCJKkr-Regular.otf") })
            copyRunArt(name);
        for (const std::string& name : images) {
            copyRunArt(name);
            tasks.push_back(task(Task::IMAGE_WITH_MASK, name));
        }
        ResourceManager::initializeWithTasks(tasks, false, false, false);
        ASSERT_NE(ResourceManager::getDefaultFont(), nullptr);
        ASSERT_NE(ResourceManager::getBitmapFont("font/font_small_outlined.png"), nullptr);
        ASSERT_TRUE(target.create(640, 360));
    }

    // A player of the engine's slot, attached to the slot's menu, with a portrait and the given health.
    std::shared_ptr<TestPlayer> addPlayer(
        GameEngine& engine, unsigned slot, const std::string& portrait, float hp, float maxHp)
    {
        auto player = std::make_shared<TestPlayer>(static_cast<std::uint8_t>(slot));
        player->portraitSprite = Sprite(portrait, -1, -1, -1, 0, 0.f, 0.f, false, false);
        player->portraitSprite.setOrigin(0.0f, 0.0f);
        player->hp = hp;
        player->maxHp = maxHp;
        engine.players[slot] = player;
        engine.attachPlayerMenu(slot);
        PlayerMenu& menu = *engine.playerMenus[slot];
        menu.creationMode = false; // in a run
        return player;
    }

    // Draws the menus as the GUI pass does, a few frames so that easing settles, and saves the picture.
    sf::Image drawAndSave(GameEngine& engine, const std::string& file, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            target.clear(BACKDROP);
            target.setView(target.getDefaultView());
            drawPlayerMenus(engine.playerMenus, target);
            target.display();
        }
        const sf::Image image = target.getTexture().copyToImage();
        EXPECT_TRUE(saveGoldenPicture(image, file));
        return image;
    }

    // No pixel of the rectangle differs from the backdrop.
    static bool untouched(const sf::Image& image, int x0, int y0, int x1, int y1)
    {
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                if (image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)) != BACKDROP)
                    return false;
        return true;
    }

    sf::RenderTexture target;
};

TEST_F(PlayerHudWindowTest, OnePlayerHasOnePanelInTheFirstColumn)
{
    GameEngine engine;
    auto player = addPlayer(engine, 0, "classes/knight/1/portrait_small.png", 50.0f, 50.0f);
    player->statusEffects.push_back(std::make_unique<StatusEffect>(player, STATUS_POISONED, 600, 1.0f));
    player->statusEffects.push_back(std::make_unique<StatusEffect>(player, STATUS_BURNING, 600, 1.0f));
    const sf::Image image = drawAndSave(engine, "player-hud-1.png", 30);

    const PlayerMenu& menu = *engine.playerMenus[0];
    EXPECT_FLOAT_EQ(menu.panelX, 17.5f);
    EXPECT_FLOAT_EQ(menu.panelY, 308.0f);
    // The frame and the equip slots were drawn from their sheets.
    EXPECT_NE(menu.hudPlayerSprite.getTexture(), nullptr);
    EXPECT_NE(menu.hudEquipSlotsSprite.getTexture(), nullptr);
    // A full, unhurt health bar: its colour at its left end and just before its right end, the backdrop after it.
    const unsigned barY = static_cast<unsigned>(menu.healthBarPos.y) + 3;
    const unsigned barX = static_cast<unsigned>(menu.healthBarPos.x);
    EXPECT_EQ(image.getPixel(barX + 2, barY), HEALTH);
    EXPECT_EQ(image.getPixel(barX + 119, barY), HEALTH);
    // The other three columns stay empty.
    EXPECT_TRUE(untouched(image, 161, 0, 640, 360));
}

TEST_F(PlayerHudWindowTest, FourPlayersEachInTheirColumn)
{
    GameEngine engine;
    addPlayer(engine, 0, "classes/knight/1/portrait_small.png", 50.0f, 50.0f);
    auto mage = addPlayer(engine, 1, "classes/mage/2/portrait_small.png", 12.0f, 48.0f);
    auto spell = std::make_unique<Skill>(Skill::FROST_NOVA);
    spell->charges = 3;
    spell->maxCharges = 4;
    const Skill& frostNova = *spell;
    mage->skills.push_back(std::move(spell));
    mage->currentSkill = 0;
    engine.playerMenus[1]->slotFlash[PlayerMenu::EQUIP_MELEE] = 0.8f;
    auto rogue = addPlayer(engine, 2, "classes/rogue/3/portrait_small.png", 1.0f, 40.0f);
    rogue->oneHitPointMode = true;
    rogue->hurtFlashTimer = 10;
    engine.playerMenus[2]->openness = 0.5f; // its menu half open: the panel has risen by 48
    auto ranger = addPlayer(engine, 3, "classes/ranger/4/portrait_small.png", 0.0f, 60.0f);
    const sf::Image image = drawAndSave(engine, "player-hud-4.png", 60);

    for (unsigned slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        const PlayerMenu& menu = *engine.playerMenus[slot];
        EXPECT_FLOAT_EQ(menu.panelX, 17.5f + 159.0f * static_cast<float>(slot));
        EXPECT_FLOAT_EQ(menu.panelY, slot == 2 ? 260.0f : 308.0f);
    }
    // The mage at a quarter of its health: the bar stops after a quarter of 122 pixels.
    const PlayerMenu& mageMenu = *engine.playerMenus[1];
    EXPECT_NEAR(mageMenu.shownHealthWidth, 30.5f, 0.01f);
    const unsigned mageY = static_cast<unsigned>(mageMenu.healthBarPos.y) + 3;
    const unsigned mageX = static_cast<unsigned>(mageMenu.healthBarPos.x);
    EXPECT_EQ(image.getPixel(mageX + 2, mageY), HEALTH);
    EXPECT_NE(image.getPixel(mageX + 40, mageY), HEALTH);
    // The rogue in one-hit-point mode, just hit: a full bar in the brightened colour.
    const PlayerMenu& rogueMenu = *engine.playerMenus[2];
    EXPECT_EQ(image.getPixel(static_cast<unsigned>(rogueMenu.healthBarPos.x) + 2,
                  static_cast<unsigned>(rogueMenu.healthBarPos.y) + 3),
        sf::Color(220, 144, 111));
    // The ranger at 0 hit points has no bar.
    const PlayerMenu& rangerMenu = *engine.playerMenus[3];
    EXPECT_EQ(rangerMenu.shownHealthWidth, 0.0f);
    // The mage's spell shows its charges: its slot uses the quantity background.
    EXPECT_NE(mageMenu.hudQuantityBgSprite.getTexture(), nullptr);
    EXPECT_NE(mageMenu.quantityFont, nullptr);
    // Its icon sits in the third slot, unselected and so greyed, at full opacity.
    EXPECT_NE(frostNova.icon.getTexture(), nullptr);
    EXPECT_EQ(frostNova.icon.getPosition(), sf::Vector2f(mageMenu.equipRowPos.x + 75.0f, mageMenu.equipRowPos.y - 4.0f));
    EXPECT_EQ(frostNova.icon.getColor(), sf::Color(130, 130, 130, 255));
}

// Long counts end inside their slot: no pixel of their white digits lies past the slot's right edge, in the next
// slot or past the panel; three digits stand in their slot whole.
TEST_F(PlayerHudWindowTest, LongCountsEndInsideTheirSlot)
{
    for (const int32_t charges : { 100, 1029 }) {
        SCOPED_TRACE(charges);
        GameEngine engine;
        auto mage = addPlayer(engine, 0, "classes/mage/2/portrait_small.png", 50.0f, 50.0f);
        auto spell = std::make_unique<Skill>(Skill::FROST_NOVA);
        spell->charges = charges;
        spell->maxCharges = 2000;
        mage->skills.push_back(std::move(spell));
        mage->currentSkill = 0;
        const sf::Image image = drawAndSave(engine, "player-hud-count-" + std::to_string(charges) + ".png", 30);

        const PlayerMenu& menu = *engine.playerMenus[0];
        const auto white = [&](unsigned x0, unsigned x1) {
            int n = 0;
            const unsigned y0 = static_cast<unsigned>(menu.equipRowPos.y) + 8;
            for (unsigned x = x0; x < x1; ++x)
                for (unsigned y = y0; y < y0 + 10; ++y)
                    n += image.getPixel(x, y) == sf::Color::White ? 1 : 0;
            return n;
        };
        const auto slotLeft = static_cast<unsigned>(menu.equipRowPos.x + 30.0f + 21.0f * PlayerMenu::EQUIP_SPELL);
        EXPECT_GT(white(slotLeft, slotLeft + 21), 10) << "the count is drawn in its slot";
        EXPECT_EQ(white(slotLeft + 21, slotLeft + 30), 0) << "the count runs into the next slot";
        if (charges < 1000)
            EXPECT_EQ(white(slotLeft - 10, slotLeft), 0) << "three digits reach into the slot before";
    }
}

TEST_F(PlayerHudWindowTest, ALocalMenuInCreationDrawsNothingAndAConnectedRemoteSlotItsEmptyFrame)
{
    GameEngine engine;
    // Slot 0: our own empty slot, in creation, closed. Slot 2: a remote user has joined but has no player yet.
    for (const auto& menu : engine.playerMenus) {
        menu->networked = true;
        menu->localPlayerIndex = 0;
    }
    PlayerMenu& remote = *engine.playerMenus[2];
    remote.slotConnected = true;
    remote.creationMode = false;
    remote.networkName = "Wren";
    sf::Image avatarImage;
    avatarImage.create(64, 64, sf::Color(200, 60, 160));
    sf::Texture avatar;
    ASSERT_TRUE(avatar.loadFromImage(avatarImage));
    remote.loadHudPortrait(&avatar);
    const sf::Image image = drawAndSave(engine, "player-hud-remote.png", 2);
    EXPECT_TRUE(untouched(image, 0, 0, 320, 360));
    EXPECT_FALSE(untouched(image, 320, 300, 480, 360));
    EXPECT_TRUE(untouched(image, 480, 0, 640, 360));
    // The avatar, a quarter of its size, sits in the portrait place.
    const sf::Vector2f avatarAt = remote.portraitPos + sf::Vector2f(7.0f + 8.0f, 11.0f + 8.0f);
    EXPECT_EQ(
        image.getPixel(static_cast<unsigned>(avatarAt.x), static_cast<unsigned>(avatarAt.y)), sf::Color(200, 60, 160));
}

// Textures need a display, so the avatar's bookkeeping is checked here.
TEST_F(PlayerHudWindowTest, AnAvatarComesWithTheNetworkedFrameAndADisconnectTakesBoth)
{
    PlayerMenu menu(nullptr, 1, nullptr);
    // Without an avatar shown, a disconnect changes nothing.
    menu.loadHudPortrait(nullptr);
    EXPECT_EQ(menu.avatarSprite, nullptr);
    EXPECT_EQ(menu.hudPlayerSprite.getFileName(), "gui/hud_player.png");

    const sf::Texture avatar;
    menu.loadHudPortrait(&avatar);
    ASSERT_NE(menu.avatarSprite, nullptr);
    EXPECT_EQ(menu.avatarSprite->getTexture(), &avatar);
    EXPECT_EQ(menu.avatarSprite->getScale(), sf::Vector2f(0.25f, 0.25f));
    EXPECT_EQ(menu.hudPlayerSprite.getFileName(), "gui/hud_player_net.png");
    EXPECT_EQ(menu.hudPlayerSprite.getOrigin(), sf::Vector2f(0.0f, 0.0f));

    menu.loadHudPortrait(nullptr);
    EXPECT_EQ(menu.avatarSprite, nullptr);
    EXPECT_EQ(menu.hudPlayerSprite.getFileName(), "gui/hud_player.png");
    EXPECT_EQ(menu.hudPlayerSprite.getOrigin(), sf::Vector2f(0.0f, 0.0f));
}

} // namespace

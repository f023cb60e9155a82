// Four local players of different classes on one room, standing, running, climbing and swimming, drawn with
// the generated class sheets the way the world pass draws a level and its entities (layers between the entities
// at their draw depths). Needs a display. The picture is saved to player-window.png beside the run folder.
#include "app/DrawOrder.h"
#include "combat/Skill.h"
#include "level/Level.h"
#include "level/LevelView.h"
#include "level/Room.h"
#include "player/Player.h"
#include "resources/ResourceManagerFixture.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/View.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Task = ResourceTask;

// 20 x 12 tiles: '#' wall, '~' water, 'H' a ladder (drawn in the foreground), anything else open.
const std::vector<std::string> ROOM = {
    "####################",
    "#..................#",
    "#..................#",
    "#..........H.......#",
    "#..........H.......#",
    "#..........H.......#",
    "#..........H.......#",
    "#..........H.......#",
    "#..........H..~~~~~#",
    "#########.....~~~~~#",
    "#########.....~~~~~#",
    "####################",
};
constexpr int ROOM_W = 20;
constexpr int ROOM_H = 12;
constexpr int SCALE = 3;

// A player that only looks: its step and contacts come from the movement code, not this test.
struct ShownPlayer : Player {
    ShownPlayer(std::int32_t playerClass, std::int32_t palette, std::uint8_t index)
        : Player(nullptr, 0.f, 0.f, playerClass, palette)
    {
        playerIndex = index;
    }
    void step() override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

class PlayerWindowTest : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        // The generated art of the build, as the game reads it from its run folder.
        std::filesystem::create_directory_symlink(std::filesystem::path(TARNVEL_RUN_DIR) / "gfx", folder / "gfx");
        std::vector<AssetTask> tasks;
        for (const char* layer : LAYERS)
            tasks.push_back(task(Task::IMAGE_WITH_MASK, std::string("tiles-") + layer + ".png"));
        for (const Cast& c : CAST)
            for (const AssetTask& sheet : AssetCatalogue::classSpriteTasks(getFolder(c)))
                tasks.push_back(sheet);
        tasks.push_back(task(Task::IMAGE_WITH_MASK_AND_OUTLINE, "rune_orbs.png"));
        tasks.push_back(task(Task::IMAGE_WITH_MASK, "fx/cast_target.png"));
        ResourceManager::initializeWithTasks(tasks, false, false, false);
        for (const char* layer : LAYERS) {
            ResourceManager::PostProcessingEntry entry { 16, 16 };
            ASSERT_EQ(ResourceManager::processImage(std::string("tiles-") + layer + ".png", entry, false), 0);
        }
        level = buildRoom();
    }

    void TearDown() override
    {
        players.clear();
        level.reset();
        ResourceManagerFixture::TearDown();
    }

    // Who stands where, doing what.
    struct Cast {
        std::int32_t playerClass;
        std::int32_t palette;
        const char* doing;
        float x, y; // top left of the 8 x 12 body
    };
    static constexpr Cast CAST[] = {
        { CLASS_KNIGHT, 0, "standing", 40.f, 132.f },
        { CLASS_ROGUE, 1, "running", 104.f, 132.f },
        { CLASS_MAGE, 2, "climbing", 180.f, 76.f },
        { CLASS_RANGER, 0, "swimming", 256.f, 134.f },
    };
    static constexpr const char* LAYERS[] = { "background", "farground", "midground", "foreground", "closeground" };

    static std::string getFolder(const Cast& c)
    {
        return "classes/"
            + std::string(c.playerClass == CLASS_KNIGHT ? "knight"
                    : c.playerClass == CLASS_ROGUE      ? "rogue"
                    : c.playerClass == CLASS_MAGE       ? "mage"
                                                        : "ranger")
            + "/" + std::to_string(c.palette + 1) + "/";
    }

    static std::unique_ptr<Level> buildRoom()
    {
        auto room = std::make_unique<Room>(0, Room::BIT_LEFT | Room::BIT_RIGHT, 1, 1, ROOM_W, ROOM_H);
        for (int x = 0; x < ROOM_W; ++x) {
            for (int y = 0; y < ROOM_H; ++y) {
                Tile& tile = room->tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
                const char c = ROOM[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                tile.type = c == '#' ? Tile::SOLID : c == '~' ? Tile::WATER : Tile::EMPTY;
                if (c == '#')
                    tile.midground = 16;
                if (c == 'H') {
                    tile.type = Player::LADDER_TILE;
                    tile.foreground = 4;
                }
                tile.background = static_cast<std::int16_t>(80 + (x + y) % 3);
            }
        }
        auto level = std::make_unique<Level>(1, 1, ROOM_W, ROOM_H, 0);
        EXPECT_TRUE(level->setRoom(0, 0, std::move(room)));
        level->copyRoomTiles(0, 0);
        level->generateAllCollisionFlags();
        level->generateDisplayIndices();
        level->initWaterFromTiles();
        for (int x = 0; x < level->width; ++x)
            for (int y = 0; y < level->height; ++y) {
                level->getTile(x, y)->explored = true;
                level->getTile(x, y)->light = 255;
            }
        return level;
    }

    // The four players in their poses, animated for some steps.
    void placePlayers()
    {
        for (const Cast& c : CAST) {
            auto player
                = std::make_shared<ShownPlayer>(c.playerClass, c.palette, static_cast<std::uint8_t>(players.size()));
            player->loadClassSprites(static_cast<PlayerClass>(c.playerClass), c.palette);
            player->level = level.get();
            player->x = c.x;
            player->y = c.y;
            player->freshSpawn = false;
            const std::string doing = c.doing;
            player->onGround = doing == "standing" || doing == "running";
            if (doing == "running") {
                player->walking = true;
                player->vx = -1.6f;
                player->facingLeft = true;
            } else if (doing == "climbing") {
                player->onLadder = true;
                player->vy = -1.f;
            } else if (doing == "swimming") {
                player->inFluid = player->inWater = true;
                player->deepWater = true;
            }
            players.push_back(player);
        }
        for (int step = 0; step < 11; ++step)
            for (const auto& player : players)
                player->updateSprite();
    }

    // The level's stages and the players at their draw depths, in the world pass's order.
    sf::Image drawWorld(bool withPlayers)
    {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(ROOM_W * 16 * SCALE, ROOM_H * 16 * SCALE));
        const sf::View view(sf::Vector2f(ROOM_W * 8.f, ROOM_H * 8.f), sf::Vector2f(ROOM_W * 16.f, ROOM_H * 16.f));
        target.setView(view);
        target.clear(sf::Color::Black);
        LevelView levelView;
        const int x0 = 0, x1 = level->width - 1, y0 = 0, y1 = level->height - 1;
        levelView.drawSky(target, view, *level);
        LayerStageDrawer stages({}, [&](DrawStage stage) {
            switch (stage) {
            case DrawStage::BACKGROUND:
                levelView.drawBackground(target, *level, x0, x1, y0, y1, true, false);
                break;
            case DrawStage::FARGROUND:
                levelView.drawFarground(target, *level, x0, x1, y0, y1, true, false);
                break;
            case DrawStage::MIDGROUND:
                levelView.drawMidground(target, *level, x0, x1, y0, y1, true, false);
                break;
            case DrawStage::FOREGROUND:
                levelView.drawForeground(target, *level, x0, x1, y0, y1, true, false);
                break;
            case DrawStage::PARTICLES:
                levelView.drawParticles(target, *level);
                break;
            case DrawStage::CLOSEGROUND:
                levelView.drawCloseground(target, *level, x0, x1, y0, y1, true, false);
                break;
            case DrawStage::FLUIDS_AND_FOG:
                levelView.drawFluids(target, view, *level);
                break;
            default:
                break;
            }
        });
        if (withPlayers) {
            std::vector<std::shared_ptr<Player>> sorted = players;
            std::stable_sort(
                sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->depth < b->depth; });
            for (const auto& player : sorted) {
                stages.drawStagesBelow(player->depth);
                player->draw(target);
            }
        }
        stages.drawRemaining();
        target.display();
        return target.getTexture().copyToImage();
    }

    std::unique_ptr<Level> level;
    std::vector<std::shared_ptr<Player>> players;
};

// The pixels of a player's box (widened to its 24 x 24 frame) that the player changed, and their mean colour.
struct Footprint {
    int changed = 0;
    std::set<int> colours; // colours in steps of 32 that cover at least 3 of the changed pixels
};

Footprint footprint(const sf::Image& with, const sf::Image& without, const Player& player)
{
    Footprint f;
    std::map<int, int> counts;
    const int left = static_cast<int>(player.getCenterX() - 12.f) * SCALE;
    const int top = static_cast<int>(player.y + player.height - 24.f) * SCALE;
    for (int y = std::max(top, 0); y < top + 26 * SCALE && y < static_cast<int>(with.getSize().y); ++y)
        for (int x = std::max(left, 0); x < left + 24 * SCALE && x < static_cast<int>(with.getSize().x); ++x) {
            const sf::Color p = with.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
            const sf::Color q = without.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) < 30)
                continue;
            ++f.changed;
            ++counts[(p.r / 32) * 64 + (p.g / 32) * 8 + p.b / 32];
        }
    for (const auto& [colour, count] : counts)
        if (count >= 3 * SCALE * SCALE)
            f.colours.insert(colour);
    return f;
}

TEST_F(PlayerWindowTest, FourClassesStandRunClimbAndSwimOnARoom)
{
    placePlayers();
    EXPECT_EQ(players[0]->currentSprite, &players[0]->standSprite);
    EXPECT_EQ(players[1]->currentSprite, &players[1]->walkSprite);
    EXPECT_EQ(players[2]->currentSprite, &players[2]->climbSprite);
    EXPECT_EQ(players[3]->currentSprite, &players[3]->deepSwimmingSprite);
    for (const auto& player : players)
        EXPECT_GT(player->currentSprite->getFrame(), 0) << player->getName() << " does not animate";

    const sf::Image without = drawWorld(false);
    const sf::Image with = drawWorld(true);
    const std::filesystem::path shot = std::filesystem::path(TARNVEL_RUN_DIR).parent_path() / "player-window.png";
    ASSERT_TRUE(with.saveToFile(shot.string()));

    std::vector<Footprint> prints;
    for (std::size_t i = 0; i < players.size(); ++i) {
        prints.push_back(footprint(with, without, *players[i]));
        // A 24 x 24 figure covers a good part of its frame: at least 40 of its 576 pixels, scaled.
        EXPECT_GT(prints.back().changed, 40 * SCALE * SCALE) << CAST[i].doing << " player not drawn; see " << shot;
    }
    // Every class wears its own colours: the colours (in steps of 32) that make up one figure are mostly not
    // those of another. The swimmer is compared through the water that tints it.
    for (std::size_t i = 0; i < prints.size(); ++i)
        for (std::size_t j = i + 1; j < prints.size(); ++j) {
            int shared = 0;
            for (const int colour : prints[i].colours)
                shared += prints[j].colours.count(colour) ? 1 : 0;
            const std::size_t fewer = std::min(prints[i].colours.size(), prints[j].colours.size());
            EXPECT_LT(shared * 10, static_cast<int>(fewer) * 7)
                << CAST[i].doing << " and " << CAST[j].doing << " look alike; see " << shot;
        }

    // Blinking while invulnerable, and hidden players draw nothing at all.
    players[0]->invulFrames = 97;
    players[1]->hidden = true;
    const sf::Image blinking = drawWorld(true);
    EXPECT_EQ(footprint(blinking, without, *players[0]).changed, 0);
    EXPECT_EQ(footprint(blinking, without, *players[1]).changed, 0);
    EXPECT_GT(footprint(blinking, without, *players[2]).changed, 40 * SCALE * SCALE);
}

TEST_F(PlayerWindowTest, ADisconnectedPlayerFadesOverTwoSecondsAndStaysFaint)
{
    placePlayers();
    players.resize(1);
    const sf::Image without = drawWorld(false);
    const int solid = footprint(drawWorld(true), without, *players[0]).changed;
    players[0]->disconnected = true;
    sf::RenderTexture scratch;
    ASSERT_TRUE(scratch.create(64, 64));
    for (int draw = 0; draw < 129; ++draw)
        players[0]->draw(scratch);
    EXPECT_EQ(players[0]->disconnectFade, 120);
    EXPECT_EQ(players[0]->currentSprite->getColor().a, 50);
    // Still there, but faint: fewer pixels stand out from the room.
    const int faint = footprint(drawWorld(true), without, *players[0]).changed;
    EXPECT_GT(faint, 0);
    EXPECT_LT(faint, solid);
}

// The pixels of the square of the given half side around a world point that differ between two pictures.
int changedAround(const sf::Image& with, const sf::Image& without, sf::Vector2f point, int half)
{
    int changed = 0;
    const int cx = static_cast<int>(point.x) * SCALE;
    const int cy = static_cast<int>(point.y) * SCALE;
    for (int y = std::max(cy - half * SCALE, 0); y < cy + half * SCALE && y < static_cast<int>(with.getSize().y); ++y)
        for (int x = std::max(cx - half * SCALE, 0); x < cx + half * SCALE && x < static_cast<int>(with.getSize().x);
             ++x) {
            const sf::Color p = with.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
            const sf::Color q = without.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
            changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) >= 30 ? 1 : 0;
        }
    return changed;
}

// The rune orbs a player holds float beside his head; a Blink being charged marks where it would land.
TEST_F(PlayerWindowTest, RuneOrbsFloatBesideTheirBearerAndAChargingBlinkMarksItsLanding)
{
    placePlayers();
    players.resize(1);
    Player& knight = *players[0];
    const sf::Image plain = drawWorld(true);

    knight.runeOrbs = { true, false, true, false };
    for (int step = 0; step < 60; ++step) {
        ++knight.stepCounter;
        knight.updateRuneOrbs();
    }
    const sf::Image orbs = drawWorld(true);
    // Behind the head, facing right: left of and above the centre.
    EXPECT_GT(changedAround(orbs, plain, knight.getCenter() + sf::Vector2f(0.f, -4.f), 16), 20 * SCALE * SCALE);
    knight.runeOrbs.assign(4, false);

    knight.addSkill(std::make_unique<Skill>(Skill::BLINK), false);
    knight.selectSkill(static_cast<std::uint32_t>(knight.skills.size() - 1), false);
    knight.cast();
    ASSERT_TRUE(knight.isCasting);
    for (int step = 0; step < 40; ++step) {
        knight.cast();
        knight.stepCasting();
    }
    ASSERT_TRUE(knight.isCasting);
    const sf::Vector2i tile = knight.getBlinkDestination(knight.getCastStrength(knight.getCurrentSkill()));
    const sf::Vector2f landing(static_cast<float>(tile.x * 16) + knight.width / 2.f,
        static_cast<float>(tile.y * 16) + knight.height / 2.f);
    ASSERT_GT(landing.x - knight.getCenterX(), 48.f) << "well away from the knight";
    const sf::Image charging = drawWorld(true);
    EXPECT_GT(changedAround(charging, plain, landing, 8), 20 * SCALE * SCALE);
}

} // namespace

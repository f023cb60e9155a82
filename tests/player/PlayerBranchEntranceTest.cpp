// The branch entrance of a generated floor: a player standing on its locked exit tile sees the lock over its head,
// and with a Treasure Key unlocks the floor's branch exit doodad with an interact press; the key is used up.
#include "player/Player.h"

#include "PlayerLevelTest.h"

#include "entity/EntityHandler.h"
#include "entity/EntityTestSupport.h"
#include "entity/bvhTree.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "levelgen/BuiltInWorld.h"
#include "levelgen/LevelGenerator.h"
#include "objects/Doodad.h"
#include "player/PlayerSetup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t TREASURE_KEY = 1;
constexpr std::int32_t BRANCH_EXIT_DOODAD = 8;

// The doodads of the floor, as far as the player asks of them: their kind and the unlocked mark.
struct FloorDoodad : Doodad {
    explicit FloorDoodad(std::int32_t kind)
        : Doodad(0.f, 0.f, kind)
    {
    }
    static std::shared_ptr<Entity> make(const EntityFactory::Making& making)
    {
        return std::make_shared<FloorDoodad>(making.argument);
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

struct Key : TestItem {
    std::int32_t getItemType() const override { return TREASURE_KEY; }
};

class PlayerBranchEntranceTest : public PlayerLevelTest {
protected:
    // A second floor with a branch entrance, its branch exit doodad, and a knight standing still on the locked
    // exit tile.
    void buildFloor()
    {
        release();
        for (std::uint32_t seed = 1; seed < 20 && (!level || level->branchExitX < 0); ++seed) {
            release();
            LevelGenerator generator;
            generator.roomDatabase = &builtInWorld();
            generator.seed(seed);
            level = generator.generateNextLevel(entities, 1);
            ASSERT_NE(level, nullptr);
        }
        ASSERT_GE(level->branchExitX, 0);
        sounds.clear();
        level->makeSoundEvent = [this](const std::string& name, sf::Vector2f, std::uint8_t) {
            sounds.push_back(name);
            return std::shared_ptr<Entity>();
        };
        doodad.reset();
        for (const std::shared_ptr<Entity>& entity : entities)
            if (auto made = std::dynamic_pointer_cast<FloorDoodad>(entity); made && made->doodadType == 8)
                doodad = made;
        ASSERT_NE(doodad, nullptr);
        ASSERT_EQ(level->getTile(level->branchExitX, level->branchExitY)->exitKind, Tile::EXIT_BRANCH_MADE);

        const float px = 16.f * static_cast<float>(level->branchExitX) + 4.f;
        const float py = 16.f * static_cast<float>(level->branchExitY) + 3.f;
        player = newPlayer(px, py);
        for (int i = 0; i < 10; ++i)
            step(false);
        ASSERT_TRUE(player->onGround);
        ASSERT_GE(player->onExitSteps, 1);
        ASSERT_EQ(player->exitKind, Tile::EXIT_BRANCH_MADE);
    }
    // One step of the game: the player's controls with interact held or not, then the entity pass.
    void step(bool interact)
    {
        player->beginControlStep();
        player->heldInteract = interact;
        if (interact && !player->prevHeldInteract)
            player->interact();
        pass();
    }
    std::shared_ptr<Key> giveKey(int column, int row)
    {
        auto key = std::make_shared<Key>();
        EXPECT_TRUE(player->inventory.pickUp(key, true, false, column, row)); // quietly: no pick-up sound
        return key;
    }

    StandInMakers makers;
    std::shared_ptr<FloorDoodad> doodad;
    std::shared_ptr<Player> player;
    std::vector<std::string> sounds;
};

TEST_F(PlayerBranchEntranceTest, AKeyAndAnInteractPressUnlockTheBranchExitOnce)
{
    makers.set(EntityType::DOODAD, &FloorDoodad::make);
    ASSERT_NO_FATAL_FAILURE(buildFloor());
    // Two keys: the grid is searched column by column, so the one in the first column goes.
    const std::shared_ptr<Key> kept = giveKey(3, 0);
    const std::shared_ptr<Key> used = giveKey(0, 2);
    step(false);
    EXPECT_FALSE(doodad->animating);
    // The locked entrance shows the lock over the knight's head, not the way-on icon.
    EXPECT_TRUE(player->showLockIcon);
    EXPECT_FALSE(player->showTransitionIndicator);

    step(true);
    EXPECT_TRUE(doodad->animating);
    EXPECT_EQ(sounds, std::vector<std::string>({ "player/unlock_chest.wav" }));
    EXPECT_EQ(player->inventory.items[0][2], nullptr);
    EXPECT_TRUE(used->dead);
    EXPECT_TRUE(used->owner.expired());
    EXPECT_EQ(player->inventory.items[3][0], kept);

    // Held on, and pressed again while the entrance opens: nothing more is used.
    step(true);
    step(false);
    step(true);
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(player->hasKey());
    EXPECT_FALSE(kept->dead);
}

TEST_F(PlayerBranchEntranceTest, NoKeyAFactoryFloorAHeldButtonOrNoDoodadLeaveItLocked)
{
    makers.set(EntityType::DOODAD, &FloorDoodad::make);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool keyKept;
        bool errorLogged;
    };
    const Case cases[] = {
        { "no key", [] {}, false, false },
        { "factory floor",
            [this] {
                giveKey(0, 1); // the knight's sword lies at (0, 0)
                level->levelType = 7;
            },
            true, false },
        { "button held from before",
            [this] {
                giveKey(0, 1); // the knight's sword lies at (0, 0)
                player->heldInteract = true;
            },
            true, false },
        { "no branch exit doodad",
            [this] {
                giveKey(0, 1); // the knight's sword lies at (0, 0)
                doodad->doodadType = 7;
            },
            true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(buildFloor());
        c.arrange();
        step(true);
        EXPECT_FALSE(doodad->animating);
        EXPECT_TRUE(sounds.empty());
        EXPECT_EQ(player->hasKey(), c.keyKept);
        EXPECT_EQ(
            logContains("Tried to unlock a locked branch entrance, but could not find associated doodad in level."),
            c.errorLogged);
    }
}

} // namespace

#include "entity/EntityPreview.h"
#include "entity/Entity.h"
#include "resources/AssetCatalogue.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Headless: no sheet is loaded, so the sprites keep the frame geometry they were made with (a loaded sheet would
// resolve the -1 sizes and counts).

namespace {

using Color = std::array<std::uint8_t, 4>;
constexpr Color WHITE { 255, 255, 255, 255 };

struct PreviewCase {
    int value;
    const char* fileName;
    int frameWidth;
    int frameHeight;
    int frameCount;
    int ticksPerFrame;
    float offsetX;
    float offsetY;
    bool looping;
    int firstFrameHold;
    Color color;
};

const char* const LOCK = "gui/lock.png";

// The kinds whose previews differ from the common pattern, and the values that fall back to the lock.
const std::vector<PreviewCase> CASES = {
    { 4, "monster/shopkeeper/idle.png", 16, 16, -1, 10, 0.f, 2.f, true, 0, WHITE },
    // The doodad and the poltergeist share a sheet; the poltergeist is one red-tinted frame.
    { 5, "doodads/crate_barrel.png", 16, 16, -1, 0, 0.f, 0.f, false, 0, WHITE },
    { 30, "doodads/crate_barrel.png", 16, 16, 1, 0, 0.f, 0.f, false, 0, { 255, 50, 50, 138 } },
    // Two traps share the trigger plate.
    { 71, "traps/trap_trigger.png", 16, 16, -1, 0, 0.f, 0.f, false, 0, WHITE },
    { 74, "traps/trap_trigger.png", 16, 16, -1, 0, 0.f, 0.f, false, 0, WHITE },
    { 47, "monster/robo_samurai/spin_loop.png", 64, 48, 5, 5, 0.f, 11.5f, true, 0, WHITE },
    { 49, "monster/goblin_king/walk.png", 32, 16, -1, 5, -7.f, 0.f, true, 0, WHITE },
    { 65, "monster/boss_chimera/snake_head_shoot.png", 16, 16, -1, 7, 0.f, 0.f, true, 20, WHITE },
    { 83, "chest_small.png", 16, 16, -1, 2, 0.f, 3.5f, true, 60, WHITE },
    { 99, "traps/falling-door.png", -1, -1, -1, 5, 0.f, 0.f, true, 0, WHITE },
    // The grave is the one preview without frames.
    { 108, "doodads/grave_marker.png", -1, -1, 0, 0, 0.f, 0.f, false, 0, WHITE },
    { 125, "doodads/player_mod.png", 24, 24, -1, 0, 0.f, 0.f, false, 0, WHITE },
    // Kinds without a look of their own, unassigned values and bytes past the last kind.
    { 0, LOCK, -1, -1, 1, 0, 0.f, 0.f, false, 0, WHITE },
    { 44, LOCK, -1, -1, 1, 0, 0.f, 0.f, false, 0, WHITE },
    { 124, LOCK, -1, -1, 1, 0, 0.f, 0.f, false, 0, WHITE },
    { 1, LOCK, -1, -1, 1, 0, 0.f, 0.f, false, 0, WHITE },
    { 68, LOCK, -1, -1, 1, 0, 0.f, 0.f, false, 0, WHITE },
    { 126, LOCK, -1, -1, 1, 0, 0.f, 0.f, false, 0, WHITE },
    { 255, LOCK, -1, -1, 1, 0, 0.f, 0.f, false, 0, WHITE },
};

TEST(EntityPreviewTest, IconSpritesCarryTheirKindsSheetAndAnimation)
{
    for (const PreviewCase& c : CASES) {
        SCOPED_TRACE("kind " + std::to_string(c.value));
        const std::unique_ptr<Sprite> sprite = Entity::createIconSprite(static_cast<EntityType>(c.value));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getFileName(), c.fileName);
        EXPECT_EQ(sprite->getFrameWidth(), c.frameWidth);
        EXPECT_EQ(sprite->getFrameHeight(), c.frameHeight);
        EXPECT_EQ(sprite->getFrameCount(), c.frameCount);
        EXPECT_EQ(sprite->getTicksPerFrame(), c.ticksPerFrame);
        EXPECT_EQ(sprite->getOffsetX(), c.offsetX);
        EXPECT_EQ(sprite->getOffsetY(), c.offsetY);
        EXPECT_EQ(sprite->isLooping(), c.looping);
        EXPECT_EQ(sprite->firstFrameHold, c.firstFrameHold);
        for (int corner = 0; corner < 4; ++corner) {
            const sf::Color color = sprite->getVertices()[corner].color;
            EXPECT_EQ((Color { color.r, color.g, color.b, color.a }), c.color) << "corner " << corner;
        }
        // A preview stands alone: no entity's sprite list, no palette, no mask.
        EXPECT_EQ(sprite->getOwner(), nullptr);
        EXPECT_FALSE(sprite->usesMask());
        EXPECT_TRUE(sprite->getPaletteGroup().empty());
        EXPECT_EQ(sprite->getFrame(), 0);
    }
}

TEST(EntityPreviewTest, EveryByteGetsAPreviewAndOnlyListedKindsLookTheirOwn)
{
    const EntityPreview& lock = lockedEntityPreview();
    int ownLooks = 0;
    for (int value = 0; value <= 255; ++value) {
        SCOPED_TRACE("value " + std::to_string(value));
        const EntityType type = static_cast<EntityType>(value);
        const bool own = &entityPreview(type) != &lock;
        if (own) {
            ++ownLooks;
            EXPECT_TRUE(isAssignedEntityType(value));
        }
        EXPECT_NE(Entity::createIconSprite(type), nullptr);
    }
    EXPECT_EQ(ownLooks, 92);

    // The editor's palette shows a lock only for the kinds that have no sheet of their own.
    std::vector<int> lockedInPalette;
    for (EntityType type : Entity::getEditorEntityTypes()) {
        if (&entityPreview(type) == &lock)
            lockedInPalette.push_back(static_cast<int>(type));
    }
    EXPECT_EQ(lockedInPalette, (std::vector<int> { 3, 97, 100, 124, 101 }));
}

TEST(EntityPreviewTest, EveryPreviewSheetIsLoadedAtStartUp)
{
    std::set<std::string> loaded;
    for (const AssetTask& task : AssetCatalogue::textureTasks())
        loaded.insert(task.name);
    for (int value = 0; value <= 255; ++value) {
        const std::string fileName = entityPreview(static_cast<EntityType>(value)).fileName;
        EXPECT_TRUE(loaded.count(fileName)) << "kind " << value << ": " << fileName;
    }
}

} // namespace

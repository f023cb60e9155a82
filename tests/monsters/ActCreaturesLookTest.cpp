// The second and third acts' creatures wear their own sheets: every sprite a creature registers is cut from the
// plain or palette-swapped sheet, never from the white mask rendition the game keeps for flashes and overlays (a
// creature drawn from the mask shows in the game as a flat light shape with no features). The one mask sprite
// among them is the skeleton's rattle overlay, its white silhouette drawn over the corpse.
#include "monsters/CaveFloorTest.h"

#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class ActCreaturesLookTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        makeLevel({
            "##########",
            "#........#",
            "#........#",
            "#........#",
            "##########",
        });
    }
};

TEST_F(ActCreaturesLookTest, EveryCreatureOfTheSecondAndThirdActsDrawsItsOwnSheetNotTheMask)
{
    struct Case {
        EntityType type;
        std::vector<std::int32_t> parameters;
        int maskOverlays = 0;
    };
    const Case cases[] = {
        { EntityType::GOLEM, {} },
        { EntityType::SPIDER, {} },
        { EntityType::MANEATING_PLANT, {} },
        { EntityType::VINE, {} },
        { EntityType::WISP, { 0 } },
        { EntityType::HARPY, {} },
        { EntityType::HAND, {} },
        { EntityType::ZOMBIE, {} },
        { EntityType::SUMMONED_BONES, { 3 }, 1 },
        { EntityType::GHOST, {} },
    };
    for (const Case& c : cases) {
        const std::shared_ptr<Entity> creature = spawn<Entity>(c.type, 48.f, 32.f, c.parameters);
        ASSERT_NE(creature, nullptr) << static_cast<int>(c.type);
        gameStep();
        EXPECT_FALSE(creature->getSprites().empty()) << creature->getName();
        int masked = 0;
        for (const Sprite* sprite : creature->getSprites())
            masked += sprite->usesMask() ? 1 : 0;
        EXPECT_EQ(masked, c.maskOverlays) << creature->getName();
        creature->dead = true;
        creature->removeWhenDead = true;
        gameStep();
    }
}

} // namespace

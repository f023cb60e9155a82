// The creatures of the caves wear their own sheets: every sprite a creature registers (the ones its palette
// reaches and that it draws) is cut from the plain or palette-swapped sheet, never from the white mask rendition
// the game keeps for flashes and overlays. A creature drawn from the mask shows as a flat white shape.
#include "monsters/CaveFloorTest.h"

#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

namespace {

class CreatureSheetsTest : public CaveFloorTest {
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

TEST_F(CreatureSheetsTest, EveryCaveCreatureDrawsItsOwnSheetNotTheMask)
{
    for (const EntityType type : { EntityType::GOBLIN, EntityType::SLIME, EntityType::MIMIC, EntityType::BAT,
             EntityType::DIVEBOMBER, EntityType::LURKER, EntityType::PIRANHA, EntityType::MINNOW }) {
        const std::shared_ptr<Entity> creature = spawn<Entity>(type, 48.f, 32.f);
        ASSERT_NE(creature, nullptr) << static_cast<int>(type);
        gameStep();
        EXPECT_FALSE(creature->getSprites().empty()) << creature->getName();
        for (const Sprite* sprite : creature->getSprites())
            EXPECT_FALSE(sprite->usesMask()) << creature->getName() << " " << sprite->getFileName();
        creature->dead = true;
        creature->removeWhenDead = true;
        gameStep();
    }
}

} // namespace

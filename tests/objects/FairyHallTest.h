#pragma once

// The hall the fairy's and the fairy cage's tests play in: 40 tiles wide with real players and the run's item
// generator, the log at debug level; and a creature of the monsters' side that stays where it is put.
#include "base/Log.h"
#include "entity/Monster.h"
#include "items/ItemWorld.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A monster of the creatures' side, size pixels square, that does nothing where it is put.
struct StillMonster : Monster {
    StillMonster(EntityType kind, float size)
        : Monster(0.f, 0.f, kind, size, size)
    {
        team = 1;
        hp = maxHp = 50.f;
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
};

// A hall 40 tiles wide; its floor's top is at FLOOR.
inline const std::vector<std::string> FAIRY_HALL = {
    "########################################",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "########################################",
};
inline constexpr float FLOOR = 112.f;

// A network id as the state's words carry it.
inline std::uint32_t wire(std::int32_t id)
{
    return static_cast<std::uint32_t>(id);
}

class FairyHallTest : public ItemWorldTest {
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        keptLevel = Log::reportingLevel;
        Log::reportingLevel = L_DEBUG;
    }
    void TearDown() override
    {
        Log::reportingLevel = keptLevel;
        ItemWorldTest::TearDown();
    }

    int keptLevel = L_DEBUG4;
};

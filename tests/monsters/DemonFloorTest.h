#pragma once

#include "monsters/CaveFloorTest.h"

#include "base/Random.h"
#include "level/Tile.h"

#include <algorithm>
#include <string>
#include <vector>

// The ruins' demons on a lit floor of the test's own (creatures that hunt by sight need light), with real knights,
// the game's attack scripts, and the sounds the level plays recorded by name.
class DemonFloorTest : public CaveFloorTest {
protected:
    // Thirty tiles wide, eight high, closed all round; the floor's top at y = 112.
    static const std::vector<std::string>& hall()
    {
        static const std::vector<std::string> rows = {
            "##############################",
            "#............................#",
            "#............................#",
            "#............................#",
            "#............................#",
            "#............................#",
            "#............................#",
            "##############################",
        };
        return rows;
    }
    static constexpr float FLOOR = 112.f;

    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(29);
    }
    void makeFloor(const std::vector<std::string>& rows)
    {
        release();
        players.clear();
        sounds.clear();
        makeLevel(rows);
        for (int tx = 0; tx < level->width; ++tx) {
            for (int ty = 0; ty < level->height; ++ty) {
                level->getTile(tx, ty)->light = 255;
                level->getTile(tx, ty)->minLight = 255;
            }
        }
        recordSounds();
    }
    // A knight standing on the floor whose top is at `floorTop`, its centre at px.
    std::shared_ptr<Player> knightOn(float px, float floorTop = FLOOR)
    {
        const auto knight = addPlayer(px, floorTop - 40.f);
        knight->x = px - knight->width / 2.f;
        knight->y = floorTop - knight->height;
        return knight;
    }
};

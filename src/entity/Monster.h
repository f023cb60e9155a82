#pragma once

#include "entity/Unit.h"
#include "level/PathManager.h"

#include <vector>

// The base of every creature and boss. So far only its mark and the fade of kept dead monsters exist;
// behaviour, death and loot join it with the monster step.
class Monster : public Unit {
public:
    // Brightness at or below which a faded dead monster becomes removable.
    static constexpr float FADE_OUT_BRIGHTNESS = 0.01f;
    // Steps a kept dead monster stays lit before it starts to fade.
    static constexpr int FADE_DELAY_STEPS = 300;

    // A dead monster kept for its death animation (fadesWhenDead, not yet removeWhenDead) counts its steps up
    // to FADE_DELAY_STEPS, from 0 again while something holds it; the entity pass darkens it after that, and
    // once it is dark and free it becomes removable.
    void updateDeadFade();

    // Path finding (level/PathManager.h). findNeighbors gives the moves that exist from a cell (row, column):
    // by default a WALK to every non-solid cell of the 3 x 3 block around it inside the level's grid, rows
    // ascending, then columns; without a level an ERROR line and nothing. Creatures that jump, leap or climb
    // override it. onPathReady is called when a requested path has been written (it may be empty).
    // pathRequestPending is set from the request until its cool-down ends.
    virtual std::vector<PathManager::PathNode> findNeighbors(const PathManager::PathNode& cell);
    virtual void onPathReady() { }
    bool pathRequestPending = false;

protected:
    Monster(float x, EntityType type, float y, float width, float height)
        : Unit(x, type, y, width, height)
    {
        isMonster = true;
    }
};

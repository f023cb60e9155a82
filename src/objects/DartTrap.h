#pragma once

#include "entity/Entity.h"

#include <cstdint>
#include <memory>

class Sprite;

// A dart shooter set into a wall tile. It faces away from a solid tile on its right (or right when that tile is
// free), watches up to five free tiles in front of it with a beam that widens with distance, and shoots one dart
// at a moving entity that enters the beam. A fixed trap shoots once and is spent (it breaks when its wall tile
// goes); a trap with "canReload" claims its tile as a wall, reloads for 130 steps and an animation, and shoots
// again.
class DartTrap : public Entity {
public:
    static constexpr std::int32_t RELOAD_STEPS = 130;
    static constexpr int MAX_REACH_TILES = 5;
    static constexpr float DART_SPEED = 5.f;
    static constexpr int DART_DAMAGE = 5;

    DartTrap(float x, float y);
    ~DartTrap() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    // x, y the trap's tile; dx the box width; flags bits 0 to 4 facing left, disarmed, can reload, reload
    // animation finished, reload timer below 130; flags2 tileY (low 16 bits) and tileX (high 16 bits).
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }
    void applyForce(float, float) override { }

    // Arms the trap: faces it and stretches its box over the free tiles in front of it.
    void measure();
    // Shoots one dart and disarms the trap.
    void fire();
    // Ends a fixed trap whose wall is gone, with debris.
    void breakTrap();
    // Keeps the trap's tile and its neighbours explored.
    void revealSurroundings();
    // The other's box lies in the detection beam.
    bool inBeam(const Entity& other) const;

    bool disarmed = true;
    bool facingLeft = false;
    bool canReload = false;
    bool tileClaimed = false;
    std::int32_t reloadTimer = 0;
    std::int32_t tileX = 0;
    std::int32_t tileY = 0;

private:
    // Back to the trap's own tile, disarmed.
    void shrink();
    bool reloadFinished() const { return reloadSteps >= RELOAD_FRAMES * RELOAD_TICKS; }
    // One tick of the reload animation; its end arms the trap (on the authority).
    void advanceReload();

    std::unique_ptr<Sprite> trapSprite;
    std::unique_ptr<Sprite> reloadSprite;
    std::unique_ptr<Sprite> dartSprite;
    // Steps the reload animation has run (10 frames of 5 steps); finished at 50, as a new trap starts.
    static constexpr int RELOAD_FRAMES = 10;
    static constexpr int RELOAD_TICKS = 5;
    std::int32_t reloadSteps = RELOAD_FRAMES * RELOAD_TICKS;
};

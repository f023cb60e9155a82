#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <string>

// A solid conveyor belt one to seven tiles wide: whatever rests on top travels half a pixel a step to the left or
// to the right while the belt stays put, and the rollers turn with it.
class ConveyorBelt : public Entity {
public:
    static constexpr std::int32_t MIN_TILE_W = 1;
    static constexpr std::int32_t MAX_TILE_W = 7;
    // Pixels a step its riders travel.
    static constexpr float BELT_SPEED = 0.5f;

    // Three tiles wide until its room data gives the width; solid, a carrier of what rests on it, never pushed, always
    // lit.
    ConveyorBelt(float x, float y);

    void setLevel(Level* newLevel) override;
    // Carries the riders, keeps the belt in place and turns the rollers every second step.
    void step() override;
    void interpolate() override { step(); }
    // x, y; dx and dy the box size; flags bit 0 facingLeft; owner the width in tiles.
    EntityState& getEntityState() override;
    // Takes the same back; a width outside 1 to 7 tiles is kept to that range.
    void setEntityState(const EntityState& state) override;
    // A left end, middle pieces and a right end.
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void applyForce(float, float) override { }
    // "tileW", "facingLeft".
    void save(EntityLocation& location) override;
    // Reads them (the width kept to 1 to 7 tiles) and sizes the box.
    void load(const EntityLocation& location) override;
    // Mod+ widens the belt (7 wraps back to 3); Mod- turns it round.
    std::string editorMod(bool widen);
    std::string editorMod() override { return editorMod(true); }
    bool hasEditorMod() override { return true; }

    Sprite sprite;
    std::int32_t stepCount = 0;
    std::int32_t phase = 0; // 0, 3 or 6: the first cell of the rollers' picture
    std::int32_t tileW = 3;
    bool facingLeft = false;
};

#pragma once

#include "entity/Unit.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class HoverText;
class ParticleSystem;

// A skull switch that players flip by hitting it. It drives the input of the room triggers linked to it; a
// one-way lever can be switched on but never off again; the start camp's hard-mode lever switches hard mode on
// and off for the run (only the host's player may flip it). It never takes damage.
class Lever : public Unit {
public:
    enum Mode : std::int32_t {
        LEVER_TOGGLE = 0,
        LEVER_ONE_WAY = 1,
        LEVER_HARD_MODE = 2,
    };
    // Steps between two flips.
    static constexpr std::int32_t FLIP_COOLDOWN = 10;

    // 16 x 16, off, draw depth 1, always lit; a mode outside the three is a toggle.
    Lever(float x, float y, std::int32_t mode = LEVER_TOGGLE);
    ~Lever() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    // Clients simulate the lever.
    void interpolate() override { step(); }
    // The unit state with flags = on and flags2 = mode.
    EntityState& getEntityState() override;
    // Takes the mode, flips to the received position (with its sound, shake and label) and the unit part.
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    // A touching player keeps the hard-mode label shown.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // Links to the room's triggers; a missing uid is logged and skipped.
    void processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid) override;
    // A hit flips the lever (once every 10 steps) and is reported as landed; the lever's hit points never
    // change. On the server, a hit on the hard-mode lever credited to any player but the host's is refused.
    int hurt(DamageInfo& info) override;

    // Flips the lever: false without a level, or when a one-way lever that is on would go off.
    bool toggle();
    // The hard-mode lever's label under it names the current mode (made by the authority only).
    void updateHardModeLabel();
    // Tells the level's fireflies, caravans and camp decorations whether hard mode is on.
    void applyHardMode();

    std::shared_ptr<HoverText> label;
    bool touchedByPlayer = false;
    std::unique_ptr<ParticleSystem> particles;
    Sprite sprite;
    bool on = false;
    std::int32_t cooldown = 0;
    std::int32_t mode = LEVER_TOGGLE;
    // Not owned (the level owns them): a link round to the lever must not keep it alive.
    std::vector<std::weak_ptr<Entity>> linkedEntities;
};

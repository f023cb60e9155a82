#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <string>

// A healing station: every unit standing at it, of any team, regains 1 hit point a step up to its maximum.
// It keeps the spring's five editor properties (saved and loaded, never used) so rooms can swap the two.
class HealingStation : public Entity {
public:
    // 16 x 16, team 3, not solid, no tile collision, mass 0, always lit, draw depth -20; its properties start
    // as a spring's.
    HealingStation(float x, float y);

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override { step(); }
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void applyForce(float, float) override { }
    // The spring's keys.
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }

    Sprite sprite;
    std::int32_t facing = 1;
    bool stuns = true;
    std::int32_t stunDuration = 30;
    std::int32_t strength = 5;
    std::int32_t cooldown = 30;
};

#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <string>

// What a spring and a healing station share, so that rooms can swap the two: a 16 x 16 fitting of team 3, neither
// solid nor touching tiles, without mass, always lit, drawn at depth -20, that nothing pushes, with the spring's
// five editor properties and the editor turning it a quarter at a time. Facing: 0 right, 1 up, 2 left, 3 down.
class SpringFitting : public Entity {
public:
    void interpolate() override { step(); }
    void draw(sf::RenderTarget& target) override;
    void applyForce(float, float) override { }
    // The entity part, then "facing", "stuns", "stunDuration", "strength", "cooldown".
    void save(EntityLocation& location) override;
    // Reads the same keys, the facing kept to the four directions; the stun duration is also read under
    // "stunduration", the spelling older rooms used.
    void load(const EntityLocation& location) override;
    // Turns it a quarter to the next facing: "<kind>::editorMod: set facing=" and the new facing.
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }

    Sprite sprite;
    std::int32_t facing = 1;
    bool stuns = true;
    std::int32_t stunDuration = 30;
    std::int32_t strength = 5;
    std::int32_t cooldown = 30;

protected:
    // kindName names the kind in the log and in the editor's message ("Spring", "HealingStation").
    SpringFitting(float x, float y, EntityType type, const char* kindName);

private:
    const char* kindName;
};

#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A small sign post that a room links to floating labels. A player who presses 'interact' at it shows its
// labels, and they stay up while a living player keeps standing at it.
class Sign : public Entity {
public:
    // Team 3, draw depth -20, no mass, neither solid nor touching tiles, always lit, replicated.
    Sign(float x, float y);

    // Virtual operations, in slot order.
    void setLevel(Level* newLevel) override;
    // While showing, the linked labels stay up; a step without a living player at the sign ends the showing.
    void step() override;
    void interpolate() override { step(); }
    // The picture at the sign's centre.
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // A living player touching the sign holds its labels up.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // A sign post does not move.
    void applyForce(float, float) override { }
    // The entity part, then "spriteIndex".
    void save(EntityLocation& location) override;
    // Reads "spriteIndex".
    void load(const EntityLocation& location) override;
    // Keeps the linked entities the room has; a uid it lacks is logged and skipped.
    void processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid) override;
    // Switches between the two pictures: "Sign::editorMod: set spriteIndex=" and the new index.
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }

    // The player read the sign ('interact'): the labels show from the next step.
    void read() { showing = true; }
    bool isShowing() const { return showing; }

    // Members, in order.
    Sprite sprite;
    bool touchedByPlayer = false;
    bool showing = false;
    std::int32_t spriteIndex = 0;
    // Not owned (the level owns them): a link round to the sign must not keep it alive.
    std::vector<std::weak_ptr<Entity>> linkedEntities;
};

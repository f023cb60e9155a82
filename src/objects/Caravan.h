#pragma once

#include "entity/Entity.h"

// The party's caravan in the start camp: the point where new players join the run, and a light that shows the
// camp around it. It has no picture of its own (the character-creation stage draws the wagon) and is not sent
// to other machines: each one builds its own with its camp.
class Caravan : public Entity {
public:
    // Its place in the camp is fixed; x and y are ignored.
    Caravan(float x = 76.f, float y = 285.f);

    // Set by the camp's light switch: the light around the caravan shrinks.
    bool dimmed = false;

    // Reveals the camp around its light point, 7 tiles wide (2 when dimmed), every step.
    void step() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
};

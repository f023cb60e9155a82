#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <string>

// An editor marker on a level-exit tile of a custom-world room: it names the room the exit leads to and whether
// the exit needs a key. Only its construction exists so far: its editor picture and its loading (which locks the
// exit tile) come with the world objects.
class ExitDestination : public Entity {
public:
    ExitDestination(float x, float y);

    // A marker has no behaviour in play.
    void step() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;

    // The uid of the room the exit leads to; empty = the room's own next room.
    std::string destUid;
    bool locked = false;
    Sprite sprite;
};

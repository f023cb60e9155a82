#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <string>

// An editor marker on a level-exit tile of a custom-world room: it names the room the exit leads to and whether
// the exit needs a key. In play it does nothing and draws nothing; loading a locked marker into a level marks
// the exit tile under it as one that needs a key (the level's tile entities then put a gate on it).
class ExitDestination : public Entity {
public:
    ExitDestination(float x, float y);

    // Virtual operations, in slot order.
    // The editor's question-mark picture, at 150 alpha.
    void setLevel(Level* newLevel) override;
    // A marker has no behaviour in play.
    void step() override;
    void draw(sf::RenderTarget& target) override;
    // The picture and the destination's uid above it.
    void drawEditorInfo(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // The entity part, then "destUid" and "locked".
    void save(EntityLocation& location) override;
    // Reads "destUid" and "locked"; a locked marker in a level gives the exit tile under its centre the exit
    // kind that needs a key (an ERROR when that tile lies outside the level).
    void load(const EntityLocation& location) override;

    // The exit kind a locked marker writes: the one the level's tile entities turn into a gated exit.
    static constexpr std::int32_t LOCKED_EXIT_KIND = 2;

    // The uid of the room the exit leads to; empty = the room's own next room.
    std::string destUid;
    bool locked = false;
    Sprite sprite;
};

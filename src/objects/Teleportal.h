#pragma once

#include "entity/Unit.h"
#include "resources/gfx/Sprite.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>

// A standing portal that sends a player to a fixed destination (the island floors link their islands with a
// ring of them). A player who stands in it and holds up charges it: the glow rises with the charge, and a full
// charge sends the player through (the player's step drives both). A portal without floor under it moves to the
// nearest standing spot. It takes no hits, and only players collide with it.
class Teleportal : public Unit {
public:
    // 16 x 32, team 2, not solid, no tile collision, always lit, draw depth -1, replicated; it stands where it
    // is made and sends players to the destination (a top-left position).
    Teleportal(float x, float y, sf::Vector2f destination);

    // Virtual operations, in slot order.
    // The looping portal picture, started on a random frame and tick.
    void setLevel(Level* newLevel) override;
    // Settling (never on a copy), the glow's decay and the animation that follows it, and the flash's count.
    void step() override;
    void interpolate() override { step(); }
    // The destination in dx and dy, the glow's bits in flags, the flash in flags2.
    EntityState& getEntityState() override;
    // A copy never shows less glow than it was last told, and starts the flash it is told of.
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }
    // Only players touch a portal.
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    // A portal takes no hits.
    int hurt(DamageInfo&) override { return 0; }

    // Sends the player (other entities are not sent) to the destination with a slow teleport; the authority
    // plays the portal's sound; the portal flashes.
    void teleport(const std::shared_ptr<Entity>& traveller);
    // Raises the glow to the value (a charging player's charge / 100); it never lowers it.
    void raiseGlow(float value);

    // Members, in order.
    Sprite sprite;
    sf::Vector2f destination;
    sf::Vector2f restPosition;
    bool flashing = false;
    std::int32_t flashCount = 0; // steps since the flash began, 0 to 60
    float glow = 0.f; // 0 to 1

    // Steps a flash lasts.
    static constexpr std::int32_t FLASH_STEPS = 60;
    // How far a portal looks for floor, in tiles.
    static constexpr std::int32_t SETTLE_RANGE = 10;
};

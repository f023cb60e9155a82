#pragma once

#include "entity/Monster.h"

#include <cstdint>

class Sprite;
namespace sf {
class Color;
class RenderTarget;
}

// A creature shown as one current sprite out of its sheets: that sprite is what it draws (a kind adds its champion's
// glow through drawCurrentSprite) and what its silhouette shows.
class SpriteCreature : public Monster {
public:
    using Monster::Monster;

    // The current sprite, nothing before the creature has one.
    void draw(sf::RenderTarget& target) override;
    void drawSilhouette(sf::RenderTarget& target) override;

    Sprite* getCurrentSprite() const { return currentSprite; }

    // The sheet shown now: one of the kind's own, chosen by its updateSprite.
    Sprite* currentSprite = nullptr;

protected:
    // Draws the current sprite (nothing without one) and, when `champion`, the champion's glow over it in
    // `glowColour` at strength `glowK`, pulsing with `step` (creature::drawChampionGlow, lit by the brightness).
    void drawCurrentSprite(sf::RenderTarget& target, bool champion, const sf::Color& glowColour, float glowK,
        std::int64_t step);
};

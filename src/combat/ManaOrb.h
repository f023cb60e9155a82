#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <memory>

class Unit;

// A stored spell: a coloured orb that circles its owner until the owner casts from it or is hurt.
// Kind 0 fire (orange), 1 cold (blue), 2 lightning (yellow). Always made through a shared pointer: the owner's
// orb list holds it, and the orb names its owner weakly. attachTo and detach keep the two sides together.
//
// The orb deals no damage, takes none and ignores the tiles: it drifts, is pulled back towards a point over its
// owner's head when it strays more than 20 pixels, and pushes away from its owner's other orbs.
class ManaOrb : public Entity {
public:
    // An 8 x 8 box at (x, y): untouchable, no tile collision, neutral, drawn on layer 6.
    ManaOrb(int kind, float x, float y);
    // Leaves a live owner first.
    ~ManaOrb() override;

    // With a level the orb takes its looping sheet "orb.png".
    void setLevel(Level* newLevel) override;
    // Drift, follow the owner, move, colour pulse and fade-in.
    void step() override;
    // Additive glow; nothing without a texture.
    void draw(sf::RenderTarget& target) override;
    // Pushes this orb away from another orb of the same owner that it overlaps.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // The owner leaves its level: the orb lets go and drifts on its own.
    void releaseLinkedUnit() override { detach(); }

    // Puts the orb in orbit around the unit (its mana-orb list); nothing when it already follows a live unit.
    void attachTo(const std::shared_ptr<Unit>& unit);
    // Leaves the owner (and its list).
    void detach();
    // Bursts the orb (particles on the authority) and removes it from its owner; nothing on a dead orb.
    void shatter();

    // The unit it circles, or null.
    std::shared_ptr<Unit> getOwner() const { return owner.lock(); }

    // Speed limit of the drift, distance beyond which the owner pulls the orb back, and the pull per pixel.
    static constexpr float MAX_DRIFT_SPEED = 0.25f;
    static constexpr float FOLLOW_DISTANCE = 20.f;
    static constexpr float PULL_PER_PIXEL = 0.05f;
    // Two orbs closer than this (the diagonal of a 16-pixel square) push apart.
    static constexpr float SPACING = 22.627417f;
    // Steps of the fade-in.
    static constexpr unsigned int FADE_IN_STEPS = 60;

    int kind;
    Sprite sprite;
    std::weak_ptr<Unit> owner;
    bool pulled = false; // far from the owner in this step and being pulled back
    float pulse = 0.f; // phase of the colour pulse
    unsigned int age = 0; // steps lived
};

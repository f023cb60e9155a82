#pragma once

#include "entity/Unit.h"

#include <memory>

class Sprite;

// The heavy weight the plant boss drags on a chain on a hard-mode floor. It rolls and swings where the chain (a
// hanging vine anchored on the boss) pulls it, spinning as it rolls, and hurts and poisons a unit of another team
// that it touches, at most once a second each. It cannot be hurt: immune to every element, armoured past any blow.
// Only the boss makes one; a client makes its copy when the server's state names one.
class BossSprigganWeight : public Unit {
public:
    static constexpr float SIZE = 10.f;
    static constexpr int FRAME_SIZE = 24;
    static constexpr int TOUCH_DAMAGE = 8;
    // Steps a unit it hurt is spared, and the poison it leaves.
    static constexpr std::int32_t TOUCH_COOLDOWN = 60;
    static constexpr int POISON_STEPS = 180;
    static constexpr float POISON_RATE = 0.05f;

    BossSprigganWeight();
    ~BossSprigganWeight() override;

    // A new level loads its sheet.
    void setLevel(Level* newLevel) override;
    // Rolls or swings on, falls, spins and counts its touch cool-downs down.
    void step() override;
    // A client's copy: moves by the velocity it was sent and spins.
    void interpolate() override;
    EntityState& getEntityState() override;
    // Refused (logged once) when a number is not finite.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override { }
    void draw(sf::RenderTarget& target) override;
    // The touch that hurts and poisons.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void stun() override { }

    const Sprite* getSprite() const { return sprite.get(); }

    float spinAngle = 0.f; // degrees

private:
    // The sprite on the centre, turned by the spin.
    void placeSprite();

    std::unique_ptr<Sprite> sprite;
    bool refusalLogged = false;
};

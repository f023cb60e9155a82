#pragma once

#include "monsters/SpriteCreature.h"

#include <memory>

class Sprite;

// A small harmless fish: it wanders through water at random, flops about when stranded and can be killed. It
// has no attack and no target, and leaves neither gold nor experience nor a body.
class Minnow : public SpriteCreature {
public:
    static constexpr float WIDTH = 5.f;
    static constexpr float HEIGHT = 5.f;
    static constexpr float SWIM_SPEED = 1.f;
    static constexpr int SWIM_FRAMES = 8; // the swim sheet's frames, when the sheet itself cannot be read

    // Replicated flag word.
    static constexpr std::uint32_t FLAG_DEAD = 1u << 0;
    static constexpr std::uint32_t FLAG_FACING_LEFT = 1u << 1;
    static constexpr std::uint32_t FLAG_IN_WATER = 1u << 2;
    static constexpr std::uint32_t FLAG_ON_GROUND = 1u << 3;
    static constexpr std::uint32_t FLAG_HURT = 1u << 4;

    Minnow(float x, float y);
    ~Minnow() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    // The client's copy swims by the same rules with its own random numbers; received states correct it.
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void doCollision(const std::shared_ptr<Entity>& other) override { }
    int hurt(DamageInfo& info) override;
    void stun() override { }
    void initSprites() override;

    std::unique_ptr<Sprite> swimSprite;

private:
    // The fish's own movement and sprite, shared by the step and the client's copy.
    void swim();
};

#pragma once

#include "entity/Entity.h"

#include <SFML/Graphics/Vertex.hpp>

#include <cstdint>
#include <memory>

class Sprite;

// A blade swinging on an arm hung from the ceiling above where it was placed. Its first step finds the ceiling;
// from then on it swings from side to side and cuts the hurtable units of other teams it touches. Clients
// simulate the swing from the host's state.
class PendulumAxe : public Entity {
public:
    PendulumAxe(float x, float y);
    ~PendulumAxe() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override { step(); }
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    void applyForce(float, float) override { }
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }

    float pivotX;
    float pivotY;
    float armLength = 0.f;
    float oscillationCycle = 0.25f;
    float phaseSpeed = 0.006f;
    float amplitude = 1.5707964f;
    std::int32_t minDamage = 5;
    std::int32_t maxDamage = 10;
    bool pivotFound = false;

private:
    void findPivot();

    std::unique_ptr<Sprite> bladeSprite;
    std::unique_ptr<Sprite> pivotSprite;
    sf::Vertex arm[4];
};

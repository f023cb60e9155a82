#pragma once

#include "objects/BladeTrap.h"

#include <SFML/Graphics/Vertex.hpp>

#include <cstdint>
#include <memory>

class Sprite;

// A blade swinging on an arm hung from the ceiling above where it was placed. Its first step finds the ceiling;
// from then on it swings from side to side and cuts the hurtable units of other teams it touches. Clients
// simulate the swing from the host's state.
class PendulumAxe : public BladeTrap {
public:
    PendulumAxe(float x, float y);
    ~PendulumAxe() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    std::string editorMod() override;

    float pivotX;
    float pivotY;
    float armLength = 0.f;
    float oscillationCycle = 0.25f;
    float phaseSpeed = 0.006f;
    float amplitude = 1.5707964f;
    bool pivotFound = false;

private:
    void findPivot();

    std::unique_ptr<Sprite> bladeSprite;
    std::unique_ptr<Sprite> pivotSprite;
    sf::Vertex arm[4];
};

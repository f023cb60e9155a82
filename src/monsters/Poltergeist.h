#pragma once

#include "entity/Monster.h"

#include <cstdint>
#include <map>
#include <memory>

// An invisible haunt over a 50 x 50 area. It never moves, cannot be hurt and draws nothing. When it comes into
// being it takes charge of the pots (crates) lying in its area; while a unit of another team lingers in the area
// it lifts the pots one by one to float around it, and every 30 steps it hurls one of the floating pots at that
// unit. Once nothing floats and it touches no doodad any more, it ends.
class Poltergeist : public Monster {
public:
    static constexpr float SIZE = 50.f;
    static constexpr int THROW_INTERVAL = 30;
    // A thrown pot's speed changes by this much along its line of flight.
    static constexpr float THROW_SPEED = 3.f;
    // A lifted pot floats at most this far from the haunt's centre.
    static constexpr float FLOAT_RADIUS = 16.f;

    Poltergeist(float x, float y);
    ~Poltergeist() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void draw(sf::RenderTarget& target) override { }
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void drawHealthBar(sf::RenderTarget& target) override { }
    void applyForce(float ax, float ay) override { }
    int hurt(DamageInfo& info) override { return 0; }
    void stun() override { }
    void applyPhysics() override { }
    void initSprites() override;
    void drawSilhouette(sf::RenderTarget& target) override { }

    // Whether a doodad is one of the pots a poltergeist takes charge of.
    static bool isPot(const Entity& doodad);

    // Steps lived; held at 2 while it touches a doodad.
    std::uint32_t age = 0;
    // Steps since each unit in contact last touched the area (0 when it entered or touched again).
    std::map<std::weak_ptr<Unit>, std::int32_t, std::owner_less<std::weak_ptr<Unit>>> contacts;
    // Steps since the last throw while pots float.
    std::uint32_t throwTimer = 0;
    // Set while the haunt is new (age 0 or 1 when its step ended): every pot it overlaps in this step's contacts
    // is taken, not only the one whose contact happened to come first.
    bool gathering = true;

private:
    // Shuffles the registered pots and lifts the first one.
    void liftPot();
    // Releases the first floating pot at the target.
    void throwPot();
};

#pragma once

#include "entity/Entity.h"

#include <cstdint>
#include <memory>

class Sprite;

// Fixed floor spikes of one tile: a unit falling onto them takes a killing pure hit and is stunned. Boulders,
// explosions, spells and units that crush spikes break them; broken spikes stay as harmless decoration.
class Spikes : public Entity {
public:
    // Fall speed above which a unit landing on the spikes is struck.
    static constexpr float STRIKE_FALL_SPEED = 1.6f;
    static constexpr std::int32_t STRIKE_DAMAGE = 999;

    Spikes(float x, float y);
    ~Spikes() override;

    void setLevel(Level* newLevel) override;
    void step() override { updateHitCooldowns(); }
    void interpolate() override { step(); }
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;

    // Breaks the spikes once, with a debris burst outside a networked client: true when they broke now, false
    // when they were broken already. Broken spikes stay in the level.
    bool breakSpikes();
    // An explosion kills the spikes and breaks them.
    void onTilesExploded(int, int, int, int) override
    {
        dead = true;
        breakSpikes();
    }

    bool broken = false;

    // The thinning of room spikes on the first floors, for spikes just made from a room record: outside the
    // tutorial, custom worlds and hard mode one draw r = randomInt() % 100 is made, and the spikes are made dead
    // when r < 55 on floor 0 and when r < 25 on floor 1 (the draw is made on later floors too). Dead spikes leave
    // the level at the next entity pass.
    static void thinOnFirstFloors(Entity& spikes, const Level* level);

private:
    std::unique_ptr<Sprite> sprite;
};

// A plate with spikes hidden in it. A player landing on it or walking across it (without holding walk) primes
// it; 23 steps later the spikes shoot up through the tile and stab any unit but a boss standing there, then
// retract over 24 steps and rest for 30 more before the plate can be primed again.
class SpikeTrap : public Entity {
public:
    // Steps from the priming to the thrust, the rest after a retraction, and the resting extension.
    static constexpr std::int32_t PRIME_STEPS = 23;
    static constexpr std::int32_t COOLDOWN_STEPS = 30;
    static constexpr float REST_EXTENSION = 0.05f;

    SpikeTrap(float x, float y);
    ~SpikeTrap() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;

    // The press test: a player on the plate who landed on it or walks across it without holding walk.
    bool shouldPrime(const Entity& other) const;

    float restY;
    bool clientPrimed = false;
    bool primed = false;
    bool extended = false;
    std::int32_t primeSteps = 0;
    std::int32_t cooldown = 0;
    float extension = REST_EXTENSION;
    // Client copy: steps since the copy saw the spikes thrust and began retracting them itself (-1: it follows the
    // received extension). The stab window is judged here, where the player is moved, so a thrust whose two steps
    // fell between two states still stabs whoever stands on the plate when the copy shows it.
    std::int32_t ownThrustStep = -1;

private:
    // The body grows up from the tile's lower edge by the extension.
    void placeBody();

    std::unique_ptr<Sprite> sprite;
};

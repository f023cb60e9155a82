#pragma once

#include "entity/Unit.h"

#include <cstdint>
#include <memory>

class ESound;
class Sprite;

// A neutral critter that comes out of broken crates. It wanders and pauses, flutters down slowly, swims, clucks
// when left alone and can be carried (a player holding a living chicken falls slowly; a bonfire cooks it). A hit
// sends it into a panic for good: it runs at twice its speed, flutters up now and then and flees from what comes
// near, from players once a player hurt it. Flung against a wall faster than 5 pixels a step it bursts, and held
// under water it drowns.
class Chicken : public Unit {
public:
    static constexpr float WIDTH = 7.f;
    static constexpr float HEIGHT = 10.f;
    static constexpr float SPEED = 0.3f;
    static constexpr int SPAWN_GRACE = 30;
    static constexpr int BREATH_STEPS = 300;
    static constexpr int TURN_COOLDOWN = 60;
    // Wall speed above which a thrown chicken bursts.
    static constexpr float BURST_SPEED = 5.f;
    // Calm steps after which it clucks.
    static constexpr int CLUCK_AFTER = 199;

    Chicken(float x, float y, Level* spawnLevel = nullptr);
    ~Chicken() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // A state with a number that is not finite, or placed far outside the level, is refused whole (logged once).
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }
    int hurt(DamageInfo& info) override;
    void stun() override { }

    Sprite* getCurrentSprite() const { return currentSprite; }
    // The cluck loop that plays now (empty while calm steps are few, or where no sound plays).
    const std::shared_ptr<ESound>& getCluckLoop() const { return cluckLoop; }

    bool movingLeft = false;
    bool panicking = false;
    bool submerged = false;
    bool fearsPlayers = false;
    bool hurtLook = false;
    bool prevLandedLeft = false;
    bool prevLandedRight = false;
    std::int32_t wanderTimer = 0;
    std::int32_t pauseTimer = 0;
    std::int32_t turnCooldown = 0;
    std::int32_t spawnGrace = SPAWN_GRACE;
    std::int32_t calmCounter = 0;
    std::int32_t breathTimer = BREATH_STEPS;
    std::int64_t stepCount = 0;

private:
    bool refusalLogged = false;
    // The moves of a living chicken on its own feet: panic or calm, then water and air.
    void moveAlive(float cx, float g);
    // On the ground: running from a threat in a panic, or wandering and pausing when calm.
    void walkAbout(float cx);
    // The unit it runs from: its last carrier or the nearest player when it fears players, else (every tenth
    // step) the nearest living unit of another team within 32 pixels.
    std::shared_ptr<Entity> findThreat(float cx);
    // Starts, follows and stops the cluck loop by the calm counter (every peer).
    void cluck();
    // It hurts itself (drowning, bursting).
    void hurtSelf(int damage);

    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> runSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> deadCarriedSprite;
    std::unique_ptr<Sprite> carriedSprite;
    Sprite* currentSprite = nullptr;
    std::shared_ptr<ESound> cluckLoop;
    std::shared_ptr<Entity> threat;
};

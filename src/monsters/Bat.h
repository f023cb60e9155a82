#pragma once

#include "level/PathManager.h"
#include "monsters/SpriteCreature.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Sprite;

// The first caves' bat. It hangs from a ceiling until it has watched a target for a moment, screeches and
// drops, then flaps after the target and bites, backing off after every bite; two seconds without sight send
// it back up to its perch. The dark variant is faster; champions hover, wind up and swoop; a bat with a master
// follows it by path. A player's telekinesis can hold and fling it (a flung bat hurts what it hits), and its
// dead body tumbles, bounces and can be picked up.
class Bat : public SpriteCreature {
public:
    static constexpr float WIDTH = 9.f;
    static constexpr float HANGING_HEIGHT = 10.f;
    static constexpr float FLYING_HEIGHT = 9.f;
    // Contact bites and flung hits spare a victim this long.
    static constexpr int BITE_COOLDOWN = 30;
    // Steps without sight after which a bat flies home; idle bats push each other apart from then on.
    static constexpr int LOST_SIGHT_STEPS = 120;
    // A replicated hanging bit for a bat whose counter is 0: it hangs until told otherwise.
    static constexpr std::int32_t HANGING_ON_CLIENT = 45887;
    // Ticks per frame of the flying sheet: plain, fast (dark or with a master), winding up.
    static constexpr int FLYING_TICKS = 7;
    static constexpr int FAST_FLYING_TICKS = 4;
    static constexpr int WINDUP_TICKS = 1;
    // The frame of the flying sheet on which the wings push down.
    static constexpr int FLAP_FRAME = 2;

    Bat(float x, float y, bool dark = false);
    ~Bat() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void applyForce(float ax, float ay) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override;
    void initSprites() override;
    void setMaster(const std::shared_ptr<Unit>& unit) override;
    bool setChampion(int newChampionLevel) override;
    std::string describeState() const override;

    // The sprite drawn now (null before the bat has a level).
    const Sprite* getFlyingSprite() const { return flyingSprite.get(); }
    const Sprite* getHangingSprite() const { return hangingSprite.get(); }
    const Sprite* getHurtSprite() const { return hurtSprite.get(); }
    const Sprite* getDeadSprite() const { return deadSprite.get(); }
    bool isHanging() const { return hangCounter > 0; }

    bool dark = false;
    // Cleared for good the first time the body is carried.
    bool neverCarried = true;
    std::int32_t frameCounter = 0;
    // Above 0 the bat hangs; seeing a target counts it down.
    std::int32_t hangCounter = 0;
    // The champion's swoop cycle.
    std::int32_t windupCounter = 0;
    std::int32_t swoopCounter = 0;
    std::int32_t recoverCounter = 0;
    // A point above or below a wall the bat flies to first, and the steps it keeps trying.
    sf::Vector2f detourPoint;
    std::int32_t detourCounter = 0;
    // Backing off after a bite.
    std::int32_t recoilCounter = 0;
    std::int32_t damageMin = 1;
    std::int32_t damageMax = 6;
    std::int32_t lostSightCounter = 0;
    // States of the dead body.
    bool stuckToWall = false;
    bool tumbling = false;
    float tumbleRotation = 0.f;
    // Pulse of the look while held.
    float glowPhase = 0.f;
    // Flung by a player's telekinesis and still stunned by it: it hurts what it hits.
    bool thrownByHolder = false;
    // The tile column of the perch.
    std::int32_t homeColumn = 0;
    // The way to the master (tile rows and columns).
    std::vector<PathManager::PathNode> path;
    // The fall speed before the last move, given back when a one-way platform stopped it.
    float speedBeforeLanding = 0.f;

private:
    // The maximum hit points the stat block gave last time (0 before it ran).
    float statBlockHp = 0.f;
    // The steps of a live bat, of its dead body, and the end of every step.
    void stepAlive();
    void stepBody();
    // The speed and look that depend on the variant and the master (initSprites' last part).
    void applyVariantLook();
    // Plays a sound at the top-left corner on every peer (only on the authority with a level).
    void playSound(const char* name);
    // The screech and drop from the perch.
    void dropFromPerch();
    // Whether fluid lies within the margin of the body.
    bool isNearFluid(float margin) const;
    bool isStunnedNow() const;
    bool isHeldByTelekinesis() const { return !telepathicOwner.expired(); }

    std::unique_ptr<Sprite> flyingSprite;
    std::unique_ptr<Sprite> hangingSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> heldOverlay;
    // The telekinetic holder at the end of the last step.
    std::weak_ptr<Unit> previousHolder;
    bool heldLastStep = false;
};

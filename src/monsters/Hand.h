#pragma once

#include "monsters/SpriteCreature.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>

class Player;
class Sprite;

// The third act's witch hand: a disembodied hand that crawls on its fingertips along floors, walls and ceilings and
// turns around the inner and outer corners of the terrain. When a player comes near it winds up and lunges; a hand
// that touches a player in its lunge grabs him, holds him for two seconds while it crushes him, then throws him
// away. A champion hops up and slams the held player into the ground four times instead. Knock-back never moves it;
// a dead hand stays as a corpse.
class Hand : public SpriteCreature {
public:
    static constexpr float SIZE = 14.f;
    // Steps of a corner turn, of the lunge wind-up, of a hold, of the hit tumble.
    static constexpr std::int32_t TURN_STEPS = 18;
    static constexpr std::int32_t WIND_UP_STEPS = 60;
    static constexpr std::int32_t HOLD_STEPS = 120;
    static constexpr std::int32_t HURT_STEPS = 10;
    static constexpr std::int32_t SIGHT_MEMORY = 120;
    static constexpr std::int32_t PATROL_STEPS = 300;
    static constexpr std::int32_t LUNGE_COOLDOWN = 120;
    static constexpr std::int32_t CHAMPION_LUNGE_COOLDOWN = 60;
    // Slams (and hops) of a champion's hold.
    static constexpr std::int32_t SLAMS = 4;

    // Crawling directions.
    enum Direction : std::int32_t { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };

    Hand(float x, float y);
    ~Hand() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // Forces and knock-back never move the hand.
    void applyForce(float ax, float ay) override { }
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override;
    void initSprites() override;
    bool setChampion(int newChampionLevel) override;
    std::string describeState() const override;

    // Starts the wind-up of a lunge at the target (withWindUp), or leaves the surface at it now.
    void lunge(const std::shared_ptr<Unit>& target, bool withWindUp);
    // One of the five probes ahead of the fingertips lies in a solid tile.
    bool isClinging() const;
    // The hand crawls along the floor (not a wall or the ceiling).
    bool isOnFloor() const;

    const Sprite* getWalkSprite() const { return walkSprite.get(); }
    const Sprite* getLungeSprite() const { return lungeSprite.get(); }
    const Sprite* getGrabSprite() const { return grabSprite.get(); }
    const Sprite* getHurtSprite() const { return hurtSprite.get(); }
    const Sprite* getDeadSprite() const { return deadSprite.get(); }

    std::shared_ptr<Player> heldPlayer;
    std::shared_ptr<Unit> lungeTarget;
    std::int64_t stepCounter = 0;
    std::int32_t hops = 0;
    std::int32_t slams = 0;
    bool crawling = false;
    bool alerted = false;
    bool lunging = false;
    std::int32_t patrolTimer = 0;
    std::int32_t sightMemory = 0;
    std::int32_t lungeCooldown = 0;
    std::int32_t windUpTimer = 0;
    std::int32_t holdTimer = 0;
    float targetAngle = 0.f;
    float drawAngle = 0.f;
    std::int32_t direction = DOWN;
    // 0: cannot lunge to the right, 1: cannot lunge to the left, 2 and 3: free.
    std::int32_t reachSide = 0;
    std::int32_t turnSteps = 0;
    bool innerTurn = false;
    sf::Vector2f fromHeading;
    sf::Vector2f toHeading;
    sf::Vector2f turnStart;
    sf::Vector2f turnEnd;
    sf::Vector2f turnPivot;
    bool placed = false;
    std::int32_t hurtTimer = 0;

private:
    void stepDead();
    void stepHolding();
    void stepLunging();
    void stepLoose();
    // Crawling: corner turns, movement along the surface and the decision to lunge.
    void runAi();
    void stepTurn();
    void crawl();
    void decide();
    // Starts crawling on the floor the hand has landed on.
    void settleOnFloor();
    // The unit heading of a crawling direction, and the way into the surface the hand clings to.
    sf::Vector2f heading() const;
    sf::Vector2f surfaceSide() const;
    // The crawling angle of a heading: its angle, + 180 when facing left.
    float crawlAngle(sf::Vector2f h) const;
    // Lets go of the held player: his grabbed flag is cleared.
    void releasePlayer();
    // The throw at the end of a hold.
    void throwPlayer();
    // A crushing hit on the held player: base damage + 0..2 and a stun of `stunSteps`.
    void crush(int stunSteps);
    // The champion's hops and slams.
    void stepSlamCycle();
    // Takes hold of the player: grabbed flag set, ledge let go, a fresh hold.
    void takeHold(const std::shared_ptr<Player>& player);
    // Drags the held player along with the hand.
    void dragPlayer();
    void playSound(const char* name);

    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> lungeSprite;
    std::unique_ptr<Sprite> grabSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> deadSprite;
};

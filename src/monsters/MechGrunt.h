#pragma once

#include "monsters/Machine.h"

#include <cstdint>
#include <memory>
#include <string>

class ESound;
class SpecialEffect;
class SpellEntity;
class Sprite;

// The factory's sword robot: it patrols a floor, turning at ledges and walls, walks at a target it sees and, when
// its cooldown allows, winds up and spins through the air towards the target with a blade that cuts everything of
// another team, then winds down and recovers. A champion crackles while it spins, sheds electric arcs and sets off
// the electric traps it touches. A dead grunt stays in the level as a wreck.
class MechGrunt : public Machine {
public:
    static constexpr float WIDTH = 16.f;
    static constexpr float HEIGHT = 25.f;
    enum State : std::int32_t {
        PATROL = 0,
        PAUSE = 1,
        WIND_UP = 2,
        SPIN = 3,
        WIND_DOWN = 4,
        RECOVER = 5,
        PURSUE = 6,
        STAGGER = 7,
    };
    static constexpr std::int32_t STATE_COUNT = 8;
    static constexpr float MAX_SPEED = 1.8f;
    static constexpr std::int32_t SPIN_COOLDOWN = 150;
    static constexpr std::int32_t LOST_SIGHT_GIVE_UP = 300;
    static constexpr const char* WINDUP_SOUND = "enemy/branch4/robot_samurai_windup.wav";
    static constexpr const char* SPIN_SOUND = "enemy/branch4/robot_samurai_spin_loop.wav";
    static constexpr const char* HURT_SOUND = "enemy/branch4/robot_samurai_hurt.wav";
    static constexpr const char* DEATH_SOUND = "enemy/branch4/robot_samurai_death.wav";

    MechGrunt(float x, float y);
    ~MechGrunt() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // A spinning champion sets off the electric traps it touches.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    // A spinning grunt cannot be staggered.
    void stun() override;
    void applyPhysics() override;
    void initSprites() override;
    bool setChampion(int newChampionLevel) override;
    std::string describeState() const override;

    // Enters a state with its timer at 0 and its entry effects (the wind-up's sound only on the authority).
    void setState(std::int32_t newState);
    // One step of the decisions of a living grunt (the authority's).
    void runAi();
    // The spin loop plays while the grunt spins, in local games and on clients, never on the server.
    void updateSpinSound();

    const std::shared_ptr<SpellEntity>& getBlade() const { return blade; }
    const std::shared_ptr<SpecialEffect>& getArcEffect() const { return arcEffect; }

    std::int32_t spinCooldown = 0;
    std::int32_t spinDuration = 120;
    std::int32_t lostSightCounter = 0;
    float lastVx = 0.f;
    // The blade's damage (its lower bound; the upper is 2 more).
    std::int32_t damageBonus = 0;

private:
    void accelerate();
    // The ground ends, or a wall stands, ahead of a patrolling grunt.
    bool blockedAhead() const;
    void stepSpin();
    // A spinning champion's arc effect and electric arcs.
    void stepElectricShow();
    void dropArcEffect();
    void dropBlade();
    void stopSpinSound();

    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> spinLoopSprite;
    std::unique_ptr<Sprite> windUpSprite;
    std::unique_ptr<Sprite> windDownSprite;
    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> deathSprite;
    std::shared_ptr<SpellEntity> blade;
    std::shared_ptr<SpecialEffect> arcEffect;
    std::shared_ptr<ESound> spinSound;
};

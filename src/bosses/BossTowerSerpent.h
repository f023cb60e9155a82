#pragma once

#include "bosses/BossChain.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Sprite;
class TowerDoor;

// The sea serpent of the tower: a head and twelve body segments, all objects of this class, that live in the
// tower's rising water. The tower is cut into storeys by rope doors; each phase of the fight opens the two lowest
// doors still in play, closes the next two and lets the water climb to ten rows below them, so the arena moves up
// the shaft as the serpent loses hit points. The head runs the fight (BossTowerSerpentAi.cpp): it chases and bites
// while the water rises or its target swims, and once the water stands at its limit it patrols the surface and
// spits water jets from a perch, lunges out of the water or, in hard mode, breathes ice. The segments follow the head
// in a wave. A hit on a segment reaches the head at a seventh of its damage. Clients keep copies of all thirteen
// objects and move the body themselves (BossTowerSerpentState.cpp).
class BossTowerSerpent : public BossChain<BossTowerSerpent> {
public:
    enum SerpentSegmentKind : std::uint8_t {
        SEGMENT_ARMS = 0,
        SEGMENT_BODY = 1,
        SEGMENT_TAIL_1 = 2,
        SEGMENT_TAIL_2 = 3,
        SEGMENT_TAIL_3 = 4,
        SEGMENT_TAIL_4 = 5,
    };
    static constexpr int SEGMENT_KIND_COUNT = 6;
    enum SerpentAttack : std::uint8_t {
        ATTACK_WATER_JETS = 0,
        ATTACK_LUNGE = 1,
        ATTACK_ICE_BREATH = 2,
    };

    static constexpr int SEGMENT_COUNT = 12;
    static constexpr float SIZE = 12.f;
    static constexpr float TAIL_SIZE = 5.f;
    static constexpr float HEAD_HIT_SIZE = 20.f;
    static constexpr int HEAD_DEPTH = 22;
    static constexpr int DEATH_SMOKE_STEPS = 180;
    // Steps a patrol lasts before an attack, and the attacks' counters.
    static constexpr int PATROL_STEPS = 180;
    static constexpr int CHARGE_STEPS = 90;
    static constexpr int JET_COOLDOWN_STEPS = 60;
    static constexpr int LUNGE_WINDUP_STEPS = 30;
    static constexpr int BITE_WINDUP_STEPS = 40;
    static constexpr int BITE_COOLDOWN_STEPS = 180;
    static constexpr int HARD_BITE_COOLDOWN_STEPS = 20;
    static constexpr int CONTACT_COOLDOWN_STEPS = 60;
    static constexpr float BITE_SPEED = 3.f;
    static constexpr float BITE_REACH = 200.f;
    static constexpr float LUNGE_SPEED = 3.f;
    static constexpr float MAX_TURN_RATE = 0.125f;
    static constexpr float TURN_ACCELERATION = 0.0075f;
    static constexpr float THRUST = 0.05f;
    // The highest tile row the water may reach.
    static constexpr float TOP_WATER_ROW = 8.f;
    // The serpent's top speed along its heading.
    static constexpr float TOP_SPEED = 2.f;

    static constexpr const char* HEAD_IDLE_SHEET = "monster/tower_serpent/head_idle.png";
    static constexpr const char* HEAD_OPEN_SHEET = "monster/tower_serpent/head_open.png";
    static constexpr const char* HEAD_WOUNDED_SHEET = "monster/tower_serpent/head_wounded.png";
    static constexpr const char* BODY_SHEET = "monster/tower_serpent/body_segment.png";
    static constexpr const char* ARM_SHEET = "monster/tower_serpent/arm.png";
    static constexpr const char* EXTENDED_ARM_SHEET = "monster/tower_serpent/extended_arm.png";
    static constexpr const char* TAIL_SHEET = "monster/tower_serpent/tail_segments.png";
    static constexpr const char* ROAR_SOUND = "enemy/branch3/serpent_roar.wav";
    static constexpr const char* SWIM_SOUND = "enemy/branch3/serpent_water_movement.wav";
    static constexpr const char* JET_SOUND = "enemy/branch3/water_jet.wav";
    static constexpr const char* FREEZE_SOUND = "misc/freeze.wav";
    static constexpr const char* SMASH_SOUND = "enemy/act1/goblin_king_stomp1.wav";
    static constexpr const char* SPLASH_SOUND = "misc/land_in_water.wav";
    static constexpr const char* MUSIC_TRACK = "tower_theme.ogg";

    BossTowerSerpent(float x, float y, bool isHead);
    ~BossTowerSerpent() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    // A body segment behind another: its copy is steered after the copy in front.
    bool copyPlacesItself() const override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void drawEditorInfo(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override { }
    // A frozen serpent keeps acting: its physics is its own step.
    void applyPhysics() override { step(); }
    void initSprites() override;
    void drawSilhouette(sf::RenderTarget& target) override;
    std::string describeState() const override;

    // ---- Fight (BossTowerSerpent.cpp) ----
    // The head's next phase: the two lowest doors open, the two above them close, the water may rise to ten rows
    // below the new lowest door.
    void startNextBossPhase();
    void applySegmentBox();
    void updateThemeMusic();
    void stepDeath();
    void sortSegmentDepths();

    // ---- Movement and attacks (BossTowerSerpentAi.cpp) ----
    void runAI();
    void stepSwimming(float distance, sf::Vector2f direction, bool targetInWater);
    void stepSurfaced(float distance, sf::Vector2f direction);
    void turnToward(sf::Vector2f d);
    void thrust(sf::Vector2f d);
    void moveBodyFree();
    void moveBodyRaised(unsigned count);
    void followLeader();
    void moveToStackPoint(unsigned index, sf::Vector2f point);
    void keepChainDistance();
    // Breaks the solid tiles the head's hit box touches inside the shaft, never beside a door; the tiles broken.
    int smashTerrain();

    std::shared_ptr<BossTowerSerpent> getNext() const { return next.lock(); }
    std::size_t doorsInPlay() const { return doors.size(); }
    Sprite* getCurrentArmSprite() const { return currentArmSprite; }
    float getMusicMix() const { return musicMix; }

    // The members of the body and the fight, in the order the game keeps them.
    sf::Vector2f heading { 0.f, -1.f };
    sf::Vector2f biteStart;
    sf::Vector2f perch;
    float wavePhase = 0.f;
    float turnRate = 0.f;
    std::uint8_t segmentKind = SEGMENT_BODY;
    int leftColumn = 0;
    int rightColumn = 9999;
    int segmentIndex = 0;
    int deathTimer = DEATH_SMOKE_STEPS;
    int biteWindup = 0;
    int biteCooldown = 0;
    unsigned phase = 0;
    unsigned phaseCount = 1;
    int attackCounter = 0;
    int chargeTimer = 0;
    int jetCooldown = 0;
    int lungeWindup = 0;
    std::uint8_t attackKind = ATTACK_WATER_JETS;
    bool biting = false;
    bool lunging = false;
    bool centreInWater = true;
    bool lungeFalling = false;
    bool patrolLeft = true;
    bool freeBody = true;
    float armAngle = 0.f;
    float lungeDistance = 0.f;
    sf::Vector2f lungeOrigin;
    sf::Vector2f lungeDirection;
    sf::Vector2f armDirection;
    sf::Vector2f armNormal;
    float musicMix = 0.f;
    std::int32_t contactDamage = 25;

private:
    // The head's fight: waking by the level's fight flag, then the reveal round it.
    void wake();
    // The hit on the head itself, then the phases, the burst, the key.
    int hurtHead(DamageInfo& info);
    // The in-water test and, on the authority, the splash of a body falling into the water.
    void updateWaterState();
    void mouthSplash();
    void fireJets();
    void breatheIce(sf::Vector2f direction);
    void startLunge(sf::Vector2f direction, float distance);
    // The wave heading of segment i of n.
    sf::Vector2f waveHeading(std::size_t i, std::size_t n) const;
    // One step of the steering toward a goal: acceleration, the largest speed toward it and the decay across it.
    void steerToGoal(sf::Vector2f goal, float acceleration, float alongLimit, float acrossDecay);
    void updateArm(const BossTowerSerpent& front, const BossTowerSerpent* behind);
    // The head of a client copy finds its segments by the next links (never more than the chain holds).
    void rebuildSegmentsFromLinks();
    // Whether the water has reached its limit and the target stands dry: the surfaced fight.
    bool surfacedFight() const;
    float gravity() const;
    bool targetUnderWater() const;
    void playGlobal(const char* name);

    std::vector<std::weak_ptr<TowerDoor>> doors;
    // Every door of the tower, open or closed: the head never smashes the rock beside one.
    std::vector<std::weak_ptr<TowerDoor>> allDoors;
    std::weak_ptr<BossTowerSerpent> next;
    std::unique_ptr<Sprite> headIdleSprite;
    std::unique_ptr<Sprite> headOpenSprite;
    std::unique_ptr<Sprite> headWoundedSprite;
    std::unique_ptr<Sprite> bodySprite;
    std::unique_ptr<Sprite> armSprite;
    std::unique_ptr<Sprite> extendedArmSprite;
    std::unique_ptr<Sprite> tailSprite;
    Sprite* currentArmSprite = nullptr;
    sf::Vector2f shake;
    float spriteAngle = 0.f;
    float lastMusicMix = -1.f;
    // Steps the head has swum toward its perch for the water jets.
    int jetTravel = 0;
    bool wasInWater = true;
    bool activated = false;
    bool firstStateTaken = false;
};

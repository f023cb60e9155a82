#pragma once

#include "entity/Monster.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Sprite;

// The man-eating plant of the second act: a rooted pair of one class. The base sits on the ground and never
// moves sideways; the head floats on a flexible stem above it, sways about a rest point, turns its mouth towards
// a target within its reach, lunges, and swallows the first unit that enters its mouth from the front (within 45
// degrees of where the mouth points). A swallowed unit is pulled into the mouth, held there with its tile
// collision off, bitten with poison every 40 steps, and let go when it dies, when the plant dies, or when
// something else frees it (a hurt player's escape, a teleport, leaving the level). The two parts share one pool of
// hit points; the head takes only a fifth of every hit. Champions also spit poison.
class ManEatingPlant : public Monster {
public:
    static constexpr float SIZE = 12.f;
    static constexpr float HOLDING_SIZE = 15.f;
    static constexpr int STEM_NODES = 17;
    static constexpr float STEM_LINK = 6.f;
    static constexpr float REACH = 102.f;
    static constexpr float SWALLOW_CONE = 0.7853982f; // pi/4 either side of the mouth's facing
    static constexpr int BITE_INTERVAL = 40;
    static constexpr int FIRST_BITE_DELAY = 80;
    static constexpr int GULP_COOLDOWN = 90;
    static constexpr int AGGRO_STEPS = 15;
    static constexpr int CHAMPION_AGGRO_STEPS = 300;
    static constexpr int WIND_UP_STEPS = 5;
    static constexpr int SPIT_WIND_UP = 60;
    static constexpr int SPIT_COOLDOWN = 60;
    static constexpr float RETARGET_DISTANCE = 240.f;
    static constexpr int SIGHT_TILES = 9;
    static constexpr int LOST_SIGHT_STEPS = 60;
    // Frame count of the plant's sheets when the pictures themselves cannot be read.
    static constexpr int SHEET_FRAMES = 6;

    // First flag word.
    static constexpr std::uint32_t FLAG_HEAD = 1u << 0;
    static constexpr std::uint32_t FLAG_HOLDING = 1u << 1;
    static constexpr std::uint32_t FLAG_DEAD = 1u << 2;
    static constexpr std::uint32_t FLAG_ON_GROUND = 1u << 8;
    static constexpr std::uint32_t FLAG_HURT = 1u << 9;
    static constexpr std::uint32_t FLAG_BITE = 1u << 10;
    static constexpr std::uint32_t FLAG_TILE_COLLISION = 1u << 11;
    static constexpr std::uint32_t FLAG_READY = 1u << 12;
    static constexpr std::uint32_t FLAG_SPITTING = 1u << 13;
    static constexpr std::uint32_t FLAG_GULP_COOLDOWN = 1u << 14;

    // A part at a top-left position: the base (placed by rooms, the spawner and the factories) or its head (made
    // by the base when it enters a level).
    ManEatingPlant(float x, float y, bool isHead = false);
    ~ManEatingPlant() override;

    // Makes the crates' swallow hook reach the plant's heads (called once when the kinds are registered).
    static void installHooks();

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void drawEditorInfo(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    void drawHealthBar(sf::RenderTarget& target) override;
    void applyForce(float ax, float ay) override;
    // Letting go of a held unit (a teleport, the unit leaving the level).
    void releaseLinkedUnit() override { detachFromVictim(); }
    int hurt(DamageInfo& info) override;
    void applyPhysics() override;
    void initSprites() override;
    void drawSilhouette(sf::RenderTarget& target) override;
    bool setChampion(int newChampionLevel) override;
    std::string describeState() const override;

    // The plant's head swallows the unit: it is held in the mouth, drawn behind the head, without tile collision
    // (a player is also marked grabbed), and first bitten 80 steps later.
    void attachToVictim(const std::shared_ptr<Unit>& unit);
    // The plant's head lets go of its unit, which gets back its tile collision and draw depth (a player its
    // grabbed flag cleared). Logged and nothing else when it holds none.
    void detachFromVictim();
    // Lays the stem out afresh between base and head.
    void initializeStem();

    // The head that holds the unit, or null.
    static std::shared_ptr<ManEatingPlant> holderOf(const Unit& unit);
    // The unit this plant's head holds, when alive.
    std::shared_ptr<Unit> heldVictim() const;

    bool isHead = false;
    std::weak_ptr<ManEatingPlant> head;
    std::weak_ptr<ManEatingPlant> base;
    std::weak_ptr<Unit> victim;
    std::vector<sf::Vector2f> stem;
    bool stemSettled = false;
    std::int32_t stemSettleTicks = 0;
    float angle = -1.5707964f;
    float angularVelocity = 0.f;
    float displayAngle = -1.5707964f;
    std::int32_t tick = 0;
    std::int32_t plantDeadTicks = 0;
    std::int32_t aggroTimer = 0;
    std::int32_t windUp = WIND_UP_STEPS;
    bool ready = false;
    std::int32_t lostSightTicks = 0;
    std::int32_t gulpCooldown = 0;
    std::int32_t biteTimer = BITE_INTERVAL;
    float grabDistance = 0.f;
    std::int32_t savedVictimDepth = 0;
    bool savedVictimTileCollision = false;
    std::int32_t spitWindUp = 0;
    std::int32_t spitCooldown = 0;
    sf::Vector2f wanderOffset { 0.f, 0.f };
    sf::Vector2f wanderDirection { 0.f, -1.f };
    float reach = REACH;
    float acceleration = 0.04f;
    float turnLimit = 0.08f;
    bool biteFlag = false;
    // The damage of each bite.
    std::int32_t biteDamage = 0;

    std::unique_ptr<Sprite> headIdleSprite;
    std::unique_ptr<Sprite> headReadySprite;
    std::unique_ptr<Sprite> headEatSprite;
    std::unique_ptr<Sprite> baseSprite;
    std::unique_ptr<Sprite> stemSprite;
    Sprite* currentSprite = nullptr;

private:
    bool isChampion() const { return championLevel > 0; }
    // A client's copy made without knowing which part it is becomes that part.
    void becomePart(bool head);
    sf::Vector2f facing() const;
    void stepHead();
    void turnTowards(sf::Vector2f u, float factor);
    void accelerateTowards(sf::Vector2f e, float damping);
    void spit();
    void spitOutVictim();
    void biteVictim(int damage);
    void placeVictim();
    void updateStem();
    void drawStem(sf::RenderTarget& target);
    // The head put back on the circle of `reach` round the base's centre, stopped, when it lies beyond it.
    void keepWithinReach(const ManEatingPlant& plantBase);
    void resizeForVictim(bool holding);
    void sound(const char* name);
    // A unit that lies in the mouth's cone and may be swallowed by this head now.
    bool canSwallow(const Unit& unit);
    // The client's copy: finds the other part and the held unit by their network numbers.
    void resolveLinks(const EntityState& state);

    std::shared_ptr<ManEatingPlant> self();
};

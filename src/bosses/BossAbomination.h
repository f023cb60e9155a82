#pragma once

#include "bosses/BossMonster.h"
#include "level/PathManager.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Projectile;
class Sprite;

// The catacombs' crawling mass of flesh. It lies dormant until a player has lingered near it (or hits it), then
// grows three tendrils and summons a ring of gore balls that orbit it: it fights by charging its target and flinging
// the balls one by one, and when it loses sight of its target it travels a tile path, floating on tendrils that it
// throws at the walls and that grab them. Its ball count rises as it weakens; the chant that summons missing balls
// leaves it invulnerable meanwhile. It has no contact damage: every hit it deals is a gore ball's.
//
// The tendrils are simulated on every peer from the boss's position and its replicated path and floating bits, with
// each peer's own random numbers; only the boss itself is replicated.
//
// Files: BossAbomination.cpp (making, sprites, hits, death, drawing), BossAbominationAi.cpp (the step, the AI and
// its paths), BossAbominationTendrils.cpp, BossAbominationGoreBall.cpp (the balls' summon, ring, trail, throw and
// steering) and BossAbominationState.cpp (the replicated state and the client's copy).
class BossAbomination : public BossMonster {
public:
    static constexpr float WIDTH = 15.f;
    static constexpr float HEIGHT = 15.f;
    static constexpr int FRAME_SIZE = 48;
    static constexpr int TICKS_PER_FRAME = 5;
    // Steps a target must spend within WAKE_DISTANCE (centre to centre) of the dormant boss before it wakes.
    static constexpr std::int32_t WAKE_STEPS = 30;
    static constexpr float WAKE_DISTANCE = 128.f;
    // How far it sees its target, in tiles.
    static constexpr int SIGHT_TILES = 20;
    // Base statistics, and those of the second pass through the acts.
    static constexpr float BASE_HP = 275.f;
    static constexpr float SECOND_CYCLE_HP = 400.f;
    static constexpr std::int32_t BASE_ARMOR = 2;
    static constexpr std::int32_t SECOND_CYCLE_ARMOR = 3;
    static constexpr float BASE_SPEED = 2.45f;
    static constexpr float SECOND_CYCLE_SPEED = 4.9f;
    // The ball-summoning chant, the throw's cool-down, the hurt shake and the death animation, in steps.
    static constexpr std::int32_t SUMMON_STEPS = 110;
    static constexpr std::int32_t THROW_COOLDOWN_STEPS = 200;
    static constexpr std::int32_t HURT_STEPS = 30;
    static constexpr std::int32_t DEATH_STEPS = 180;
    // The fewest and most gore balls it keeps.
    static constexpr std::int32_t MIN_BALLS = 2;
    static constexpr std::int32_t MAX_BALLS = 4;
    // The speed it gains a step when it charges or pulls itself along its path.
    static constexpr float PULL = 0.09074074f;
    // Centre points kept for the balls to follow while it travels.
    static constexpr std::size_t TRAIL_LENGTH = 100;
    // The ring of balls: its open radius, and the radius a throw closes it to.
    static constexpr float RING_RADIUS = 42.f;
    static constexpr float THROW_RADIUS = 24.f;
    // Distance between two links of a tendril, and the reach a tendril grows to.
    static constexpr float LINK = 6.f;
    static constexpr float TENDRIL_REACH = 175.f;
    // Steps between two balls of a throw, and before the first.
    static constexpr std::int32_t THROW_INTERVAL = 35;
    static constexpr std::int32_t FIRST_THROW_DELAY = 5;

    static constexpr const char* HURT_SOUND = "enemy/act3/abomination_hurt.wav";
    static constexpr const char* DEATH_SOUND = "enemy/act3/abomination_death.wav";
    static constexpr const char* WALK_SOUND = "enemy/act3/abomination_walk_click.wav";
    static constexpr const char* TENTACLE_SOUND = "enemy/act3/abomination_tentacle.wav";
    static constexpr const char* TIP_SHEET = "monster/abomination/tendril-tip.png";
    static constexpr const char* MID_SHEET = "monster/abomination/tendril-mid.png";

    // The steering record of one gore ball; the i-th live ball uses slot i.
    struct BallSlot {
        // Where the ball is steered.
        float x = 0.f;
        float y = 0.f;
        // In its place in the ring or the trail.
        bool docked = false;
        // Thrown and on its way back.
        bool returning = false;
        // The unit it was thrown at (its aim swings toward it for a few steps).
        std::weak_ptr<Unit> target;
        // Steps since the slot was last thrown or made.
        std::int32_t age = 0;
    };

    // One link of a tendril. Its animation runs like a sprite's that does not loop; the sheet is drawn from the
    // boss's two shared tendril sprites.
    struct TendrilSegment {
        float x = 0.f;
        float y = 0.f;
        float vx = 0.f;
        float vy = 0.f;
        // The direction a growing link wiggles about, and the wiggle's phase.
        float baseDirX = 0.f;
        float baseDirY = 0.f;
        float phase = 0.f;
        // The animation: frame, tick within it, and whether it has played out.
        int frame = 0;
        int tick = 0;
        bool finished = false;
    };

    // One tendril: links from the tip (index 0) to the base next to the body.
    struct Tendril {
        enum State : std::int32_t { GROWING = 0, SLACK = 1, THROWN = 2 };
        std::vector<TendrilSegment> segments;
        std::int32_t state = GROWING;
        float reach = TENDRIL_REACH;
        // The crawling direction and speed of growing links.
        float dirX = 0.f;
        float dirY = 0.f;
        // The wiggle phase new links take.
        float phase = 0.f;
        // The tip holds on to the tile whose centre is the anchor.
        bool anchored = false;
        float anchorX = 0.f;
        float anchorY = 0.f;
        // Whether the tip was inside a solid tile at the last test.
        bool tipInSolid = true;
    };

    BossAbomination(float x, float y);
    ~BossAbomination() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    void onDestroyed() override { }
    int hurt(DamageInfo& info) override;
    void stun() override { }
    void applyPhysics() override;
    void initSprites() override;
    void findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves) override;
    void onPathReady() override { }
    std::string describeState() const override;

    // Wakes it once (sees through stealth, joins the engaged bosses, grows three tendrils); every call first sets
    // the ball count from the hit points left (4 in hard mode).
    void activate();
    // The AI of one step (authority only).
    void runAI();
    // Asks for a path to a tile near the point: its column, and the row under the first ceiling within three rows
    // above it.
    void requestPathTo(sf::Vector2f point);
    // One step of the death animation (on every peer).
    void stepDeath();

    // ---- gore balls (BossAbominationGoreBall.cpp) ----
    // The live gore balls: its source projectiles of the gore-ball kind, in the order they were made.
    std::vector<std::shared_ptr<Projectile>> collectSpawnsOfKind() const;
    // Moves one ball toward its slot's point; the distance it had to go.
    float steerBall(Projectile& ball, BallSlot& slot);
    // Starts the chant and makes the missing balls.
    void summonBalls();
    // The ball phase that ends every AI step: the ring's radius, ball upkeep, the throw and the balls' places.
    void updateBalls();

    // ---- tendrils (BossAbominationTendrils.cpp) ----
    // A growing tendril crawling from the centre in the direction.
    void addTendril(sf::Vector2f direction);
    // The tendril is thrown: its tip flies back past the body, turned by a random angle below a quarter turn.
    void throwTendril(Tendril& tendril);
    static void letGo(Tendril& tendril) { tendril.state = Tendril::SLACK; }
    int countAnchoredTendrils() const;
    void updateTendrils();
    void drawTendrils(sf::RenderTarget& target);

    // ---- floor stretches (BossAbominationAi.cpp) ----
    // The floor under a point and the columns a walker standing on it reaches without a drop or a wall: the floor's
    // row (its tile solid or a one-way platform) and the first and last column of the stretch above it. Searches
    // stay inside the grid: a point outside the grid's columns, or over no floor in it, has none (false).
    struct FloorStretch {
        int row = -1;
        int first = 0;
        int last = -1;
    };
    bool findFloorStretch(sf::Vector2f point, FloorStretch& out) const;

    bool isFloating() const;

    // Members, in order.
    bool activated = false;
    std::int32_t wakeCountdown = WAKE_STEPS;
    std::vector<BallSlot> ballSlots;
    std::vector<sf::Vector2f> trail;
    std::int32_t trailHead = 0;
    std::vector<Tendril> tendrils;
    std::vector<PathManager::PathNode> path;
    std::int32_t repathTimer = 0;
    std::int32_t summonTimer = 0;
    std::int32_t throwCooldown = 0;
    std::int32_t ballCount = MIN_BALLS;
    float orbitPhase = 0.f;
    float orbitRadius = 0.f;
    float orbitAngle = 0.f;
    float orbitSpeed = 0.f;
    float trailBlend = 1.f;
    bool roaming = true;
    bool charging = false;
    bool throwing = false;
    bool ballsOut = false;
    std::int32_t throwDelay = 0;
    std::int32_t throwIndex = 0;
    std::int32_t deathTimer = DEATH_STEPS;
    std::int32_t hurtTimer = 0;
    float shakeX = 0.f;
    float shakeY = 0.f;
    bool remotePathEmpty = false;
    bool remoteFloating = false;
    float ballDamageFactor = 1.f;
    float stepDistance = 0.f;

private:
    // One step of a link's animation, and its restart.
    void animateSegment(TendrilSegment& segment, bool tip) const;
    static void restartSegment(TendrilSegment& segment);
    // The three moves of one tendril's links in a step, by state.
    void moveGrowing(Tendril& tendril);
    void moveSlack(Tendril& tendril, sf::Vector2f centre, bool drawnIn);
    void moveThrown(Tendril& tendril, sf::Vector2f centre);
    void moveAnchored(Tendril& tendril, sf::Vector2f centre);
    // The AI on foot (no path), and travelling on a path.
    void runOnFoot(sf::Vector2f centre, float distance, float dirX, bool sees);
    void runOnPath(sf::Vector2f centre, sf::Vector2f targetCentre);

    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> chantSprite;
    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> floatSprite;
    std::unique_ptr<Sprite> deadSprite;
    // The links' sheets, shared by every link (no owner: the hard-mode palette does not reach them).
    std::unique_ptr<Sprite> tipSprite;
    std::unique_ptr<Sprite> midSprite;
    // The frame counts of the links' sheets (from the images when they are at hand).
    int tipFrames = 6;
    int midFrames = 6;
};

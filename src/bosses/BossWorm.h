#pragma once

#include "bosses/BossChain.h"
#include "monsters/Crawler.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ESound;
class Player;
class Sprite;

// The worm of the caves: a head and twenty body segments, all objects of this class, that dig through the rock
// round the level. The head runs the fight (BossWormAi.cpp): it patrols a loop through the outer rock while
// dormant, and once woken follows the loop to the point nearest its target, bursts out, spits acid, screams, dives
// back in and, in hard mode, lunges to bite or swallow a weak player. Each segment follows the path of the link in
// front of it while it is in the rock (its trail) and hangs from the chain in the air (BossWormBody.cpp). A hit on a
// segment reaches the head, reduced. The crawlers placed with the worm are its brood: when too few are left the
// worm wakes. Clients keep copies of all 21 objects and take their state from the server (BossWormState.cpp).
class BossWorm : public BossChain<BossWorm>, public CrawlerBrood {
public:
    // The AI state of the head.
    enum WormState : std::uint8_t {
        SEEK_GROUND = 1,
        RETURN_TO_PATH = 2,
        PATROL = 3,
        FOLLOW_PATH = 4,
        MOVE_TO_TARGET = 5,
        SPIT_ACID = 6,
        DYING = 7,
        DIVE = 8,
        SCREAM = 9,
        LUNGE = 10,
    };
    static constexpr int STATE_COUNT = 11;

    static constexpr int SEGMENT_COUNT = 20;
    static constexpr float SIZE = 8.f;
    // One link of the chain: twice the smaller half side.
    static constexpr float LINK = 8.f;
    static constexpr float MAX_ANGULAR_SPEED = 0.15f;
    static constexpr int DEPTH = -20;
    // Steps a stalled movement state keeps trying before the worm looks for rock again.
    static constexpr int PROGRESS_STEPS = 180;
    static constexpr int SCREAM_STEPS = 180;
    static constexpr int DYING_STEPS = 120;
    static constexpr int DUST_STEPS = 180;
    // The lunge: reach of the bite and the swallow from the worm's position, and the stun of a swallowed player.
    static constexpr float GRAB_REACH = 16.f;
    static constexpr int BITE_COOLDOWN = 60;
    static constexpr int SWALLOW_STUN_STEPS = 90;
    // A swallowed player's centre sits this far below the head's centre.
    static constexpr float HELD_BELOW = 10.f;
    // How far from the head a player a client reports as swallowed may be: the lunge's reach plus an allowance for
    // the steps between the client's view and the server's.
    static constexpr float REPORTED_GRAB_REACH = GRAB_REACH + 32.f;

    static constexpr const char* BODY_SHEET = "monster/worm/body.png";
    static constexpr const char* HEAD_SHEET = "monster/worm/head.png";
    static constexpr const char* RUMBLE_SOUND = "rumble_loop1.wav";
    static constexpr const char* SCREAM_SOUND = "enemy/act1/worm_scream.wav";
    static constexpr const char* SPIT_SOUND = "enemy/act1/worm_acid_spit.wav";
    static constexpr const char* DEATH_SOUND = "enemy/act1/worm_death.wav";

    BossWorm(float x, float y, bool isHead);
    ~BossWorm() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // An attached segment: placed on the trail of the link in front, its copy pushed along the tunnel.
    bool copyCarriedByLink() const override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void drawEditorInfo(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override;
    void initSprites() override;
    std::string describeState() const override;
    // The worm digs below the level's floor as through any rock: stopped at the bottom margin, it takes no fall-out
    // hit.
    void onFellOutOfLevel(const Level& level) override { }

    // ---- Behaviour (BossWormAi.cpp) ----
    // Wakes the worm once: it follows its loop toward the target and enters the engaged bosses.
    void activate() override;
    void runAI();
    void setState(int newState);
    // The lunge's bite or swallow of a player within reach (the head lunging, not retreating).
    void tryGrabPlayer();
    // Swallows the player: the head in LUNGE holding nobody, and a player nobody holds.
    void grabPlayer(const std::shared_ptr<Player>& player);
    // The server's check of a client's report that the worm swallowed its player: the head of a live worm, lunging,
    // and the player's centre within REPORTED_GRAB_REACH of the head's; then grabPlayer. True when it holds him.
    bool acceptReportedGrab(const std::shared_ptr<Player>& player);
    // Keeps a held player in the mouth (released while the worm is frozen).
    void holdGrabbedPlayer();
    void releaseGrabbedPlayer();
    // The closed loop through the outer rock that the worm patrols.
    void buildPatrolPath();
    int nearestPatrolIndex(sf::Vector2f point) const;
    // The corners of the convex hull round the points by gift wrapping, from the point of smallest x. Never more
    // corners than points plus one: a wrap that cannot close (points in a line) stops there with an ERROR line.
    static std::vector<sf::Vector2f> wrapHull(const std::vector<sf::Vector2f>& points);
    bool isOutsideRooms() const;

    // ---- Body (BossWormBody.cpp) ----
    void addTrailPoint(sf::Vector2f point);
    void solveChain();
    void orientSegments();
    void revealBody();
    void reattachLoose();
    void detachInAir();
    float fractionClearOfRock() const;
    float fractionSurfaced() const;
    bool isFullyBuried() const;
    // Whether some tile under the box (widened by margin pixels) is solid, and whether the tile of the centre is.
    bool touchesSolid(float margin = 0.f) const;
    bool centreTileSolid() const;
    // The sheet frame for a heading (sprite direction) and an animation frame.
    static int frameFor(sf::Vector2f heading, int animFrame, int animFrameCount);
    // The heading as the network carries it (0 to 65535 round the circle) and back.
    static std::uint32_t encodeHeading(sf::Vector2f heading);
    static sf::Vector2f decodeHeading(std::uint32_t encoded);

    const std::vector<sf::Vector2f>& getPatrolPath() const { return patrolPath; }
    const std::vector<sf::Vector2f>& getTrail() const { return trail; }
    std::shared_ptr<Player> getGrabbedPlayer() const { return grabbedPlayer.lock(); }
    bool hasRumbleSound() const { return rumbleSound != nullptr; }
    float getRumbleFade() const { return rumbleFade; }

    // The members of the body and the fight, in the order the game keeps them.
    sf::Vector2f direction { 1.f, 0.f };
    sf::Vector2f spriteDirection { 1.f, 0.f };
    sf::Vector2f targetOffset;
    sf::Vector2f holdPoint;
    sf::Vector2f dirtAnchor;
    sf::Vector2f shakeAnchor;
    sf::Vector2f rumbleAnchor;
    sf::Vector2f lastReceivedPosition;
    sf::Vector2f stuckAnchor;
    sf::Vector2f progressAnchor;
    bool animPaused = false;
    bool animLoop = true;
    bool animReverse = false;
    std::uint8_t animFrame = 0;
    std::uint8_t animFrameCount = 4;
    std::uint16_t animTick = 0;
    std::uint16_t animTicksPerFrame = 5;
    float angularSpeed = 0.f;
    float screamDamage = 0.f;
    bool detached = true;
    std::uint8_t state = SEEK_GROUND;
    int nextPatrolPathIndex = 0;
    int shotsFired = 0;
    int shotCooldown = 0;
    int screamTimer = 0;
    int dustTimer = 0;
    int stillSteps = 0;
    int progressTimer = PROGRESS_STEPS;
    int stateSteps = 0;
    bool activated = false;
    bool diveSurfaced = false;
    bool segmentSurfaced = false;
    bool spitToggle = false;
    bool movedSinceState = false;
    bool lunging = false;
    bool retreating = false;
    bool reversed = false;
    std::int32_t contactDamage = 3;

private:
    // ---- Body ----
    // The correction that pulls a toward b when they are more than a link apart.
    static sf::Vector2f linkCorrection(const BossWorm& a, const BossWorm& b);
    // One step of the trail following, from the leader backwards.
    void followTrails();
    // The head and its segments in the order they follow: from the leader (the head, or the tail while reversed).
    std::vector<BossWorm*> followOrder();
    // Turns the chain round: each object's trail becomes the straight path from the object that now follows it.
    void layTrails();
    // The shared per-step effects (server and client).
    void tintByHeadHealth();
    void shakeScreen();
    void updateRumble();
    void stepDust();
    void sprayDirt();
    void stepAnimation();
    void stopRumble();
    // The head's hit points as a fraction of its maximum (1 without a head).
    float headHealth() const;

    // ---- Behaviour ----
    void steerToward(sf::Vector2f v, float stepSize, float reversalFactor);
    void moveAt(float k);
    void hover();
    // SEEK_GROUND's and RETURN_TO_PATH's tile collision handling; true when it has handled the step (falling).
    bool landFromFall();
    void fireAcid(sf::Vector2f toTarget, float dist);
    void finishDying();
    void stateSeekGround();
    void stateReturnToPath();
    void statePatrol();
    void stateFollowPath(float dist);
    void stateMoveToTarget(sf::Vector2f toTarget, float dist, bool visible);
    void stateSpitAcid(sf::Vector2f toTarget, float dist);
    void stateDying(sf::Vector2f toTarget);
    void stateDive(sf::Vector2f toTarget);
    void stateScream(sf::Vector2f toTarget);
    void stateLunge(sf::Vector2f toTarget);
    bool readyForPath() const;
    bool isMouthAtRest() const;
    int hurtHead(DamageInfo& info);
    // Holds the player (the framework's held mark), as a grab and a received state both do.
    void holdPlayer(const std::shared_ptr<Player>& player);

    std::vector<sf::Vector2f> patrolPath;
    std::vector<sf::Vector2f> trail;
    std::weak_ptr<Player> grabbedPlayer;
    std::unique_ptr<Sprite> bodySprite;
    std::unique_ptr<Sprite> headSprite;
    // The digging rumble, the head's only: null on the server's thread, when the sound pool is full and before the
    // head's first step.
    std::shared_ptr<ESound> rumbleSound;
    bool rumbleTried = false;
    float rumbleFade = 0.f;
    // The tint the head's health gives (the draw's colour).
    std::uint8_t tint[3] = { 255, 255, 255 };
    sf::Vector2f shake;
};

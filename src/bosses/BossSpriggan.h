#pragma once

#include "bosses/BossMonster.h"

#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class BossSprigganWeight;
class Grapple;
class Sprite;

// The forest's plant boss, the "Vine Lord": a small plant creature that runs a queue of scripted actions. It shoots
// vines at the walls and the ceiling and swings on them, then hangs there to fire fans of needles or lob seeds that
// sprout, walks, chases, jumps and spits poison spores. Below a third of its hit points it is enraged for good:
// shorter cool-downs, more shots, bolder plans and a red glow. On a hard-mode floor it drags a heavy weight on a
// chain (BossSprigganWeight), which hurts and poisons whoever it touches.
//
// It sleeps until it has seen its target for a second all told, or until anything hits it. Its vines are real
// grappling hooks of the level: the vines' ropes pull it about, and its step pulls it towards where they hold it.
//
// Files: BossSpriggan.cpp (making, sheets, hits, drawing), BossSprigganAi.cpp (the step, the actions and the
// planner), BossSprigganVines.cpp (vines, needles, seeds and spores), BossSprigganState.cpp (the replicated state
// and the client's copy).
class BossSpriggan : public BossMonster {
public:
    // The actions of the queue (1, 8 to 10, 13, 14 and 16 are never queued).
    enum SprigganAction : std::int32_t {
        SPRIGGAN_WAIT = 0,
        SPRIGGAN_WALK = 2,
        SPRIGGAN_CHASE = 3,
        SPRIGGAN_JUMP = 4,
        SPRIGGAN_WAIT_LANDED = 5,
        SPRIGGAN_FACE_TARGET = 6,
        SPRIGGAN_FACE_AWAY = 7,
        SPRIGGAN_SWING = 11,
        SPRIGGAN_REEL_IN = 12,
        SPRIGGAN_RELEASE = 15,
        SPRIGGAN_SEEDS = 17,
        SPRIGGAN_SPORES = 18,
        SPRIGGAN_NEEDLES = 19,
        SPRIGGAN_AIM = 20,
    };
    // Whether the number names one of the queue's actions.
    static bool isKnownAction(std::int32_t action);
    // One entry of the queue: an action and its count.
    using Entry = std::pair<std::int32_t, std::int32_t>;

    static constexpr float WIDTH = 11.f;
    static constexpr float HEIGHT = 13.f;
    static constexpr int FRAME_SIZE = 24;
    // Every sheet of the body is drawn this much larger than its frames.
    static constexpr float DRAW_SCALE = 1.2f;
    // Steps of sight of its target that wake it.
    static constexpr std::int32_t WAKE_STEPS = 60;
    // How far it sees its target while asleep, and when it chooses its needles, in tiles.
    static constexpr int WAKE_SIGHT_TILES = 15;
    static constexpr int VOLLEY_SIGHT_TILES = 20;
    // Base statistics, and those of the second pass through the acts.
    static constexpr float BASE_HP = 220.f;
    static constexpr float SECOND_CYCLE_HP = 880.f;
    static constexpr float BASE_CONTACT_DAMAGE = 6.f;
    static constexpr float SECOND_CYCLE_CONTACT_DAMAGE = 20.f;
    static constexpr float SPEED = 1.2f;
    static constexpr float JUMP_SPEED = -3.3f;
    static constexpr std::int32_t STUN_STEPS = 25;
    // The vines: launched before a swing may end, and the most it throws in one swing (calm, enraged).
    static constexpr std::int32_t SWING_MIN_VINES = 3;
    static constexpr std::int32_t SWING_MAX_VINES = 16;
    static constexpr std::int32_t ENRAGED_SWING_MAX_VINES = 23;
    static constexpr std::size_t AIM_CHARGES = 3;

    BossSpriggan(float x, float y);
    ~BossSpriggan() override;

    // ---- Entity, Unit and Monster operations ----
    // Forgets its vines; a new level loads the sheets (in the "dank" colours on a hard-mode floor). The authority on
    // a hard-mode floor makes its weight and the chain that ties it on; any other level lets them go.
    void setLevel(Level* newLevel) override;
    // The authority's step: cool-downs, the wake or the action queue, the weight's steering, its own fall and
    // motion and the vines' pull.
    void step() override;
    // A client's copy: the same motion and the front actions it was sent, with no decisions of its own.
    void interpolate() override;
    EntityState& getEntityState() override;
    // Refused whole and logged once: a number that is not finite or an action it does not have.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // Slides off the head of a solid unit it stands on; it deals no contact damage itself.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // Any hit wakes it; a landed hit may enrage it or kill it (the key, the end of the fight, the weight's end).
    int hurt(DamageInfo& info) override;
    void stun() override;
    // While frozen in ice: the unit's fall, the sprite kept on the body and the map round it revealed.
    void applyPhysics() override;
    void initSprites() override;
    std::string describeState() const override;

    // ---- Its own operations ----
    // Wakes it once: it sees through stealth and enters the level's engaged bosses.
    void activate();
    // One AI pass: the planner when the queue is empty, then one step of the front action.
    void runAI();
    // Appends the next plan to the empty queue.
    void planActions();
    // A step of walking: speeds up towards its facing, held to its speed on that side.
    void walkStep();
    // Shoots one vine at a wall it sees (or up at random when it sees none); false while the vines cool down.
    bool launchGrapple();
    // One step of a swing on the vines; true when the swing is over.
    bool swingOnVines();
    // Moves the body towards where the ropes of its pulling vines hold it.
    void pullTowardVines();
    // The length a vine's rope holds the body at: the segments between its links (link 0 sits on the hook) and the
    // last link's segment to the body. A straight rope longer than this is taut.
    static float ropeLength(const Grapple& vine);
    // One step of each volley; true when the volley is over.
    bool lobSeeds();
    bool shootSpores();
    bool shootNeedles();
    // A client's copy learns of a vine whose state names the boss as its owner.
    void adoptVine(const std::shared_ptr<Grapple>& vine);
    // Registers the vine adoption with the grappling hooks (start-up, with the kinds).
    static void installHooks();

    std::int32_t frontAction() const { return actionQueue.empty() ? -1 : actionQueue.front().first; }
    const Sprite* getNeedleSprite() const { return needleSprite.get(); }

    // ---- Members ----
    std::deque<Entry> actionQueue;
    std::int32_t lastAction = SPRIGGAN_WAIT;
    std::int32_t actionSteps = 0;
    std::int32_t shotsFired = 0;
    std::int32_t vinesLaunched = 0;
    bool activated = false;
    std::int32_t wakeCountdown = WAKE_STEPS;
    bool enraged = false;
    bool jumping = false;
    std::int32_t stunTimer = 0;
    std::int32_t cooldown = 0;
    std::int32_t stepCounter = 0;
    // Damage of its needles (it deals none by contact).
    std::int32_t contactDamage = 0;
    std::vector<std::shared_ptr<Grapple>> vines;
    std::vector<sf::Vector2i> vineCandidates;
    sf::Vector2i lastVineTarget { -1, -1 };
    float lastRandomAngle = 0.f;
    float aimAngle = 0.f; // radians
    float recoilAngle = 0.f; // degrees: the body's tilt after a needle burst
    std::array<float, AIM_CHARGES> aimCharges {};
    std::shared_ptr<BossSprigganWeight> counterweight;
    std::shared_ptr<Grapple> counterweightChain;
    // A client's copy: the authority's body holds vines.
    bool hasVines = false;

private:
    // One step of the front action; true when it has ended (entries it adds go to the back of the queue).
    bool runAction(Entry& entry);
    // The follow-up of a swing that has ended.
    void queueAfterSwing();
    // Sets the weight and its chain loose: marked dead and forgotten.
    void dropCounterweight();
    // Steers the weight: off the walls without sight of the target, towards it on the ground with sight.
    void steerCounterweight(bool seesTarget);
    // Whether it faces a wall it touches (walking into it).
    bool walksIntoWall() const;
    void faceTarget(bool away, float deadZone);
    // The needles of the aim grow one after another as the aim goes on (every copy works them out alike).
    void chargeAim();
    // The particles of a landed physical hit: local ones where the level draws particles, a replicated burst on
    // the authority.
    void hitParticles(int count);

    std::unique_ptr<Sprite> standSprite;
    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> jumpSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> shootSprite;
    std::unique_ptr<Sprite> needleSprite;
};

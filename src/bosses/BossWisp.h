#pragma once

#include "entity/Monster.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class SpellEntity;
class Sprite;
class Wisp;

// The forest's floating queen of wisps: a large will-o'-the-wisp that drifts through walls. It hovers small and
// asleep until a player comes near or hits it, grows to full size over two seconds, then fights from a queue of
// scripted actions that one of four patterns refills: it gathers up to nine wisps of its own on an orbit round
// itself, widens, narrows, pulses and slows that orbit, and throws its wisps at the players, one by one at a target
// or all at once outwards. In hard mode a lightning beam links it to every wisp while it moves. After the killing
// blow its wisps dissipate at once; it glows white for two seconds, bursts and leaves the Treasure Key on the free
// tile nearest its centre.
//
// The wisps are the level's own Wisp creatures of the enemy's-familiar kind, bound to the boss (its
// wispFamiliars); the boss places the orbiting ones every step and times the thrown ones out. On a wisp, the boss
// reads Wisp::orbitRadius as the share (0 to 1) of its own orbit radius the wisp has grown out to,
// Wisp::currentAngle as the angle the wisp is drawn at and Wisp::launchTimer as the steps a thrown wisp has left.
//
// Files: BossWisp.cpp (making, the sprite, hits, drawing), BossWispAi.cpp (the step, its actions, the familiars
// and the beams), BossWispState.cpp (the replicated state and the client's presentation).
class BossWisp : public Monster {
public:
    // The actions of the script (1 is not used).
    enum BossWispActionType : std::int32_t {
        WISP_SUMMON = 0,
        WISP_LAUNCH_AT_TARGET = 2,
        WISP_LAUNCH_ALL = 3,
        WISP_WAIT = 4,
        WISP_CAST_1 = 5,
        WISP_CAST_2 = 6,
        WISP_STOP = 7,
        WISP_APPROACH = 8,
        WISP_KEEP_AWAY = 9,
        WISP_WIDEN_ORBIT = 10,
        WISP_NARROW_ORBIT = 11,
        WISP_PULSE_ORBIT = 12,
        WISP_SPEED_UP_ORBIT = 13,
        WISP_SLOW_DOWN_ORBIT = 14,
    };
    enum WispBossMove : std::int32_t {
        WISP_MOVE_STOP = 0,
        WISP_MOVE_APPROACH = 1,
        WISP_MOVE_KEEP_AWAY = 2,
    };
    // One entry of the script: the action and, for a wait, the steps it has left.
    struct BossWispAction {
        std::int32_t type = WISP_WAIT;
        std::int32_t value = 0;
    };

    static constexpr float SIZE = 50.f;
    static constexpr int FRAME_SIZE = 64;
    static constexpr int TICKS_PER_FRAME = 5;
    // Frames of the sheet when its picture cannot be read (the game's art has these).
    static constexpr int SHEET_FRAMES = 8;
    // Base statistics, and those of the second pass through the acts.
    static constexpr float BASE_HP = 250.f;
    static constexpr float SECOND_CYCLE_HP = 750.f;
    static constexpr float BASE_SPEED = 0.3f;
    static constexpr float SECOND_CYCLE_SPEED = 0.9f;
    static constexpr std::int32_t ARMOR = 2;
    static constexpr std::int32_t FIRE_RESISTANCE = 1;
    // A player this close (|dx| + |dy| of the centres) wakes the dormant boss; it looks once in ten steps.
    static constexpr float WAKE_DISTANCE = 135.f;
    // Steps of growing in after waking, and of glowing after the killing blow.
    static constexpr std::int32_t WAKE_STEPS = 120;
    static constexpr std::int32_t DEATH_STEPS = 120;
    // No wisp is summoned while the target is this close (|dx| + |dy| of the centres).
    static constexpr float SUMMON_KEEP_OUT = 50.f;
    static constexpr std::size_t MAX_FAMILIARS = 9;
    // Steps between two summons, and between two throws at the target.
    static constexpr std::int32_t SUMMON_STEPS = 20;
    static constexpr std::int32_t LAUNCH_STEPS = 33;
    // Speed of a thrown wisp, and the steps it lives after a throw at the target or outwards.
    static constexpr float LAUNCH_SPEED = 3.f;
    static constexpr std::int32_t TARGET_LAUNCH_LIFE = 100;
    static constexpr std::int32_t OUTWARD_LAUNCH_LIFE = 70;
    // The orbit radius: where it starts, and the bounds widening and narrowing keep it in.
    static constexpr float MIN_ORBIT_RADIUS = 34.f;
    static constexpr float MAX_ORBIT_RADIUS = 100.f;
    static constexpr float ORBIT_RADIUS_STEP = 0.34f;
    static constexpr float MAX_WOBBLE = 14.f;
    // The approach keeps this far from the target's centre; keeping away, this far at least.
    static constexpr float APPROACH_DISTANCE = 38.f;
    static constexpr float KEEP_AWAY_DISTANCE = 100.f;
    static constexpr float ACCELERATION = 0.01f;
    // Orbiting wisps the boss wants before it attacks rather than summons.
    static constexpr unsigned ATTACK_ORBITING = 6;
    // Particle burst of its end, and how far (tiles) the key looks for a free tile.
    static constexpr int END_PARTICLE = 9;
    static constexpr int END_PARTICLES = 100;
    static constexpr int KEY_SEARCH_TILES = 10;

    BossWisp(float x, float y);
    ~BossWisp() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // It has no touch of its own: only its wisps and beams hurt.
    void doCollision(const std::shared_ptr<Entity>&) override { }
    int hurt(DamageInfo& info) override;
    // Frozen, it hangs still.
    void applyPhysics() override;
    // A hit-stun does nothing to it.
    void stun() override { }
    void initSprites() override;
    void drawSilhouette(sf::RenderTarget& target) override;
    std::string describeState() const override;

    // Refills the empty script with the next pattern.
    void planPattern();
    void queueAction(std::int32_t type, std::int32_t value = 0);
    // One step of the summoning; true when it is complete (nine wisps).
    bool summonWisp(const std::shared_ptr<Unit>& target);
    // One step of a throw: at the target, one orbiting wisp every LAUNCH_STEPS steps (true once none is left), or,
    // without a target, every wisp outwards along its drawn angle at once (true).
    bool launchWisps(const std::shared_ptr<Unit>& target);
    // Ends and forgets every beam.
    void clearBeams();
    // The familiars that are wisps, in the order of the list.
    std::vector<std::shared_ptr<Wisp>> familiars() const;
    // The share of its full size the sprite is drawn at: a quarter while dormant, growing while it wakes.
    float spriteScale() const;

    const Sprite* getSprite() const { return sprite.get(); }

    // Members, in order.
    bool engaged = false;
    std::int32_t wakeTimer = 0;
    std::deque<BossWispAction> actions;
    unsigned orbitingCount = 0;
    float orbitRadius = MIN_ORBIT_RADIUS;
    float orbitWobble = 0.f;
    float orbitSpeed = 1.f;
    std::int32_t moveMode = WISP_MOVE_STOP;
    unsigned stepCounter = 0;
    std::int32_t actionCounter = 0;
    std::int32_t deathTimer = DEATH_STEPS;
    std::vector<std::shared_ptr<SpellEntity>> beams;

private:
    // The dormant look-out: a player near it wakes it.
    void watchForPlayers();
    // The nearest player in play and alive, by |dx| + |dy| of its top-left corner to the boss's centre.
    std::shared_ptr<Unit> nearestLivingPlayer() const;
    // One step of the front action; true when it is complete.
    bool runAction(BossWispAction& action, const std::shared_ptr<Unit>& target);
    void steer(const std::shared_ptr<Unit>& target);
    // Hard mode: one beam per familiar while it moves, none while it stands.
    void matchBeams();
    // Places, times out and links the familiars.
    void tendFamiliars();
    // The end of the glow: the burst, the key on the nearest free tile, and the fight is over.
    void finishDying();
    // Where an orbiting familiar's centre belongs.
    sf::Vector2f orbitPoint(const Wisp& wisp) const;

    std::unique_ptr<Sprite> sprite;
    bool refusalLogged = false;
};

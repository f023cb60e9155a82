#pragma once

#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <memory>
#include <string>

class Sprite;

// The second act's spider: a small body that scuttles along the floor in short walks and pauses, leaps at its
// prey in a steep arc and bites and poisons what it touches while it leaps. A player seen 32 to 60 px away who
// is not caught in a web yet is shot at first: the spider turns its back on him and spits a ball of web; a
// player already caught, or any other target, it leaps at. Champions decide on web shots far more often and
// pause less after them. Decisions run on the authority; a client copy moves, animates and replays the state.
class Spider : public SpriteCreature {
public:
    static constexpr float WIDTH = 10.f;
    static constexpr float HEIGHT = 8.f;

    // What the spider is doing.
    enum Mode : std::int32_t { PAUSE = 0, WALK = 1, JUMP = 2, WEB_SHOT = 3 };
    static constexpr std::int32_t MODE_COUNT = 4;

    // Range of distances (px) at which a free player is shot at; closer than the near one the spider backs off.
    static constexpr float NEAR_DISTANCE = 32.f;
    static constexpr float WEB_SHOT_DISTANCE = 60.f;
    // A bitten unit is spared this long, and poisoned this long when the bite landed.
    static constexpr int BITE_COOLDOWN = 30;
    static constexpr int POISON_STEPS = 300;
    // The hurt pose after a stun.
    static constexpr std::int32_t STUN_STEPS = 20;
    static constexpr float WEB_BALL_SPEED = 2.5f;

    Spider(float x, float y);
    ~Spider() override;

    // ---- Entity, Unit and Monster operations ----
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // The bite of a leaping spider.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    // While frozen in ice: falls with the block and keeps its sprite on the body, without animating it.
    void applyPhysics() override;
    // The stat block from the party factors, the champion level and new game plus.
    void initSprites() override;
    bool setChampion(int level) override;
    std::string describeState() const override;

    // The decision step (authority only), called by step.
    void runAi();

    // The sprite drawn now (null before the spider has a level), and the two that play a web shot.
    Sprite* getTurnaroundSprite() const { return turnaroundSprite.get(); }
    Sprite* getWebShotSprite() const { return webShotSprite.get(); }
    Sprite* getWalkSprite() const { return walkSprite.get(); }
    Sprite* getJumpTellSprite() const { return jumpTellSprite.get(); }

    // Packs an animation position (0 at the start of a sheet, 1 at its end) into 16 bits and back.
    static std::uint16_t packAnimationPosition(const Sprite& sprite);
    static void applyAnimationPosition(Sprite& sprite, std::uint16_t packed);

    // ---- State (public for inspection) ----
    std::int32_t stepCounter = 0;
    std::int32_t damageMin = 5;
    std::int32_t damageMax = 10;
    // Steps of the hurt pose; no decisions while it runs.
    std::int32_t hurtTimer = 0;
    // Steps during which the spider keeps asking for a target.
    std::int32_t retargetTimer = 30;
    // Steps without sight before the target is dropped.
    std::int32_t loseTargetTimer = 600;
    // Steps left of the crouch before a leap.
    std::int32_t tellTimer = 0;
    // The target came within NEAR_DISTANCE during the current walk.
    bool closeToTarget = false;
    // The next attack is a web shot.
    bool wantsWeb = false;
    // The current web shot has released its ball.
    bool webFired = false;
    std::int32_t mode = PAUSE;
    // Steps before the current pause or walk ends.
    std::int32_t modeTimer = 0;
    // A client copy must restart that sprite (sent once, then cleared).
    bool restartTell = false;
    bool restartTurnaround = false;
    bool restartWebShot = false;
    // A web ball was released this step (sent once, then cleared).
    bool webShotEvent = false;

private:
    // The modes' steps.
    void stepPause(bool hasTarget, float dx, float dist);
    void stepWalk(bool hasTarget, bool sees, bool freePlayer, float dx, float dist);
    void stepJump();
    void stepWebShot(bool sees, float dx, float dy, float dist);
    // A crouch of `tell` steps before a leap.
    void startJump(std::int32_t tell);
    // Whether the spider stands on a one-way platform above its target with nothing solid right below it.
    bool dropsThroughPlatform() const;
    // Spits the ball of web at the target.
    void releaseWebBall(float dx, float dy, float dist);
    // The pose chosen by updateSprite, its horizontal jitter and whether it advances a tick.
    void placeCurrentSprite(float jitter, bool animate);
    // Steps of the pause after a web shot.
    std::int32_t webShotRest() const { return championLevel > 0 ? 5 : 25; }

    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> jumpSprite;
    std::unique_ptr<Sprite> jumpTellSprite;
    std::unique_ptr<Sprite> turnaroundSprite;
    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> webShotSprite;
};

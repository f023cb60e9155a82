#pragma once

#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <memory>
#include <string>

class Sprite;

// The forest temple's masked dart shooter. Calm, it wanders in short walks and pauses, turning at walls and
// ledges; once it has watched a target near enough for long enough it is engaged: it backs off inside 50 pixels,
// closes in beyond 100, laughs at a target in between, climbs a wall it is backed against by jumping up it, and
// shoots a dart whenever its shot cooldown allows. It never hurts by touch.
class TikiMan : public SpriteCreature {
public:
    static constexpr float WIDTH = 11.f;
    static constexpr float HEIGHT = 15.f;
    // The sight counter from which it is engaged, and the value it holds while the target is seen in range.
    static constexpr std::int32_t ENGAGED = 60;
    static constexpr std::int32_t SIGHT_HOLD = 360;
    static constexpr float SIGHT_RANGE = 125.f;
    // The band it keeps the target in.
    static constexpr float TOO_CLOSE = 50.f;
    static constexpr float TOO_FAR = 100.f;
    static constexpr float TOP_SPEED = 1.5f;
    static constexpr std::int32_t FACING_STEPS = 40;
    static constexpr std::int32_t HURT_STEPS = 30;
    static constexpr std::int32_t AIM_STEPS = 40;
    static constexpr std::int32_t LAUGH_STEPS = 60;
    static constexpr std::int32_t LAUGH_COOLDOWN_STEPS = 300;
    static constexpr std::int32_t STUN_STEPS = 30;
    // The frame of the shooting sheet that lets the dart go, and the one it holds while it aims.
    static constexpr int DART_FRAME = 4;
    static constexpr int AIM_FRAME = 3;
    // A wall jump rises this far at most.
    static constexpr float WALL_JUMP_RISE = 40.f;
    static constexpr float WALL_JUMP_SPEED = -3.f;

    TikiMan(float x, float y);
    ~TikiMan() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void drawEditorInfo(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override;
    void initSprites() override;
    bool setChampion(int newChampionLevel) override;
    std::string describeState() const override;

    // One step of the living tiki man's decisions (the authority's).
    void runAi();

    bool isStunned() const;

    // Where the current wall jump began.
    float wallSpotX = 0.f;
    float wallSpotY = 0.f;
    std::int32_t hurtTimer = 0;
    std::int32_t facingTimer = 0;
    std::int32_t sightCounter = 0;
    std::int32_t walkTimer = 0;
    std::int32_t pauseTimer = 0;
    std::int32_t shootTimer = 0;
    std::int32_t shotCooldown = 0;
    std::int32_t stepCounter = 0;
    bool shooting = false;
    bool dartFired = false;
    bool wallJumping = false;
    bool facingLocked = false;
    bool rememberedFacingLeft = false;
    bool activated = false;
    std::int32_t laughTimer = 0;
    std::int32_t laughCooldown = 0;

private:
    bool floorAt(int column, int row) const;
    // The shot ends (or is abandoned) and the next may come in 30 to 90 steps.
    void endShot();
    // Lets the dart go from beside its centre towards its facing.
    void fireDart();
    // The shooting sheet reached the dart's frame, and has played to its end.
    bool atDartFrame() const;
    bool shotFinished() const;

    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> jumpSprite;
    std::unique_ptr<Sprite> shootSprite;
    std::unique_ptr<Sprite> walkSprite;
    bool refusalLogged = false;
};

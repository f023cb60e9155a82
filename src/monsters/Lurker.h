#pragma once

#include "entity/Monster.h"

#include <cstdint>
#include <memory>

class Sprite;

// The ambusher of the first act: a mouth hidden in the floor that waits until someone steps on it, snaps once,
// sinks back and waits again. Every lurker is a pair. The visible part is the one that is placed: it is drawn,
// triggered and replicated, but cannot be hurt. The hit part is an invisible lurker the visible part makes for
// itself: it carries the hit points, takes every hit and delivers the bite, and sits `extension` pixels below the
// visible part (level with it while the mouth snaps, 10 px down while it waits). A champion also creeps along the
// floor towards its target.
class Lurker : public Monster {
public:
    static constexpr float SIZE = 10.f;
    static constexpr int WAIT_STEPS = 16; // from the trigger to the snap
    static constexpr int CHAMPION_WAIT_STEPS = 8; // a champion never waits longer
    static constexpr int REST_EXTENSION = 10; // the hit part's depth while the mouth waits
    static constexpr int DEAD_EXTENSION = 6;
    static constexpr float RETARGET_DISTANCE = 240.f;
    static constexpr float CREEP_SPEED = 0.4f;
    // Frame counts of the sheets, when the sheets themselves cannot be read.
    static constexpr int SHEET_FRAMES = 6;

    // Replicated flag word.
    static constexpr std::uint32_t FLAG_DEAD = 1u << 0;
    static constexpr std::uint32_t FLAG_SNAPPING = 1u << 1;
    static constexpr std::uint32_t FLAG_HURT = 1u << 2;

    // A visible part (the placed lurker) or a hit part (made by a visible part for itself).
    Lurker(float x, float y, bool visiblePart = true);
    ~Lurker() override;

    // A visible part makes its hit part here; leaving the level takes the hit part along.
    void setLevel(Level* newLevel) override;
    void step() override;
    // The client's copy of a visible part: the retract and the hit part's depth; the snap starts from a state.
    void interpolate() override;
    EntityState& getEntityState() override;
    // A state with a number that is not finite, or placed far outside the level, is refused whole (logged once).
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void drawHealthBar(sf::RenderTarget& target) override;
    int canBeHurt(const DamageInfo& info, bool skipDamageCheck) override;
    int hurt(DamageInfo& info) override;
    void stun() override { }
    void applyPhysics() override { }
    void initSprites() override;
    void drawSilhouette(sf::RenderTarget& target) override;
    bool setChampion(int newChampionLevel) override;

    // The part that takes the hits: a visible part's partner, or the hit part itself. Null for a visible part
    // that has not made its hit part yet (not in a level).
    Lurker* hitPart();
    // The visible part of the pair (a visible part is its own); null when it is gone.
    std::shared_ptr<Lurker> visible();

    bool visiblePart = true;
    // The visible part holds its hit part; both know the visible part.
    std::shared_ptr<Lurker> partner;
    std::weak_ptr<Lurker> owner;
    // The mouth is closed and ready; something stepped on it; this snap has bitten.
    bool armed = true;
    bool triggered = false;
    bool bitten = false;
    std::int32_t waitTimer = WAIT_STEPS;
    std::int32_t extension = REST_EXTENSION;
    std::int32_t biteMin = 0;
    std::int32_t biteMax = 0;
    // Added to every bite.
    std::int32_t baseDamage = 0;
    std::int32_t stepCounter = 0;
    float lastX = 0.f;

    std::unique_ptr<Sprite> attackSprite;
    std::unique_ptr<Sprite> retractSprite;
    std::unique_ptr<Sprite> deadSprite;
    Sprite* currentSprite = nullptr;

private:
    bool stateRefusalLogged = false;
    bool isChampion() const { return championLevel > 0; }
    // The snap starts: the mouth opens and the hit part rises level with the visible part.
    void startSnap();
    // The retract after a snap: the hit part's depth follows the retract frame; at its end the mouth is armed.
    void stepRetract();
    // A champion's creep towards its target along solid floor; true when it moved.
    bool creep();
    void dust();
};

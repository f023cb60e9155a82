#pragma once

#include "level/PathManager.h"
#include "monsters/SummonedCreature.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Sprite;

// The second act's flyer. It hovers until it has held a visible target through a short reaction delay, then flies
// at it along tile paths through open air (eight directions, never cutting a corner), keeps a band of 40 to 80
// pixels from it, backing off when the target comes closer, and at the end of a wing beat fires a fan of three
// feathers (a champion four). No gravity acts on it while it lives; a hit-stun freezes its decisions while it
// drifts back, and a dead harpy falls. A summoned harpy flies in from above the level, follows its master, fights
// its master's enemies and wears the blue palette on every peer.
class Harpy : public SummonedCreature {
public:
    static constexpr float SIZE = 15.f;
    // The shooting band around the target (pixels between the centres).
    static constexpr float BAND_NEAR = 40.f;
    static constexpr float BAND_FAR = 80.f;
    // Steps a target is kept after it was last seen, and the delay before a fresh target is chased.
    static constexpr std::int32_t SIGHT_MEMORY = 120;
    static constexpr std::int32_t REACTION_DELAY = 30;
    // Steps of a hit-stun, of a volley's wind-up, and between volleys (wild, summoned).
    static constexpr std::int32_t RECOIL_STEPS = 20;
    static constexpr std::int32_t WIND_UP_STEPS = 19;
    static constexpr std::int32_t SHOT_COOLDOWN = 50;
    static constexpr std::int32_t SUMMONED_SHOT_COOLDOWN = 100;

    enum State : std::int32_t { HOVER = 0, CHASE = 1, SHOOT = 3 };

    Harpy(float x, float y);
    ~Harpy() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void drawEditorInfo(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override { }
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override { return false; }
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override;
    void initSprites() override;
    void findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves) override;
    void onPathReady() override { }
    bool setChampion(int newChampionLevel) override;
    std::string describeState() const override;

    // The sprite drawn now (null before the harpy has a level) and the four it chooses from.
    Sprite* getFlapSprite() const { return flapSprite.get(); }
    const Sprite* getHurtSprite() const { return hurtSprite.get(); }
    const Sprite* getDeadSprite() const { return deadSprite.get(); }
    const Sprite* getFallSprite() const { return fallSprite.get(); }
    bool isFlashing() const { return flash; }

    std::int64_t stepCounter = 0;
    std::int32_t featherMin = 5;
    std::int32_t featherMax = 15;
    std::int32_t recoil = 0;
    std::int32_t reactionDelay = REACTION_DELAY;
    std::int32_t sightMemory = 0;
    std::int32_t windUp = 0;
    std::int32_t state = HOVER;
    // The planned route, front node first, written by the level's path service.
    std::vector<PathManager::PathNode> path;
    // The tile the harpy flies to.
    PathManager::PathNode goal;
    std::int32_t shotCooldown = 0;
    // Set on the step that fires a volley; packed into the replicated state once.
    bool volleyEvent = false;

private:
    // A living harpy that is not flying to its master is a body: solid, meeting the tiles and other entities. A
    // dead one meets only the tiles; one flying to its master meets nothing. Whether it is a body.
    bool takeBody();
    // The decisions of one step.
    void runAI();
    // Asks for a path to the goal, or a flee path away from it when the target is closer than the band.
    void planPath(float distance);
    // Steers along the path's front node.
    void followPath();
    // The fan of feathers along (dx, dy), d being its length.
    void fireVolley(float dx, float dy, float distance);
    // The harpy is winding up a volley (and not stunned).
    bool isWindingUp() const { return windUp > 0 && state == SHOOT && shotCooldown == 0; }
    // Puts the current sprite on the body's centre moved by the jitter and the bob.
    void placeCurrentSprite(float jitter, float bob);

    std::unique_ptr<Sprite> flapSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> fallSprite;
    bool flash = false;
};

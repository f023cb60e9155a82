#pragma once

#include "level/PathManager.h"
#include "monsters/SpriteCreature.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Level;
class Sprite;
class Weapon;

// The third act's slow walker. It shambles back and forth until it has watched a player for a while (or is hit),
// then turns on the player, lunges with a short claw swing, beats on walls, and when the player cannot be reached
// on foot digs into the ground and tunnels through the solid tiles to come up under the player's feet. It groans
// now and then and leaves its corpse in the level. It has no contact damage: every hit comes from its claw.
class Zombie : public SpriteCreature {
public:
    using PathNode = PathManager::PathNode;

    static constexpr float WIDTH = 14.f;
    static constexpr float HEIGHT = 14.f;
    // Steps of watching a visible target before the zombie turns hostile.
    static constexpr std::int32_t AGGRO_DELAY = 120;
    // Steps without sight of its target before a hostile zombie calms down.
    static constexpr std::int32_t LOSE_TARGET_STEPS = 300;
    static constexpr std::int32_t WIND_UP_STEPS = 15;
    static constexpr std::int32_t HURT_STEPS = 30;
    static constexpr std::int32_t TURN_STEPS = 30;
    // Steps on the ground between two tunnel path requests.
    static constexpr std::int32_t REPATH_STEPS = 300;
    static constexpr std::int32_t PATH_SEARCH_LIMIT = 50;
    static constexpr std::int32_t SURFACE_COOLDOWN = 15;
    static constexpr std::int32_t SWING_COOLDOWN = 45;
    static constexpr std::int32_t CHAMPION_SWING_COOLDOWN = 30;
    // A lunge is decided within this distance of the target (body centres).
    static constexpr float ATTACK_DISTANCE = 22.f;
    static constexpr float LUNGE_SPEED = 2.5f;
    static constexpr float TUNNEL_SPEED = 0.5f;
    static constexpr float CHAMPION_TUNNEL_SPEED = 2.f;
    static constexpr float SURFACING_SPEED = 0.93f;
    // Draw depth while the zombie is under the ground (behind the terrain).
    static constexpr std::int32_t UNDERGROUND_DEPTH = -20;

    Zombie(float x, float y);
    ~Zombie() override;

    // ---- Entity, Unit and Monster operations ----
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // A state whose node or last node lies outside the level's grid, or whose speed is not a finite number, is
    // refused with an ERROR line.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }
    // Zombies walk through each other.
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    // No bar over a corpse.
    void drawHealthBar(sf::RenderTarget& target) override;
    // Forces do not move a tunnelling zombie.
    void applyForce(float ax, float ay) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override;
    // The stat block from the party factors, new game plus and the champion level (in that order).
    void initSprites() override;
    // The tunnel moves: into the ground from where it stands, then through solid tiles until it breaks out.
    void findNeighbors(const PathNode& cell, std::vector<PathNode>& moves) override;
    void onPathReady() override;
    bool setChampion(int level) override;
    std::string describeState() const override;

    // The goal of a tunnel under the target: the open tile above the first solid ground below the target's
    // feet (row, column).
    PathNode getGroundNodeBelow(const std::shared_ptr<Unit>& target) const;
    // An attack may be decided: alive, not hurt, not swinging or winding up, cooled down, not stunned or frozen.
    bool canAttack() const;

    // ---- State (public for inspection) ----
    // The claw belongs to the level's entity list like every entity; the zombie only refers to it, since the claw
    // holds its wielder and the two would otherwise keep each other alive.
    std::weak_ptr<Weapon> weapon;
    std::vector<PathNode> path;
    PathNode lastNode;
    std::int32_t pathLength = 0;
    std::int32_t nodesReached = 0;
    std::int32_t nodeColumn = 0;
    std::int32_t nodeRow = 0;
    bool diggingIn = false;
    bool surfacing = false;
    bool hiddenUnderground = false;
    bool remoteUnderway = false; // client copy: the server's zombie is on its way through a tunnel
    std::int32_t windUpTimer = 0;
    std::int32_t attackCooldown = 0;
    std::int32_t hurtTimer = 0;
    std::int32_t turnCooldown = 0;
    std::int32_t aggroDelay = AGGRO_DELAY;
    std::int32_t loseTargetTimer = LOSE_TARGET_STEPS;
    std::int32_t repathTimer = 0;
    std::int32_t groanTimer = 0;
    float wanderPhase = 0.f;
    float wanderPhaseStep = 0.025f;
    std::int32_t stepCounter = 0;
    float alphaFactor = 1.f;
    sf::Vector2f clipScale { 1.f, 1.f };
    // Added to both ends of the claw's damage range.
    std::int32_t baseDamage = 0;

private:
    void runAi();
    void stepTunnel();
    void stepAttack();
    // The tunnel's dust where the zombie goes in (one pair) or comes out (two pairs) at the node's tile.
    void emitDiggingDust(int column, int row, bool comingOut);
    void dropWeapon();
    void cancelSwing();
    bool swinging() const;
    bool tunnelling() const { return !path.empty(); }
    bool solidOrPlatform(int column, int row) const;

    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> attackSprite;
    std::unique_ptr<Sprite> dieSprite;
};

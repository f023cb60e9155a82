#pragma once

#include "entity/Entity.h"
#include "objects/BoulderShatter.h"

#include <cstdint>
#include <map>
#include <memory>

class Sprite;

// The kinds of falling and crushing rock (stored as an int; a received one outside 0 to 4 is refused).
enum BoulderVariant : std::int32_t {
    BOULDER_FALLING_ROCK = 0, // shakes loose from the ceiling of an unstable floor, falls and bursts
    BOULDER_ROLLING = 1, // hung by a plate trap or placed in a room; falls, crushes and rolls
    BOULDER_MAGIC = 2, // carried and dropped by a flying creature; bursts 360 steps after it lands
    BOULDER_MAGIC_CHAMPION = 3, // as the magic rock, bursts after 120 steps into five icebolts
    BOULDER_ICE_BLOCK = 4, // an ice wall pushed by the last boss; pins and freezes
};

// A rock that falls, crushes what it lands on, rolls when nudged and shatters once. The authority runs its
// physics, crushing and shattering; clients follow its state and smooth it between states.
class Boulder : public Entity {
public:
    // The variant the boulder blocker stops, and the ice boulder that fire breaks.
    static constexpr std::int32_t BLOCKED_VARIANT = BOULDER_ROLLING;
    static constexpr std::int32_t ICE_BOULDER = BOULDER_ICE_BLOCK;
    static constexpr std::int32_t VARIANT_COUNT = 5;
    // Damage of a crush, by what is crushed (see crushDamage).
    static constexpr std::int32_t CRUSH_DAMAGE = 999;

    Boulder(float x, float y, bool startActive, std::int32_t variant);
    ~Boulder() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    void updateHitCooldowns() override;

    // Releases the boulder: it falls (or, carried, takes part in the world) from the next step on.
    void initVerticalSpeed();
    // Ends the boulder once: effects on the authority, and on every copy the trap that hung it fires.
    void shatter();
    void setLinkedEntity(const std::shared_ptr<Entity>& entity) { linkedEntity = entity; }

    // What a crush does to a unit: the damage and whether the boulder breaks on it.
    struct Crush {
        std::int32_t damage = CRUSH_DAMAGE;
        bool shatters = false;
    };
    Crush crushDamage(const Entity& unit) const;

    std::int32_t variant = BOULDER_ROLLING;
    bool hanging = false;
    float lastGroundY = -100.f;
    bool wasOnGround = true;
    // Released and rolling or falling; a boulder still hanging in its trap is not.
    bool active = false;
    // The steps a landed rock shows its squash.
    static constexpr std::int32_t LANDING_STEPS = 20;
    std::int32_t landingTimer = 0;
    std::int32_t groundSteps = 0;
    std::int32_t stepCount = 0;
    float spawnX = 0.f;
    float spawnY = 0.f;
    std::weak_ptr<Entity> trap;
    std::weak_ptr<Entity> linkedEntity;
    float angle = 0.f;
    float spin = 0.f;
    std::int32_t shakeTimer = 120;
    // The ice block was pushed off by the boss that raised it.
    bool launched = false;
    std::map<std::shared_ptr<Entity>, std::int32_t> crushCooldowns;
    std::map<std::shared_ptr<Entity>, std::int32_t> freezeCooldowns;

private:
    // The per-variant settings of the constructor and of a received variant change.
    void applyVariant(bool startActive);
    void buildBodySprite();
    // The tile under the body's centre just below its top edge is solid: the boulder is still leaving the
    // ceiling (or rock) it came out of.
    bool insideStartTile() const;
    bool authority() const { return level != nullptr && !isClientSide; }
    void dustBurst(int kind, int count, float top, float boxHeight);
    void shakeAndStomp(float magnitude, int duration);
    void crush(const std::shared_ptr<Entity>& other);
    void pinAndFreeze(const std::shared_ptr<Entity>& other);
    void touchItem(const std::shared_ptr<Entity>& item);
    void nudge(const std::shared_ptr<Entity>& other);

    std::unique_ptr<Sprite> bodySprite;
    std::unique_ptr<Sprite> vineSprite;
    bool receivedFirstState = false;
};

#pragma once

#include "entity/Entity.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class Sprite;

// The saw's ways of moving, stored as an int: 0 spins in place, 1 runs along the row it stands in from wall to
// wall, 2 along its column from ceiling to floor.
enum SawBladeBehavior : std::int32_t {
    SAW_BLADE_NONE = 0,
    SAW_BLADE_HORIZONTAL = 1,
    SAW_BLADE_VERTICAL = 2,
};

// A spinning circular saw. It spins in place or runs back and forth on a straight track that it lays itself on
// its first step, and cuts every hurtable unit of another team that touches it. Clients simulate it from the
// host's state.
class SawBlade : public Entity {
public:
    SawBlade(float x, float y);
    ~SawBlade() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override { step(); }
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    void applyForce(float, float) override { }
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }

    // The tiles the saw can reach (its track's rectangle, or the tile under it when it spins in place), as
    // (column, row); lays the track first when it is not laid. The level generator keeps creatures off them.
    std::vector<std::pair<int, int>> getTrackTiles();
    // The editor's name of a behaviour ("NONE", "HORIZONTAL", "VERTICAL"; "UNKNOWN" outside them).
    static const char* behaviorName(std::int32_t behavior);

    // The cut of a blade trap (the saw's and the pendulum axe's): a hurtable unit of another team that is not
    // untouchable, not a hidden creature and not cooling down from this blade takes minDamage to maxDamage
    // PHYSICAL damage (a tortoise 1), is pushed away from the blade when pushes is set and the unit is a
    // tortoise or a tiki man, and is safe from the blade for 15 steps. A bound pair that comes in reversed
    // deals minDamage.
    static void cut(Entity& blade, const std::shared_ptr<Entity>& other, std::int32_t minDamage,
        std::int32_t maxDamage, bool pushes);

    std::vector<sf::Vector2f> trackPoints;
    std::int32_t behavior = SAW_BLADE_VERTICAL;
    float spinSpeed = 0.f;
    std::int32_t minDamage = 2;
    std::int32_t maxDamage = 6;
    std::uint32_t trackIndex = 0;
    bool trackBuilt = false;
    bool forward = true;

private:
    void layTrack();
    void followTrack();

    std::unique_ptr<Sprite> bladeSprite;
    std::unique_ptr<Sprite> trackEndSprite;
};

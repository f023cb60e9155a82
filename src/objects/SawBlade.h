#pragma once

#include "objects/BladeTrap.h"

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
class SawBlade : public BladeTrap {
public:
    SawBlade(float x, float y);
    ~SawBlade() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    std::string editorMod() override;

    // The tiles the saw can reach (its track's rectangle, or the tile under it when it spins in place), as
    // (column, row); lays the track first when it is not laid. The level generator keeps creatures off them.
    std::vector<std::pair<int, int>> getTrackTiles();
    // The editor's name of a behaviour ("NONE", "HORIZONTAL", "VERTICAL"; "UNKNOWN" outside them).
    static const char* behaviorName(std::int32_t behavior);

    std::vector<sf::Vector2f> trackPoints;
    std::int32_t behavior = SAW_BLADE_VERTICAL;
    float spinSpeed = 0.f;
    std::uint32_t trackIndex = 0;
    bool trackBuilt = false;
    bool forward = true;

private:
    void layTrack();
    void followTrack();

    std::unique_ptr<Sprite> bladeSprite;
    std::unique_ptr<Sprite> trackEndSprite;
};

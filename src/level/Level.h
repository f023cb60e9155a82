#pragma once

#include "entity/Entity.h"
#include "level/Tile.h"
#include "level/TileSearch.h"
#include "resources/ParticleLevelInterface.h"
#include "resources/ParticleSystem.h"

#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Room;
class Unit;
namespace sf {
class View;
}

// One running floor: a grid of rooms, each roomWidth x roomHeight tiles, stored as one column-major tile grid
// (indexed by x, then y), a fluid grid of 8-pixel cells twice as fine in each direction, the particle pool, the
// engaged bosses, the kill table and the per-team target lists.
//
// The level does not own the entities: it points at the engine's entity list, and addEntity is the one way an
// entity enters the world. It owns its rooms and tiles.
//
// Sizes come from room data and from the network, so the constructor and setDimensions check them: a grid must
// be at least 1 x 1 and hold at most MAX_TILE_COUNT tiles.
class Level : public ParticleLevelInterface {
public:
    static constexpr int MAX_SIDE = 1000000;
    static constexpr std::int64_t MAX_TILE_COUNT = std::int64_t(1) << 22;
    static constexpr int PARTICLE_POOL_SIZE = 1024;
    static constexpr int TEAM_COUNT = 4;

    Level(int roomsX, int roomsY, int roomWidth, int roomHeight, int levelType);
    ~Level() override;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // (Re)allocates the tile grid, the fog grids and both fluid grids for w x h tiles; refuses (ERROR, nothing
    // changes) sizes below 1, above MAX_SIDE or with more than MAX_TILE_COUNT tiles.
    bool setDimensions(int w, int h);

    // Points the level at the engine's entity list and gives every entity already in it this level.
    void setEntities(EntityList* list);
    EntityList* getEntities() const { return entities; }
    // The one way into the world: copies the level's network marks into the entity, appends it to the entity
    // list and gives it this level. An entity that already stands in the list is refused with an ERROR.
    void addEntity(std::shared_ptr<Entity>& entity);
    // Marks every room-placed entity dead and removable, except items that somebody holds or owns.
    void removeRoomEntities();

    // Rooms. setRoom places a room with its top-left corner in the grid cell; every cell of its rectangle then
    // refers to it, and a room it covers over is freed. False (ERROR) when the rectangle leaves the grid.
    bool setRoom(int gridX, int gridY, std::unique_ptr<Room> room);
    // The room of a grid cell, or null outside the grid or for an empty cell.
    Room* getRoom(int gridX, int gridY) const;

    // Tile queries. Outside the grid everything is solid, except above it with openTop, left of it with
    // openLeft and right of it with openRight; below is always solid.
    Tile* getTile(int tx, int ty);
    const Tile* getTile(int tx, int ty) const;
    bool isTileSolid(int tx, int ty) const;
    bool isTileSolidAt(sf::Vector2i tile) const { return isTileSolid(tile.x, tile.y); }
    // The tile of the pixel, each coordinate times 0.0625 truncated toward zero (-8 lies in tile 0).
    bool isWorldPointSolid(float px, float py) const;

    // Sounds: a replicated sound event added to the level (nothing on a client-side level).
    void playSound(sf::Vector2f position, std::uint8_t playerIndex, const std::string& soundName);
    void playSoundVariant(const std::string& soundName, std::uint8_t playerIndex);
    // Starts a particle when particles are enabled and the pool has a free record.
    void addParticle(float px, float py, int kind, std::uint32_t variant, bool alwaysVisible);

    // One step; view may be null.
    void step(const sf::View* view);

    // What particles ask of the level.
    float getGravity() const override { return gravity; }
    int getWidthInTiles() const override { return width; }
    int getHeightInTiles() const override { return height; }
    TileFaces getTileFaces(int tileX, int tileY) const override;
    bool isOpenLeft() const override { return openLeft; }
    bool isOpenRight() const override { return openRight; }
    bool isTileSolid(float tileX, float tileY) const override;
    bool isPointInWater(float px, float py) const override;
    bool areParticlesEnabled() const override { return particlesEnabled; }
    ParticleSystem* getParticleSystem() override { return &particles; }

    // Tile searches. The breadth-first searches take and return (row, column), call their predicates with
    // (row, column) and answer (-1, -1) when nothing qualifies; the start is clamped into the grid and only the
    // predicate decides, solidity does not limit the search. getTilesInRect takes (x, y).
    TilePoint findNearestTile(int row, int column, int maxDistance, const TileExclusions* exclusions,
        const TilePredicate& predicate) const;
    TilePoint findNearestFreeTile(int row, int column, int maxDistance) const;
    // Every matching tile within 10 steps of the start, in the order found (maxDistance does not change it).
    std::vector<TilePoint> findTilesWithin(int row, int column, int maxDistance, const TileExclusions* exclusions,
        const TilePredicate& predicate) const;
    // True when an entrance marker tile lies within 3 steps.
    bool isNearEntranceMarker(int row, int column) const;
    // The exposed faces in the tile rectangle (clamped to the grid) that face the direction: left faces for
    // direction.x < 0, right faces for > 0, top faces (platform tops only with includePlatforms) for
    // direction.y < 0, bottom faces for > 0.
    std::vector<ExposedFace> getTilesInRect(
        int x0, int y0, int x1, int y1, sf::Vector2i direction, bool includePlatforms) const;
    // The standard predicates: free (not solid), solid, and standable (inside the grid, solid or a platform,
    // with a tile above it that is not solid).
    TilePredicate freeTilePredicate() const;
    TilePredicate solidTilePredicate() const;
    TilePredicate standableTilePredicate() const;

    // Presentation marks read by the Client's GUI pass.
    std::uint8_t cutsceneState = 0; // 0 no scene, 1 a scene with the GUI, 2 and above a scene without it
    bool isTestLevel = false; // opened for testing from the level editor
    // Identity and shape.
    std::int32_t seed = 13371337;
    bool isIntermission = false;
    std::uint8_t intermissionType = 0;
    bool isOpenAir = false;
    bool noKillStatistics = false;
    bool isCustomWorld = false;
    bool hasTrees = false;
    std::string customRoomName;
    std::string customMusic;
    std::string customBossMusic;
    bool particlesEnabled = true;
    int roomWidth = 1;
    int roomHeight = 1;
    int roomsX = 1;
    int roomsY = 1;
    int width = 0;
    int height = 0;
    std::int32_t floor = 0;
    std::int32_t levelType = 0;
    std::int32_t numPlayers = 1;
    bool newGamePlus = false;
    bool isBranch = false;
    bool bossFightActiveRemote = false;
    bool bossKilled = false;
    std::map<EntityType, std::int32_t> killCounts;
    bool fairyLevel = false;
    int bossRoomX = -1;
    int bossRoomY = -1;
    int shopRoomX = -1;
    int shopRoomY = -1;
    std::int32_t skyType = 0; // 0 caves, 1 forest, 2 night, 3 clouds, 4 black, 5 falling
    bool openTop = false;
    bool openLeft = false;
    bool openRight = false;
    std::vector<sf::Vector2i> entrances;
    int exitX = -1;
    int exitY = -1;
    int branchExitX = -1;
    int branchExitY = -1;
    int markerX = -1;
    int markerY = -1;
    bool isTutorial = false;
    bool cumulativeCombatTextDamage = false;
    std::uint32_t frameCounter = 0;
    // Fluid amounts, row-major, fluidWidth x fluidHeight; 100 = full.
    std::vector<std::uint8_t> fluid;
    std::vector<std::uint8_t> fluidSent;
    int fluidWidth = 0;
    int fluidHeight = 0;
    float hazeAlpha = 0.f;
    float waterLine = 1e8f;
    float minWaterLine = 0.f;
    float viewCenterX = 0.f;
    float viewCenterY = 0.f;
    bool harmfulFluid = false;
    bool isClientSide = false;
    bool isServerSide = false;
    float gravity = 0.16f;
    bool hardMode = false;
    // Fog of war: (width + 3) columns of (height + 3) entries.
    std::vector<std::vector<std::int32_t>> fogDarkness;
    std::vector<std::vector<std::uint8_t>> fogComputed;
    std::set<std::shared_ptr<Entity>> activeBosses;
    // Rebuilt every step: list t holds the living, targetable units that team t may target.
    std::array<std::vector<std::shared_ptr<Unit>>, TEAM_COUNT> targetsByTeam;

private:
    // A short description for log lines ("type 3, floor 2").
    std::string describe() const;

    // roomsX columns of roomsY cells; the rooms themselves are owned by ownedRooms.
    std::vector<std::vector<Room*>> roomGrid;
    std::vector<std::unique_ptr<Room>> ownedRooms;
    // width columns of height tiles.
    std::vector<std::vector<Tile>> tiles;
    EntityList* entities = nullptr;
    ParticleSystem particles;
};

#pragma once

#include "entity/Entity.h"

#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ESound;
class Room;
class Sprite;

// One class for the level furniture that moves, blocks or carries: the horizontal and vertical moving platforms
// that shuttle along a rail between walls and blockers, the invisible blocker that turns them back, the final
// elevator with the two player blockers (force fields) it raises, and the floating tile, a tumbling chunk of
// scenery cut out of the final fight's chunk rooms. The kind is the room property "platformType"; a platform
// without it is a blocker. Replicated: clients interpolate the position the host sends and run the elevator's,
// the force field's and the floating tile's own steps themselves.
class Platform : public Entity {
public:
    static constexpr std::int32_t MOVING_HORIZONTAL = 0;
    static constexpr std::int32_t MOVING_VERTICAL = 1;
    static constexpr std::int32_t PLATFORM_BLOCKER = 2;
    static constexpr std::int32_t FINAL_ELEVATOR = 3;
    static constexpr std::int32_t PLAYER_BLOCKER = 4;
    // The floating tile: a chunk of scenery that floats up from the ground and can be ridden; players can drop
    // through it.
    static constexpr std::int32_t FLOATING_TILE = 5;
    static constexpr std::int32_t KIND_COUNT = 6;

    // A rail walk stops after this many points each way.
    static constexpr int RAIL_LIMIT = 100;
    // Steps a moving platform stands at each end of its run.
    static constexpr std::int32_t END_PAUSE = 60;
    // The floating-tile chunk rooms: the final fight's act, and the room type of its chunk rooms.
    static constexpr int CHUNK_ACT = 11;
    static constexpr int CHUNK_ROOM_TYPE = 2048;
    static constexpr std::uint8_t NO_CHUNK = 255;

    // A 48 x 16 platform of the kind at (x, y); the kind's own set-up runs when it joins a level (and on load).
    Platform(float x, float y, std::int32_t type);
    ~Platform() override;

    // The display name of a kind ("UNKNOWN!" outside 0 to 5).
    static std::string kindName(std::int32_t type);

    // Virtual operations, in slot order.
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    void applyForce(float ax, float ay) override;
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    // Cycles the editor's kinds 0 to 3 (force fields and floating tiles are made by the game).
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }
    // A rider landing on a floating tile pushes it by its landing speed.
    void onLandedUpon(sf::Vector2f velocity) override;

    // (Re)initialises the platform as the kind; a kind outside 0 to 5 becomes a blocker (logged).
    void setupType(std::int32_t type);
    std::int32_t getPlatformType() const { return platformType; }
    // The rail points of a moving platform: the cells it can travel, up to RAIL_LIMIT each way.
    void buildRail();
    // Ends the platform: the final elevator at its destination (the final boss wakes by itself when it sees the elevator's end), a
    // floating tile (it bursts and goes 60 steps later). Nothing on a client's copy or a second time.
    virtual void kill();

    // The final elevator's and the player blocker's type steps, and the blocker's column of pictures.
    void stepFinalElevator();
    void stepPlayerBlocker();
    void buildForceField();
    // Floating tiles: the chunk choice and geometry, the type step and the burst.
    void loadFloatingTileRoomData();
    void stepFloatingTile();
    void floatingTileDestroyEffect();

    // The floating tile a player records as the one it stands on (the players install it; null for any entity
    // until then and for every entity that is not a player).
    static std::shared_ptr<Entity> (*floatingTileRecordOf)(const Entity& entity);
    static std::shared_ptr<Entity> floatingTileRecord(const Entity& entity)
    {
        return floatingTileRecordOf != nullptr ? floatingTileRecordOf(entity) : nullptr;
    }

    // The final-fight chunk of one start cell of a chunk room: the flood fill of its connected tiles.
    struct Chunk {
        const Room* room = nullptr;
        int startColumn = 0;
        int startRow = 0;
        int width = 1;
        int height = 1;
        std::array<std::vector<sf::Vector2i>, 3> layers; // background, farground, midground
    };
    // Every chunk of the room, scanned row by row from the top.
    static std::vector<Chunk> findChunks(const Room& room);

    struct Ripple {
        float position = 0.f;
        float radius = 0.f;
        float growth = 0.f;
    };

    // Members, in order.
    std::int32_t platformType = PLATFORM_BLOCKER;
    std::int32_t horizontalDir = 0;
    std::int32_t verticalDir = 0;
    sf::Vector2f destination;
    std::unique_ptr<Sprite> sprite;
    std::unique_ptr<Sprite> railSprite;
    std::shared_ptr<Platform> touchedBlocker;
    std::vector<std::unique_ptr<Sprite>> forceFieldSprites;
    std::vector<Ripple> ripples;
    std::vector<std::shared_ptr<Entity>> touchingPlayers;
    std::shared_ptr<Platform> leftForceField;
    std::shared_ptr<Platform> rightForceField;
    std::shared_ptr<ESound> loopSound;
    std::int32_t pauseTimer = 0;
    std::int32_t destinationRow = -1;
    std::int32_t stepCount = 0;
    std::int32_t startTimer = 0;
    std::int32_t removalTimer = 60;
    std::uint8_t chunkIndex = NO_CHUNK;
    bool destroyed = false;
    bool started = false;
    bool driven = false;
    bool ridden = false;
    bool forceFieldSide = false;
    bool forceFieldUp = false;
    float driveOffset = 0.f;
    float originY = 0.f;
    float originX = 0.f;
    float angle = 0.f;
    float spin = 0.f;
    float baseAngle = 0.f;
    float tilt = 0.f;
    sf::Vector2f netTarget;
    std::vector<sf::Vector2f> railPoints;
    std::array<sf::VertexArray, 3> chunkLayers;
    std::array<sf::VertexArray, 3> drawnLayers;

protected:
    // A platform of the kind with a box of its own, not replicated: for stand-ins that replace the kind's
    // behaviour with their own.
    Platform(float x, float y, float width, float height, std::int32_t type);

private:
    // The loop was asked for once: a sound that is not loaded (a headless run) is not asked for every step.
    bool loopSoundAsked = false;

    void stepHorizontal();
    void stepVertical();
    void updateLoopSound();
    void stopLoopSound();
    // Whether this copy takes the authority's decisions (not a client's copy).
    bool authoritative() const { return !isClientSide; }
    // The floating tile's riders this step.
    std::vector<std::shared_ptr<Entity>> floatingTileRiders() const;
};

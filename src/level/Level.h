#pragma once

#include "entity/Entity.h"
#include "level/Cutscene.h"
#include "level/NetGameEvent.h"
#include "level/PathManager.h"
#include "level/RetargetManager.h"
#include "level/RpcRecord.h"
#include "level/StolenGoods.h"
#include "level/Tile.h"
#include "level/TileSearch.h"
#include "resources/gfx/ParticleLevelInterface.h"
#include "resources/gfx/ParticleSystem.h"

#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class bvhTree;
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
    // Cuts the level to its top `rows` rows, keeping every tile, fog entry and fluid cell of those rows where it
    // was (the grids keep their layout: columns of tiles, rows of fluid cells); the room grid keeps the rooms of
    // those rows, and the exit, marker, shop, boss and entrance marks in the rows cut away are dropped. Rows
    // outside 1 to the height are refused with an ERROR and nothing changes.
    bool keepTopRows(int rows);

    // Points the level at the engine's entity list and gives every entity already in it this level.
    void setEntities(EntityList* list);
    EntityList* getEntities() const { return entities; }
    // The broad-phase tree of the entity pass that steps this level's entities (its leaves as the last
    // collision pass left them), or null. Set by whoever owns the tree; contact passes of their own may ask it
    // for the entities near a box instead of walking the whole list.
    bvhTree* broadPhase = nullptr;
    // The one way into the world: copies the level's network marks into the entity, appends it to the entity
    // list and gives it this level. An entity that already stands in the list is refused with an ERROR; one
    // that has left it, by whatever path, may be added again.
    void addEntity(std::shared_ptr<Entity>& entity);
    // Marks every room-placed entity dead and removable, except those that keep on a room clear
    // (Entity::keepsOnRoomClear: items that somebody holds or owns).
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

    // Sounds: a replicated sound event added to the level (nothing on a client-side level). The name is copied
    // into a text the thread keeps for the purpose, so that a name written as a literal makes no allocation.
    void playSound(sf::Vector2f position, std::uint8_t playerIndex, std::string_view soundName);
    void playSoundVariant(std::string_view soundName, std::uint8_t playerIndex);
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

    // Path finding for monsters: the manager gets its grid (height rows of width columns) at the level's first
    // step and serves its queue once per step.
    PathManager& getPathManager() { return pathManager; }

    // ---- Targets and the run's experience ----
    // Hands monsters their targets (Monster::requestRetarget); served once per step after the path manager.
    RetargetManager retargetManager { this };
    // The engine's experience counter for the run (0 to 100), which monster kills add to; null until an engine
    // points the level at it.
    std::int32_t* experience = nullptr;

    // Arena gate checks.
    static constexpr std::int32_t LEVEL_TYPE_ARENA = 10;
    // Points whose arena gate check is still to run, first in first out, one per level step.
    std::vector<sf::Vector2f> queuedArenaGateChecks;
    // ---- Level names and special rooms (LevelSpecialRooms.cpp) ----
    // The run's gold (the engine's counter) that the tutorial's triggers read; null until an engine points the
    // level at it.
    std::int32_t* gold = nullptr;
    // The floor's display name: the custom room's name, the tutorial, an intermission, or the act's name (its
    // hard-mode name in hard mode) with the floor's number within the act.
    std::string getLevelName() const;
    // Opens the arena gates of the room holding the point when no monster in that room lives. Points outside
    // the room grid change nothing; a failed check only logs at DEBUG.
    void arenaGateCheck(sf::Vector2f point);
    // Runs the first queued arena gate check and drops it (one per level step).
    void runQueuedArenaGateCheck();
    // A dropped door seals its room: the monsters on the towardsLeft side of the door (and in the room's rows)
    // die, then the arena gate check runs at the door.
    void stepFallingDoorRoom(const std::shared_ptr<Entity>& door, bool towardsLeft);
    // Drops the other arena-entrance doors of the door's room.
    void triggerFallingDoorsInRoom(const std::shared_ptr<Entity>& door);
    // The players in play on the towardsLeft side of the door, in the rows of the door's room.
    int countPlayersBeyondDoor(const std::shared_ptr<Entity>& door, bool towardsLeft) const;
    // The slimy feel: every living monster not on the players' team becomes a slime of a random kind at its
    // place (the first boss a boss slime; later bosses simply go), moved out of a wall to the nearest free
    // tile within 10 steps or else to the exit. Not on a client-side level. A monster whose slime cannot be
    // made (the kind table gives none) stays as it is.
    void slimifyMonsters();
    // The spooky feel: a Halloween decoration (doodad kind 30) joins the level at a random free place, or stays
    // at (0, 0) when there is none. Not on a client-side level; nothing without makeDoodad.
    void spawnHalloweenDoodad();
    // Makes a doodad of the kind at (0, 0); registered by the world objects. Empty: no doodad is made.
    std::function<std::shared_ptr<Entity>(std::int32_t doodadType)> makeDoodad;
    // Rune orbs of the final fight (item types 218 to 221, orb index = type - 218).
    // Whether the players' orbs together with the free orbs lying in the level make up every orb index that
    // some player has a flag for (true when nobody has any).
    bool playersHoldAllRuneOrbs() const;
    // One point per orb index: where a player carries it, or where a free orb lies; the bottom centre of the
    // level for an orb that is nowhere.
    std::vector<sf::Vector2f> getRuneOrbWorldLocations() const;
    // The final boss takes the orbs: each player loses the first of each orb type in its inventory, and the
    // free orbs in the level die.
    void destroyPlayersRuneOrbs();
    // ---- carry37 additions ----
    // Set when the first (index 0) and the second (index 1) rune orb is picked up on this level; a drop leaves
    // them set.
    bool runeOrbPickedUp[2] = { false, false };
    // ---- end of carry37 additions ----

    // The pixel rectangle of the room covering the grid cell of a point.
    struct RoomPixelRect {
        float left = 0.f;
        float top = 0.f;
        float width = 0.f;
        float height = 0.f;
    };

private:
    // False outside the room grid.
    bool getRoomPixelRect(sf::Vector2f point, RoomPixelRect& rect) const;
    // Every entity that lies in the room's rows on the dir side (-1 left, +1 right) of the door's centre.
    std::vector<std::shared_ptr<Entity>> entitiesBeyondDoor(
        const std::shared_ptr<Entity>& door, bool towardsLeft) const;

public:
    // ---- end of level names and special rooms ----

    // Tile searches. The breadth-first searches take and return (row, column), call their predicates with
    // (row, column) and answer (-1, -1) when nothing qualifies; the start is clamped into the grid and only the
    // predicate decides, solidity does not limit the search. getTilesInRect takes (x, y).
    TilePoint findNearestTile(
        int row, int column, int maxDistance, const TileExclusions* exclusions, const TilePredicate& predicate) const;
    TilePoint findNearestFreeTile(int row, int column, int maxDistance) const;
    // Every matching tile within 10 steps of the start, in the order found (maxDistance does not change it).
    std::vector<TilePoint> findTilesWithin(
        int row, int column, int maxDistance, const TileExclusions* exclusions, const TilePredicate& predicate) const;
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

    // Tile editing and derived tile data.
    // A tile change that a server-side level queues for its clients: solid (or platform) on or off.
    struct PendingTileChange {
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool value = false;
        bool updateDisplay = false;
        bool isPlatform = false;
    };
    // The five drawing layers, in the order of layerChunks.
    enum TileLayer {
        LAYER_BACKGROUND = 0,
        LAYER_FARGROUND = 1,
        LAYER_MIDGROUND = 2,
        LAYER_FOREGROUND = 3,
        LAYER_CLOSEGROUND = 4,
        LAYER_COUNT = 5
    };
    // Layer geometry is kept in chunks of CHUNK_TILES x CHUNK_TILES tiles.
    static constexpr int CHUNK_TILES = 25;
    // Columns of the tile sheets when the midground sheet's image is not loaded (its generated width / 16).
    static constexpr int DEFAULT_TILE_SHEET_COLUMNS = 32;
    // Copies the room covering grid cell (gridX, gridY) into the tile grid, laid from the room's own top-left
    // cell, and seeds the tiles' ambient light.
    void copyRoomTiles(int gridX, int gridY);
    // Recomputes solid, platform and the four exposed-face flags over the rectangle widened by one tile.
    void generateCollisionFlags(int x0, int y0, int x1, int y1);
    void generateAllCollisionFlags();
    // Auto-tiles every tile and rebuilds the five chunk grids.
    void generateDisplayIndices();
    // Auto-tiles the rectangle widened by one tile and rebuilds only the chunks it touches.
    void updateDisplayIndices(int x0, int y0, int x1, int y1);
    // Single-tile edits; false (ERROR) outside the grid, where no tile changes. A server-side level queues each
    // edit for its clients: setTileSolid only inside the grid, setTilePlatform only with sendUpdate, and before
    // its bounds test.
    bool setTileSolid(int x, int y, bool solid, bool updateDisplay);
    bool setTilePlatform(int x, int y, bool platform, bool updateDisplay, bool sendUpdate);
    // Writes one fluid cell; false (ERROR) outside the fluid grid.
    bool setWater(int cellX, int cellY, std::uint8_t value);
    // Fills the four fluid cells under every water tile.
    void initWaterFromTiles();
    // Breaks the breakable tiles of the rectangle (the outermost ring never breaks), then tells every entity
    // standing in it (Entity::onTilesExploded: traps, pedestals and walls break); returns the number of tiles
    // broken.
    int explodeTiles(int x0, int y0, int x1, int y1);
    // Turns midground markers into entrance (0) and exit (1) tiles.
    void updateEntranceAndExitBasedOnMidground();
    // Queues a tile of the grid for the minimap to redraw (the client drains the queue when it draws the map).
    void addMinimapTileUpdate(int x, int y);
    // Sets the sky; what the sky drawing derives from it joins with the drawing.
    void setSkyType(std::int32_t newSkyType);
    std::vector<PendingTileChange> pendingTileChanges;
    std::vector<sf::Vector2i> minimapTilesToUpdate;

    // ---- Exploration, minimap and map reveal (level/Exploration.h holds the state and the work) ----
    // One reveal request; any part of the game appends to revealEvents, and updateExploration works through
    // the queue in order once per step.
    struct RevealEvent {
        enum Kind : std::int32_t { DISC = 0, TILE = 1, BLOCK = 2, RECT = 3, ROOM = 4, FIELD_OF_VIEW = 5 };
        std::int32_t kind = DISC;
        std::int32_t x = 0; // tile (TILE, BLOCK, RECT, ROOM)
        std::int32_t y = 0;
        std::int32_t w = 0; // rectangle size in tiles (RECT)
        std::int32_t h = 0;
        float px = 0.f; // point in pixels (DISC, FIELD_OF_VIEW)
        float py = 0.f;
        float radius = 0.f; // in tiles (DISC, FIELD_OF_VIEW)
        bool visit = false; // DISC: the tiles count as visited, not only mapped
    };
    std::vector<RevealEvent> revealEvents;
    // Rooms whose last remembered tile was forgotten in hard mode, by origin cell, handed on for refilling with
    // monsters (all rooms of one step in one call). Without a function the level refills them itself
    // (respawnMonsters); a function set here takes the rooms instead.
    std::function<void(const std::vector<sf::Vector2i>&)> respawnForgottenRooms;
    class Exploration;
    Exploration& exploration();
    // Once per step: the queued reveals, then the view pass (light fades in view, tiles below their ambient light
    // are lit again and visited). Without a view the pass covers a screen around every present player.
    void updateExploration(const sf::View* view);
    // The minimap colour of a tile; records an open tile next to unexplored ground in the frontier, so that it
    // is redrawn when its neighbour is explored. Transparent outside the grid.
    sf::Color getMinimapTileColor(int x, int y);
    // Asks the drawing side to redraw the whole minimap (not for grids of one row or column, nor intermissions,
    // nor on a server-side level).
    void rebuildMinimap();
    bool minimapRebuildRequested = false;
    // Hard mode: rooms not visited for a while are forgotten one tile every second step, farthest first.
    void updateMapUnexploration();
    // Reveal shapes; tiles outside the grid are skipped.
    void revealDisc(float worldX, float worldY, float radius, bool visit);
    void revealBlock(int x, int y);
    void castFieldOfViewOctant(int row, float startSlope, float endSlope, int xx, int xy, int yx, int yy);
    // Queues the 5 x 4-tile rectangle at (x, y) (a shop shows itself with it).
    void revealRect(int x, int y);
    void revealMap();
    void unrevealMap();
    // Starts the magic-mapping spread afresh from a tile (the map scroll: a spread still running is dropped);
    // stepMagicMapping spreads it by one step.
    void startMagicMapping(int x, int y);
    void stepMagicMapping();
    bool isMagicMappingActive() const;
    // A tile was seen: its room's forgetting clock goes back to 0. ERROR outside the grid or the room grid.
    void onTileVisited(int x, int y);
    // The wall tiles (type 1) that begin a blocked stretch within 8 rows of the tile, ordered by x, then y.
    std::vector<sf::Vector2i> computeVisibleTiles(int tileX, int tileY) const;

private:
    std::shared_ptr<Exploration> explorationPart;

public:
    // ---- End of exploration, minimap and map reveal ----
    // layerChunks[layer][chunk column][chunk row]: quads of the tiles with x / 25 and y / 25 equal to the chunk's.
    std::array<std::vector<std::vector<sf::VertexArray>>, LAYER_COUNT> layerChunks;

private:
    // Seeds the ambient light of a tile just copied from a room.
    void seedTileLight(int x, int y, bool brightSkyTopRow, int firstRoomWidth);
    bool layerChunksMatchGrid() const;
    void resetLayerChunks();
    void rebuildLayerChunk(int chunkX, int chunkY, int sheetColumns);
    void appendTileQuads(int x, int y, int sheetColumns);
    void queueTileChange(int x, int y, bool value, bool updateDisplay, bool isPlatform);
    void refreshAfterTileEdit(int x, int y, bool updateDisplay);

public:
    // Reachability: where a character can stand and whether places connect. Points are (x, y); only
    // isTileConnectedToRoomExit takes (row, column). The lists come back shuffled.
    // Free tiles of a room cell on solid ground that connect to an exit of their room: the dry ones, or when
    // there are none those beside water. Empty for a cell outside the room grid.
    std::vector<sf::Vector2i> getRoomGroundTiles(int gridX, int gridY) const;
    // Tiles of a room cell that a walking and jumping character can stand on, reached from the lowest standing
    // tile of the cell; logs the count and a picture of the search at DEBUG. Empty when the cell has none.
    std::vector<sf::Vector2i> findRandomReachableAboveGroundTiles(int gridX, int gridY) const;
    // Whether a free tile reaches an open side of its room over free tiles inside the room and its one-tile
    // ring. Never in the tutorial, for a solid tile or on the grid's outermost ring; always when no room covers
    // the tile.
    bool isTileConnectedToRoomExit(int row, int column) const;
    // A path over free tiles from the first entrance to the exit tile; false without an entrance or an exit.
    bool isExitReachable() const;
    // A* over free tiles between the two points, each clamped into the grid; gives up after closing 5000 tiles.
    bool hasTilePath(sf::Vector2i from, sf::Vector2i to) const;
    // A random free tile (with needsFloor: standing on solid ground under a free tile) as the world position
    // (16x + 2, 16y + 3); (0, 0) when 200 tries find none.
    sf::Vector2f getRandomOpenLocation(bool needsFloor) const;
    // Forward Fisher-Yates with the calling thread's random generator.
    static void shuffleTiles(std::vector<sf::Vector2i>& points);
    // Room entities.
    // Turns the placed-entity records of every room (each room once, from the cell of its top-left corner)
    // into live entities of this level.
    void createRoomEntities();
    // ---- sweep39: what the floor asked for and could not make ----
    // By kind: the room records (and the generator's own, such as a secret room's walls) of which the factory
    // made nothing, and the generator's requests whose kind gave no entity (a kind without a make function, or
    // one whose maker refused). Only the level tools read it.
    std::map<EntityType, std::int32_t> unmadeKinds;
    // ---- end of sweep39 ----

    // Queries over entities and players. Each is one pass over the entity list or the player slots; missing
    // lists or entities give empty results, and teams, indexes and ids are checked before they index anything.
    // The player's state flags the player queries read (Entity::getStateBits): the player leads the object it
    // touches (first of that object's carry list: a wraith doing so is not counted, and a leader does not pace
    // the rising water), a slow teleport under way, the level entry and the wraith form.
    static constexpr std::uint32_t PLAYER_STATE_LEADS_TOUCHED = 1u << 18;
    static constexpr std::uint32_t PLAYER_STATE_TELEPORTING = 1u << 22;
    // Set while the player enters the next level (cleared when its fade-in has finished).
    static constexpr std::uint32_t PLAYER_STATE_ENTERING_LEVEL = 1u << 24;
    static constexpr std::uint32_t PLAYER_STATE_WRAITH = 1u << 26;
    // The engine's player slots as the level reads them: the number of slots and the player of a slot (empty
    // for a free slot). Without both functions the level has no player list.
    struct PlayerSlots {
        std::function<std::size_t()> count;
        std::function<std::shared_ptr<Unit>(std::size_t)> at;
    };
    PlayerSlots players;
    // The replicated entities by network id, kept by the network side; null when there is no such map.
    const std::unordered_map<std::int32_t, std::shared_ptr<Entity>>* entitiesByNetId = nullptr;
    // Refilled by getTargetsInCone: every candidate, best first.
    std::vector<std::shared_ptr<Entity>> lastTargets;
    // A player is present when it is in a slot, is not teleporting and is not a skeleton wraith; it is in play
    // when present, not out of play and not a wraith.
    static bool isPlayerPresent(const std::shared_ptr<Unit>& player);
    static bool isPlayerInPlay(const std::shared_ptr<Unit>& player);
    // The player of a slot, possibly empty; an index outside the slots logs an ERROR.
    std::shared_ptr<Unit> getPlayer(int index) const;
    // The present (or, with inPlayOnly, in-play) player with the smallest |dx| + |dy| between its top-left
    // corner and the point; the lower slot wins a tie.
    std::shared_ptr<Unit> getNearestPlayer(float px, float py, bool inPlayOnly) const;
    int getNumLivingPlayers() const;
    // The largest y of the in-play players that are not skeletons, never below 0.
    float getLowestPlayerY() const;
    // With entitiesByNetId the mapped entity, otherwise the first entity of the list with the id.
    std::shared_ptr<Entity> getEntityByNetId(std::int32_t id) const;
    std::vector<std::shared_ptr<Entity>> getEntitiesOfType(EntityType entityType) const;
    // The entity of the kind with a box corner nearest to the point by |dx| + |dy| (the first of equals wins).
    std::shared_ptr<Entity> getEntityOfTypeAt(float px, float py, EntityType entityType) const;
    // The living, targetable monster not on excludedTeam whose top-left corner is nearest by |dx| + |dy|.
    std::shared_ptr<Entity> getNearestMonster(float px, float py, int excludedTeam) const;
    std::shared_ptr<Entity> getShop() const;
    // Item types: 0 to ITEM_TYPE_COUNT - 1.
    static constexpr std::int32_t ITEM_TYPE_COUNT = 232;
    static constexpr std::int32_t RUNE_ORB_ITEM_TYPE = 218;
    // The first item whose item type (Entity::getItemType) is the rune orb's, or null.
    std::shared_ptr<Entity> getRuneOrb() const;
    // A dropped item of the type at (x, y), thrown upwards (vy = -2) and added to the level. Null with a
    // WARNING for a type outside 0 to ITEM_TYPE_COUNT - 1 or while the item kind has no make function.
    std::shared_ptr<Entity> spawnItem(std::int32_t itemType, float px, float py);
    // The first door standing (by its top-left tile) in the room cell of the point, when that is a shop room.
    std::shared_ptr<Entity> getShopDoorAt(float px, float py) const;
    // The cell lies in the room grid and its room has a room type other than 0.
    bool isRoomInUse(int gridX, int gridY) const;
    bool isHardMode() const { return hardMode; }
    void removeActiveBoss(const std::shared_ptr<Entity>& boss) { activeBosses.erase(boss); }
    // Calls callback for every unit the entity's team may target (targetsByTeam), stopping at the first false.
    // Nothing happens for a null entity or a team outside 0 to TEAM_COUNT - 1.
    void forEachOpponent(const std::shared_ptr<Entity>& entity,
        const std::function<bool(const std::shared_ptr<Entity>&)>& callback) const;
    // The target has a level and can see one of the seeker's four box corners.
    bool canSeeAnyCorner(const std::shared_ptr<Entity>& seeker, const std::shared_ptr<Entity>& target) const;
    // The nearest opponent (centre to centre, within maxDistance) a monster should chase: a unit in the broad
    // phase, not neutral, not in ignored and, for a player, in play; unless skipSightTest it must be in sight.
    // The last of equally near opponents wins.
    std::shared_ptr<Unit> getNearestTargetEntity(float maxDistance, const std::shared_ptr<Entity>& seeker,
        bool skipSightTest, const std::vector<std::weak_ptr<Entity>>& ignored) const;
    // Units not on team 0, in the broad phase and targetable, within 100 pixels of the entity and in its sight.
    std::vector<std::shared_ptr<Unit>> getVisibleUnitsNear(const std::shared_ptr<Entity>& entity) const;
    // The best unit to aim at from source along (dx, dy): units in the broad phase, not on skipTeam, within
    // maxDistance (centre to centre), targetable, not held telepathically, alive, seen from a corner of the
    // source and not in excluded (may be null). side < 0 keeps only units left of the source's centre, side > 0
    // only those right of it. Doodads come last; otherwise units in front of the direction come before the
    // others, and the nearer (by top-left corner) before the farther; equals keep list order. lastTargets gets
    // every candidate, best first.
    std::shared_ptr<Entity> getTargetsInCone(const std::shared_ptr<Entity>& source, float dx, float dy, int skipTeam,
        float maxDistance, const std::set<const Entity*>* excluded, int side);

    // Presentation marks read by the Client's GUI pass.
    // The scene the level plays (the ride up the final elevator, the endings).
    Cutscene cutscene { this };
    // An ending scene has run its course: the client rolls the credits (and clears it).
    bool endingReached = false;
    // The level's ending has played; a later ending is ignored.
    bool endingPlayed = false;
    bool isTestLevel = false; // opened for testing from the level editor
    // ---- cview: the character-selection level ----
    bool isStartLevel = false; // the start camp, where the party picks its characters
    // ---- end of the cview block ----
    // Identity and shape.
    std::int32_t seed = 13371337;
    bool isIntermission = false;
    // ---- player data model ----
    // Dead players stay in play on this level (copied from the world it was built from).
    bool keepsDeadPlayers = false;
    // ---- end of player data model ----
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
    // The tile of the floor's boss chest (set by the chest), (-1, -1) when there is none.
    sf::Vector2i bossChestTile { -1, -1 };
    bool isTutorial = false;
    // ---- Tile entities ----
    // The entrance doodad made from the entrance marker (the last one in scan order); null until then.
    std::shared_ptr<Entity> entranceDoodad;
    // ---- end of tile entities ----
    // Combat numbers on the same unit merge into one growing number only while this is on (the client copies
    // its setting here at every level change).
    bool cumulativeCombatTextDamage = false;
    // The game events the host announces to its clients, oldest first; the server's network pass sends and
    // drops them. Nothing reads the list outside a hosted game.
    std::vector<NetGameEvent> gameEvents;
    // ---- skills38: spell charges and remote calls ----
    // While set, casting spends no skill charges (the level generator sets it on intermission levels).
    bool noSkillCharges = false;
    // A networked client's calls for the host to make (CL_RELIABLE_RPC), oldest first.
    std::vector<RpcRecord> remoteCalls;
    // ---- end of skills38 ----
    std::uint32_t frameCounter = 0;
    // Fluid amounts, row-major, fluidWidth x fluidHeight; 100 = full.
    std::vector<std::uint8_t> fluid;
    std::vector<std::uint8_t> fluidSent;
    int fluidWidth = 0;
    int fluidHeight = 0;
    // ---- Fluids, rising water and level feel (level/LevelFluids.cpp) ----
    // The fluid passes and the worker, made on first use (fluids()). Shared so that this header needs no
    // definition; it owns the worker, so the thread ends with the level.
    std::shared_ptr<class FluidGrid> fluidGrid;
    // One settle pass: inline, or through the worker thread in the fluid thread modes 1 and 2 (the worker works
    // on its own copy; level/FluidGrid.h). A server-side level then queues changed cells for its clients.
    void settleFluids();
    // Body of the fluid worker thread.
    void runFluidThread();
    // Settles a freshly built floor: passes times, one frame each.
    void presettleFluids(int passes);
    // The debug switch: 0 inline, 1 a worker the step waits for, 2 a worker it does not wait for. Logs the
    // mode; false for any other value.
    bool setFluidThreadMode(int mode);
    // Stops and joins the worker (before a level change); nothing when none runs.
    void stopFluidThread();
    FluidGrid& fluids();
    // An entity crossing the water surface at the point with that vertical speed: spray, and a unit of water
    // pushed down when moving down.
    void createSplash(float px, float py, float verticalSpeed);
    // Drains up to 300 units at the point and its neighbours below, left and right.
    void floodWaterFrom(float px, float py);
    // Lightning in water: every unit touching water connected to the point (within range tiles) gets an arc.
    void electrifyWater(float px, float py, int range, int damage, int arcs);
    // Gives the level its feel once (again only with force) and shows its message.
    void setLevelFeel(int feel, bool force);
    // The feel's per-step effects, from step.
    void stepLevelFeel();
    // The tower's water: before the flood starts it stays at the bottom; then it climbs and fills its row.
    void stepRisingWater();
    // The fluid row of the water line, int(2 x waterLine), held far beyond any grid for huge values.
    int getWaterRow() const;
    // Drawing (level/LevelFluidDrawing.cpp). The water colour: blue, green for a harmful fluid, reddening in the
    // tower's boss fight.
    sf::Color getFluidColor() const;
    // One quad (bottom-right, bottom-left, top-left, top-right) per wet cell in open tiles within a cell of the
    // pixel rectangle; surface cells are shaped to their neighbours, falling water is left out or faded.
    void buildFluidQuads(float left, float top, float right, float bottom, std::vector<sf::Vertex>& out) const;
    enum LevelFeel : std::int32_t {
        FEEL_NONE = 0,
        FEEL_DAMP = 1,
        FEEL_BREAKABLE_WALLS = 2,
        FEEL_UNSTABLE = 3,
        FEEL_RISING_WATER = 4,
        FEEL_SLIMY = 12,
        FEEL_SPOOKY = 13,
        FEEL_SNOW = 14
    };
    // What the level makes through the layers above it (kinds it may not name): the feel message and the
    // electric arc. An empty hook is a logged WARNING where it is needed.
    struct FeelHooks {
        // A centred, animated message shown for 340 steps at (x, y), flagged as locally controlled.
        std::function<std::shared_ptr<Entity>(Level&, const std::string&, float, float)> makeFeelText;
        // The arc for a unit in electrified water, linked to it; null when the unit is not affected by water. The
        // level adds an arc that has no level yet.
        std::function<std::shared_ptr<Entity>(Level&, const std::shared_ptr<Unit>&, int damage, int arcs)>
            makeElectricArc;
    };
    static FeelHooks feelHooks;
    // A changed cell queued for the clients.
    struct FluidUpdate {
        std::int32_t index = 0;
        std::uint8_t amount = 0;
    };
    std::vector<FluidUpdate> fluidUpdates;
    bool fluidUpdatesOpen = true;
    std::int32_t fluidSyncCursor = 0;
    bool risingWaterTriggered = false;
    std::int32_t risingWaterTriggeredSteps = 0;
    // The level's feel (FEEL_...); a slimy level also refills its rooms with slimes only.
    std::int32_t levelFeel = FEEL_NONE;
    std::shared_ptr<Entity> feelText;
    // ---- end of fluids ----
    float hazeAlpha = 0.f;
    float waterLine = 1e8f;
    float minWaterLine = 0.f;
    float viewCenterX = 0.f;
    float viewCenterY = 0.f;
    bool harmfulFluid = false;
    bool isClientSide = false;
    bool isServerSide = false;
    float gravity = 0.16f;
    // ---- player step and movement physics ----
    // Drowning hits count ten times on this level.
    bool drowningLevel = false;
    // ---- end of player step and movement physics ----
    bool hardMode = false;
    // ---- engine step ----
    // The final boss is beaten: the engine counts down to the victory and records it.
    bool victory = false;
    // ---- end of engine step ----
    // ---- engine: what a level hands on to the next ----
    // A heist was agreed with the thief on this level: the thief waits in the next intermission with the goods.
    bool thiefRendezvous = false;
    StolenGoods heistGoods;
    // The act's other music track plays on this level.
    bool alternativeMusic = false;
    // ---- end of the engine's block ----
    // ---- Level generator: the run's item generator, handed on by the generator (not owned; may be null) ----
    class ItemGenerator* itemGenerator = nullptr;
    // Fog of war: (width + 3) columns of (height + 3) entries.
    std::vector<std::vector<std::int32_t>> fogDarkness;
    std::vector<std::vector<std::uint8_t>> fogComputed;
    std::set<std::shared_ptr<Entity>> activeBosses;
    // Rebuilt every step: list t holds the living, targetable units that team t may target.
    std::array<std::vector<std::shared_ptr<Unit>>, TEAM_COUNT> targetsByTeam;

    // ---- Net events, stealth, status visuals and light ----
    // The screen shake that a shake event starts: the view is offset by up to shakeMagnitude pixels while
    // shakeTime (steps left) is above 0; whoever shows the view counts shakeTime down.
    float shakeMagnitude = 0.f;
    float shakeTime = 0.f;
    // One light the players ask for in a step: a kind, a tile (kinds that light one tile), a point in pixels, a
    // radius in the level's light units and whether it shows what is hidden.
    struct LightRequest {
        std::int32_t kind = 0;
        std::int32_t tileX = 0;
        std::int32_t tileY = 0;
        float x = 0.f;
        float y = 0.f;
        float radius = 0.f;
        bool trueSight = false;
    };
    // This step's light requests, appended by the players each step; Level::step turns each into a reveal of
    // the same kind and empties the list, so the list never outlives a step.
    std::vector<LightRequest> lightRequests;
    // ---- end of net events, stealth, status visuals and light ----
    // ---- rest: bonfires ----
    // A bonfire burns on this floor: the campfire ambience plays and the game save records it.
    bool campfire = false;
    // The fairies the party has rescued in this run, one mark per fairy kind (the run hands them on from floor to
    // floor); a bonfire of an intermission grows stronger with each.
    std::array<bool, 4> rescuedFairies {};
    // Healing the floor's bonfires have given each player index: one cap per floor, shared by all its bonfires.
    std::array<std::int32_t, 4> bonfireHealing {};
    // ---- end of rest: bonfires ----

    // Where playSound and playSoundVariant get their replicated events: the network events' makers
    // (net/events/NetEvent.h) unless a test puts its own here. An empty maker, or a null event, adds nothing.
    std::function<std::shared_ptr<Entity>(const std::string&, sf::Vector2f, std::uint8_t)> makeSoundEvent;
    std::function<std::shared_ptr<Entity>(const std::string&, std::uint8_t)> makeGlobalSoundEvent;

    // ---- Monster respawning (hard mode) ----
    // Refills the listed rooms (each given by its origin cell, in order) with monsters up to their budget
    // (Room::getMonsterBudget while respawning). Kinds come from the pool of the room's act, weighted by
    // Monster::getSpawnWeight; a dark monster of the drawn kind standing in a room over its budget, or
    // outside the room grid, is moved in before a new one is made. Only the authority refills: nothing on a
    // client-side level or for an empty list. A cell outside the grid or without a room is skipped with a
    // WARNING; a room whose act has no pool ends the call (ERROR), the rooms before it keep what they got.
    void respawnMonsters(const std::vector<sf::Vector2i>& roomLocations);

    // ---- Level tile data on the wire (level/LevelWire.cpp) ----
    // The capacity of the level data message: a body must fit it, and a body read from the network is measured
    // against it before anything is allocated for it.
    static constexpr std::int32_t LEVEL_MESSAGE_CAPACITY = 102400;
    // The highest floor number a received level may carry.
    static constexpr std::int32_t MAX_WIRE_FLOOR = 1000000;
    // Appends the floor's static description to the message: the header, every tile's type, layer indices,
    // ambient light, explored and indestructible marks (delta coded, row by row), the fluid grid and the room
    // grid. Not sent: light, the collision bytes, exit kinds, the display data, the rooms' tiles and entities.
    // False (ERROR) when the message ran out of room: its overflow flag is then set and it must not be sent.
    // A room grid cell without a room, or a room that does not cover its rectangle, travels as an empty cell
    // (WARNING); custom-world strings longer than 2047 characters are cut (WARNING).
    bool serializeTileData(class Message& message) const;
    // Reads a body written by serializeTileData into a freshly constructed level, marks the level client-side
    // and rebuilds the collision flags, display indices and minimap. The body is outside input: every size,
    // position, room rectangle and count is checked against the grid and against LEVEL_MESSAGE_CAPACITY (a grid
    // whose tiles and fluid cells could not fit the bits left is refused before anything is allocated), and a
    // body that runs past the end of the message is refused. A refused body gives false after an ERROR line and
    // leaves the level as it was apart from isClientSide. Room grid cells that no room covers stay empty.
    bool deserializeTileData(class Message& message);
    // ---- end of level tile data on the wire ----
    // ---- Level drawing (the client's LevelView draws; the level keeps the state that outlives a frame) ----
    // Colour of the fog of war and of the curtains beyond the closed edges.
    sf::Color fogColor { 8, 3, 0, 255 };
    // The level editor's exclusion rectangle: tiles with x0 <= x < x1 and y0 <= y < y1 are not drawn when a
    // layer is drawn with exclusion.
    struct EditExclusion {
        std::int32_t x0 = 0;
        std::int32_t y0 = 0;
        std::int32_t x1 = 0;
        std::int32_t y1 = 0;
    };
    EditExclusion editExclusion;
    // Sets hazeAlpha from the level type, then (on an intermission) from the intermission type.
    void updateHazeAlpha();
    // The darkness (0 clear to 255 black) of the fog corner at the top-left of tile (cx, cy), smoothed a
    // sixteenth of the way toward its target at most once per frame (updateExploration clears the flags of the
    // corners in view). 0 on an open side, 255 on a closed border and outside the fog grid.
    std::int32_t computeFogCorner(int cx, int cy);
    // Steps the particle pool when particles are enabled.
    void stepParticles();
    // ---- end of level drawing ----
    // ---- game over, graves and run score ----
    // The final boss fell with the good ending: the run's victory counts as a good one.
    bool goodEnding = false;
    // What a thief escaped with on this level; the level change hands it to the quest thief further down, and a
    // save made here keeps it.
    StolenGoods stolenGoods;
    // ---- end of game over, graves and run score ----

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
    PathManager pathManager;
};

#pragma once

#include "level/Level.h"

#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

// The level's exploration: which tiles are known and lit, the reveal requests, the minimap's frontier, the
// magic-mapping spread and, in hard mode, the forgetting of rooms seen long ago. The Level::… operations of the
// same names forward here; the tiles and rooms stay the level's own.
//
// Everything runs on the thread that owns the level. A server-side level keeps the same state (forgetting
// drives monster respawning there) but never queues minimap updates: it has no minimap.
class Level::Exploration {
public:
    explicit Exploration(Level& owner);

    // A view pass without a camera (a server) covers a screen of this many pixels around every present player.
    static constexpr float SCREEN_WIDTH = 640.f;
    static constexpr float SCREEN_HEIGHT = 360.f;
    // Steps without a visit after which a hard-mode room is forgotten.
    static constexpr std::uint32_t FORGET_AFTER_STEPS = 1200;
    static constexpr std::uint32_t ROOM_QUEUED = 0xFFFFFFFFu;
    // Rows a field-of-view octant scans at most, whatever radius it is given (the cast recurses once per row).
    static constexpr int MAX_FIELD_OF_VIEW_ROWS = 512;
    // Rows the wall scan of computeVisibleTiles looks ahead.
    static constexpr int VISIBLE_WALL_ROWS = 8;

    // A tile queued to be forgotten, with the party's summed distance to it.
    struct ForgettableTile {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t distance = -1;
    };

    void updateExploration(const sf::View* view);
    void addMinimapTileUpdate(int x, int y);
    sf::Color getMinimapTileColor(int x, int y);
    void updateMapUnexploration();
    void revealDisc(float worldX, float worldY, float radius, bool visit);
    void revealBlock(int x, int y);
    void castFieldOfViewOctant(int row, float startSlope, float endSlope, int xx, int xy, int yx, int yy);
    void revealMap();
    void unrevealMap();
    void startMagicMapping(int x, int y);
    void stepMagicMapping();
    void onTileVisited(int x, int y);

    // Open tiles next to unexplored ground, as last coloured: redrawn when a neighbour is queued.
    std::set<std::pair<int, int>> minimapFrontier;
    bool magicMappingActive = false;
    std::deque<sf::Vector2i> magicMappingQueue;
    std::unordered_set<std::int64_t> magicMappingVisited;
    // The field-of-view cast in progress: origin in tiles (float and truncated) and radius in tiles.
    float fovOriginX = 0.f;
    float fovOriginY = 0.f;
    int fovOriginTileX = 0;
    int fovOriginTileY = 0;
    float fovRadius = 0.f;
    float unexploreAccumulator = 0.f;
    std::vector<ForgettableTile> forgettableTiles;

private:
    // "Seen": explored and no longer only mapped; "mapped": known from a map only. Both queue a minimap update.
    void markSeen(Tile& tile, int x, int y);
    void markMapped(Tile& tile, int x, int y);
    void processRevealEvent(const RevealEvent& event);
    void revealRectangle(int x, int y, int w, int h);
    void revealRoomAt(int x, int y);
    void castFieldOfView(float px, float py, float radius);
    // The view pass over one tile rectangle (inclusive); skip lists rectangles already passed this step.
    void passViewRegion(int x0, int y0, int x1, int y1, std::span<const std::array<int, 4>> skip);
    // The room whose tile rectangle holds the tile, or null.
    Room* roomOfTile(int x, int y) const;
    void queueRoomToForget(Room& room);
    void sortForgettableTiles();

    Level& level;
    // The reveal requests being worked through and this step's view rectangles: kept from step to step so that
    // a steady game allocates nothing for them.
    std::vector<RevealEvent> revealsInProgress;
    std::vector<std::array<int, 4>> viewRegions;
    // A room was queued since the forgettable tiles were last put in order.
    bool forgetOrderStale = false;
};

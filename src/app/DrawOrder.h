#pragma once

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The depth stages of the world pass. Entities are drawn in ascending draw depth; the level's layers (and a
// few overlays) sit between them at fixed depth thresholds. Each stage is drawn once per frame, just before
// the first entity whose depth passes its threshold, or at the end of the pass.
enum class DrawStage : int {
    BACKGROUND = 0, // depth above -99
    FARGROUND = 1, // depth above -40
    MIDGROUND = 2, // depth above -20
    FOREGROUND = 3, // depth 0 or more
    CUSTOMIZE_OVERLAY = 4, // depth above 3; only while the character-creation menu is open
    PARTICLES = 5, // depth 9 or more, or above 0 while a run is starting
    CLOSEGROUND = 6, // depth 10 or more
    FLUIDS_AND_FOG = 7, // depth 99 or more
    DONE = 8, // every stage has been drawn
};

// What decides the stage thresholds besides the depth.
struct DrawStageContext {
    bool customizeMenuOpen = false; // the character-creation menu is open: its overlay is a stage
    bool runStarting = false; // a run is starting: particles go in front of every entity above depth 0
};

// The depth given to the layer drawer after the last entity: it passes every threshold.
inline constexpr int32_t FINAL_DRAW_DEPTH = 99999;
// The "last depth" the world pass starts from, below every real entity.
inline constexpr int32_t FIRST_DRAW_DEPTH = -1000000;

// True when an entity of this depth is drawn after the stage.
bool drawStagePassed(DrawStage stage, int32_t depth, const DrawStageContext& context);
// The stage after this one (FOREGROUND skips the overlay unless the character-creation menu is open).
DrawStage nextDrawStage(DrawStage stage, const DrawStageContext& context);

// Walks the stages in order for the world pass: drawStagesBelow draws every stage, from the current one on,
// whose threshold the depth passes, and stops at the first it does not pass. The draw callback does the
// actual drawing (the level's layers, the overlay, the particles, the fluids and fog of war).
class LayerStageDrawer {
public:
    LayerStageDrawer(DrawStageContext context, std::function<void(DrawStage)> drawStage);

    void drawStagesBelow(int32_t depth);
    // Draws every stage not drawn yet.
    void drawRemaining() { drawStagesBelow(FINAL_DRAW_DEPTH); }
    DrawStage currentStage() const { return stage; }

private:
    DrawStageContext context;
    std::function<void(DrawStage)> drawStage;
    DrawStage stage = DrawStage::BACKGROUND;
};

// One draw of the world pass: a stage or the entity at an index of the sorted draw list.
struct WorldDrawStep {
    bool isStage = false;
    DrawStage stage = DrawStage::BACKGROUND;
    std::size_t entity = 0;

    bool operator==(const WorldDrawStep&) const = default;
    static WorldDrawStep ofStage(DrawStage s) { return { true, s, 0 }; }
    static WorldDrawStep ofEntity(std::size_t i) { return { false, DrawStage::BACKGROUND, i }; }
};

// The order of the world pass for draw depths already sorted ascending: the stages interleaved with the
// entities, the remaining stages at the end.
std::vector<WorldDrawStep> worldDrawOrder(const std::vector<int32_t>& sortedDepths, const DrawStageContext& context);

// The tiles (16 pixels square) a view of this centre and size shows, clamped to a level of the size in tiles.
// The pixel edges are floored and shifted arithmetically, so pixels left of or above the level fall to
// negative tiles before the clamp. x1 < x0 (or y1 < y0) when the view shows none of the level.
struct TileRect {
    int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool operator==(const TileRect&) const = default;
};
TileRect visibleTileRect(sf::Vector2f center, sf::Vector2f size, int32_t levelWidth, int32_t levelHeight);

// The centre of a world view that may not look below the level (the acts that end in a floor): the view's
// bottom edge stops on the level's last pixel row.
sf::Vector2f clampViewAboveLevelBottom(sf::Vector2f center, float viewHeight, int32_t levelHeightTiles);
// Whether a level of this type keeps the view above its bottom edge.
bool keepsViewAboveBottom(int levelType);

// The alpha of a cut-scene's screen fade: counter / length (1 - that when fading out), x 255, truncated,
// modulo 256. A length of 0 gives 0.
uint8_t cutSceneFadeAlpha(uint32_t counter, uint32_t length, bool fadeOut);

// ---- Entities in the world pass ----
class Entity;

// Sorts the frame's draw list by draw depth, ascending; entities of equal depth go by their address, an
// arbitrary but stable order within one run.
void sortByDrawDepth(std::vector<std::shared_ptr<Entity>>& list);

// What the party's sight shows this frame (from the present players' equipment).
struct WorldSight {
    bool healthBars = false; // enemies' health bars
    bool hiddenEnemies = false; // outlines of enemies in the dark
};

// What the world pass does with one entity: draw it (visibility above 0.01), add its health bar (a monster not
// on the players' team, while health bars are shown) and outline it after the layers (a living monster not
// fully visible, while hidden enemies are shown).
struct EntityDrawPlan {
    bool draw = false;
    bool healthBar = false;
    bool silhouette = false;
    bool operator==(const EntityDrawPlan&) const = default;
};
EntityDrawPlan planEntityDraw(const Entity& entity, const WorldSight& sight);

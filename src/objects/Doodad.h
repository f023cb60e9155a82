#pragma once

#include "entity/Unit.h"
#include "level/RoomScriptHooks.h"
#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

class Item;

// A doodad: decorations, level entrances and exits, altars, pedestals, crates. Only what the level reads of it
// exists so far: its kind. Set-up, drawing and behaviour join it with the world objects.
class Doodad : public Unit, public RoomScriptHooks {
public:
    static constexpr std::int32_t DOODAD_EXIT_BRANCH = 8;
    static constexpr std::int32_t DOODAD_BOOK_PEDESTAL = 14;
    static constexpr std::int32_t DOODAD_ITEM_PEDESTAL = 28;

    std::int32_t doodadType = 0;
    // The branch exit: a player has unlocked it and its chains and gate are to open. Playing them and then
    // turning the tile under it into an open branch exit come with the doodad's step.
    bool animating = false;
    // ---- engine step ----
    // The level entrance's all-clear: no more chasers are on their way to the party.
    bool allClear = true;
    // ---- end of engine step ----

    // Triggers light the level exit (type 3) and put it out; what lighting does joins with the world objects.
    std::int32_t getDoodadType() const override { return doodadType; }
    // A flung doodad (a crate, a barrel) hurts the units it hits.
    bool hurtsWhenFlung() const override { return true; }
    // A book pedestal breaks in an explosion; other doodads stand.
    void onTilesExploded(int, int, int, int) override
    {
        if (doodadType == DOODAD_BOOK_PEDESTAL)
            dead = true;
    }

    // ---- carry37 additions: the pedestals' item ----
    std::shared_ptr<Item> pedestalItem; // the item shown on an item or book pedestal
    // Puts the item (may be empty) on the pedestal: the previous item's link back is cleared; on a book or item
    // pedestal the new item links back to it and stands centred on it. DoodadPedestal.cpp.
    void setPedestalItem(const std::shared_ptr<Item>& item);
    // ---- end of carry37 additions ----

    // ---- replication, drawing and the graveyard ----
    // The authority's step: the kind's logic (the graveyard's own below), the sprite, the hit shake, the
    // doodad's particles, the unit's shared step; then the doodad has aged one step.
    void step() override;
    // A client's copy: the kind's client logic, the sprite, the particles and the hit shake; it never decides.
    void interpolate() override;
    // The replicated words: flags (kind in bits 0 to 7, hit toggle 9, animating 10, on ground 11, the kind's
    // flag 12, tree depth 13, carried 14, held telepathically 15, under water 16, thrower team 29 to 31), and
    // flags2 to flags4 by kind.
    EntityState& getEntityState() override;
    // Applies a received state. The first state of a copy (kind still the placeholder 31) sets the kind up;
    // later kind changes only change the number.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // A crate's rotation as text; the graveyard's fill as a bar.
    void drawEditorInfo(sf::RenderTarget& target) override;
    // Whether the doodad's box could stand with its top-left corner at the point: every column of the box (inset
    // 8 pixels) has ground to stand on inside the box, and no tile of the box is the exit tile, lies in the
    // start room or in a shop room.
    bool isPlaceFree(float px, float py) const override;

    // The seasonal graveyard: graves and pumpkin patches on the ground of its 128 x 64 box. While a player stands
    // in it the fill timer climbs to 300; then it raises its fifteen monsters one by one.
    struct GraveyardSpot {
        float x = 0.f; // centre
        float y = 0.f; // bottom
        std::uint8_t variant = 0; // 1 the pumpkin patch, 0 and 2 a grave
        bool flipped = false;
        std::int32_t shakeTimer = 0;
    };
    static constexpr std::uint32_t GRAVEYARD_FULL = 300;
    static constexpr std::int32_t GRAVEYARD_SPAWNS = 15;
    std::vector<GraveyardSpot> backSpots; // drawn darkened, behind the front spots
    std::vector<GraveyardSpot> frontSpots;
    std::uint32_t graveyardSeed = 0; // replicated; every spot's placement derives from it
    std::uint32_t fillTimer = 0; // 0 to GRAVEYARD_FULL
    // What rises, read from the end: "!" bones, " " a ghost, "," a pumpkin monster.
    std::string spawnString;
    std::int32_t remainingSpawns = 0;
    // A player touched the graveyard this step (the doodad's collision sets it; the step clears it).
    bool playerInside = false;
    // False until the first step or interpolation after the set-up or a new seed (the spots are built then).
    bool steppedOnce = false;
    std::uint32_t age = 0; // steps since the last set-up

    // Settles the graveyard on the ground below it and builds both spot lists and the spawn string from the seed,
    // with an engine of its own: every peer builds the same spots, and the game's generator is not touched.
    void buildGraveyard();
    // One spot on the tile (row, column), drawn from the graveyard's engine: a front spot always, a back spot
    // three times in four.
    void addGraveyardSpot(int row, int column, bool front, std::mt19937& engine);
    // Spots of both lists whose shake runs.
    std::int32_t countShakingSpots() const;
    // Draws the spots, each channel of the sheet's colours scaled by shade / 255 (the back row is darkened).
    void drawGraveyardSpots(sf::RenderTarget& target, const std::vector<GraveyardSpot>& spots, std::uint8_t shade);
    // The graveyard's own step (authority) and its client side.
    void stepGraveyard();
    void interpolateGraveyard();
    // A random spot of both lists, or null when both are empty.
    GraveyardSpot* pickGraveyardSpot();
    // Raises the next monster of the spawn string at a random spot.
    void raiseFromGraveyard();

    // A copy held telepathically, as replicated, with its holder's angle (radians); the glow phase of the hold.
    bool heldTelepathically = false;
    float holderAngle = 0.f;
    float glowPhase = 0.f;

    // -- the kind's fields and logic that this block uses (declared with the kinds' set-up) --
    std::int32_t crateType = -1;
    bool armed = false;
    bool lit = true;
    std::int32_t shakeTimer = 0;
    std::int32_t activationDelay = 0;
    float rotation = 0.f;
    std::int32_t wobbleTimer = 0;
    std::int32_t wobbleLength = 0;
    std::int32_t exitKind = 0;
    std::unique_ptr<Sprite> sprite; // main sprite
    std::unique_ptr<Sprite> overlaySprite; // crates and eggs: the mask for the held glow
    std::unique_ptr<Sprite> secondSprite; // exit gate, branch-exit gate, pumpkin patch
    std::unique_ptr<ParticleSystem> particles; // made on first use
    void stepKind();
    void interpolateKind();
    void setupType();
    void lightExit() override;
    bool isExitLit() const;
    void stepEntrance();
    void armBroodEgg();
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // ---- end of replication, drawing and the graveyard ----

protected:
    Doodad(float x, float y, std::int32_t type)
        : Unit(x, EntityType::DOODAD, y, 16.f, 16.f)
        , doodadType(type)
    {
    }
};

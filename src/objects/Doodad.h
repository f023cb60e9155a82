#pragma once

#include "entity/EntityFactory.h"
#include "entity/Unit.h"
#include "level/RoomScriptHooks.h"
#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

class Item;
class ParticleSystem;
class Sprite;
struct Tile;

// A doodad: one entity class behind thirty kinds of level props. Decorations (streams, flowers, waterfalls,
// trees, posters, the final fight's backdrops), shop furnishing, the level entrance and exits, torches, the boss
// altar and trophy, pedestals, crates, the training dummy, the brood demon's eggs and the seasonal graveyard.
// The kind (doodadType) decides everything else: setupType turns it into body, hit points, draw depth,
// collision flags and sprites, and runs again whenever the kind changes.
class Doodad : public Unit, public RoomScriptHooks {
public:
    // The kinds. Values 0 to 21 are what the editor's modify action cycles through; 31 is the kind of a network
    // copy before its first state.
    static constexpr std::int32_t DOODAD_STREAM = 0;
    static constexpr std::int32_t DOODAD_SHOP_COUNTER = 1;
    static constexpr std::int32_t DOODAD_SHOP_SIGN = 2;
    static constexpr std::int32_t DOODAD_TORCH = 3;
    static constexpr std::int32_t DOODAD_SHOP_HELMET = 4;
    static constexpr std::int32_t DOODAD_SHOP_SHIELD = 5;
    static constexpr std::int32_t DOODAD_ENTRANCE = 6;
    static constexpr std::int32_t DOODAD_EXIT = 7;
    static constexpr std::int32_t DOODAD_EXIT_BRANCH = 8;
    static constexpr std::int32_t DOODAD_POSTER = 9;
    static constexpr std::int32_t DOODAD_ALTAR = 10;
    static constexpr std::int32_t DOODAD_RAGE_VICTORY = 11;
    static constexpr std::int32_t DOODAD_RAGE_JUMPCHECK = 12;
    static constexpr std::int32_t DOODAD_FLOWER = 13;
    static constexpr std::int32_t DOODAD_BOOK_PEDESTAL = 14;
    static constexpr std::int32_t DOODAD_BOSS_TROPHY = 15;
    static constexpr std::int32_t DOODAD_CRATE = 16;
    static constexpr std::int32_t DOODAD_BARREL = 17;
    static constexpr std::int32_t DOODAD_DUMMY = 18;
    static constexpr std::int32_t DOODAD_WATERFALL_2 = 19;
    static constexpr std::int32_t DOODAD_WATERFALL_3 = 20;
    static constexpr std::int32_t DOODAD_WATERFALL_4 = 21;
    static constexpr std::int32_t DOODAD_PLACEABLE_COUNT = 22;
    static constexpr std::int32_t DOODAD_TREE = 23;
    static constexpr std::int32_t DOODAD_LAST_BOSS_CORPSE_BG = 24;
    static constexpr std::int32_t DOODAD_LAST_BOSS_DEATH_ANGELS_BG = 25;
    static constexpr std::int32_t DOODAD_WOODEN_BAR = 26;
    static constexpr std::int32_t DOODAD_SIGN_POST = 27;
    static constexpr std::int32_t DOODAD_ITEM_PEDESTAL = 28;
    static constexpr std::int32_t DOODAD_BROOD_SPAWN_EGG = 29;
    static constexpr std::int32_t DOODAD_HALLOWEEN_GRAVEYARD = 30;
    static constexpr std::int32_t DOODAD_UNKNOWN = 31;

    // The exit kinds an exit doodad takes from its level's type.
    static constexpr std::int32_t EXIT_PLAIN = 0; // the plain exit: unlit until a player comes near
    static constexpr std::int32_t EXIT_CRYPT = 1; // the crypt exit of the second branch
    static constexpr std::int32_t EXIT_GATED = 2; // the gated exit of the fourth branch, shut while a boss fights

    // The sheets of the plain exit; the exit is lit once it shows the lit one.
    static constexpr const char* EXIT_UNLIT_SHEET = "doodads/exit_unlit.png";
    static constexpr const char* EXIT_LIT_SHEET = "doodads/exit.png";

    // A doodad of the kind at (x, y) with a 16 x 16 body. The set-up does not run here: it runs when the doodad
    // joins a level (setLevel), when a room record is loaded and on the first network state.
    Doodad(float x, float y, std::int32_t type);
    ~Doodad() override;

    // The kind's display name ("Level Exit", "Crate"); "Unknown Doodad" for any value outside the table.
    static std::string getTypeName(std::int32_t type);
    // The kind table's make function: a room record makes kind 0 (its "doodadType" then applies on load); the
    // level generator and the engine pass the kind as the making's argument.
    static std::shared_ptr<Entity> make(const EntityFactory::Making& making);
    // The level's doodad maker (Level::makeDoodad): a doodad of the kind at (0, 0), not yet in a level.
    static std::shared_ptr<Entity> makeOfKind(std::int32_t type);

    // ---- kind and set-up ----
    std::int32_t doodadType = 0;
    // The crate's look, 0 to 7: sprite frame, breaking sound and debris; -1 until chosen (on attach, by act).
    std::int32_t crateType = -1;
    // The main sprite advances only while this is set: the entrance's closing, the branch exit's chains.
    bool animating = true;
    // A torch turned down by a light-switch lever: a smaller light.
    bool dimmed = false;
    // A brood egg that explodes instead of hatching.
    bool armed = false;
    // A torch burning.
    bool lit = true;
    // Steps of hit shake left (14 after a hit).
    std::int32_t shakeTimer = 0;
    // Steps before the entrance starts closing.
    std::int32_t activationDelay = 120;
    // The exit's kind, from the level type on attach (EXIT_PLAIN, EXIT_CRYPT, EXIT_GATED).
    std::int32_t exitKind = EXIT_PLAIN;
    // The main sprite, the crate's and egg's mask overlay (the held glow) and the second sprite (the exit gates,
    // the pumpkin patch). The set-up replaces all three.
    std::unique_ptr<Sprite> sprite;
    std::unique_ptr<Sprite> overlaySprite;
    std::unique_ptr<Sprite> secondSprite;
    // The doodad's own particle pool (30 for a torch, 50 for the entrance and the branch exit), made on first
    // use on a level.
    std::unique_ptr<ParticleSystem> particles;

    // Applies doodadType: body, draw depth, hit points, collision flags and sprites. A kind change heals.
    void setupType();
    // The unit attaches: the particle pool follows, the exit kind comes from the level type, a crate without a
    // look draws one for the act, then the set-up runs (and an armed egg is armed again). Leaving a level drops
    // the ignore and hit sets, the pedestal item and the particle pool.
    void setLevel(Level* newLevel) override;
    // "doodadType", and for a crate "crateType", after the base values; load reads both (a barrel, 17, loads
    // as a crate) and runs the set-up.
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    // A crate steps its look (0 to 7), any other kind steps its kind (0 to 21); both run the set-up.
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }
    std::string getName() override;

    // ---- entrance, exits and torches ----
    // Lights the plain exit (the lit sheet; a sound on the authority) or an unlit torch (lit; a sound on the
    // authority). Any other kind, or a torch that burns already: nothing.
    void lightExit() override;
    // A trigger switching a torch off.
    void extinguishExit() override;
    // The plain exit lights when a player comes within 32 pixels (|dx| + |dy| of the centres) and then burns
    // and reveals the map; the gated exit opens and shuts its tile with the boss fights. Authority and clients.
    void stepExit();
    // A lit torch reveals the map around it and flickers; water puts it out on the authority.
    void stepTorch();
    // The entrance's closing: after activationDelay steps the sprite plays once, with dust. Run from the
    // sprite update while the entrance sprite has not finished.
    void stepEntrance();
    // The branch exit once its chains and gate have played: the tile under its centre becomes an open branch
    // exit and animating is cleared.
    void openBranchExit();
    // Whether the plain exit shows its lit sheet.
    bool isExitLit() const;
    bool isBurning() override;

    // ---- physical and breakable doodads ----
    // The team of whoever carried or held the doodad last is Unit::holderTeam; the carrier is pickedUpBy, the
    // thrower lastPickedUpBy and the hit toggle Unit::hurtToggle.
    float rotation = 0.f; // degrees: crates and eggs tumble
    float previousSpeed = 0.f;
    float previousVx = 0.f;
    std::int32_t hatchTimer = 0;
    std::int32_t hatchTime = 0;
    std::int32_t wobbleTimer = 0;
    std::int32_t wobbleLength = 0;
    // A thrown doodad's hits are worth this factor.
    float damageFactor = 1.f;
    // Entities whose collisions the doodad ignores (emptied when it comes to rest), and those already struck by
    // the current throw.
    std::set<std::shared_ptr<Entity>> ignoreSet;
    std::set<std::shared_ptr<Entity>> hitSet;

    // The authority's per-step kind logic: exits, torches, crates and eggs moving, counters and the altar
    // falling, the shop sign, the dummy, then the brood egg's countdown. The graveyard is not stepped here.
    void stepKind();
    // A client copy's kind logic: exits and torches, the branch exit's tile, crates and eggs turning, the
    // dummy's wobble.
    void interpolateKind();
    int hurt(DamageInfo& info) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    void onDestroyed() override;
    void stun() override { }
    void applyPhysics() override;
    // The debris of a breaking doodad as a particle event (authority, on a level).
    void spawnBreakEffect();
    // A brood egg becomes explosive: bounces fully, and both sprites show the explosive egg.
    void armBroodEgg();
    // An explosion of 33 damage around the egg (not on a client copy).
    void explodeEgg();
    // What a breaking crate leaves: a chicken, a potion or scroll, coins or arrows (authority).
    void dropCrateLoot();

    // ---- pedestals ----
    std::shared_ptr<Item> pedestalItem; // the item shown on an item or book pedestal
    // Puts the item (may be empty) on the pedestal: the previous item's link back is cleared; on a book or item
    // pedestal the new item links back to it and stands centred on it. DoodadPedestal.cpp.
    void setPedestalItem(const std::shared_ptr<Item>& item);

    // ---- room scripts ----
    std::int32_t getDoodadType() const override { return doodadType; }
    // A flung doodad (a crate, a barrel) hurts the units it hits.
    bool hurtsWhenFlung() const override { return true; }
    // A book pedestal breaks in an explosion; other doodads stand.
    void onTilesExploded(int, int, int, int) override
    {
        if (doodadType == DOODAD_BOOK_PEDESTAL)
            dead = true;
    }

private:
    // A crate on a level without a look draws one: (draw mod 2) plus 2 per act after the first.
    void chooseCrateLook();
    // The crate and egg motion of the authority's step.
    void stepPhysical();
    // The rotation a client copy animates for crates and eggs.
    void turnPhysical();
    // The brood egg's countdown and hatching.
    void stepHatching();
    // The dummy's words for a landed hit that took hp from before to after.
    void dummyTalks(float damage);
    // The thrown hit on another unit (Entity::doCollision).
    void thrownHit(const std::shared_ptr<Unit>& other);
    // A new sound event at the centre, on a level and not on a client copy.
    void playSoundHere(const char* name);
    // The particle pool of the given size, made on first use; null without a level.
    ParticleSystem* ownParticles(std::uint32_t capacity);
    // The tile record under the doodad's centre, or null outside the grid or without a level.
    Tile* tileUnderCentre() const;

public:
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
    // ---- end of replication, drawing and the graveyard ----
};

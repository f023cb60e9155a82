#pragma once

#include "entity/EntityHandlerInterface.h"
#include "entity/EntityState.h"
#include "entity/EntityType.h"
#include "resources/gfx/SpriteEntityInterface.h"

#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Entity;
class EntityLocation;
class Level;
class Sprite;
namespace sf {
class RectangleShape;
class RenderTarget;
} // namespace sf

// The engine's entity list: every entity in the world, held by shared pointers.
using EntityList = std::vector<std::shared_ptr<Entity>>;

// The alternate hit box of an entity and the box of the swept tests: position, size, the displacement of the
// current step, the alternate box's offset from the entity and the four edge vectors.
struct CollisionBox {
    // A 16 x 16 box at (-16, -16).
    CollisionBox();
    CollisionBox(float x, float y, float width, float height);

    float x;
    float y;
    float width;
    float height;
    float vx = 0.f;
    float vy = 0.f;
    float offsetX = 0.f;
    float offsetY = 0.f;
    // (width, 0), (0, height), (-width, 0), (0, -height): held in place, so that a new entity costs no allocation for
    // them.
    std::array<sf::Vector2f, 4> edges;
};

// The base of every object that lives in a level: players, creatures, items, weapons, projectiles, traps,
// doors, texts and network events. Always created as a shared object (std::make_shared) and held through
// shared pointers.
//
// Links: the resting, parent/child, carried and projectile links hold strong pointers, so linked entities keep
// each other alive until setLevel(nullptr) breaks every link. The entity pass calls it on every entity it
// removes; whoever else drops entities from the world must call it too.
class Entity : public std::enable_shared_from_this<Entity>,
               public EntityHandlerInterface,
               public SpriteEntityInterface {
public:
    Entity(float x, EntityType type, float y, float width, float height);
    // Copies an item or a weapon: the kind, position, size and flags, but no level, no links, no net id and
    // a fresh collision box (see the definition for what starts afresh).
    Entity(const Entity& other);
    Entity& operator=(const Entity&) = delete;

    // Virtual operations, in slot order.
    ~Entity() override;
    // With a level: remembers it and copies its network marks. With null: leaves the world, breaks every link and
    // forgets its broad-phase leaf (the next collision pass releases it).
    virtual void setLevel(Level* newLevel);
    virtual void step() = 0;
    virtual void interpolate() { }
    // Copies position, velocity and hp into the record and returns it.
    virtual EntityState& getEntityState();
    // Takes position, velocity and hp from the record. A number that is not finite keeps the entity's own, and so
    // does a position farther outside the level than EntityHandler::RECEIVED_MARGIN: no server sends either.
    virtual void setEntityState(const EntityState& state);
    // Whether a received place is one a server of ours sends: both coordinates numbers, within
    // EntityHandler::RECEIVED_MARGIN of this entity's level.
    bool withinReceivedReach(float px, float py) const;
    // Whether a received state's place is within reach (withinReceivedReach). A reader that takes the place itself
    // refuses the whole state when it is not; the first refusal is logged at WARNING, naming the reader.
    bool acceptsReceivedPlace(const EntityState& state, const char* reader) const;
    virtual void updateSprite() { }
    virtual void draw(sf::RenderTarget& target) = 0;
    virtual void drawEditorInfo(sf::RenderTarget& target) { }
    virtual void doCollision(const std::shared_ptr<Entity>& other) = 0;
    virtual bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) { return false; }
    // A small bar above the entity while 0 < hp < maxHp.
    virtual void drawHealthBar(sf::RenderTarget& target);
    virtual void applyForce(float ax, float ay);
    virtual void onDestroyed() { }
    // Writes the kind's identifier, uid, position and links into the location (its variables are left alone);
    // a class with editor properties calls this first and then appends its variables.
    virtual void save(EntityLocation& location);
    // Reads the class's editor properties by name; a missing name keeps the constructor's value.
    virtual void load(const EntityLocation& location) { }
    virtual void processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid) { }
    // The room editor hands its input to the entities that name its bound keys (a hover text's control glyphs).
    virtual void takeEditorInput(class Input* editorInput) { }
    // The editor's modify action: "no mod for entity " and the kind's identifier when the class has none.
    virtual std::string editorMod();
    virtual bool hasEditorMod() { return false; }
    virtual bool isBurning() { return burning; }
    // The kind's display name; kinds named by their state (players, lit piranhas) override it.
    virtual std::string getName();
    // Counts every hit cooldown down by one and forgets those that reach 0.
    virtual void updateHitCooldowns();
    // Called on the lower entity when another comes to rest on it, with the upper entity's velocity.
    virtual void onLandedUpon(sf::Vector2f velocity) { }

    // Player state as the level's player queries read it. getStateBits is the player's state flags (0 for
    // every other kind); isOutOfPlay says the entity takes no part in the game (a dead player with no way back,
    // a spectator), by default whenever inPlay is clear.
    virtual std::uint32_t getStateBits() const { return 0; }
    virtual bool isOutOfPlay() const { return !inPlay; }
    // The item type of an item (0 to 231); -1 for every other kind.
    virtual std::int32_t getItemType() const { return -1; }
    // Per-kind hooks of the world layer: the entity base, the entity pass and the level ask these instead of
    // looking at the kind. The defaults hold for an entity with no rule of its own.
    // Whether the entity goes with the players to the next level. On a client, what the server replicates
    // goes along except free monsters; otherwise a held unit goes along, and so does a kind that the type
    // table keeps across levels.
    virtual bool persistsAcrossLevels() const;
    // The entity fell below the level's bottom margin and was stopped at it. Nothing happens to a plain
    // entity; units take the fall-out hit, and kinds with a rescue of their own override it.
    virtual void onFellOutOfLevel(const Level& level) { }
    // Asked by the collision pass right after this entity's doCollision with the other of a pair, when this
    // entity went first: true ends the pair there (the other's doCollision is not called and the pair is not
    // pushed apart).
    virtual bool collisionSkip(const std::shared_ptr<Entity>& other) { return false; }
    // Whether the entity stays when the level clears the room-placed entities (Level::removeRoomEntities).
    virtual bool keepsOnRoomClear() const { return false; }
    // The tiles from (x0, y0) to (x1, y1) inclusive exploded around the entity (its centre lies between their
    // left and right edges and from one row above the rectangle to its bottom). The default kills the kinds
    // the type table marks as broken by explosions.
    virtual void onTilesExploded(int x0, int y0, int x1, int y1);
    // Whether the server's log records the entity when the entity pass removes it.
    virtual bool tracedOnServer() const { return false; }
    // Whether the entity's copy is carried along by the copy of another entity between states (the place in its
    // state is a point of a path the other one laid, and no velocity of its own), so that a fraction of a pixel in
    // its place is nothing its copy keeps.
    virtual bool copyCarriedByLink() const { return false; }
    // Whether the entity's copy moves itself between states along with another's copy (a body segment steered
    // after the one in front): it takes the place of a state only to put back a copy that strayed more than half
    // a tile from it, and its velocity and the bits its kind runs at the copy's own pace are the copy's own.
    virtual bool copyPlacesItself() const { return false; }
    // Whether the entity's copy, once it has ended by itself, stays (dead and still) for as long as the server's
    // updates name it: a copy that runs on from the one state it was sent would otherwise be made anew from that
    // state by the next update and run again.
    virtual bool copyStaysUntilReleased() const { return false; }

    // The projectile side of the projectile links: a projectile names the entity that fired it (SOURCE) and
    // the entity it is aimed at (TARGET). Projectiles override these three; any other entity names nobody.
    enum class ProjectileLink { SOURCE, TARGET };
    // The entity this projectile names for that end, or null.
    virtual Entity* getProjectileLink(ProjectileLink end) const { return nullptr; }
    // Sets (or, with null, clears) the entity this projectile names for that end.
    virtual void setProjectileLink(ProjectileLink end, std::shared_ptr<Entity> entity) { }
    // Called on a projectile right after an entity registered it as aimed at itself.
    virtual void onAttachedToTarget() { }

    // What units ask of the kinds that hurt, carry and hold them. Each default is the answer of an entity
    // that has no such part: players, weapons, projectiles, spells, plants and orbs override their own.
    // Players: the slot index (0 to 3), -1 for everyone else.
    virtual int getPlayerIndex() const { return -1; }
    // Players: the number of equipped mortal attributes; above 0 a hit of theirs gains the close-range bonus.
    virtual std::int32_t getMortalAttributeCount() const { return 0; }
    // Players: the rod-syphon perk value (0 = none), and the rod charges gained from the final damage of one
    // of their spells or projectiles against a monster.
    virtual std::int32_t getRodSyphonPerk() const { return 0; }
    virtual void rodSpellSyphon(float amount) { }
    // Players: hidden by the debug toggle, and dropped by their client. Monsters see neither, and a
    // disconnected player is never the nearest one.
    virtual bool isDebugHidden() const { return false; }
    virtual bool isDisconnected() const { return false; }
    // Players: forget the unit they carry (it has been put down).
    virtual void clearCarriedUnit() { }
    // Projectiles and spells: the entity credited with their hits, or null.
    virtual std::shared_ptr<Entity> getHitInstigator() const { return nullptr; }
    // Weapons: the extra stagger of the attack in progress.
    virtual float getStaggerBonus() const { return 0.f; }
    // Weapons: place the weapon and its hit shapes on its wielder again (once per step of the wielder).
    virtual void resetScriptOrigin() { }
    // A projectile owned by a unit, the plant that swallowed it or an orb attached to it: the unit leaves the
    // world, so this entity lets go of it (and takes itself off the unit's list). Ice blocks let go through
    // detachIceFromTarget.
    virtual void releaseLinkedUnit() { }
    // Status-effect hooks: the ice blocks of a freeze and the electric arc of lightning build-up are kinds above
    // this layer; these do nothing on any other entity.
    // An ice block lets go of the unit it encases (it leaves the unit's iceBlocks).
    virtual void detachIceFromTarget() { }
    // An ice block's offset from the centre of the unit it encases.
    virtual sf::Vector2f getIceAttachOffset() const { return sf::Vector2f(0.f, 0.f); }
    // An electric arc shapes itself into count live segments.
    virtual void buildArcSegments(int count) { }
    // The final elevator has stopped at its destination; an entity that waits for the party's arrival (the boss
    // at the top) reacts, every other does nothing.
    virtual void onFinalElevatorArrived() { }

    // Position helpers.
    sf::Vector2f getCenter() const { return sf::Vector2f(x + width / 2.f, y + height / 2.f); }
    float getCenterX() const { return x + width / 2.f; }
    float getCenterY() const { return y + height / 2.f; }
    // Places the box centre on the point; carried entities do not follow.
    void centerAt(float cx, float cy);
    // Moves the top-left corner to the position. A carried entity moves its carrier instead, so the whole
    // group keeps its arrangement and this entity lands on the position.
    void teleport(sf::Vector2f position);
    // Places the hit box's centre on the point (the alternate box's size when it is enabled).
    void teleportCenter(sf::Vector2f point);
    // Translates the entity and carries the children that still rest on it.
    void move(float dx, float dy);
    void setVelocity(sf::Vector2f velocity)
    {
        vx = velocity.x;
        vy = velocity.y;
    }
    // The level's gravity, or 0.16 without a level.
    float getGravity() const;
    // Distance between the box centres; the largest finite float for a null entity.
    float distanceTo(const std::shared_ptr<Entity>& other) const;
    // |dx| + |dy| between the box centres; other must not be null.
    float manhattanDistanceTo(const std::shared_ptr<Entity>& other) const;

    // Parent and child links (misuse is logged at DEBUG and otherwise done as asked).
    void attachEntity(const std::shared_ptr<Entity>& child);
    void detachFrom(const std::shared_ptr<Entity>& parent);
    void detachChildren();
    // Projectile links: this entity lists the projectile as fired by it (source) or aimed at it (target), and
    // the projectile names this entity for that end. Misuse is logged at INFO and changes nothing.
    void attachSourceProjectile(const std::shared_ptr<Entity>& projectile);
    void attachTargetProjectile(const std::shared_ptr<Entity>& projectile);
    void detachSourceProjectile(const std::shared_ptr<Entity>& projectile);
    void detachTargetProjectile(const std::shared_ptr<Entity>& projectile);
    // This entity carries the other one from now on.
    void addCarried(const std::shared_ptr<Entity>& other);
    // A copy of what the server replicates, on a client that does not control it.
    bool isReplicaFromServer() const { return isClientSide && networked && !locallyControlled; }

    // The two shapes of the health bar (background, then fill); false when no bar is shown.
    bool buildHealthBar(sf::RectangleShape& background, sf::RectangleShape& fill) const;

    // The entity list this entity stands in, or null: written by Level::addEntity and Level::setEntities, and
    // cleared by whoever erases the entity from that list (clearEntityListMark). Lets the level accept a first
    // add without searching the list; a marked entity is looked for in the list before it is refused, so a
    // mark left behind by code that dropped the entity does not keep it out.
    const EntityList* getEntityListMark() const { return entityListMark; }
    void setEntityListMark(const EntityList* list) { entityListMark = list; }
    void clearEntityListMark() { entityListMark = nullptr; }

    // Kinds, identifiers and the factory.
    // Fills the two process-wide maps between kinds and identifiers. Called once at start-up before any thread
    // that reads them exists; read-only afterwards.
    static void initEntityStringIdentifiers();
    // The identifier of a kind from the process-wide map: "" for an unassigned kind or before the maps are
    // filled.
    static std::string getEntityStringIdentifier(EntityType type);
    // The kind of an identifier; false (and out unchanged) when the identifier names no kind.
    static bool getEntityTypeFromString(const std::string& identifier, EntityType& out);
    static std::string getDisplayName(EntityType type);
    // The 87 kinds the room editor can place, in the editor palette's order.
    static const std::vector<EntityType>& getEditorEntityTypes();
    // True for the eleven ordered pairs of kinds that may be linked in the editor.
    static bool isValidEditorLink(EntityType from, EntityType to);
    // A stand-alone animated picture of the kind for the editor's palette and the game-over screen, made without
    // an entity: no owner, no mask, the sheet of entityPreview (EntityPreview.h). Never null; kinds without a
    // look of their own, unassigned values included, show a lock. The sheet is fetched when the resource
    // manager has it and otherwise again on each draw.
    static std::unique_ptr<Sprite> createIconSprite(EntityType type);
    // Makes a creature or boss of the kind at (0, 0), reading at most the first parameter; null (with a log
    // line) when the kind is not made by this factory, its line has no make function, or a required parameter
    // is missing.
    static std::shared_ptr<Entity> spawnEntity(EntityType type, const std::vector<std::int32_t>& parameters);

    // Tile physics, push-apart and tile queries. Pixel to tile is floor(v / 16); a box from x to x + width
    // covers the tiles of x through x + width inclusive. The hit box is the alternate box when it is enabled.
    // Out of solid tiles after an entity push; true when any tile contact bit is set.
    bool pushOutOfTiles();
    // The per-step tile correction of a normal mover.
    void resolveTileCollisions();
    // The per-step tile correction of a fast mover: back along its path to the first face it crossed; true on
    // a hit.
    bool sweptTileCollision();
    // Applies a correction found by either of the two above and sets the contact flags.
    void applyTileCorrection(float dx, float dy);
    // The hit boxes overlap; touching edges count.
    bool intersects(const std::shared_ptr<Entity>& other) const;
    // Swept overlap test; two solid entities are also pushed apart by their mass shares.
    bool checkCollideCcd(const std::shared_ptr<Entity>& other);
    // Push-apart of two overlapping solid entities by their mass shares; true when a tile push-out followed.
    static bool resolveCollision(const std::shared_ptr<Entity>& a, const std::shared_ptr<Entity>& b);
    bool intersectsPolygon(const std::vector<sf::Vector2f>& points) const;
    bool isPointNear(float radius, sf::Vector2f point) const;
    bool raycastHitbox(sf::Vector2f from, sf::Vector2f toward, sf::Vector2f& out) const;
    bool isInsideSolid() const;
    bool isNearSolid(float margin) const;
    // The nearest solid tile the box covers, as (column, row); (-1, -1) when it covers none.
    sf::Vector2i findNearestSolidTile() const;
    bool isOnGround() const;
    void escapeSolidTile(int maxDistance);
    // Line of sight in tiles, rows first.
    bool hasLineOfSight(int row0, int column0, int row1, int column1) const;
    // A point in pixels, y first.
    bool canSeePoint(float py, float px) const;
    bool canSee(const std::shared_ptr<Entity>& other) const;
    // Editor links and overlay.
    // Removes the first entry of links equal to the uid; false when there is none.
    bool removeLink(std::string linkUid);
    // The editor's overlay: the alternate and own hit boxes and the lines to resting children and parent.
    void drawHitbox(sf::RenderTarget& target);

    // Play state: targeting and area effects consider only entities in play; cleared for players leaving a
    // level and set again when they enter a floor.
    bool inPlay = true;
    // Members, in order.
    const EntityType type;
    EntityState entityState;
    bool networked = false;
    bool locallyControlled = false;
    bool isClientSide = false;
    bool isServerSide = false;
    bool receivedUpdate = true;
    std::int32_t netId = -1;
    float x;
    float y;
    float vx = 0.f;
    float vy = 0.f;
    float previousVy = 0.f;
    float width;
    float height;
    bool altHitboxEnabled = false;
    CollisionBox collisionBox;
    float broadPhaseBounds[4] = { 0.f, 0.f, 0.f, 0.f }; // minX, minY, maxX, maxY
    std::int32_t bvhProxyId = -1;
    // How many leaves entities have forgotten so far by leaving a level (setLevel with null) while they held
    // one: a collision pass looks for stale leaves only when this has changed since it last looked.
    static std::uint32_t forgottenLeafCount();
    float hp = 1.f;
    float maxHp = 1.f;
    bool onPlatform = false;
    bool dropThroughPlatforms = false;
    bool alwaysLit = false;
    float brightness = 0.f;
    bool carriesRestingChildren = false;
    float carryFactor = 1.f;
    bool resistsLift = false;
    std::shared_ptr<Entity> restingParent;
    std::map<std::shared_ptr<Entity>, std::int32_t> restingChildren;
    bool useSweptCollision = false;
    bool onGround = false;
    bool hitCeiling = false;
    bool hitWallLeft = false;
    bool hitWallRight = false;
    std::uint8_t tileContactSides = 0; // 1 pushed left, 2 pushed down, 4 pushed right, 8 pushed up
    bool invulnerable = false;
    bool collidesWithEntities = true;
    bool solid = false;
    bool collidesWithTiles = true;
    float mass = 10.f;
    bool dead = false;
    bool removeWhenDead = true;
    bool bounces = false;
    float bounceFactorX = 1.f;
    float bounceFactorY = 1.f;
    float forceFactor = 1.f;
    std::int32_t team = 2; // 0 players and allies, 1 monsters, 2 neutral, 3 traps and fixed objects
    std::int32_t depth = 1;
    bool isMonster = false;
    bool isUnit = false;
    bool inWater = false;
    bool touchingWater = false;
    std::int64_t stateFrame = 0;
    std::int32_t crushesSpikes = 0;
    std::vector<std::string> links;
    std::string uid;
    bool clientSimulated = false;
    bool sourcePlayerMark = false;
    bool creditsMode = false;
    bool burning = false;
    bool pushImmovable = false;
    bool pushHorizontalOnly = false;
    Level* level = nullptr;
    bool awaitingFirstState = true;
    std::map<std::shared_ptr<Entity>, std::int32_t> hitCooldowns;
    std::vector<std::shared_ptr<Entity>> sourceProjectiles; // projectiles fired by this entity
    std::vector<std::shared_ptr<Entity>> targetProjectiles; // projectiles aimed at this entity
    std::vector<std::shared_ptr<Entity>> children;
    std::vector<std::shared_ptr<Entity>> parents;
    bool fadesWhenDead = false;
    std::uint16_t deadTicks = 0;
    std::vector<std::shared_ptr<Entity>> carried;
    std::shared_ptr<Entity> carrier;

private:
    const EntityList* entityListMark = nullptr;
};

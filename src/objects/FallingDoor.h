#pragma once

#include "entity/Unit.h"
#include "level/RoomScriptHooks.h"
#include "objects/GasTrap.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class Player;

// The looks and roles of a falling door, stored as an int.
enum FallingDoorType : std::int32_t {
    FALLING_DOOR_PLAIN = 0,
    FALLING_DOOR_ARENA_GATE = 1,
    FALLING_DOOR_FOREST_TEMPLE = 2,
};

// A one-tile-wide door that hangs in the ceiling and drops to the floor. While it is down it turns the free cells
// of its column into solid tiles; when it rises it gives them back. A dropping door pushes units aside and
// crushes those under its lower edge. It serves as the door of a falling-door trap, as an arena entrance that
// slams behind the party, as an arena gate that opens once the room's monsters are dead, and as a door worked by
// a room trigger. A dropped door other than a gate can be broken (50 hit points).
class FallingDoor : public Unit, public RoomScriptHooks {
public:
    static constexpr float MAX_HP = 50.f;
    static constexpr std::int32_t CRUSH_COOLDOWN = 60;

    FallingDoor(float x, float y, std::int32_t doorType = FALLING_DOOR_PLAIN);
    ~FallingDoor() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    // x, y; dx the height; dy vy; flags bit 0 falling, bit 1 solid, bit 2 shut, bits 24 to 31 the door type.
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void onDestroyed() override;
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }
    int hurt(DamageInfo& info) override;
    void stun() override { shakeTimer = 20; }
    void teleportTo(sf::Vector2f point) override;
    void applyPhysics() override { }
    void applyForce(float, float) override { }

    // Drops the door from the ceiling above its centre (nothing when it is shut already or has no level).
    void slamShut() override;
    // Opens the door: it gives its tiles back and rises into the ceiling.
    void raise();
    // Gives every held cell back (a one-way platform cell becomes a platform again) and forgets them.
    void setTilesSolid();
    // Makes the free cells of the door's column solid from its top down to the row above its bottom edge.
    void fillTiles();
    // Turns the door into an arena gate that spans its opening from ceiling to floor and is shut.
    void makeArenaGate();

    // Room scripts and special rooms.
    std::int32_t getDoorType() const override { return doorType; }
    bool isArenaEntrance() const override { return arenaEntrance; }
    bool canRaiseAndFall() const override { return canRaiseAndFallFlag; }
    void openArenaGate() override { raise(); }
    void startFalling() override { raise(); }

    std::int32_t doorType = FALLING_DOOR_PLAIN;
    bool falling = false;
    bool raising = false;
    bool arenaEntrance = false;
    bool shut = false;
    bool canRaiseAndFallFlag = false;
    std::int32_t shakeTimer = 0;
    float topY = 0.f;
    std::int32_t openSteps = 0;
    std::int32_t revealOffset = -16;
    std::int32_t contactDamage = 10;
    // A cell the door made solid; platform: it was a one-way platform before.
    struct HeldTile {
        int column;
        int row;
        bool platform;
    };
    std::vector<HeldTile> heldTiles;
    std::set<std::shared_ptr<Player>> waitingPlayers;

private:
    void watchEntrance();
    void land();
};

// An invisible zone six tiles wide that makes its own falling door and drops it once players facing the zone's
// centre have touched it for ten collision steps. A gas chamber holds two of them and drops both doors together.
class FallingDoorTrap : public Entity, public GasChamberDoor {
public:
    static constexpr std::int32_t TRIGGER_CONTACTS = 10;

    FallingDoorTrap(float x, float y);
    ~FallingDoorTrap() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void applyForce(float, float) override { }

    // The gas chamber's view.
    void setDirectionMask(std::int32_t mask) override { directionMask = static_cast<std::uint8_t>(mask); }
    std::int32_t getTripCountdown() const override { return triggerCount; }
    void slamDoorShut() override;
    std::shared_ptr<Entity> getDoor() const override { return door; }

    // Bit 0: players right of the centre that face left count; bit 1: players left of it that face right.
    std::uint8_t directionMask = 3;
    std::shared_ptr<FallingDoor> door;
    std::int32_t triggerCount = TRIGGER_CONTACTS;
    std::int32_t setupSteps = 0;
};

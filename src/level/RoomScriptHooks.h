#pragma once

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <vector>

class Entity;
struct PlayerActivity;

// What room scripts (triggers) and special rooms (arena gates, sealing doors) ask of the kinds they read and
// drive. A kind that takes part derives from this besides its entity class and overrides its own answers; an
// entity without these hooks answers like the defaults below. Each default is the answer of an entity without
// that part.
class RoomScriptHooks {
public:
    virtual ~RoomScriptHooks() = default;

    // Players: what the player is doing; false (out left alone) for an entity that is not a player.
    virtual bool getPlayerActivity(PlayerActivity& out) const { return false; }
    // Chests: the chest has been opened.
    virtual bool isOpened() const { return false; }
    // Items: the item lies loose and may be picked up.
    virtual bool isPickable() const { return false; }
    // Shopkeepers: the shopkeeper has turned on the players.
    virtual bool isAngry() const { return false; }
    // Falling doors: the door's kind (1 = arena gate), whether it is an entrance that drops once the players
    // have passed, and whether a trigger may raise and drop it again.
    virtual std::int32_t getDoorType() const { return 0; }
    virtual bool isArenaEntrance() const { return false; }
    virtual bool canRaiseAndFall() const { return false; }
    // Falling doors: an arena gate opens (slammed and closed cleared, opening set, the tiles it held freed); a
    // door starts to fall (closed and landed cleared, fall set, the tiles it held freed); a door slams shut. The
    // caller makes the door solid and gives it its speed.
    virtual void openArenaGate() { }
    virtual void startFalling() { }
    virtual void slamShut() { }
    // Tower doors: open or close.
    virtual void setDoorOpen(bool open) { }
    // Hover texts: show the text for the steps, with the control glyphs of the player slot.
    virtual void showHoverText(std::int32_t steps, std::int32_t glyphPlayerIndex) { }
    // Doodads: the doodad kind (-1 for every other entity); the level exit lights up or goes dark.
    virtual std::int32_t getDoodadType() const { return -1; }
    virtual void lightExit() { }
    virtual void extinguishExit() { }
    // Doodads: the doodad would stand free with its top-left corner at the point.
    virtual bool isPlaceFree(float px, float py) const { return false; }
    // Players: the rune orbs the player carries, one flag per orb index (item type - 218); the offset of a
    // carried orb from the player's centre (false when the player keeps none for the index); destroying the
    // first item of the type in the inventory grid (rows top to bottom, each left to right), false when none.
    virtual std::vector<bool> getRuneOrbFlags() const { return {}; }
    virtual bool getRuneOrbOffset(int orbIndex, sf::Vector2f& out) const { return false; }
    virtual bool destroyInventoryItemOfType(std::int32_t itemType) { return false; }
    // Items: nobody carries, holds, places or has reserved the item.
    virtual bool isFreeItem() const { return false; }

    // The hooks of an entity: its own when its kind has them, else the shared defaults. Never null for a
    // null entity either.
    static const RoomScriptHooks& of(const Entity* entity);
    static RoomScriptHooks& of(Entity* entity);
};

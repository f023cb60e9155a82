#pragma once

#include "entity/Entity.h"
#include "items/ItemAttribute.h"

#include <cstdint>
#include <memory>
#include <vector>

// An item lying in the world or carried. Only what the entity base and the level read exists so far: the two
// holder references and the stored flag. Item kinds, attributes and use join it with the items.
class Item : public Entity {
public:
    std::weak_ptr<Entity> owner; // the entity that owns the item (a player's inventory)
    std::weak_ptr<Entity> holder; // the entity that holds it (a pedestal, a hand)
    bool stored = false; // kept inside a container
    // ---- stats ----
    bool cursed = false; // a cursed item: it counts toward the cursed god blessing while equipped
    // ---- end of stats ----

    // Held or owned by a live entity.
    bool isHeldBySomebody() const { return !owner.expired() || !holder.expired(); }

    // An item goes along while it is held, owned or stored.
    bool persistsAcrossLevels() const override;
    // A loose item below the level is destroyed; one that is held, owned or stored stays.
    void onFellOutOfLevel(const Level& level) override;
    // A held or owned item stays when the room's entities are cleared.
    bool keepsOnRoomClear() const override { return isHeldBySomebody(); }
    // The server's log records every item the entity pass removes.
    bool tracedOnServer() const override { return true; }

    // ---- collision, contact, teleports and small services ----
    static constexpr std::int32_t GOLD_ITEM_TYPE = 0;
    static constexpr std::int32_t ARROWS_ITEM_TYPE = 3;
    std::int32_t value = 0; // a gold item's amount
    bool poppingOut = false; // still flying out of what dropped it: nobody can take it yet
    std::int32_t dropCooldown = 0; // steps left (60 after a drop) before a touch picks the item up again
    bool taken = false; // collected as gold
    std::weak_ptr<Entity> takenBy; // the player who collected it
    // Neither owned, held nor stored: lying free in the world.
    bool isFree() const { return !isHeldBySomebody() && !stored; }
    // A player collects the item as gold: unless somebody holds or owns it, plays "player/gold_get1.wav" for
    // every peer, marks it taken (it leaves the world) and records the player.
    void pickUpGold(const std::shared_ptr<Entity>& player);
    // ---- end of collision, contact, teleports and small services ----

protected:
    Item(float x, float y)
        : Entity(x, EntityType::ITEM, y, 7.f, 7.f)
    {
    }

public:
    // ---- attributes ----
    // The item's attributes, owned, in list order: the newest primary attribute first, the others in their
    // order of arrival.
    std::vector<ItemAttribute> attributes;
    std::uint8_t attributeVersion = 0; // raised (wrapping) on every change of the attributes, except on a client
    bool godCursed = false; // a god curse: the attributes keep their normal variant
    bool innateApplied = false; // the kind's innate attributes have reached the attribute list
    // The network's count field holds 8 bits: an item never carries more attributes than this.
    static constexpr std::size_t MAX_ATTRIBUTES = 255;
    // Adds an attribute: one of the same type and blessed flag takes its value instead (and goes when the sum
    // is exactly 0); a new primary attribute goes to the front, any other to the back; the texts are built
    // for the item's curse variant. An attribute whose type is NUM_ATTRIBUTE_TYPES or outside the enumeration,
    // or one more than MAX_ATTRIBUTES, is refused with a logged ERROR.
    Item& addAttribute(ItemAttribute attribute);
    // Removes the first attribute of the type, if any.
    void removeAttribute(std::int32_t type);
    void clearAttributes();
    // The kind's attributes ({ type, value }), each made anew and marked innate, go through addAttribute
    // unless they went before; then innateApplied is set.
    void addInnateAttributes(const std::vector<ItemAttribute>& kindAttributes);
    // The curse variant the attribute texts and effects take: cursed and not god-cursed.
    bool attributeCursedVariant() const { return cursed && !godCursed; }
    // ---- end of attributes ----
};

#pragma once

#include <array>
#include <cstdint>
#include <memory>

class Item;

// One item event on its way to the other machines of a networked game: what a use of the inventory did on the
// server (an item used, applied to another, equipped or unequipped, or a refused request), kept until every
// player slot has acknowledged it. The shared references keep the items alive while the event is pending, even
// when they leave the inventory. Sending and replaying the events come with the networked item events.
struct NetItemEvent {
    std::uint16_t id = 0; // the inventory's nextItemEventId when the event was made
    bool equipped = false; // the item was equipped
    bool unequipped = false; // the item was unequipped
    bool suppressUse = false; // the request was refused: no item, the clients apply nothing
    std::shared_ptr<Item> item; // the used, equipped or unequipped item, or the applied one
    std::shared_ptr<Item> targetItem; // what item was applied to; empty otherwise
    std::array<bool, 4> acknowledged {}; // one per player slot
};

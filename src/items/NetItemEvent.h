#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class Item;

// One item event on its way to the other machines of a networked game: what a use of the inventory did on the
// server (an item used, applied to another, equipped or unequipped, or a refused request), kept until every
// player slot has acknowledged it. The shared references keep the items alive while the event is pending, even
// when they leave the inventory. The server sends the pending events with every game update (at most
// MAX_PER_UPDATE of one inventory in one update, oldest first) until every slot has acknowledged them.
struct NetItemEvent {
    static constexpr int PLAYER_SLOTS = 4;
    // The count field of one inventory's events in a game update holds 8 bits.
    static constexpr std::size_t MAX_PER_UPDATE = 255;
    std::uint16_t id = 0; // the inventory's nextItemEventId when the event was made
    bool equipped = false; // the item was equipped
    bool unequipped = false; // the item was unequipped
    bool suppressUse = false; // the request was refused: no item, the clients apply nothing
    std::shared_ptr<Item> item; // the used, equipped or unequipped item, or the applied one
    std::shared_ptr<Item> targetItem; // what item was applied to; empty otherwise
    std::array<bool, PLAYER_SLOTS> acknowledged {}; // one per player slot
};

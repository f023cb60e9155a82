// The server's side of the item events: every player slot acknowledges each event its client has replayed, and
// an event is let go (with its hold on the items it names) once all four slots have.
#include "items/Inventory.h"

#include "base/Log.h"
#include "items/Item.h"
#include "items/NetItemEvent.h"

#include <algorithm>

namespace {

// Both callers check this before casting the slot to std::size_t; a slot of -1 would otherwise
// become a huge index, far past the end of acknowledged.
bool validSlot(int slot)
{
    return slot >= 0 && slot < NetItemEvent::PLAYER_SLOTS;
}

bool acknowledgedByAll(const NetItemEvent& event)
{
    return std::all_of(event.acknowledged.begin(), event.acknowledged.end(), [](bool acked) { return acked; });
}

void logRemoval(const NetItemEvent& event, const char* origin)
{
    LOG(L_SERVER) << origin << ": All players have acked event " << event.id << ". Removing it from netItemEvents.";
}

} // namespace

void Inventory::ackItemEvent(std::uint16_t id, int slot)
{
    if (!validSlot(slot)) {
        LOG(L_ERROR) << "Inventory::ackItemEvent"
                     << ": player slot " << slot << " is not 0 to 3; acknowledgement of " << id << " refused";
        return;
    }
    const auto found = std::find_if(
        netItemEvents.begin(), netItemEvents.end(), [id](const NetItemEvent& event) { return event.id == id; });
    if (found == netItemEvents.end()) {
        LOG(L_SERVER) << "Inventory::ackItemEvent"
                      << ": Couldn't find item event to ack: " << id << " from player " << slot;
        return;
    }
    // A reference, so setting it below writes into the stored event; it must not be touched once
    // the event is erased.
    bool& acked = found->acknowledged[static_cast<std::size_t>(slot)];
    // A repeated acknowledgement needs no removal check, because the call that sets the last
    // missing flag also erases the event.
    if (acked)
        return;
    LOG(L_SERVER) << "Inventory::ackItemEvent"
                  << ": Acked netItemEvent " << id << " for player " << slot;
    acked = true;
    // With slots 0, 1 and 3 already set, an acknowledgement from slot 2 completes the event here.
    if (acknowledgedByAll(*found)) {
        // The removal is logged first because the line reads the id from the event itself.
        logRemoval(*found, "Inventory::ackItemEvent");
        netItemEvents.erase(found);
    }
}

void Inventory::acknowledgeAllForSlot(int slot)
{
    if (!validSlot(slot)) {
        LOG(L_ERROR) << "Inventory::acknowledgeAllForSlot"
                     << ": player slot " << slot << " is not 0 to 3; refused";
        return;
    }
    for (auto event = netItemEvents.begin(); event != netItemEvents.end();) {
        event->acknowledged[static_cast<std::size_t>(slot)] = true;
        if (acknowledgedByAll(*event)) {
            logRemoval(*event, "Inventory::acknowledgeAllForSlot");
            // erase returns the event after the removed one, so the loop header has no increment;
            // advancing here as well would skip an event.
            event = netItemEvents.erase(event);
        } else {
            ++event;
        }
    }
}

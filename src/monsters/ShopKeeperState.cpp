// The shopkeeper's replicated state: what the authority packs and what a client's copy applies, each received
// value checked against its table.
#include "monsters/ShopKeeper.h"

#include "base/Log.h"
#include "combat/Weapon.h"
#include "items/Item.h"
#include "level/Level.h"
#include "monsters/ReceivedState.h"
#include "objects/SpeechBubble.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Both the largest wait accepted and the value that marks a fresh one: receiving exactly 60
// restarts noticeTimer.
constexpr std::int32_t PATROL_WAIT = 60;
constexpr std::int32_t NOTICE_STEPS = 200;

std::uint32_t byteOf(std::int32_t value)
{
    // Clamping keeps a value from spilling into the bits of its neighbour: -3 is sent as 0 and 300
    // as 255.
    return static_cast<std::uint32_t>(std::clamp(value, 0, 255));
}

} // namespace

// ---- replication ----

EntityState& ShopKeeper::getEntityState()
{
    EntityState& state = Monster::getEntityState();
    const bool greeting = speechBubble && speechBubble->isShowing(ICON_GREETING);
    const bool swinging = getWeapon() && getWeapon()->isAttacking();
    // The position in this list is the bit number setEntityState() reads, so a change of order
    // must be made on both sides.
    const bool bits[16] = { facingLeft, appearing, onGround, revealsSurroundings, alerted, swinging, dead, hostile,
        searching, warned, arrivedWithItem, fetchItem != nullptr, patrolling, greeting, hurtToggle, bufferEmptied };
    std::uint32_t word = 0;
    for (int i = 0; i < 16; ++i)
        if (bits[i])
            word |= 1u << i;
    // Bits 24 to 31 carry patrolWait or appearTimer, and the patrolling bit tells the receiver
    // which.
    word |= byteOf(patrolling ? patrolWait : appearTimer) << 24;
    state.flags = word;
    // An item being fetched takes precedence over the carried one; bit 11 tells the two apart.
    const std::shared_ptr<Item>& shown = fetchItem ? fetchItem : carriedItem;
    state.flags2 = static_cast<std::uint32_t>(shown ? shown->netId : -1);
    state.flags3 = static_cast<std::uint32_t>(target ? target->netId : -1);
    // Cooldowns of 60 and 50 with a delay of 1 pack to 0x3C0132.
    state.flags4 = (byteOf(repathCooldown) << 16) | (byteOf(swingDelay) << 8) | byteOf(swingCooldown);
    return state;
}

void ShopKeeper::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, "ShopKeeper::setEntityState", stateRefusalLogged))
        return;
    Monster::setEntityState(state);
    // On the first state, home is taken from the x just received, and hp is set after
    // initSprites() so that the received value is the one that stays.
    if (!stateReceived) {
        stateReceived = true;
        homeX = x;
        initSprites();
        hp = state.hp;
    }
    const std::uint32_t word = state.flags;
    auto bit = [&](int i) { return (word & (1u << i)) != 0; };
    facingLeft = bit(0);
    appearing = bit(1);
    onGround = bit(2);
    revealsSurroundings = bit(3);
    alerted = bit(4);
    dead = bit(6);
    searching = bit(8);
    warned = bit(9);
    arrivedWithItem = bit(10);
    const bool fetching = bit(11);
    patrolling = bit(12);
    if (bit(13))
        greet();
    // The bit only switches hostility on. A clear bit does not calm a shopkeeper that is already
    // hostile.
    if (bit(7) && !hostile)
        becomeHostile(bit(15));
    bufferEmptied = bit(15);

    // The top byte belongs to one of two counters, each with its own range; a value outside it is refused.
    const auto counter = static_cast<std::int32_t>(word >> 24);
    // Relies on patrolling having been read above. A counter of 60 is stored and restarts the
    // notice; 61 is logged and the old wait stays.
    if (patrolling) {
        if (counter > PATROL_WAIT) {
            LOG(L_ERROR) << "ShopKeeper::setEntityState"
                         << ": patrol wait " << counter << " out of range; ignored";
        } else {
            patrolWait = counter;
            if (counter == PATROL_WAIT)
                noticeTimer = NOTICE_STEPS;
        }
    } else if (counter > APPEAR_STEPS) {
        LOG(L_ERROR) << "ShopKeeper::setEntityState"
                     << ": appear timer " << counter << " out of range; ignored";
    } else {
        appearTimer = counter;
    }

    // The item being fetched or carried, by network id.
    const auto itemId = static_cast<std::int32_t>(state.flags2);
    std::shared_ptr<Item> named;
    if (itemId != -1 && level != nullptr) {
        std::shared_ptr<Entity> found;
        bool known = true;
        // The map is searched first when there is one. A null entry counts as known, so it gets
        // its own message and not the one for a missing id.
        if (level->entitiesByNetId != nullptr) {
            const auto entry = level->entitiesByNetId->find(itemId);
            if (entry == level->entitiesByNetId->end()) {
                known = false;
            } else if (!entry->second) {
                LOG(L_DEBUG) << "ShopKeeper::setEntityState"
                             << ": netEntIt->second is null!?";
            } else {
                found = entry->second;
            }
        } else {
            found = level->getEntityByNetId(itemId);
            known = found != nullptr;
        }
        if (!known) {
            LOG(L_DEBUG) << "ShopKeeper::setEntityState"
                         << ": could not find item netId!";
        }
        if (found && found->type == EntityType::ITEM)
            named = std::dynamic_pointer_cast<Item>(found);
        else if (found) {
            LOG(L_ERROR) << "ShopKeeper::setEntityState"
                         << ": net id " << itemId << " names no item; ignored";
        }
    }
    if (named && fetching) {
        // The bubble appears only as fetching begins, not with each state that repeats it.
        if (!fetchItem)
            showBubble(ICON_PURCHASE, 120);
        fetchItem = named;
    } else if (named) {
        // Another item takes the carried one's place, so the old one may be picked up again.
        if (carriedItem && carriedItem != named)
            carriedItem->pickupBlocked = false;
        carriedItem = named;
        fetchItem.reset();
    } else if (itemId == -1) {
        // Only the id -1 empties both slots. An id that led to no item reaches none of these
        // branches and leaves them as they were.
        fetchItem.reset();
        carriedItem.reset();
    }

    const auto targetId = static_cast<std::int32_t>(state.flags3);
    if (targetId != -1 && level != nullptr) {
        // A missing or dead unit, like the id -1, keeps the current target.
        const auto unit = std::dynamic_pointer_cast<Unit>(level->getEntityByNetId(targetId));
        if (unit && !unit->dead)
            target = unit;
    }
    repathCooldown = static_cast<std::int32_t>((state.flags4 >> 16) & 0xffu);
    swingDelay = static_cast<std::int32_t>((state.flags4 >> 8) & 0xffu);
    swingCooldown = static_cast<std::int32_t>(state.flags4 & 0xffu);

    // A change of the toggle, not its value, signals a new hit. bufferEmptied was updated above
    // and decides between open hostility and a warning.
    if (bit(14) != hurtToggle) {
        hurtToggle = bit(14);
        if (bufferEmptied)
            becomeHostile(true);
        else
            warn();
    }
}

// The dog's replicated state: what the authority sends of it and how a client's copy takes it.
#include "character/PetDog.h"

#include "base/Log.h"
#include "combat/Weapon.h"
#include "entity/EntityHandler.h"
#include "level/Level.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// The flag word.
constexpr std::uint32_t FACING_LEFT = 1u << 0;
constexpr std::uint32_t RESTING = 1u << 1;
constexpr std::uint32_t BOUNCY_THROW_OLD = 1u << 2; // the same as BOUNCY_THROW; read from that one
constexpr std::uint32_t LUNGING = 1u << 3;
constexpr std::uint32_t ON_GROUND = 1u << 4;
constexpr std::uint32_t CARRIED = 1u << 5;
constexpr std::uint32_t DEAD = 1u << 6;
// Sent as well as DEAD so that exactly one of the two is set; a word with both or neither is
// refused.
constexpr std::uint32_t ALIVE = 1u << 7;
constexpr std::uint32_t BOUNCY_THROW = 1u << 8;
constexpr std::uint32_t THROWN = 1u << 9;
constexpr std::uint32_t FOLLOWING = 1u << 10;
constexpr std::uint32_t FIGHTING = 1u << 11;
constexpr std::uint32_t BITING = 1u << 12;
constexpr std::uint32_t RISING = 1u << 13;
constexpr std::uint32_t AURA = 1u << 14;
constexpr std::uint32_t JUST_THROWN = 1u << 15;
// Bits 16 to 23 hold the bite's frame and 24 to 31 the lunge wind-up.
constexpr int BITE_FRAME_SHIFT = 16;
constexpr int LUNGE_WINDUP_SHIFT = 24;
// At most one of these is set. STATE_STAY has no bit of its own: none set means staying.
constexpr std::uint32_t STATE_BITS = THROWN | FOLLOWING | FIGHTING;

// The owner byte of a dog without an owner: no player has it.
constexpr std::uint8_t NO_OWNER = 0xFF;
// The longest wind-up a lunge has (a dog without any dexterity), and the longest recall.
constexpr std::uint32_t LONGEST_LUNGE_WINDUP = 40;
constexpr std::uint32_t LONGEST_RECALL = 160;
// What a client's counters take when their running bit turns on.
constexpr std::int32_t CLIENT_THROWN_STEPS = 10;
constexpr std::int32_t CLIENT_RISING_STEPS = 60;

// Clamped to one byte so that it cannot spill into the neighbouring bits of the flag word. No
// weapon gives 0, the same as frame 0, so the swing itself is told by its own bit.
std::uint32_t frameByte(const std::weak_ptr<Weapon>& weapon)
{
    const std::shared_ptr<Weapon> held = weapon.lock();
    return held ? static_cast<std::uint32_t>(std::clamp(held->swingFrame, 0, 255)) : 0u;
}

bool running(const std::weak_ptr<Weapon>& weapon)
{
    const std::shared_ptr<Weapon> held = weapon.lock();
    return held && held->attacking;
}

// Why a received state cannot be taken, or null when it can.
const char* refusal(const EntityState& state)
{
    if (!std::isfinite(state.x) || !std::isfinite(state.y) || !std::isfinite(state.dx) || !std::isfinite(state.dy)
        || !std::isfinite(state.hp))
        return "a position, speed or hit point value is not a number";
    // Written as "not at most" so that a NaN, which fails each comparison, would be refused too.
    if (!(std::fabs(state.dx) <= Unit::MAX_RECEIVED_SPEED) || !(std::fabs(state.dy) <= Unit::MAX_RECEIVED_SPEED))
        return "its speed is far beyond any body's";
    const std::uint32_t f = state.flags;
    const std::uint32_t stateBits = f & STATE_BITS;
    // Taking 1 away clears the lowest set bit, so something is left only when there were two or
    // more: THROWN with FIGHTING is 0xA00, and 0xA00 & 0x9FF leaves 0x800.
    if ((stateBits & (stateBits - 1)) != 0)
        return "more than one state bit is set";
    if (((f & DEAD) != 0) == ((f & ALIVE) != 0))
        return "the dead and alive bits agree";
    if ((f >> LUNGE_WINDUP_SHIFT) > LONGEST_LUNGE_WINDUP)
        return "the lunge wind-up is longer than any lunge's";
    if (state.flags2 > 255u)
        return "the lunge frame is outside 0..255";
    // This bound also means the value fits when it is later turned into the signed recallTimer.
    if (state.flags3 > LONGEST_RECALL)
        return "the recall timer is outside 0..160";
    return nullptr;
}

// Swing a client's copy of a weapon as the authority says, at the frame it says.
void followSwing(const std::weak_ptr<Weapon>& weapon, bool swinging, std::uint32_t frame)
{
    const std::shared_ptr<Weapon> held = weapon.lock();
    if (!held)
        return;
    // The frame is used only when a swing starts. One that is already running here plays on by
    // itself and is not pulled back by each state that comes in.
    if (swinging && !held->attacking)
        held->setSwingState(true, static_cast<std::uint8_t>(frame));
    else if (!swinging && held->attacking)
        held->cancelAttack();
}

} // namespace

EntityState& PetDog::getEntityState()
{
    // The base class fills in the common fields and the dog adds its own to the same object.
    EntityState& out = Unit::getEntityState();
    std::uint32_t f = 0;
    f |= facingLeft ? FACING_LEFT : 0u;
    f |= resting ? RESTING : 0u;
    // Both bits are written; setEntityState reads only BOUNCY_THROW.
    f |= bouncyThrow ? (BOUNCY_THROW_OLD | BOUNCY_THROW) : 0u;
    f |= running(lungeWeapon) ? LUNGING : 0u;
    f |= onGround ? ON_GROUND : 0u;
    f |= isHeld() ? CARRIED : 0u;
    f |= dead ? DEAD : ALIVE;
    f |= state == STATE_THROWN ? THROWN : 0u;
    f |= state == STATE_FOLLOW ? FOLLOWING : 0u;
    f |= state == STATE_COMBAT ? FIGHTING : 0u;
    f |= running(biteWeapon) ? BITING : 0u;
    f |= reviveCountdown > 0 ? RISING : 0u;
    f |= auraActive ? AURA : 0u;
    f |= thrownTimer > 0 ? JUST_THROWN : 0u;
    f |= frameByte(biteWeapon) << BITE_FRAME_SHIFT;
    // The top byte: a wind-up of 40 with bite frame 3 gives 0x2803 in the upper half of the word.
    f |= static_cast<std::uint32_t>(std::clamp(lungeWindup, 0, 255)) << LUNGE_WINDUP_SHIFT;
    out.flags = f;
    out.flags2 = frameByte(lungeWeapon);
    out.flags3 = static_cast<std::uint32_t>(std::max(recallTimer, 0));
    // No target is sent as -1, which becomes 0xFFFFFFFF here and turns back into -1 on the client.
    out.flags4 = static_cast<std::uint32_t>(lastTarget ? lastTarget->netId : -1);
    const std::shared_ptr<Player> player = owner.lock();
    out.owner = player && player->playerIndex != NO_OWNER ? player->playerIndex : NO_OWNER;
    return out;
}

void PetDog::setEntityState(const EntityState& received)
{
    // All checks come before the first change, so a refused state leaves the dog exactly as it
    // was.
    const char* why = refusal(received);
    if (why == nullptr && !EntityHandler::isReceivedPlace(level, received.x, received.y))
        why = "its place is far outside the level";
    if (why != nullptr) {
        LOG(L_ERROR) << "PetDog::setEntityState"
                     << ": state refused, " << why;
        return;
    }
    awaitingFirstState = false;
    applyStatusEffectFlags(received);

    // The owner, found once among the level's players: it gives the dog its look and its stats.
    if (!owner.lock() && level != nullptr && received.owner != NO_OWNER) {
        // The count callback may be unset, so it is tested before it is called.
        const bool slotExists = level->players.count && received.owner < level->players.count();
        const std::shared_ptr<Player> player
            = slotExists ? std::dynamic_pointer_cast<Player>(level->getPlayer(received.owner)) : nullptr;
        if (player) {
            // Sets the owner and loads the sheets in their colours. The player's link back to the
            // dog and the stats follow. If the player is not there yet, the next state tries
            // again.
            setOwner(player);
            player->petDog = std::static_pointer_cast<PetDog>(shared_from_this());
            updateStats(true);
        } else {
            LOG(L_DEBUG) << "PetDog::setEntityState"
                         << ": no player " << static_cast<int>(received.owner) << " to own the dog yet";
        }
    }

    // A carried dog keeps its local place and speed. The question is asked before the CARRIED bit
    // below is applied, so it still goes by how the dog was held until now.
    if (!isHeld()) {
        x = received.x;
        y = received.y;
        vx = received.dx;
        vy = received.dy;
    }
    hp = received.hp;

    const std::uint32_t f = received.flags;
    facingLeft = (f & FACING_LEFT) != 0;
    resting = (f & RESTING) != 0;
    onGround = (f & ON_GROUND) != 0;
    dead = (f & DEAD) != 0;
    bouncyThrow = (f & BOUNCY_THROW) != 0;
    auraActive = (f & AURA) != 0;
    // Set again by each state with the bit and ended by the first one without it.
    thrownTimer = (f & JUST_THROWN) != 0 ? CLIENT_THROWN_STEPS : 0;
    // Started only from 0, as the bit comes with each state of the revival and would otherwise
    // keep restarting the countdown.
    if ((f & RISING) != 0 && reviveCountdown == 0)
        reviveCountdown = CLIENT_RISING_STEPS;

    // The mask takes off the wind-up, which lies above the frame in the same word.
    followSwing(biteWeapon, (f & BITING) != 0, (f >> BITE_FRAME_SHIFT) & 0xFFu);
    followSwing(lungeWeapon, (f & LUNGING) != 0, received.flags2);

    lungeWindup = static_cast<std::int32_t>(f >> LUNGE_WINDUP_SHIFT);
    // The order does not matter, since a state with two of these bits has been refused.
    if ((f & THROWN) != 0)
        state = STATE_THROWN;
    else if ((f & FOLLOWING) != 0)
        state = STATE_FOLLOW;
    else if ((f & FIGHTING) != 0)
        state = STATE_COMBAT;
    else
        state = STATE_STAY;

    // Carrying: the client's owner holds its dog exactly while the authority's does.
    const bool carried = (f & CARRIED) != 0;
    if (!carried && isHeld()) {
        if (const auto carrier = std::dynamic_pointer_cast<Player>(pickedUpBy.lock())) {
            // Each slot is emptied only if it holds this very dog, so another unit the carrier has
            // taken up stays in hand.
            if (carrier->heldUnit.get() == this)
                carrier->heldUnit.reset();
            if (carrier->carriedUnit.get() == this)
                carrier->carriedUnit.reset();
        }
        pickedUpBy.reset();
        collidesWithTiles = true;
        collidesWithEntities = true;
    } else if (carried && !isHeld()) {
        if (const std::shared_ptr<Player> player = owner.lock()) {
            // A client's owner who already holds something else keeps it; the dog is then left
            // uncarried until a later state finds the hands free.
            if (player->heldUnit && player->heldUnit.get() != this) {
                LOG(L_DEBUG) << "PetDog::setEntityState"
                             << ": the owner holds something else; the dog is not carried here";
            } else {
                const std::shared_ptr<PetDog> self = std::static_pointer_cast<PetDog>(shared_from_this());
                player->heldUnit = self;
                setPickedUp(player);
                // Measured from where the two stand now, so the dog is held at its present
                // distance from the owner.
                player->holdOffset = getCenter() - player->getCenter();
            }
        }
    }

    recallTimer = static_cast<std::int32_t>(received.flags3);
    // Cleared first, so that an id which is -1, unknown or not a unit's leaves no target rather
    // than the last one.
    lastTarget.reset();
    const auto targetId = static_cast<std::int32_t>(received.flags4);
    if (targetId != -1 && level != nullptr)
        lastTarget = std::dynamic_pointer_cast<Unit>(level->getEntityByNetId(targetId));
}

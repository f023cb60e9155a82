/*
 * Turns one game event into bits and back. Writer and reader branch on the kind alone and must
 * name the same fields in the same order and widths: the message carries no field marks, so a
 * mismatch would shift whatever is read after it.
 */
#include "net/GameEventWire.h"

#include "level/NetGameEvent.h"
#include "net/wire/Message.h"

#include <bit>
#include <cstdint>

namespace {

bool isCombatText(std::int32_t kind)
{
    return kind == NetGameEvent::COMBAT_TEXT_ON_ENTITY || kind == NetGameEvent::COMBAT_TEXT;
}

} // namespace

void writeGameEvent(Message& message, const NetGameEvent& event)
{
    message.writeBits(event.kind, NetGameEvent::KIND_BITS);
    if (isCombatText(event.kind)) {
        // The float's bit pattern travels, so the coordinate arrives exactly; 1.0f goes out as
        // 0x3F800000.
        message.writeBits(std::bit_cast<std::int32_t>(event.x), 32);
        message.writeBits(std::bit_cast<std::int32_t>(event.y), 32);
        if (event.kind == NetGameEvent::COMBAT_TEXT_ON_ENTITY)
            message.writeBits(event.entityNetId, 32);
        message.writeString(event.text);
        message.writeBits(event.textStyle, NetGameEvent::STYLE_BITS);
        message.writeBits(event.flagA ? 1 : 0, 1);
        message.writeBits(event.flagB ? 1 : 0, 1);
    } else if (event.kind == NetGameEvent::WEAPON_DEALT_DAMAGE) {
        message.writeBits(event.valueA, 8);
        message.writeBits(event.valueB, 8);
        message.writeBits(event.flag ? 1 : 0, 1);
        message.writeBits(event.amount, 32);
    }
}

bool readGameEvent(Message& message, NetGameEvent& event)
{
    // Starts from defaults, so a reused event keeps no text or amount from an earlier kind that
    // this one does not carry.
    event = NetGameEvent();
    event.kind = message.readBits(NetGameEvent::KIND_BITS);
    if (isCombatText(event.kind)) {
        event.x = std::bit_cast<float>(message.readBits(32));
        event.y = std::bit_cast<float>(message.readBits(32));
        if (event.kind == NetGameEvent::COMBAT_TEXT_ON_ENTITY)
            event.entityNetId = message.readBits(32);
        event.text = message.readString();
        event.textStyle = message.readBits(NetGameEvent::STYLE_BITS);
        event.flagA = message.readBits(1) != 0;
        event.flagB = message.readBits(1) != 0;
    } else if (event.kind == NetGameEvent::WEAPON_DEALT_DAMAGE) {
        event.valueA = static_cast<std::uint8_t>(message.readBits(8));
        event.valueB = static_cast<std::uint8_t>(message.readBits(8));
        event.flag = message.readBits(1) != 0;
        event.amount = message.readBits(32);
    }
    // Checked once, after the last read; on false the event may be partly filled and should not be
    // used.
    return !message.overflowed();
}

/*
 * Codes the state of an entity as the difference from an earlier state and reads it back. Writing
 * and measuring share the template writeRecord, which puts its fields either into a message or
 * into a bit count, so deltaEntityBits follows each choice writeDeltaEntity makes. All of them
 * walk the same field numbers, so FIELD_WIDTH, fieldBits and setFieldBits must agree on the order.
 * The reader has to pass the same base state the writer used, because unchanged fields are taken
 * from it. The entity number leads each record and is read by the caller, which hands it to
 * readDeltaEntity.
 */
#include "net/Snapshot.h"

#include "base/Log.h"
#include "net/wire/Message.h"

#include <bit>
#include <cmath>

namespace {

// Width of each delta-table field; 0 is the float coding.
constexpr int32_t FIELD_WIDTH[Snapshot::FIELD_COUNT] = { 0, 0, 0, 0, 32, 32, 32, 32, 32, 32, 32, 32, 8, 8, 8, 32 };

// Floats whose value is an integer t with t + FLOAT_INT_BIAS in 0..8191 go in FLOAT_INT_BITS bits.
constexpr int32_t FLOAT_INT_BITS = 13;
// The bias makes negative numbers fit an unsigned field: -4096 travels as 0, 100 as 4196 and 4095
// as 8191.
constexpr int32_t FLOAT_INT_BIAS = 4096;

// The bit pattern of one field of the delta table.
uint32_t fieldBits(const EntityState& s, int32_t index)
{
    switch (index) {
    case 0:
        return std::bit_cast<uint32_t>(s.x);
    case 1:
        return std::bit_cast<uint32_t>(s.y);
    case 2:
        return std::bit_cast<uint32_t>(s.dx);
    case 3:
        return std::bit_cast<uint32_t>(s.dy);
    case 4:
        return s.flags;
    case 5:
        return s.flags2;
    case 6:
        return s.flags3;
    case 7:
        // A float, but its width in the table is 32 and not 0, so it travels as its plain pattern
        // and not in the short float coding.
        return std::bit_cast<uint32_t>(s.hp);
    case 8:
        return s.statusEffectFlags;
    case 9:
        return s.flags4;
    case 10:
        return s.flags5;
    case 11:
        return s.flags6;
    case 12:
        return s.owner;
    case 13:
        return static_cast<uint32_t>(s.type);
    case 14:
        return s.specialFlags;
    default:
        return s.statusEffectFlags2;
    }
}

void setFieldBits(EntityState& s, int32_t index, uint32_t bits)
{
    switch (index) {
    case 0:
        s.x = std::bit_cast<float>(bits);
        break;
    case 1:
        s.y = std::bit_cast<float>(bits);
        break;
    case 2:
        s.dx = std::bit_cast<float>(bits);
        break;
    case 3:
        s.dy = std::bit_cast<float>(bits);
        break;
    case 4:
        s.flags = bits;
        break;
    case 5:
        s.flags2 = bits;
        break;
    case 6:
        s.flags3 = bits;
        break;
    case 7:
        s.hp = std::bit_cast<float>(bits);
        break;
    case 8:
        s.statusEffectFlags = bits;
        break;
    case 9:
        s.flags4 = bits;
        break;
    case 10:
        s.flags5 = bits;
        break;
    case 11:
        s.flags6 = bits;
        break;
    case 12:
        s.owner = static_cast<uint8_t>(bits);
        break;
    case 13:
        s.type = static_cast<int32_t>(bits & 0xffu);
        break;
    case 14:
        s.specialFlags = static_cast<uint8_t>(bits);
        break;
    default:
        s.statusEffectFlags2 = bits;
        break;
    }
}

// The field's bits as they travel: an 8-bit field keeps its low 8 bits.
uint32_t wireBits(const EntityState& s, int32_t index)
{
    // States are compared in this form too, so a change that would be lost in 8 bits is not sent
    // as one: types 0 and 256 both give 0 and count as equal.
    const uint32_t bits = fieldBits(s, index);
    return FIELD_WIDTH[index] == 8 ? (bits & 0xffu) : bits;
}

// Where a record goes: a message, or a count of the bits it would take there (the Huffman code of a byte does not
// depend on where it lands, so the count is exact).
struct MessageSink {
    Message& message;
    void put(int32_t value, int32_t bits) { message.writeBits(value, bits); }
};
struct BitCounter {
    int32_t bits = 0;
    void put(int32_t value, int32_t width) { bits += Message::codedLength(value, width); }
};

// Three forms, told apart by their leading bits: 0 alone for zero, 1 0 and 13 bits for a small
// whole number, 1 1 and the pattern for the rest. Before coding that is 1, 15 or 34 bits.
template <class Sink> void writeFloat(Sink& out, uint32_t bits)
{
    if (bits == 0) {
        out.put(0, 1);
        return;
    }
    out.put(1, 1);
    const float value = std::bit_cast<float>(bits);
    // A whole number in range whose pattern survives the trip (so -0.0 goes as its pattern).
    if (std::isfinite(value) && std::trunc(value) == value && value >= -FLOAT_INT_BIAS && value < FLOAT_INT_BIAS) {
        // The range was tested first, so the conversion to an integer is well defined.
        const int32_t t = static_cast<int32_t>(value);
        if (std::bit_cast<uint32_t>(static_cast<float>(t)) == bits) {
            out.put(0, 1);
            out.put(t + FLOAT_INT_BIAS, FLOAT_INT_BITS);
            return;
        }
    }
    out.put(1, 1);
    out.put(static_cast<int32_t>(bits), 32);
}

// The record of one entity (see Snapshot::writeDeltaEntity); `to` is given.
template <class Sink> void writeRecord(Sink& out, const EntityState* from, const EntityState& to)
{
    // Without a base state, every field is treated as changed and the full record is written.
    const int32_t lastChanged = from ? Snapshot::lastChangedField(*from, to) : Snapshot::FIELD_COUNT;
    out.put(to.number, Snapshot::NUMBER_BITS);
    // This bit is 1 in the record of a removed entity, which ends there.
    out.put(0, 1);
    // An unchanged entity costs its number and two 0 bits.
    if (lastChanged == 0) {
        out.put(0, 1);
        return;
    }
    out.put(1, 1);
    out.put(lastChanged, 8);
    for (int32_t i = 0; i < lastChanged; ++i) {
        const uint32_t bits = wireBits(to, i);
        // Fields before the last changed one may be unchanged themselves and then take a single 0
        // bit.
        if (from && wireBits(*from, i) == bits) {
            out.put(0, 1);
            continue;
        }
        out.put(1, 1);
        if (FIELD_WIDTH[i] == 0) {
            writeFloat(out, bits);
        } else if (bits == 0) {
            out.put(0, 1);
        } else {
            out.put(1, 1);
            out.put(static_cast<int32_t>(bits), FIELD_WIDTH[i]);
        }
    }
}

// Undoes writeFloat: after the bits 1 and 0, a value of 4196 gives 100.0 again.
uint32_t readFloat(Message& message)
{
    if (message.readBits(1) == 0)
        return 0;
    if (message.readBits(1) == 0)
        return std::bit_cast<uint32_t>(static_cast<float>(message.readBits(FLOAT_INT_BITS) - FLOAT_INT_BIAS));
    return static_cast<uint32_t>(message.readBits(32));
}

} // namespace

Snapshot::Snapshot()
    : entities(MAX_ENTITIES)
{
}

void Snapshot::clear()
{
    for (EntityState& state : entities)
        state = EntityState();
    count = 0;
    valid = false;
    serverTime = 0;
    frame = NEVER_USED;
    deltaFrame = 0;
    floor = 0;
}

// Searches from the end and returns the index plus one, so that 0 can mean no difference. If only
// hp, field 7, differs, the result is 8, and the record holds seven 0 bits before it.
int32_t Snapshot::lastChangedField(const EntityState& from, const EntityState& to)
{
    for (int32_t i = FIELD_COUNT - 1; i >= 0; --i)
        if (wireBits(from, i) != wireBits(to, i))
            return i + 1;
    return 0;
}

void Snapshot::writeDeltaEntity(Message& message, const EntityState* from, const EntityState* to)
{
    if (!from && !to) {
        LOG(L_DEBUG) << "writeDeltaEntity. from == to == nullptr.";
        return;
    }
    // A base without a new state means the entity is gone: only its number and a 1 bit are
    // written.
    if (!to) {
        message.writeBits(from->number, NUMBER_BITS);
        message.writeBits(1, 1);
        return;
    }
    if (to->number < 0 || to->number > MAX_ENTITIES - 1) {
        LOG(L_ERROR) << "Snapshot::writeDeltaEntity: Bad entity number: " << to->number;
    }

    MessageSink sink { message };
    writeRecord(sink, from, *to);
}

// Has the same branches as writeDeltaEntity but needs no message. With both states null it returns
// 0, as nothing would be written.
int32_t Snapshot::deltaEntityBits(const EntityState* from, const EntityState* to)
{
    BitCounter counter;
    if (to) {
        writeRecord(counter, from, *to);
    } else if (from) {
        counter.put(from->number, NUMBER_BITS);
        counter.put(1, 1);
    }
    return counter.bits;
}

bool Snapshot::readDeltaEntity(Message& message, const EntityState* from, EntityState& to, int32_t number)
{
    if (number > MAX_ENTITIES - 1 || number < 0) {
        LOG(L_ERROR) << "readDeltaEntity(...) - Bad number: " << number;
        return false;
    }
    if (message.readBits(1) == 1) {
        // Only the number marks the removal; the other fields of `to` stay as they were, so the
        // caller has to test for END_OF_LIST first.
        to.number = END_OF_LIST;
        return true;
    }
    // This pointer is not part of the record, so it is carried over from the base.
    to.local = from ? from->local : nullptr;

    if (message.readBits(1) == 1) {
        const int32_t lastChanged = message.readBits(8);
        // A count above FIELD_COUNT cannot come from writeRecord, so reading stops before the rest
        // is misread.
        if (lastChanged > FIELD_COUNT) {
            LOG(L_ERROR) << "readDeltaEntity(...) - Bad field count: " << lastChanged << " for number " << number;
            return false;
        }
        const EntityState none;
        const EntityState& base = from ? *from : none;
        to.number = number;
        // Runs over all fields, not only up to lastChanged, because those past it must still be
        // copied from the base.
        for (int32_t i = 0; i < FIELD_COUNT; ++i) {
            uint32_t bits = fieldBits(base, i);
            if (i < lastChanged && message.readBits(1) == 1) {
                if (FIELD_WIDTH[i] == 0)
                    bits = readFloat(message);
                else if (message.readBits(1) == 0)
                    bits = 0;
                else
                    bits = static_cast<uint32_t>(message.readBits(FIELD_WIDTH[i]));
            }
            setFieldBits(to, i, bits);
        }
        return true;
    }

    // No field changed, so the whole base is copied. The number is set afterwards, since the copy
    // overwrites it.
    if (from) {
        to = *from;
        to.number = number;
        return true;
    }
    // A record that says nothing changed has no meaning without a base, so the read fails.
    LOG(L_CLIENT) << "from == nullptr. to\t[" << number << "] - " << entityTypeIdentifier(to.type);
    LOG(L_ERROR) << " from == nullptr! Returning...";
    return false;
}

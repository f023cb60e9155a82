#pragma once

#include "entity/EntityState.h"

#include <cstdint>
#include <vector>

class Message;

// What the server sent one client in one game update (or what a client decoded from one): the replicated entity
// states sorted by ascending number, and the frame they belong to. Both sides keep a ring of
// ClientData::SNAPSHOT_COUNT of them, indexed by frame number modulo the ring size.
//
// The entity list of an update is a run of entity records ended by the number END_OF_LIST (10 bits). One record,
// every field in Huffman mode: the number (10 bits), a removed bit; when not removed a delta bit; with a delta
// the count of fields that follow (lastChanged, 8 bits) and for each of the first lastChanged fields of the
// delta table (see FIELD_COUNT) a changed bit and, when changed, the new value (see writeDeltaEntity). Fields
// past lastChanged, and fields whose changed bit is 0, keep the base state's value. A delta is only decodable
// against the same base state the writer used; a new entity is written against none, with every field.
class Snapshot {
public:
    // Entity states a snapshot holds; numbers run from 0 to MAX_ENTITIES - 1.
    static constexpr int32_t MAX_ENTITIES = 1023;
    // On the wire: the number of a removed entity, and the number that ends the entity list.
    static constexpr int32_t END_OF_LIST = 1023;
    static constexpr int32_t NUMBER_BITS = 10;
    // The frame of a snapshot that was never used.
    static constexpr int32_t NEVER_USED = 2147483647;
    // The transmitted fields of an EntityState, in wire order: x, y, dx, dy (floats), flags, flags2, flags3,
    // hp (its 32-bit pattern), statusEffectFlags, flags4, flags5, flags6 (32 bits), owner, type, specialFlags
    // (their low 8 bits; they read back as 0 to 255), statusEffectFlags2 (32 bits).
    static constexpr int32_t FIELD_COUNT = 16;

    // MAX_ENTITIES default states (number -1), count 0, not valid, frame NEVER_USED, everything else 0.
    Snapshot();
    // Back to the state of a new snapshot, without giving the entity slots back.
    void clear();

    std::vector<EntityState> entities;
    // Slots in use, from the start of `entities`.
    int32_t count = 0;
    bool valid = false;
    int64_t serverTime = 0;
    int32_t frame = NEVER_USED;
    // The client's record of the frame it was decoded against (-1 for a full update).
    int32_t deltaFrame = 0;
    // The level's floor number when the server wrote it.
    int32_t floor = 0;

    // Writes one entity record of the entity list.
    //  - Neither state: logs DEBUG "writeDeltaEntity. from == to == nullptr." and writes nothing.
    //  - Only `from` (the entity left the snapshot): from's number, then removed = 1.
    //  - With `to`: a number outside 0..1022 is logged as an ERROR and written all the same (its low 10 bits).
    //    Against `from`, an entity whose fields all have the same bits costs the number and two zero bits;
    //    without `from` (new to the client) every field counts as changed.
    // A changed integer field is 1, then 0 for a value 0, else 1 and the value in the field's width. A changed
    // float is 1, then 0 for 0.0, else 1 and either 0 and t + 4096 in 13 bits (t an integer from -4096 to 4095)
    // or 1 and its 32-bit pattern.
    static void writeDeltaEntity(Message& message, const EntityState* from, const EntityState* to);
    // The bits writeDeltaEntity takes for the same states (0 for neither), wherever in a message it writes them.
    static int32_t deltaEntityBits(const EntityState* from, const EntityState* to);
    // Reads one entity record whose number the caller has read already, against the base state `from` (null
    // for none), into `to`. A removed record sets to.number to END_OF_LIST. False, with an ERROR line, for a
    // number above 1022, a field count above FIELD_COUNT, and a record without a delta and without a base (it
    // says "unchanged" about nothing). The caller checks message.overflowed() as for every read.
    static bool readDeltaEntity(Message& message, const EntityState* from, EntityState& to, int32_t number);
    // 1 + the highest delta-table index whose field differs between the two states (bit patterns compared);
    // 0 when they are the same.
    static int32_t lastChangedField(const EntityState& from, const EntityState& to);
};

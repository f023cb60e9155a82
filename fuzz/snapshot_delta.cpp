// Reads an entity list from received bytes the way a client merges a game update with its base snapshot: numbers
// of 10 bits until 1023, each record read against the base state of the same number (or against none for a new
// one). Whatever the bytes say, the reader stays inside its tables, refuses what it cannot decode and never
// produces more states than a snapshot holds; every state it accepts writes and reads back the same.
//
// Input: the message bytes as they follow the channel header.
#include "base/Log.h"
#include "net/Snapshot.h"
#include "net/wire/Message.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A failed check names its line before the abort, so a finding says which promise it broke.
void checkAt(bool ok, int line)
{
    if (!ok) {
        std::fprintf(stderr, "snapshot_delta: the check on line %d failed\n", line);
        std::abort();
    }
}
#define check(ok) checkAt((ok), __LINE__)

// A fixed base: every fourth number, with fields that exercise each coding.
const Snapshot& baseSnapshot()
{
    static Snapshot base = [] {
        Snapshot s;
        for (int32_t n = 0; n < Snapshot::MAX_ENTITIES; n += 4) {
            EntityState& e = s.entities[static_cast<size_t>(s.count++)];
            e.number = n;
            e.type = n % 126;
            e.x = static_cast<float>(n) * 1.5f;
            e.y = static_cast<float>(n % 7);
            e.flags = static_cast<uint32_t>(n) * 2654435761u;
            e.owner = static_cast<uint8_t>(n);
            e.hp = 3.25f;
            e.statusEffectFlags2 = n % 3 == 0 ? 0x80000000u : 0u;
        }
        return s;
    }();
    return base;
}

bool sameBits(const EntityState& a, const EntityState& b)
{
    Message one(256);
    Message two(256);
    Snapshot::writeDeltaEntity(one, nullptr, &a);
    Snapshot::writeDeltaEntity(two, nullptr, &b);
    return one.getBitCursor() == two.getBitCursor()
        && std::memcmp(one.getData(), two.getData(), static_cast<size_t>(one.getSize())) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = L_GAME;
    Message::buildHuffmanTree();
    const Snapshot& base = baseSnapshot();
    Message in(data, static_cast<int32_t>(size));
    Snapshot out;
    int32_t oldIndex = 0;
    int32_t produced = 0;
    for (int32_t records = 0; records <= Snapshot::MAX_ENTITIES; ++records) {
        const int32_t number = in.readBits(Snapshot::NUMBER_BITS);
        if (in.overflowed() || number == Snapshot::END_OF_LIST)
            break;
        while (oldIndex < base.count && base.entities[static_cast<size_t>(oldIndex)].number < number)
            ++oldIndex;
        const EntityState* from = oldIndex < base.count && base.entities[static_cast<size_t>(oldIndex)].number == number
            ? &base.entities[static_cast<size_t>(oldIndex)]
            : nullptr;
        // A list that names more entities than a snapshot holds is refused there, as the client refuses it.
        if (produced == Snapshot::MAX_ENTITIES)
            break;
        EntityState& to = out.entities[static_cast<size_t>(produced)];
        if (!Snapshot::readDeltaEntity(in, from, to, number))
            break;
        if (in.overflowed())
            break;
        if (to.number == Snapshot::END_OF_LIST)
            continue;
        check(to.number == number);
        check(to.type >= 0 && to.type <= 255);
        // What was accepted travels again unchanged.
        Message again(256);
        Snapshot::writeDeltaEntity(again, from, &to);
        check(!again.overflowed());
        Message back(again.getData(), again.getSize());
        back.readBits(32, true);
        back.readBits(32, true);
        check(back.readBits(Snapshot::NUMBER_BITS) == number);
        EntityState copy;
        check(Snapshot::readDeltaEntity(back, from, copy, number));
        check(!back.overflowed());
        check(sameBits(copy, to));
        ++produced;
    }
    return 0;
}

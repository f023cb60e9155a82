// A four-player fight as the game update sends it: 300 replicated entities (4 players, 96 monsters walking or
// flying, 50 projectiles in flight, 150 items lying still) coded as a delta against the snapshot of the previous
// update (three game steps earlier), and read back. The counters give the delta's size, the same snapshot sent in
// full, zlib's deflate of the full snapshot's raw records, and the bytes per second one client receives at 20
// updates a second (channel and update headers included).
#include "base/Log.h"
#include "net/Snapshot.h"
#include "net/wire/Message.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <bit>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t PLAYERS = 4;
constexpr int32_t MONSTERS = 96;
constexpr int32_t PROJECTILES = 50;
constexpr int32_t ITEMS = 150;
constexpr int32_t ENTITIES = PLAYERS + MONSTERS + PROJECTILES + ITEMS;
constexpr int32_t UPDATES_PER_SECOND = 20;
constexpr int32_t STEPS_PER_UPDATE = 3;
// The channel header and the update's header fields (type, distance, clock, flags, gold, experience, level,
// scene) before the entity list, and the item-event section of four players without events.
constexpr int32_t OVERHEAD_BYTES = 8 + 14 + 2;

struct Fight {
    std::vector<EntityState> previous;
    std::vector<EntityState> current;
};

uint32_t next(uint32_t& seed, uint32_t range)
{
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
}

// The fight at one moment, and three game steps later.
const Fight& fight()
{
    static const Fight f = [] {
        Fight out;
        uint32_t seed = 4242;
        for (int32_t n = 0; n < ENTITIES; ++n) {
            EntityState s;
            s.number = n;
            if (n < PLAYERS) {
                s.type = 0;
                s.owner = static_cast<uint8_t>(n);
                s.hp = 80.f + static_cast<float>(next(seed, 40));
                s.flags = 0x100u | next(seed, 16);
                s.flags2 = next(seed, 1u << 20);
            } else if (n < PLAYERS + MONSTERS) {
                s.type = 10 + static_cast<int32_t>(next(seed, 40));
                s.hp = static_cast<float>(5 + next(seed, 60));
                s.flags = next(seed, 8);
                s.statusEffectFlags = next(seed, 10) == 0 ? 1u << next(seed, 32) : 0u;
                s.specialFlags = next(seed, 10) == 0 ? 3 : 1;
                s.owner = 1;
            } else if (n < PLAYERS + MONSTERS + PROJECTILES) {
                s.type = 85;
                s.owner = static_cast<uint8_t>(next(seed, PLAYERS + MONSTERS));
                s.flags = next(seed, 30);
            } else {
                s.type = 89;
                s.flags = next(seed, 232);
                s.flags2 = next(seed, 100);
            }
            s.x = static_cast<float>(next(seed, 4000)) * 0.5f;
            s.y = static_cast<float>(next(seed, 1200));
            out.previous.push_back(s);
        }
        out.current = out.previous;
        for (int32_t n = 0; n < ENTITIES; ++n) {
            EntityState& before = out.previous[static_cast<size_t>(n)];
            EntityState& s = out.current[static_cast<size_t>(n)];
            if (n < PLAYERS + MONSTERS) {
                // Walking on the ground (a third of the monsters fly), a few changing direction or animation.
                const bool flying = n >= PLAYERS && n % 3 == 0;
                before.dx = static_cast<float>(static_cast<int32_t>(next(seed, 5)) - 2) * 0.75f;
                before.dy = flying ? 0.3f : 0.f;
                s.dx = next(seed, 8) == 0 ? -before.dx : before.dx;
                s.dy = before.dy;
                s.x = before.x + before.dx * STEPS_PER_UPDATE;
                s.y = before.y + before.dy * STEPS_PER_UPDATE;
                if (next(seed, 4) == 0)
                    s.flags2 = before.flags2 + 1;
                if (next(seed, 20) == 0)
                    s.hp = before.hp - 3.f;
            } else if (n < PLAYERS + MONSTERS + PROJECTILES) {
                before.dx = (next(seed, 2) ? 1.f : -1.f) * (4.f + static_cast<float>(next(seed, 40)) * 0.1f);
                before.dy = static_cast<float>(next(seed, 100)) * 0.013f - 0.5f;
                s.dx = before.dx;
                s.dy = before.dy + 0.16f * STEPS_PER_UPDATE;
                s.x = before.x + before.dx * STEPS_PER_UPDATE;
                s.y = before.y + before.dy * STEPS_PER_UPDATE;
            }
        }
        return out;
    }();
    return f;
}

// The entity list of an update: every state against its base (or against none), then the end of the list.
void writeList(Message& out, const std::vector<EntityState>* base, const std::vector<EntityState>& states)
{
    for (size_t i = 0; i < states.size(); ++i)
        Snapshot::writeDeltaEntity(out, base ? &(*base)[i] : nullptr, &states[i]);
    out.writeBits(Snapshot::END_OF_LIST, Snapshot::NUMBER_BITS);
}

bool readList(Message& in, const std::vector<EntityState>* base, std::vector<EntityState>& states)
{
    size_t i = 0;
    for (;;) {
        const int32_t number = in.readBits(Snapshot::NUMBER_BITS);
        if (number == Snapshot::END_OF_LIST || in.overflowed() || i == states.size())
            break;
        if (!Snapshot::readDeltaEntity(in, base ? &(*base)[i] : nullptr, states[i], number))
            return false;
        ++i;
    }
    return !in.overflowed() && i == states.size();
}

int32_t listBytes(const std::vector<EntityState>* base, const std::vector<EntityState>& states)
{
    Message out(Snapshot::MAX_ENTITIES * 100);
    writeList(out, base, states);
    return (out.getBitCursor() - Message::HEADER_BITS + 7) / 8;
}

// The full snapshot's records as plain bytes: number, then the 16 fields of 32 bits.
std::vector<uint8_t> rawRecords(const std::vector<EntityState>& states)
{
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    for (const EntityState& s : states) {
        put(static_cast<uint32_t>(s.number), 2);
        for (float f : { s.x, s.y, s.dx, s.dy })
            put(std::bit_cast<uint32_t>(f), 4);
        for (uint32_t w : { s.flags, s.flags2, s.flags3, std::bit_cast<uint32_t>(s.hp), s.statusEffectFlags, s.flags4,
                 s.flags5, s.flags6 })
            put(w, 4);
        put(s.owner, 1);
        put(static_cast<uint32_t>(s.type), 1);
        put(s.specialFlags, 1);
        put(s.statusEffectFlags2, 4);
    }
    return out;
}

uLong deflatedBytes(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> out(compressBound(raw.size()));
    uLongf size = static_cast<uLongf>(out.size());
    compress2(out.data(), &size, raw.data(), raw.size(), Z_DEFAULT_COMPRESSION);
    return size;
}

void sizes(benchmark::State& state)
{
    const Fight& f = fight();
    const int32_t delta = listBytes(&f.previous, f.current);
    state.counters["deltaBytes"] = delta;
    state.counters["fullBytes"] = listBytes(nullptr, f.current);
    state.counters["zlibFullBytes"] = static_cast<double>(deflatedBytes(rawRecords(f.current)));
    state.counters["rawFullBytes"] = static_cast<double>(rawRecords(f.current).size());
    state.counters["clientBytesPerSecond"] = (delta + OVERHEAD_BYTES) * UPDATES_PER_SECOND;
}

void BM_SnapshotDeltaEncode(benchmark::State& state)
{
    Message::buildHuffmanTree();
    const Fight& f = fight();
    for (auto _ : state) {
        Message out(16384);
        writeList(out, &f.previous, f.current);
        benchmark::DoNotOptimize(out.getData());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ENTITIES);
    sizes(state);
}
BENCHMARK(BM_SnapshotDeltaEncode);

void BM_SnapshotDeltaDecode(benchmark::State& state)
{
    Message::buildHuffmanTree();
    const Fight& f = fight();
    Message written(16384);
    writeList(written, &f.previous, f.current);
    std::vector<EntityState> read(f.current.size());
    for (auto _ : state) {
        Message in(written.getData(), written.getSize());
        in.readBits(32, true);
        in.readBits(32, true);
        if (!readList(in, &f.previous, read))
            state.SkipWithError("the delta did not read back");
        benchmark::DoNotOptimize(read.data());
    }
    for (size_t i = 0; i < read.size(); ++i)
        if (std::memcmp(&read[i].x, &f.current[i].x, sizeof(float) * 4) != 0 || read[i].flags2 != f.current[i].flags2)
            state.SkipWithError("decoded states differ");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ENTITIES);
    sizes(state);
}
BENCHMARK(BM_SnapshotDeltaDecode);

void BM_SnapshotFullEncode(benchmark::State& state)
{
    Message::buildHuffmanTree();
    const Fight& f = fight();
    for (auto _ : state) {
        Message out(32768);
        writeList(out, nullptr, f.current);
        benchmark::DoNotOptimize(out.getData());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ENTITIES);
}
BENCHMARK(BM_SnapshotFullEncode);

void BM_ZlibDeflateFullSnapshot(benchmark::State& state)
{
    const std::vector<uint8_t> raw = rawRecords(fight().current);
    for (auto _ : state)
        benchmark::DoNotOptimize(deflatedBytes(raw));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ENTITIES);
}
BENCHMARK(BM_ZlibDeflateFullSnapshot);

} // namespace

// A four-player fight as the game update sends it: 300 replicated entities (4 players, 96 monsters walking or
// flying, 50 projectiles in flight, 150 items lying still) coded as a delta against the snapshot of the previous
// update (three game steps earlier), and read back. The counters give the delta's size, the same snapshot sent in
// full, zlib's deflate of the full snapshot's raw records, and the bytes per second one client receives at 20
// updates a second (channel and update headers included) when every entity of both snapshots is written.
//
// The stream benchmarks play the same fight on for two seconds (40 updates) and send it to the client of the
// first player: once with every entity of both snapshots written against the update before (the "every record"
// figure), once as the server's entity list writes it (only what changed, far entities on their turn and in
// whole pixels), with the client's acknowledgement arriving before the next update or the given number of
// updates later. Their counters: the bytes per second the client receives, the records per update, and how far
// (in pixels) the client's copy of a far entity strayed from the server's state at worst; a near entity that
// does not arrive exactly stops the benchmark with an error.
#include "base/Log.h"
#include "net/EntityListWriter.h"
#include "net/Snapshot.h"
#include "net/wire/Message.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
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

// Three game steps of the fight: walkers walk (a few turn round or change their animation or lose health), the
// projectiles fly and fall, the items lie still.
std::vector<EntityState> stepFight(const std::vector<EntityState>& before, uint32_t& seed)
{
    std::vector<EntityState> after = before;
    for (int32_t n = 0; n < ENTITIES; ++n) {
        const EntityState& b = before[static_cast<size_t>(n)];
        EntityState& s = after[static_cast<size_t>(n)];
        if (n < PLAYERS + MONSTERS) {
            if (next(seed, 8) == 0)
                s.dx = -b.dx;
            s.x = b.x + s.dx * STEPS_PER_UPDATE;
            s.y = b.y + s.dy * STEPS_PER_UPDATE;
            if (next(seed, 4) == 0)
                s.flags2 = b.flags2 + 1;
            if (next(seed, 20) == 0)
                s.hp = b.hp - 3.f;
        } else if (n < PLAYERS + MONSTERS + PROJECTILES) {
            s.dy = b.dy + 0.16f * STEPS_PER_UPDATE;
            s.x = b.x + b.dx * STEPS_PER_UPDATE;
            s.y = b.y + b.dy * STEPS_PER_UPDATE;
        }
    }
    return after;
}

constexpr int32_t STREAM_UPDATES = 40;

// The fight's states at each update of the stream.
const std::vector<std::vector<EntityState>>& stream()
{
    static const std::vector<std::vector<EntityState>> states = [] {
        std::vector<std::vector<EntityState>> out { fight().previous, fight().current };
        uint32_t seed = 777;
        while (static_cast<int32_t>(out.size()) <= STREAM_UPDATES)
            out.push_back(stepFight(out.back(), seed));
        return out;
    }();
    return states;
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

// The client's side of the stream: the entity list read against the base it names (the update that many
// updates back), the result kept as the next bases.
bool readMerged(Message& in, const std::vector<EntityState>* base, std::vector<EntityState>& out)
{
    out.clear();
    size_t oldIndex = 0;
    for (;;) {
        const int32_t number = in.readBits(Snapshot::NUMBER_BITS);
        if (in.overflowed())
            return false;
        if (number == Snapshot::END_OF_LIST)
            break;
        while (base && oldIndex < base->size() && (*base)[oldIndex].number < number)
            out.push_back((*base)[oldIndex++]);
        const EntityState* from = nullptr;
        if (base && oldIndex < base->size() && (*base)[oldIndex].number == number)
            from = &(*base)[oldIndex++];
        EntityState to;
        if (!Snapshot::readDeltaEntity(in, from, to, number) || in.overflowed())
            return false;
        if (to.number != Snapshot::END_OF_LIST)
            out.push_back(to);
    }
    while (base && oldIndex < base->size())
        out.push_back((*base)[oldIndex++]);
    return true;
}

struct StreamFigures {
    int64_t listBytes = 0;
    int64_t records = 0;
    float farStray = 0.f;
    bool nearExact = true;
    bool decoded = true;
};

// Sends the stream to the client of player 0, every update after the first coded against the update the
// client acknowledged `ackLag` updates before the previous one; byRelevance picks the server's entity list,
// else every entity of both snapshots is written.
StreamFigures sendStream(bool byRelevance, int32_t ackLag)
{
    const std::vector<std::vector<EntityState>>& states = stream();
    StreamFigures figures;
    EntityListWriter writer;
    // The server's and the client's records of the updates, newest last.
    std::deque<Snapshot> serverSide;
    std::deque<std::vector<EntityState>> clientSide;
    std::vector<EntityRelevance> relevance(static_cast<size_t>(Snapshot::MAX_ENTITIES), EntityRelevance::NEAR);
    for (int32_t u = 0; u <= STREAM_UPDATES; ++u) {
        const std::vector<EntityState>& now = states[static_cast<size_t>(u)];
        const EntityState& viewer = now[0];
        for (int32_t n = PLAYERS; n < ENTITIES; ++n) {
            const EntityState& s = now[static_cast<size_t>(n)];
            relevance[static_cast<size_t>(n)]
                = EntityListWriter::relevanceOf(s.x, s.y, 16.f, 16.f, viewer.x + 8.f, viewer.y + 8.f);
        }
        const size_t baseBack = static_cast<size_t>(ackLag) + 1;
        const bool hasBase = serverSide.size() >= baseBack;
        const Snapshot* base = hasBase ? &serverSide[serverSide.size() - baseBack] : nullptr;
        const std::vector<EntityState>* clientBase = hasBase ? &clientSide[clientSide.size() - baseBack] : nullptr;

        Snapshot snap;
        std::copy(now.begin(), now.end(), snap.entities.begin());
        snap.count = ENTITIES;
        Message out(16384);
        if (byRelevance) {
            const EntityListWriter::Result r = writer.write(out, base, snap, u + 1, relevance, 16000 * 8);
            figures.records += u > 0 ? r.records : 0;
        } else {
            int32_t newIndex = 0;
            int32_t oldIndex = 0;
            const int32_t baseCount = base ? base->count : 0;
            while (newIndex < snap.count || oldIndex < baseCount) {
                const EntityState* to = newIndex < snap.count ? &snap.entities[static_cast<size_t>(newIndex)] : nullptr;
                const EntityState* from = oldIndex < baseCount ? &base->entities[static_cast<size_t>(oldIndex)] : nullptr;
                const int32_t newNum = to ? to->number : 99999;
                const int32_t oldNum = from ? from->number : 99999;
                Snapshot::writeDeltaEntity(out, oldNum <= newNum ? from : nullptr, newNum <= oldNum ? to : nullptr);
                newIndex += newNum <= oldNum ? 1 : 0;
                oldIndex += oldNum <= newNum ? 1 : 0;
                figures.records += u > 0 ? 1 : 0;
            }
            out.writeBits(Snapshot::END_OF_LIST, Snapshot::NUMBER_BITS);
        }
        if (u > 0)
            figures.listBytes += (out.getBitCursor() - Message::HEADER_BITS + 7) / 8;

        Message in(out.getData(), out.getSize());
        in.readBits(32, true);
        in.readBits(32, true);
        std::vector<EntityState> decoded;
        if (!readMerged(in, clientBase, decoded) || decoded.size() != now.size()) {
            figures.decoded = false;
            return figures;
        }
        for (size_t i = 0; i < decoded.size(); ++i) {
            const EntityState& truth = now[i];
            const EntityState& got = decoded[i];
            if (relevance[i] == EntityRelevance::NEAR) {
                figures.nearExact = figures.nearExact && got.x == truth.x && got.y == truth.y && got.dx == truth.dx
                    && got.dy == truth.dy && got.flags2 == truth.flags2 && got.hp == truth.hp;
            } else {
                figures.farStray = std::max(
                    figures.farStray, std::max(std::fabs(got.x - truth.x), std::fabs(got.y - truth.y)));
            }
        }
        serverSide.push_back(std::move(snap));
        clientSide.push_back(std::move(decoded));
        while (serverSide.size() > static_cast<size_t>(ackLag) + 2) {
            serverSide.pop_front();
            clientSide.pop_front();
        }
    }
    return figures;
}

void streamCounters(benchmark::State& state, const StreamFigures& f)
{
    state.counters["clientBytesPerSecond"]
        = static_cast<double>(f.listBytes) / STREAM_UPDATES * UPDATES_PER_SECOND + OVERHEAD_BYTES * UPDATES_PER_SECOND;
    state.counters["recordsPerUpdate"] = static_cast<double>(f.records) / STREAM_UPDATES;
    state.counters["farStrayPixels"] = f.farStray;
    if (!f.decoded)
        state.SkipWithError("an update did not read back");
    else if (!f.nearExact)
        state.SkipWithError("a near entity did not arrive exactly");
}

void BM_SnapshotStreamEveryRecord(benchmark::State& state)
{
    Message::buildHuffmanTree();
    StreamFigures f;
    for (auto _ : state)
        f = sendStream(false, static_cast<int32_t>(state.range(0)));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ENTITIES * STREAM_UPDATES);
    streamCounters(state, f);
}
BENCHMARK(BM_SnapshotStreamEveryRecord)->Arg(0)->Arg(4);

void BM_SnapshotStreamByRelevance(benchmark::State& state)
{
    Message::buildHuffmanTree();
    StreamFigures f;
    for (auto _ : state)
        f = sendStream(true, static_cast<int32_t>(state.range(0)));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ENTITIES * STREAM_UPDATES);
    streamCounters(state, f);
}
BENCHMARK(BM_SnapshotStreamByRelevance)->Arg(0)->Arg(4);

} // namespace

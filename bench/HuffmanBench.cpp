// The message coder against zlib's Huffman-only deflate on the same 16 KB of entity-state records, and a whole
// channel round trip of such a message in fragments over an in-memory line. Compare the figures of one run
// side by side.
#include "base/Log.h"
#include "net/wire/Message.h"
#include "net/wire/Netchan.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t PAYLOAD_BYTES = 16 * 1024;

void putWord(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t floatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Records like those of a game update: network id, kind, flags, position and velocity as float patterns,
// health, facing and animation frame; 24 bytes each. Positions are whole or half pixels, most entities stand
// still, health is mostly full.
const std::vector<uint8_t>& entityStates()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> out;
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t range) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % range;
        };
        for (uint32_t id = 1; out.size() + 24 <= PAYLOAD_BYTES; ++id) {
            putWord(out, id, 2);
            putWord(out, 10 + next(60), 1);
            putWord(out, next(4) == 0 ? next(256) : 0, 1);
            putWord(out, floatBits(static_cast<float>(next(4000)) * 0.5f), 4);
            putWord(out, floatBits(static_cast<float>(next(1200)) * 0.5f), 4);
            const bool moving = next(3) == 0;
            putWord(out, floatBits(moving ? static_cast<float>(next(17)) - 8.f : 0.f), 4);
            putWord(out, floatBits(moving ? static_cast<float>(next(9)) * 0.25f : 0.f), 4);
            putWord(out, next(5) == 0 ? next(300) : 300, 2);
            putWord(out, next(2), 1);
            putWord(out, next(12), 1);
        }
        while (out.size() < PAYLOAD_BYTES)
            out.push_back(0);
        return out;
    }();
    return bytes;
}

// Quiet logging for the measured loops (the channel logs every fragment at debug level).
struct QuietLog {
    int previous = Log::reportingLevel;
    QuietLog() { Log::reportingLevel = L_WARNING; }
    ~QuietLog() { Log::reportingLevel = previous; }
};

// The payload as 32-bit Huffman fields, the widest field a message writes.
void encodeInto(Message& out, const std::vector<uint8_t>& payload)
{
    for (size_t i = 0; i + 4 <= payload.size(); i += 4) {
        uint32_t word = 0;
        std::memcpy(&word, payload.data() + i, 4);
        out.writeBits(static_cast<int32_t>(word), 32);
    }
}

constexpr int32_t CODER_CAPACITY = 32768;

void BM_HuffmanEncode(benchmark::State& state)
{
    Message::buildHuffmanTree();
    const auto& payload = entityStates();
    int32_t coded = 0;
    for (auto _ : state) {
        Message out(CODER_CAPACITY);
        encodeInto(out, payload);
        coded = out.getSize();
        benchmark::DoNotOptimize(out.getData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
    state.counters["codedBytes"] = coded;
}
BENCHMARK(BM_HuffmanEncode);

void BM_HuffmanDecode(benchmark::State& state)
{
    const auto& payload = entityStates();
    Message written(CODER_CAPACITY);
    encodeInto(written, payload);
    std::vector<uint32_t> words(payload.size() / 4);
    for (auto _ : state) {
        Message in(written.getData(), written.getSize());
        in.readBits(32, true);
        in.readBits(32, true);
        for (uint32_t& w : words)
            w = static_cast<uint32_t>(in.readBits(32));
        benchmark::DoNotOptimize(words.data());
    }
    if (std::memcmp(words.data(), payload.data(), payload.size()) != 0)
        state.SkipWithError("decoded bytes differ");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_HuffmanDecode);

void BM_ZlibHuffmanOnlyDeflate(benchmark::State& state)
{
    const auto& payload = entityStates();
    z_stream stream {};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_HUFFMAN_ONLY);
    std::vector<uint8_t> out(deflateBound(&stream, payload.size()));
    uLong coded = 0;
    for (auto _ : state) {
        deflateReset(&stream);
        stream.next_in = const_cast<Bytef*>(payload.data());
        stream.avail_in = static_cast<uInt>(payload.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_FINISH);
        coded = stream.total_out;
        benchmark::DoNotOptimize(out.data());
    }
    deflateEnd(&stream);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
    state.counters["codedBytes"] = static_cast<double>(coded);
}
BENCHMARK(BM_ZlibHuffmanOnlyDeflate);

void BM_ZlibHuffmanOnlyInflate(benchmark::State& state)
{
    const auto& payload = entityStates();
    std::vector<uint8_t> packed(compressBound(payload.size()));
    {
        z_stream stream {};
        deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_HUFFMAN_ONLY);
        stream.next_in = const_cast<Bytef*>(payload.data());
        stream.avail_in = static_cast<uInt>(payload.size());
        stream.next_out = packed.data();
        stream.avail_out = static_cast<uInt>(packed.size());
        deflate(&stream, Z_FINISH);
        packed.resize(stream.total_out);
        deflateEnd(&stream);
    }
    z_stream stream {};
    inflateInit2(&stream, -15);
    std::vector<uint8_t> out(payload.size());
    for (auto _ : state) {
        inflateReset(&stream);
        stream.next_in = packed.data();
        stream.avail_in = static_cast<uInt>(packed.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        inflate(&stream, Z_FINISH);
        benchmark::DoNotOptimize(out.data());
    }
    inflateEnd(&stream);
    if (out != payload)
        state.SkipWithError("inflated bytes differ");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_ZlibHuffmanOnlyInflate);

// The line hands every datagram straight to the far channel, as a receive loop would.
struct DirectLine : PacketSink {
    Netchan* far = nullptr;
    int64_t now = 0;
    int32_t delivered = 0;
    int32_t datagrams = 0;
    std::vector<uint32_t>* words = nullptr;
    bool deliver(const uint8_t* data, int32_t size, int32_t) override
    {
        ++datagrams;
        Message in(data, size);
        if (!far->process(in, now, false))
            return true;
        for (uint32_t& w : *words)
            w = static_cast<uint32_t>(in.readBits(32));
        delivered += in.overflowed() ? 0 : 1;
        return true;
    }
};

// Writing a 16 KB game message, sending it in fragments, putting it together on the far side and reading it.
void BM_ChannelRoundTrip16K(benchmark::State& state)
{
    QuietLog quiet;
    const auto& payload = entityStates();
    // As many whole records' words as fit in one message: the coded form is a little shorter than the bytes.
    std::vector<uint8_t> fitting = payload;
    {
        Message probe(Netchan::MAX_MESSAGE_SIZE);
        size_t words = 0;
        while (words * 4 < payload.size() && probe.getMaxBits() - probe.getBitCursor() >= 64) {
            uint32_t word = 0;
            std::memcpy(&word, payload.data() + words * 4, 4);
            probe.writeBits(static_cast<int32_t>(word), 32);
            ++words;
        }
        fitting.resize(words * 4);
    }
    std::vector<uint32_t> words(fitting.size() / 4);
    Netchan sender;
    Netchan receiver;
    sender.reset();
    receiver.reset();
    DirectLine line;
    line.far = &receiver;
    line.words = &words;
    sender.packetSink = &line;
    int32_t messageSize = 0;
    for (auto _ : state) {
        Message out(Netchan::MAX_MESSAGE_SIZE);
        encodeInto(out, fitting);
        messageSize = out.getSize();
        line.now += 16000;
        sender.transmit(out, 1, line.now);
        while (sender.unsentFragments)
            sender.transmitNextFragment();
    }
    if (line.delivered != static_cast<int32_t>(state.iterations())
        || std::memcmp(words.data(), fitting.data(), fitting.size()) != 0)
        state.SkipWithError("the message did not come through whole");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fitting.size()));
    state.counters["messageBytes"] = messageSize;
    state.counters["payloadBytes"] = static_cast<double>(fitting.size());
    state.counters["datagrams"]
        = benchmark::Counter(static_cast<double>(line.datagrams), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ChannelRoundTrip16K);

} // namespace

// The entity record of a game update: what each field costs on the wire, that every state comes back with the
// same bits against the base it was written against (in as many bits as the writer counts beforehand), and that a
// reader refuses what it cannot decode without reaching outside its tables.

#include "net/Snapshot.h"

#include "net/wire/Message.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace {

// A written message as the receiver sees it, with the cursor after the channel header.
struct Received {
    explicit Received(const Message& written)
        : m(written.getData(), written.getSize())
    {
        // The two header words are written raw, so they are read raw as well. A coded read would
        // take a different number of bits and leave the cursor off the record's first bit.
        m.readBits(32, true);
        m.readBits(32, true);
    }
    Message m;
};

// The base class gives access to the log, where the writer and the reader report what they refuse.
class SnapshotTest : public TempFolderTest {
protected:
    static uint32_t bits(float value) { return std::bit_cast<uint32_t>(value); }
};

// The 16 transmitted fields as bit patterns, in wire order, the 8-bit ones cut to their low byte.
std::vector<uint32_t> wireFields(const EntityState& s)
{
    // Floats are compared as patterns because -0 equals 0 and a NaN differs from itself as values.
    // The order matters: index i here is field i + 1 on the wire, so hp at index 7 is field 8.
    return { std::bit_cast<uint32_t>(s.x), std::bit_cast<uint32_t>(s.y), std::bit_cast<uint32_t>(s.dx),
        std::bit_cast<uint32_t>(s.dy), s.flags, s.flags2, s.flags3, std::bit_cast<uint32_t>(s.hp), s.statusEffectFlags,
        s.flags4, s.flags5, s.flags6, s.owner, static_cast<uint32_t>(s.type) & 0xffu, s.specialFlags,
        s.statusEffectFlags2 };
}

// Every transmitted field is nonzero, so one that is dropped or reset on the way shows up. The
// floats mix both forms: x has a fraction and needs its full pattern, while y = -77 fits the
// whole-number form as -77 + 4096 = 4019.
EntityState busyState(int32_t number)
{
    EntityState s;
    s.number = number;
    s.type = 10;
    s.x = 123.25f;
    s.y = -77.f;
    s.dx = 0.5f;
    s.dy = -1.75f;
    s.flags = 0xdeadbeef;
    s.flags2 = 1;
    s.flags3 = 0x80000000u;
    s.flags4 = 7;
    s.flags5 = 0xffffffffu;
    s.flags6 = 12345;
    s.statusEffectFlags = 0x10;
    s.statusEffectFlags2 = 0x20;
    s.owner = 3;
    s.hp = 41.5f;
    s.specialFlags = 2;
    return s;
}

TEST_F(SnapshotTest, EveryStateComesBackWithTheSameBitsAgainstItsBase)
{
    // `change` edits a copy of the base. With `withBase` false, writer and reader both get a null
    // base, and the edited copy travels as a new entity.
    struct Case {
        const char* what;
        bool withBase;
        std::function<void(EntityState&)> change;
    };
    // A quiet NaN with a recognisable payload; a reader that returned just some NaN would fail the
    // bit comparison.
    const float nan = std::bit_cast<float>(0x7fc01234u);
    const Case cases[] = {
        { "a new entity with every field set", false, [](EntityState&) {} },
        { "a new entity at number 0 with every field zero", false,
            [](EntityState& s) {
                s = EntityState();
                s.number = 0;
            } },
        { "unchanged", true, [](EntityState&) {} },
        { "only the position moved", true,
            [](EntityState& s) {
                // x becomes 139.25 and still needs its pattern, while y lands on 4095, the largest
                // value of the whole-number form.
                s.x += 16.f;
                s.y = 4095.f;
            } },
        { "floats at the edges of the whole-number form", true,
            [](EntityState& s) { s.x = -4096.f, s.y = 4096.f, s.dx = 4095.5f, s.dy = -4097.f; } },
        { "negative zero, infinity, a NaN payload and a tiny float keep their patterns", true,
            [&](EntityState& s) {
                // -0 equals 0 in a float comparison but has its sign bit set, so sending it as
                // plain zero would lose that bit. The smallest denormal would likewise vanish if
                // it were rounded to a whole number.
                s.x = -0.f, s.y = std::numeric_limits<float>::infinity(), s.dx = nan;
                s.dy = std::numeric_limits<float>::denorm_min();
            } },
        { "fields changed to zero", true, [](EntityState& s) { s.x = 0.f, s.flags = 0, s.hp = 0.f, s.owner = 0; } },
        { "hp as its float pattern", true, [](EntityState& s) { s.hp = 0.1f; } },
        { "the highest number", true, [](EntityState& s) { s.number = 1022, s.flags6 = 1; } },
        { "only the last field", true, [](EntityState& s) { s.statusEffectFlags2 = 0xffffffffu; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EntityState base = busyState(17);
        EntityState next = base;
        c.change(next);
        Message out(1024);
        Snapshot::writeDeltaEntity(out, c.withBase ? &base : nullptr, &next);
        // The cursor counts from the start of the message, so the header is taken off to leave the
        // record alone. Coded fields vary in length with their values, so the count has to be
        // given the same two states as the write.
        EXPECT_EQ(out.getBitCursor() - Message::HEADER_BITS,
            Snapshot::deltaEntityBits(c.withBase ? &base : nullptr, &next))
            << "the count of a record's bits is exact";
        Received r(out);
        Message& in = r.m;
        // The entity number is not read by readDeltaEntity: the caller takes it from the message
        // first and passes it in. This is how a record numbered 1022 can be decoded against a base
        // numbered 17.
        ASSERT_EQ(in.readBits(Snapshot::NUMBER_BITS), next.number);
        EntityState read;
        ASSERT_TRUE(Snapshot::readDeltaEntity(in, c.withBase ? &base : nullptr, read, next.number));
        EXPECT_FALSE(in.overflowed());
        // Records carry no length of their own, so a reader that stopped one bit early or late
        // would garble whatever follows.
        EXPECT_EQ(in.getBitCursor(), out.getBitCursor()) << "the reader took exactly what was written";
        EXPECT_EQ(read.number, next.number);
        EXPECT_EQ(wireFields(read), wireFields(next));
    }
}

TEST_F(SnapshotTest, EightBitFieldsCarryTheirLowByte)
{
    EntityState s = busyState(5);
    // 300 is 0x12c, so only 0x2c, which is 44, arrives.
    s.type = 300;
    s.owner = static_cast<uint8_t>(-1);
    Message out(1024);
    Snapshot::writeDeltaEntity(out, nullptr, &s);
    Received r(out);
    Message& in = r.m;
    in.readBits(Snapshot::NUMBER_BITS);
    EntityState read;
    ASSERT_TRUE(Snapshot::readDeltaEntity(in, nullptr, read, 5));
    // The byte comes back zero-extended: 255, not -1.
    EXPECT_EQ(read.owner, 255);
    EXPECT_EQ(read.type, 300 & 0xff);
}

// How one x value travels in a new entity's record: the bits right after x's changed bit.
TEST_F(SnapshotTest, FloatsTravelAsZeroAsA13BitWholeNumberOrAsTheirPattern)
{
    struct Case {
        float x;
        int32_t zeroBit;
        int32_t formBit; // -1: none follows
        int32_t value; // the 13-bit value, or the 32-bit pattern
    };
    // The 13-bit form holds x + 4096: 100 gives 4196, -4096 gives 0 and 4095 gives 8191, the most
    // 13 bits can hold. 4096 would need 8192, so it falls back to the pattern, as does 100.5 for
    // its fraction.
    const Case cases[] = {
        { 100.f, 1, 0, 4196 },
        { 0.f, 0, -1, 0 },
        { -4096.f, 1, 0, 0 },
        { 4095.f, 1, 0, 8191 },
        { 100.5f, 1, 1, static_cast<int32_t>(std::bit_cast<uint32_t>(100.5f)) },
        { -5000.f, 1, 1, static_cast<int32_t>(std::bit_cast<uint32_t>(-5000.f)) },
        { 4096.f, 1, 1, static_cast<int32_t>(std::bit_cast<uint32_t>(4096.f)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EntityState s;
        s.number = 9;
        s.x = c.x;
        Message out(1024);
        Snapshot::writeDeltaEntity(out, nullptr, &s);
        Received r(out);
        Message& in = r.m;
        EXPECT_EQ(in.readBits(Snapshot::NUMBER_BITS), 9);
        // A record opens with the removed bit, the delta bit and the number of fields that follow;
        // then each field starts with its own changed bit.
        EXPECT_EQ(in.readBits(1), 0) << "not removed";
        EXPECT_EQ(in.readBits(1), 1) << "a delta follows";
        EXPECT_EQ(in.readBits(8), Snapshot::FIELD_COUNT) << "a new entity sends every field";
        // Without a base the changed bit is set even when x is 0; the zero bit after it then tells
        // the value.
        EXPECT_EQ(in.readBits(1), 1) << "x counts as changed";
        EXPECT_EQ(in.readBits(1), c.zeroBit);
        // A cleared zero bit ends the value, so the next bit already belongs to y.
        if (c.formBit < 0)
            continue;
        EXPECT_EQ(in.readBits(1), c.formBit);
        // The width is positive, so nothing is sign-extended: 8191 stays 8191 and does not turn
        // into -1.
        EXPECT_EQ(in.readBits(c.formBit == 0 ? 13 : 32), c.value);
    }
}

TEST_F(SnapshotTest, ARecordSendsFieldsOnlyUpToTheLastChangedOne)
{
    const EntityState base = busyState(40);
    struct Case {
        const char* what;
        std::function<void(EntityState&)> change;
        // Counted from 1, so it is also the field count written in the record.
        int32_t lastChanged;
    };
    const Case cases[] = {
        { "only statusEffectFlags2", [](EntityState& s) { s.statusEffectFlags2 ^= 1; }, 16 },
        { "only x", [](EntityState& s) { s.x += 1.f; }, 1 },
        { "hp", [](EntityState& s) { s.hp -= 1.f; }, 8 },
        { "owner", [](EntityState& s) { s.owner = 0; }, 13 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityState next = base;
        c.change(next);
        EXPECT_EQ(Snapshot::lastChangedField(base, next), c.lastChanged);
        Message out(1024);
        Snapshot::writeDeltaEntity(out, &base, &next);
        Received r(out);
        Message& in = r.m;
        in.readBits(Snapshot::NUMBER_BITS);
        EXPECT_EQ(in.readBits(1), 0);
        EXPECT_EQ(in.readBits(1), 1);
        // The loop below relies on this count, so a mismatch ends the test here.
        ASSERT_EQ(in.readBits(8), c.lastChanged);
        const std::vector<uint32_t> before = wireFields(base);
        const std::vector<uint32_t> after = wireFields(next);
        // Each case changes a single field, so every earlier one is just a 0 bit with no value
        // behind it: twelve of them for owner, none for x. A case that changed two fields would
        // put a value between these bits and throw the loop out of step.
        for (int32_t i = 0; i < c.lastChanged - 1; ++i)
            EXPECT_EQ(in.readBits(1), before[i] == after[i] ? 0 : 1) << "field " << i;
        EXPECT_EQ(in.readBits(1), 1) << "the last field sent is the changed one";
    }
}

TEST_F(SnapshotTest, AnUnchangedEntityCostsItsNumberAndTwoBits)
{
    Message::buildHuffmanTree();
    for (int32_t number : { 0, 1, 500, 1022 }) {
        SCOPED_TRACE(number);
        const EntityState base = busyState(number);
        Message out(1024);
        const int32_t start = out.getBitCursor();
        Snapshot::writeDeltaEntity(out, &base, &base);
        // Huffman mode: the number's low 2 bits plain and its high byte coded.
        const int32_t numberBits = 2 + Message::huffmanCodeLength(static_cast<uint8_t>(number >> 2));
        // For 1022 the high byte is 255, whose code has 7 bits: 2 + 7 for the number and 2 flag
        // bits make 11. For 0 and 1 the high byte is 0 with a 4-bit code, which makes 8.
        EXPECT_EQ(out.getBitCursor() - start, numberBits + 2);
        Received r(out);
        Message& in = r.m;
        EXPECT_EQ(in.readBits(Snapshot::NUMBER_BITS), number);
        EXPECT_EQ(in.readBits(1), 0);
        EXPECT_EQ(in.readBits(1), 0);
    }
}

TEST_F(SnapshotTest, RemovalsAndTheEmptyCall)
{
    const EntityState gone = busyState(77);
    Message out(1024);
    const int32_t start = out.getBitCursor();
    Snapshot::writeDeltaEntity(out, nullptr, nullptr);
    EXPECT_EQ(out.getBitCursor(), start) << "nothing to write";
    EXPECT_TRUE(logContains("writeDeltaEntity. from == to == nullptr."));

    // A base without a new state is a removal. The call before it wrote nothing, so this record
    // stands first after the header and `start` still holds.
    Snapshot::writeDeltaEntity(out, &gone, nullptr);
    EXPECT_EQ(out.getBitCursor() - start, Snapshot::deltaEntityBits(&gone, nullptr));
    EXPECT_EQ(Snapshot::deltaEntityBits(nullptr, nullptr), 0);
    Received r(out);
    Message& in = r.m;
    ASSERT_EQ(in.readBits(Snapshot::NUMBER_BITS), 77);
    // Starts with another valid number, so END_OF_LIST below can only have been set by the reader.
    EntityState read = busyState(3);
    ASSERT_TRUE(Snapshot::readDeltaEntity(in, &gone, read, 77));
    // A removal is a successful read: the caller learns of it from the number, not from the return
    // value.
    EXPECT_EQ(read.number, Snapshot::END_OF_LIST);

    EntityState bad = busyState(0);
    bad.number = 1500;
    Message loud(1024);
    Snapshot::writeDeltaEntity(loud, nullptr, &bad);
    EXPECT_TRUE(logContains("Snapshot::writeDeltaEntity: Bad entity number: 1500"));
}

TEST_F(SnapshotTest, TheReaderRefusesWhatItCannotDecode)
{
    const EntityState base = busyState(12);
    struct Case {
        const char* what;
        // Handed straight to the reader and never written, so values that no number field could
        // deliver, such as -1, can be tried too.
        int32_t number;
        std::function<void(Message&)> write; // the record after its number
        bool withBase;
        const char* logged;
    };
    const Case cases[] = {
        { "a number past the table", 1023, [](Message&) {}, true, "readDeltaEntity(...) - Bad number: 1023" },
        { "a negative number", -1, [](Message&) {}, true, "readDeltaEntity(...) - Bad number: -1" },
        { "17 fields", 12,
            [](Message& m) {
                // Not removed, a delta follows, and a count one above the 16 fields. The zeros
                // after it give the reader bits to go on with, so the refusal has to come from the
                // count and not from the message running out.
                m.writeBits(0, 1), m.writeBits(1, 1), m.writeBits(17, 8);
                for (int i = 0; i < 17; ++i)
                    m.writeBits(0, 1);
            },
            true, "Bad field count: 17" },
        { "255 fields, ones all the way", 12,
            [](Message& m) {
                m.writeBits(0, 1), m.writeBits(1, 1), m.writeBits(255, 8);
                // All ones would mark every field as changed, so a reader that trusted the count
                // of 255 would run far past its field table.
                for (int i = 0; i < 64; ++i)
                    m.writeBits(-1, 32);
            },
            true, "Bad field count: 255" },
        { "unchanged against no base", 12, [](Message& m) { m.writeBits(0, 1), m.writeBits(0, 1); }, false,
            " from == nullptr! Returning..." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Message out(1024);
        // The two bad-number cases write nothing here, so the number alone must cause the refusal.
        c.write(out);
        Received r(out);
        Message& in = r.m;
        EntityState read;
        EXPECT_FALSE(Snapshot::readDeltaEntity(in, c.withBase ? &base : nullptr, read, c.number));
        // The log keeps the lines of earlier cases, so each case looks for a text of its own.
        EXPECT_TRUE(logContains(c.logged));
    }
}

TEST_F(SnapshotTest, ARecordCutShortIsCaughtByTheMessage)
{
    const EntityState s = busyState(30);
    Message out(1024);
    Snapshot::writeDeltaEntity(out, nullptr, &s);
    const int32_t whole = out.getSize();
    // The header takes 8 bytes, so 9 and 10 leave one or two bytes of record. The last cut takes
    // two bytes because getSize() can count a byte that holds no written bit, as its 9 for an
    // empty message shows; dropping one might lose nothing.
    for (int32_t cut : { 9, 10, whole / 2, whole - 2 }) {
        SCOPED_TRACE(cut);
        Message in(out.getData(), cut);
        in.readBits(32, true);
        in.readBits(32, true);
        const int32_t number = in.readBits(Snapshot::NUMBER_BITS);
        EntityState read;
        // The result is not checked: reads past the end give zeros, which can still decode as
        // fields. The overflow flag is what tells the caller to discard the state.
        Snapshot::readDeltaEntity(in, nullptr, read, number);
        EXPECT_TRUE(in.overflowed());
    }
}

} // namespace

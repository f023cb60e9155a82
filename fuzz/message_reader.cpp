// Reads a received message field by field with widths and modes chosen by the input itself, the way a packet
// handler does: reads past the end must stay inside the buffer, set the sticky flag and read as zero; the
// table decoder must agree with a walk of the tree; what was read must write and read back the same.
//
// Input: one byte n (at most 32), n schedule bytes, then the message bytes. A schedule byte picks a width
// (low 5 bits + 1, negative when bit 5 is set), raw mode (bit 6), or a string (bit 7).
#include "base/Log.h"
#include "net/wire/Message.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Field {
    int32_t bits = 0; // 0 for a string
    bool raw = false;
};

Field fieldOf(uint8_t code)
{
    Field f;
    if (code & 0x80)
        return f;
    const int32_t width = (code & 0x1F) + 1;
    f.bits = ((code & 0x20) && width < 32) ? -width : width;
    f.raw = (code & 0x40) != 0;
    return f;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = L_GAME;
    Message::buildHuffmanTree();
    std::vector<Field> schedule;
    size_t offset = 0;
    if (size > 0) {
        const size_t n = std::min<size_t>(data[0] % 33, size - 1);
        for (size_t i = 0; i < n; ++i)
            schedule.push_back(fieldOf(data[1 + i]));
        offset = 1 + n;
    }
    if (schedule.empty())
        schedule.push_back(Field { 8, false });
    const uint8_t* body = data ? data + offset : nullptr;
    const int32_t length = static_cast<int32_t>(size - offset);

    Message in(body, length);
    std::vector<int32_t> values;
    std::vector<std::string> texts;
    for (int32_t i = 0; i < 4096 && !in.overflowed(); ++i) {
        const Field& f = schedule[static_cast<size_t>(i) % schedule.size()];
        if (f.bits == 0)
            texts.push_back(in.readString());
        else
            values.push_back(in.readBits(f.bits, f.raw));
        check(in.getBitCursor() <= length * 8);
    }
    if (in.overflowed()) {
        check(in.readBits(8) == 0 && in.readBits(32, true) == 0 && in.readString().empty());
        check(in.getBitCursor() <= length * 8);
    }

    // Whole 32-bit fields (the two-code table) against the tree.
    Message byWords(body, length);
    Message byWalkWords(body, length);
    while (!byWords.overflowed()) {
        const uint32_t word = static_cast<uint32_t>(byWords.readBits(32));
        uint32_t walked = 0;
        for (int32_t i = 0; i < 4; ++i)
            walked |= static_cast<uint32_t>(byWalkWords.readHuffSymbol(Message::huffmanRoot())) << (8 * i);
        if (!byWords.overflowed())
            check(word == walked && byWords.getBitCursor() == byWalkWords.getBitCursor());
    }

    // The decode table against the tree.
    Message byTable(body, length);
    Message byWalk(body, length);
    while (!byTable.overflowed()) {
        const int32_t a = byTable.readBits(8);
        const int32_t b = byWalk.readHuffSymbol(Message::huffmanRoot());
        check(byTable.overflowed() == byWalk.overflowed());
        if (!byTable.overflowed())
            check(a == b && byTable.getBitCursor() == byWalk.getBitCursor());
    }

    // Write back what was read completely (the last field may be cut short) and read it again.
    if (!values.empty() && in.overflowed())
        values.pop_back();
    Message out(65536);
    size_t v = 0;
    size_t t = 0;
    std::vector<Field> written;
    for (size_t i = 0; v < values.size() && out.getMaxBits() - out.getBitCursor() > 24 * 2048; ++i) {
        const Field& f = schedule[i % schedule.size()];
        if (f.bits == 0) {
            if (t >= texts.size() || (in.overflowed() && t + 1 == texts.size()))
                break;
            out.writeString(texts[t++]);
        } else {
            out.writeBits(values[v++], f.bits, f.raw);
        }
        written.push_back(f);
    }
    check(!out.overflowed());
    Message back(out.getData(), out.getSize());
    back.readBits(32, true);
    back.readBits(32, true);
    v = 0;
    t = 0;
    for (const Field& f : written) {
        if (f.bits == 0)
            check(back.readString() == texts[t++]);
        else
            check(back.readBits(f.bits, f.raw) == values[v++]);
    }
    check(!back.overflowed());
    return 0;
}

/*
 * Packs integers into a bit buffer, lowest bit first, and reads them back, either raw or with
 * their whole bytes replaced by codes from a fixed Huffman tree. A message is opened for writing
 * by its capacity or for reading by setContents, and one cursor then moves through it in field
 * order, so the reader must ask for the same widths in the same order as the writer. Running out
 * of room or data sets overflowed_, which the caller has to check because the returned values do
 * not show it. The code tables are shared by all messages and built on first use.
 */
#include "net/wire/Message.h"
#include "net/wire/QuietReads.h"

#include "base/Log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <mutex>
#include <tuple>

namespace {

// How often each byte value occurs in the game's traffic; the static code is built from these weights.
constexpr std::array<int32_t, 256> BYTE_WEIGHTS = {
    4948, 2538, 1312, 1113, 1303, 1205, 950, 728, 575, 912, 952, 926, 618, 694, 909, 651, // 0
    1029, 261, 888, 472, 526, 451, 537, 423, 573, 394, 960, 410, 655, 478, 576, 365, // 16
    1026, 798, 349, 549, 461, 183, 282, 231, 379, 200, 226, 198, 367, 172, 229, 231, // 32
    852, 261, 246, 414, 395, 203, 235, 267, 585, 255, 324, 240, 435, 297, 294, 239, // 48
    944, 619, 389, 671, 369, 148, 262, 258, 548, 228, 187, 123, 316, 155, 206, 187, // 64
    738, 190, 176, 131, 249, 151, 187, 174, 435, 149, 196, 118, 347, 157, 267, 172, // 80
    918, 602, 221, 279, 296, 164, 295, 159, 397, 153, 161, 153, 225, 139, 251, 207, // 96
    933, 259, 251, 202, 439, 188, 202, 176, 419, 200, 246, 180, 319, 143, 211, 221, // 112
    1371, 861, 649, 511, 424, 266, 475, 856, 492, 135, 104, 126, 252, 216, 169, 179, // 128
    748, 263, 191, 125, 221, 137, 144, 127, 363, 242, 136, 143, 280, 139, 233, 201, // 144
    865, 684, 207, 216, 273, 106, 142, 141, 315, 119, 139, 128, 224, 135, 245, 191, // 160
    674, 155, 152, 142, 261, 134, 130, 171, 417, 139, 214, 162, 316, 176, 230, 156, // 176
    1575, 648, 352, 406, 275, 104, 257, 169, 321, 121, 155, 130, 361, 1705, 217, 191, // 192
    830, 207, 148, 136, 255, 120, 166, 186, 284, 139, 136, 115, 290, 137, 224, 204, // 208
    1272, 548, 162, 198, 294, 131, 152, 201, 467, 131, 129, 172, 208, 108, 175, 197, // 224
    845, 153, 183, 182, 281, 149, 143, 176, 401, 132, 157, 163, 287, 136, 251, 746, // 240
};

// Lies outside 0 to 255, so an inner node cannot be mistaken for a leaf.
constexpr int32_t INNER_SYMBOL = 257;
constexpr int32_t DECODE_BITS = Message::MAX_CODE_LENGTH;
constexpr int32_t PAIR_BITS = 12;
// Spare bytes after the readable bytes: fields are read and written as one 64-bit word at the cursor's byte.
constexpr int32_t PADDING_BYTES = 8;

static_assert(std::endian::native == std::endian::little, "the bit packing loads words little-endian");

// memcpy allows an address of any alignment. Eight bytes must exist from there on, which the
// padding provides for a cursor near the end.
uint64_t loadWord(const uint8_t* at)
{
    uint64_t word = 0;
    std::memcpy(&word, at, sizeof(word));
    return word;
}

void storeWord(uint8_t* at, uint64_t word)
{
    std::memcpy(at, &word, sizeof(word));
}

// The tree and the tables derived from it. Encoding writes a byte's whole code at once; decoding looks the
// next 10 bits up in a table of every possible window, which is one step instead of a walk of up to 10 nodes.
struct HuffmanTables {
    // 256 leaves and the 255 joins that unite them make 511 nodes. They point at one another
    // inside this array, so a filled table must not be copied or moved.
    std::array<Message::HuffNode, 511> nodes;
    Message::HuffNode* root = nullptr;
    std::array<Message::HuffNode*, 256> leaves {};
    std::array<uint32_t, 256> code {};
    std::array<uint8_t, 256> length {};
    // Per 10-bit window: the byte in the low 8 bits, the code length above them.
    std::array<uint16_t, 1 << DECODE_BITS> decode {};
    // Per 12-bit window, the first two codes when both lie inside it (short codes are the common ones): the
    // bytes in bits 0-7 and 8-15, the first length in bits 16-19, the length of both in bits 20-24 (0 when the
    // second code does not fit).
    std::array<uint32_t, 1 << PAIR_BITS> pairs {};
};

// Published as a pointer so that coding can read the tables without taking the mutex, which guards
// only building and freeing.
std::atomic<HuffmanTables*> tables { nullptr };
std::mutex buildMutex;

HuffmanTables* makeTables()
{
    auto* t = new HuffmanTables();
    // Leaves in ascending weight, equal weights by ascending byte value; a leaf's number is its rank.
    std::array<int32_t, 256> order {};
    for (int32_t i = 0; i < 256; ++i)
        order[i] = i;
    // The order of equal weights decides which codes come out, so both ends of a connection must
    // sort alike; a stable sort keeps equal weights in byte order.
    std::stable_sort(
        order.begin(), order.end(), [](int32_t a, int32_t b) { return BYTE_WEIGHTS[a] < BYTE_WEIGHTS[b]; });
    int32_t created = 0;
    for (int32_t rank = 0; rank < 256; ++rank) {
        Message::HuffNode& leaf = t->nodes[created++];
        leaf.symbol = order[rank];
        leaf.weight = BYTE_WEIGHTS[order[rank]];
        leaf.number = rank;
    }
    // Join the two lowest parentless nodes, ordered by weight, then number, then creation, until one is left.
    auto before = [t](int32_t a, int32_t b) {
        return std::tie(t->nodes[a].weight, t->nodes[a].number, a)
            < std::tie(t->nodes[b].weight, t->nodes[b].number, b);
    };
    // Each round scans for the lowest and second lowest nodes without a parent. When a new lowest
    // turns up, the old one moves to second place.
    for (;;) {
        int32_t first = -1;
        int32_t second = -1;
        for (int32_t i = 0; i < created; ++i) {
            if (t->nodes[i].parent)
                continue;
            if (first < 0 || before(i, first)) {
                second = first;
                first = i;
            } else if (second < 0 || before(i, second)) {
                second = i;
            }
        }
        // A single parentless node is left, and it is the join made last, so root already points
        // at it.
        if (second < 0)
            break;
        Message::HuffNode& inner = t->nodes[created++];
        inner.symbol = INNER_SYMBOL;
        // Number 0 puts a join ahead of a leaf of the same weight, unless that leaf has rank 0
        // itself; then the lower index wins. Changing this would change the codes.
        inner.number = 0;
        inner.weight = t->nodes[first].weight + t->nodes[second].weight;
        inner.child0 = &t->nodes[first];
        inner.child1 = &t->nodes[second];
        t->nodes[first].parent = &inner;
        t->nodes[second].parent = &inner;
        t->root = &inner;
    }
    // Codes: the path from the root down, first step in bit 0.
    for (int32_t i = 0; i < 256; ++i) {
        Message::HuffNode* leaf = &t->nodes[i];
        t->leaves[leaf->symbol] = leaf;
        uint32_t path = 0;
        int32_t depth = 0;
        // The climb starts at the leaf, and each step pushes the earlier ones up a bit, so the
        // root's choice ends in bit 0. A leaf reached by child1, child0, child0 gets the code 1
        // with length 3.
        for (Message::HuffNode* n = leaf; n->parent; n = n->parent) {
            path = (path << 1) | (n->parent->child1 == n ? 1u : 0u);
            ++depth;
        }
        t->code[leaf->symbol] = path;
        t->length[leaf->symbol] = static_cast<uint8_t>(depth);
    }
    // A code fills the entries of every window that begins with it, whatever bits follow: a 3-bit
    // code takes 128 entries, a 10-bit code just one. This relies on no code being longer than
    // DECODE_BITS.
    for (int32_t byte = 0; byte < 256; ++byte) {
        const int32_t len = t->length[byte];
        for (uint32_t high = 0; high < (1u << (DECODE_BITS - len)); ++high)
            t->decode[t->code[byte] | (high << len)] = static_cast<uint16_t>(byte | (len << 8));
    }
    for (uint32_t window = 0; window < (1u << PAIR_BITS); ++window) {
        const uint16_t first = t->decode[window & ((1u << DECODE_BITS) - 1u)];
        const uint32_t firstLength = first >> 8;
        // The shift brings in zeros at the top, so this lookup may rest on bits that are not in
        // the window. The result counts only when both codes fit: lengths 5 and 7 make 12 and are
        // kept, 5 and 8 make 13 and are stored as 0.
        const uint16_t second = t->decode[(window >> firstLength) & ((1u << DECODE_BITS) - 1u)];
        const uint32_t both = firstLength + (second >> 8);
        t->pairs[window] = (first & 0xFFu) | ((second & 0xFFu) << 8) | (firstLength << 16)
            | ((both <= static_cast<uint32_t>(PAIR_BITS) ? both : 0u) << 20);
    }
    return t;
}

const HuffmanTables& huffman()
{
    // The acquire load pairs with the release store in buildHuffmanTree, so a thread that sees the
    // pointer also sees the filled tables.
    const HuffmanTables* t = tables.load(std::memory_order_acquire);
    if (t)
        return *t;
    Message::buildHuffmanTree();
    return *tables.load(std::memory_order_acquire);
}

} // namespace

void Message::buildHuffmanTree()
{
    std::lock_guard<std::mutex> lock(buildMutex);
    // Tested again under the lock, because another thread may have built the tables while this one
    // waited.
    if (!tables.load(std::memory_order_acquire))
        tables.store(makeTables(), std::memory_order_release);
}

void Message::freeHuffmanTree()
{
    std::lock_guard<std::mutex> lock(buildMutex);
    // A later call that needs the tables builds them anew. No thread may be coding meanwhile, and
    // nodes obtained from huffmanRoot are gone after this, since huffman hands out references
    // without the lock.
    delete tables.exchange(nullptr, std::memory_order_acq_rel);
}

const Message::HuffNode* Message::huffmanRoot()
{
    return huffman().root;
}

uint32_t Message::huffmanCode(uint8_t byte)
{
    return huffman().code[byte];
}

int32_t Message::huffmanCodeLength(uint8_t byte)
{
    return huffman().length[byte];
}

int32_t Message::codedLength(int32_t value, int32_t bits)
{
    // Returns 0 for the widths that writeBits refuses, as it writes nothing for them.
    if (bits == 0 || bits < -31 || bits > 32)
        return 0;
    const int32_t width = bits < 0 ? -bits : bits;
    const int32_t plain = width % 8;
    uint32_t rest = static_cast<uint32_t>(value);
    // Drops the sign bits above the field. Width 32 is left out because shifting a 32-bit value by
    // 32 is undefined.
    if (width < 32)
        rest &= (1u << width) - 1u;
    rest >>= plain;
    const HuffmanTables& t = huffman();
    int32_t cost = plain;
    for (int32_t i = 0; i < width / 8; ++i, rest >>= 8)
        cost += t.length[rest & 0xFF];
    return cost;
}

Message::Message(int32_t capacityBytes)
{
    const int32_t capacity = std::max(capacityBytes, HEADER_BITS / 8);
    // The padding lies beyond maxBits: word access may touch it, but no field is placed there.
    buffer_.assign(static_cast<size_t>(capacity) + PADDING_BYTES, 0);
    maxBits = capacity * 8;
    bitCursor = HEADER_BITS;
    writing = true;
}

Message::Message(const uint8_t* data, int32_t length)
{
    setContents(data, length);
}

void Message::setContents(const uint8_t* data, int32_t length)
{
    // Null data or a length of 0 or less gives an empty message, on which the first read
    // overflows.
    const int32_t count = (data && length > 0) ? length : 0;
    buffer_.assign(static_cast<size_t>(count) + PADDING_BYTES, 0);
    if (count > 0)
        std::memcpy(buffer_.data(), data, static_cast<size_t>(count));
    size = count;
    // Only ever raised here, so a large message that is refilled with a short one keeps its larger
    // limit; reads are bounded by size instead.
    maxBits = std::max(maxBits, count * 8);
    bitCursor = 0;
    writing = false;
}

int32_t Message::getSize() const
{
    // While writing, a cursor on a byte boundary counts one byte more: 16 bits give 3 bytes, just
    // as 17 do.
    return writing ? bitCursor / 8 + 1 : size;
}

int32_t Message::readLimitBits() const
{
    return getSize() * 8;
}

void Message::putBits(uint64_t value, int32_t count)
{
    // One word at the cursor's byte: the bits below the cursor stay, everything from it on is replaced (the
    // bytes after a field are cleared before anything is written there). count is at most 57.
    uint8_t* at = buffer_.data() + (bitCursor >> 3);
    // The longest field is four 10-bit codes; 40 bits moved up by at most 7 still fit the 64-bit
    // word.
    const int32_t shift = bitCursor & 7;
    const uint64_t keep = loadWord(at) & ((uint64_t { 1 } << shift) - 1u);
    storeWord(at, keep | ((value & ((uint64_t { 1 } << count) - 1u)) << shift));
    bitCursor += count;
}

uint32_t Message::getBits(int32_t count)
{
    const int32_t limit = readLimitBits();
    int32_t available = limit - bitCursor;
    // A short read still returns what is left: with 3 bits remaining and 8 asked for, those 3 come
    // back in the low bits and the cursor stops at the end.
    if (available < count) {
        overflowed_ = true;
        count = std::max(available, 0);
    }
    const uint64_t word = loadWord(buffer_.data() + (bitCursor >> 3)) >> (bitCursor & 7);
    bitCursor += count;
    return static_cast<uint32_t>(word & ((uint64_t { 1 } << count) - 1u));
}

int32_t Message::readHuffByte()
{
    const HuffmanTables& t = huffman();
    const int32_t remaining = readLimitBits() - bitCursor;
    // Bits past the end never complete a code: a code is taken only when it lies wholly before the end.
    const uint64_t window = loadWord(buffer_.data() + (bitCursor >> 3)) >> (bitCursor & 7);
    const uint16_t entry = t.decode[window & ((1u << DECODE_BITS) - 1u)];
    const int32_t length = entry >> 8;
    // The window may have been filled up with padding bits, so a match longer than the remaining
    // bits is no real code. The cursor goes to the end, and further coded bytes fail here as well.
    if (length > remaining) {
        // QuietReads silences only the log line; overflowed_ is set either way.
        if (!QuietReads::active()) {
            LOG(L_ERROR) << "Message::readHuffSymbol"
                         << ": FATAL ERROR - about to attempt to index buffer out of bounds!";
        }
        bitCursor += std::max(remaining, 0);
        huffmanBitsSaved += 8 - std::max(remaining, 0);
        overflowed_ = true;
        return 0;
    }
    bitCursor += length;
    huffmanBitsSaved += 8 - length;
    return entry & 0xFF;
}

void Message::writeBits(int32_t value, int32_t bits, bool raw)
{
    // Even a one-bit field needs 32 free bits here, which is why a raw write requires no second
    // check. A message opened for reading is refused by the same test.
    if (!writing || maxBits - bitCursor < 32) {
        LOG(L_ERROR) << "writeBits Overflow!" << bitCursor << " -> " << maxBits;
        overflowed_ = true;
        return;
    }
    if (bits == 0 || bits < -31 || bits > 32) {
        LOG(L_ERROR) << "Packet::writeBits - bad bits " << bits;
        return;
    }
    // A negative width marks a signed field. It makes no difference to the bits written; only
    // readBits uses the sign.
    const int32_t width = bits < 0 ? -bits : bits;
    uint32_t v = static_cast<uint32_t>(value);
    if (width < 32)
        v &= (1u << width) - 1u;
    if (raw) {
        putBits(v, width);
        return;
    }
    // The whole coded field is gathered in one word (at most 7 plain bits and four 10-bit codes), so it goes
    // in whole or, when it is longer than the room left, not at all.
    const HuffmanTables& t = huffman();
    const int32_t plain = width % 8;
    // The odd low bits go first and uncoded, then the whole bytes from low to high. The value 5 in
    // 10 bits is written as the two plain bits 01, followed by the code for byte 1.
    uint64_t field = v & ((1u << plain) - 1u);
    int32_t cost = plain;
    uint32_t rest = plain < 32 ? v >> plain : 0;
    int32_t saved = 0;
    for (int32_t i = 0; i < width / 8; ++i, rest >>= 8) {
        const uint32_t byte = rest & 0xFF;
        field |= static_cast<uint64_t>(t.code[byte]) << cost;
        cost += t.length[byte];
        saved += 8 - t.length[byte];
    }
    // Coding can make a field longer than its plain width, up to 40 bits for 32, so the room is
    // tested again. On failure neither the cursor nor the savings count has moved.
    if (cost > maxBits - bitCursor) {
        LOG(L_ERROR) << "writeBits Overflow!" << bitCursor << " -> " << maxBits;
        overflowed_ = true;
        return;
    }
    putBits(field, cost);
    // Can be negative, as rare bytes have codes longer than 8 bits.
    huffmanBitsSaved += saved;
}

int32_t Message::readBits(int32_t bits, bool raw)
{
    if (bits == 0 || bits < -31 || bits > 32) {
        LOG(L_ERROR) << "Message::readBits - bad bits " << bits;
        return 0;
    }
    const int32_t width = bits < 0 ? -bits : bits;
    uint32_t v = 0;
    if (raw) {
        v = getBits(width);
    } else {
        const int32_t plain = width % 8;
        const int32_t codes = width / 8;
        // Tested against the longest possible codes, so that no lookup below can take padding for
        // data: a 32-bit field needs 40 bits left for this path.
        if (readLimitBits() - bitCursor >= plain + codes * MAX_CODE_LENGTH) {
            // Far from the end: the whole field comes from one word without further checks.
            const HuffmanTables& t = huffman();
            uint64_t window = loadWord(buffer_.data() + (bitCursor >> 3)) >> (bitCursor & 7);
            v = static_cast<uint32_t>(window & ((1u << plain) - 1u));
            window >>= plain;
            int32_t used = 0;
            for (int32_t i = 0; i < codes;) {
                const uint32_t entry = t.pairs[window & ((1u << PAIR_BITS) - 1u)];
                v |= (entry & 0xFFu) << (plain + 8 * i);
                const int32_t both = static_cast<int32_t>(entry >> 20);
                // The pair is used only if this field still wants two bytes; otherwise its second
                // half belongs to the next field and must stay unread.
                if (both != 0 && i + 1 < codes) {
                    v |= ((entry >> 8) & 0xFFu) << (plain + 8 * (i + 1));
                    window >>= both;
                    used += both;
                    i += 2;
                } else {
                    const int32_t length = static_cast<int32_t>((entry >> 16) & 0xFu);
                    window >>= length;
                    used += length;
                    i += 1;
                }
            }
            huffmanBitsSaved += 8 * codes - used;
            bitCursor += plain + used;
        } else {
            // Near the end each part checks the limit for itself. A plain part of 0 bits reads as
            // 0 and cannot overflow.
            v = getBits(plain);
            for (int32_t i = 0; i < codes; ++i)
                v |= static_cast<uint32_t>(readHuffByte()) << (plain + 8 * i);
        }
    }
    // Copies the sign bit upwards: 0xFE read with -8 becomes -2. Signed widths end at 31, so the
    // shifts stay below 32.
    if (bits < 0 && (v & (1u << (width - 1))))
        v |= ~((1u << width) - 1u);
    return static_cast<int32_t>(v);
}

void Message::writeBitsAt(int32_t bitOffset, int32_t value)
{
    // The 32 bits must lie inside the capacity; the cursor is neither consulted nor moved.
    if (bitOffset < 0 || bitOffset > maxBits - 32) {
        LOG(L_ERROR) << "Message::writeBitsAt"
                     << ": offset " << bitOffset << " outside " << maxBits << " bits";
        return;
    }
    const uint32_t v = static_cast<uint32_t>(value);
    // The value goes in uncoded, so it has to be read back raw, and the place must have been
    // reserved with 32 raw bits. Only bits behind the cursor keep it, because the next putBits
    // replaces what lies from the cursor on in its word.
    for (int32_t k = 0; k < 32; ++k) {
        const int32_t bit = bitOffset + k;
        uint8_t& byte = buffer_[bit >> 3];
        byte = static_cast<uint8_t>((byte & ~(1u << (bit & 7))) | (((v >> k) & 1u) << (bit & 7)));
    }
}

void Message::writeUint64(uint64_t value)
{
    // The high half goes first, and each half is coded as a field of its own.
    writeBits(static_cast<int32_t>(value >> 32), 32);
    writeBits(static_cast<int32_t>(value & 0xFFFFFFFFu), 32);
}

uint64_t Message::readUint64()
{
    // Two separate statements fix the order of the reads; inside one expression the compiler could
    // call them in either order. The unsigned cast keeps a set top bit from spreading into the
    // upper half.
    const uint64_t high = static_cast<uint32_t>(readBits(32));
    const uint64_t low = static_cast<uint32_t>(readBits(32));
    return (high << 32) | low;
}

void Message::writeString(const std::string& text)
{
    // 2047 is the largest length that 11 bits hold; longer text is cut there. As the length is
    // sent, zero bytes within the text survive.
    const int32_t length = static_cast<int32_t>(std::min<size_t>(text.size(), 2047));
    writeBits(length, 11);
    for (int32_t i = 0; i < length; ++i)
        writeBits(static_cast<uint8_t>(text[i]), 8);
}

std::string Message::readString()
{
    const int32_t length = readBits(11);
    std::string text;
    if (length <= 0)
        return text;
    // Stops at the first overflow, so a length larger than the data costs no more than the data
    // that is there. The characters read up to then are returned, and a message that had already
    // overflowed yields an empty text.
    for (int32_t i = 0; i < length && !overflowed_; ++i) {
        const int32_t c = readBits(8);
        if (!overflowed_)
            text.push_back(static_cast<char>(c));
    }
    return text;
}

int32_t Message::readHuffSymbol(const HuffNode* node)
{
    // Walks the tree one bit at a time, taking the same path the tables were built from. Starting
    // at a leaf consumes nothing and returns its symbol.
    while (node && node->symbol == INNER_SYMBOL) {
        if (bitCursor >= readLimitBits()) {
            if (!QuietReads::active()) {
                LOG(L_ERROR) << "Message::readHuffSymbol"
                             << ": FATAL ERROR - about to attempt to index buffer out of bounds!";
            }
            overflowed_ = true;
            return 0;
        }
        node = getBits(1) ? node->child1 : node->child0;
    }
    if (!node) {
        LOG(L_DEBUG) << "Message::readHuffSymbol"
                     << " catastrophic failure: invalid huffman tree";
        return 0;
    }
    return node->symbol;
}

namespace {
// One flag per thread, so quiet reading on one thread leaves the errors of others in the log.
thread_local bool quietReads = false;
} // namespace

QuietReads::QuietReads()
    : previous_(quietReads)
{
    // The previous value was saved first, so when scopes are nested, the end of the inner one
    // leaves the outer one quiet. Scopes must end on the thread that opened them, in reverse
    // order.
    quietReads = true;
}

QuietReads::~QuietReads()
{
    quietReads = previous_;
}

bool QuietReads::active()
{
    return quietReads;
}

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One game message: a fixed-capacity bit buffer. Values are packed least significant bit first; bit i of a
// message is bit (i mod 8) of byte (i div 8). Fields are written either raw (plain bits) or in Huffman mode,
// where the low (width mod 8) bits go plain and every whole byte above them is coded with one static Huffman
// code shared by the whole process (built once, read-only afterwards, safe to read from any thread).
//
// A message made for writing starts its cursor at bit 64: the first 8 bytes are the channel header that
// Netchan fills in when it sends the message.
//
// Everything read from a received message is outside input. A read past the end of the received bytes yields
// zero bits and sets the sticky overflow flag; a reader parses the whole message and then checks
// overflowed() once, dropping the message without acting on it when the flag is set.
class Message {
public:
    // Ordinary messages and channel fragments.
    static constexpr int32_t DEFAULT_CAPACITY = 16384;
    // Bits reserved at the start of a written message for the channel header.
    static constexpr int32_t HEADER_BITS = 64;
    // The longest Huffman code, in bits.
    static constexpr int32_t MAX_CODE_LENGTH = 10;

    // One node of the static tree. Leaves carry a byte value (0 to 255) as symbol and their rank in the
    // weight order as number; inner nodes carry symbol 257 and number 0.
    struct HuffNode {
        HuffNode* child0 = nullptr;
        HuffNode* child1 = nullptr;
        HuffNode* parent = nullptr;
        int32_t weight = 0;
        int32_t symbol = 257;
        int32_t number = 0;
    };

    // For writing: a zero-filled buffer of capacityBytes, cursor at bit 64. A capacity below 8 bytes is
    // raised to 8 so that the header always fits.
    explicit Message(int32_t capacityBytes);
    // For reading: a copy of the received bytes (none when data is null or length is not positive), cursor 0.
    Message(const uint8_t* data, int32_t length);

    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    // Writing: (bitCursor div 8) + 1, one byte more than the whole bytes written. Reading: the received
    // length. These are the bytes the channel sends.
    int32_t getSize() const;
    // The message's bytes; getSize() of them are valid to read (a written message keeps one spare zero
    // byte past its capacity so that getSize() never reaches outside the buffer).
    const uint8_t* getData() const { return buffer_.data(); }

    // Appends the low |bits| bits of value. bits is 1 to 32, or -1 to -31 for a signed field. A field that
    // does not fit (fewer than 32 bits free, or its coded length longer than what is left) is refused with
    // "writeBits Overflow!" and nothing of it is written; a bad width is refused with
    // "Packet::writeBits - bad bits ".
    void writeBits(int32_t value, int32_t bits, bool raw = false);
    // Reads a field written with the same width and mode; a negative width sign-extends from bit |bits| - 1.
    // Past the end the missing bits read as 0 and overflowed() becomes true.
    int32_t readBits(int32_t bits, bool raw = false);
    // Overwrites the 32 bits at bitOffset with value, least significant bit first, without moving the
    // cursor (the channel's header). Offsets that would reach past the buffer are refused.
    void writeBitsAt(int32_t bitOffset, int32_t value);

    // 64-bit values: two 32-bit Huffman fields, the high half first.
    void writeUint64(uint64_t value);
    uint64_t readUint64();
    // Strings: an 11-bit length (the text is cut to 2047 bytes), then each byte as an 8-bit field.
    void writeString(const std::string& text);
    // Reads an 11-bit length and that many 8-bit characters; a message that runs out yields what was read
    // and sets overflowed().
    std::string readString();

    // Decodes one byte by walking the tree from node (normally the root). At the end of the message it logs
    // "Message::readHuffSymbol: FATAL ERROR - about to attempt to index buffer out of bounds!", sets
    // overflowed() and returns 0.
    int32_t readHuffSymbol(const HuffNode* node);

    // Builds the static tree unless it exists. Every coding call builds it on first use as well; the owners
    // call it up front, on the main thread, before a second thread reads messages.
    static void buildHuffmanTree();
    // Frees the tree at shut-down; a later coding call builds it again.
    static void freeHuffmanTree();
    // The root of the static tree (built if needed).
    static const HuffNode* huffmanRoot();
    // The code of a byte as the bits are written, first bit in bit 0, and its length.
    static uint32_t huffmanCode(uint8_t byte);
    static int32_t huffmanCodeLength(uint8_t byte);
    // The bits writeBits(value, bits) takes in Huffman mode: the low (width mod 8) bits plain and the code of
    // every whole byte above them. A bad width counts 0, as writeBits writes nothing for it.
    static int32_t codedLength(int32_t value, int32_t bits);

    // Replaces the contents by length received bytes for reading, cursor 0 (the channel's reassembled
    // fragments). The buffer grows to fit.
    void setContents(const uint8_t* data, int32_t length);

    int32_t getBitCursor() const { return bitCursor; }
    int32_t getMaxBits() const { return maxBits; }
    int32_t getHuffmanBitsSaved() const { return huffmanBitsSaved; }
    bool isWriting() const { return writing; }
    // True once a read went past the end or a write was refused for lack of room. It never clears.
    bool overflowed() const { return overflowed_; }

private:
    // Bits that may be read: the received bytes, or the bytes written so far.
    int32_t readLimitBits() const;
    void putBits(uint64_t value, int32_t count);
    uint32_t getBits(int32_t count);
    int32_t readHuffByte();

    std::vector<uint8_t> buffer_;
    int32_t size = 0;
    int32_t bitCursor = 0;
    int32_t maxBits = 0;
    int32_t huffmanBitsSaved = 0;
    bool writing = false;
    bool overflowed_ = false;
};

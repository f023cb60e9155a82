#pragma once

#include "net/wire/Message.h"

#include <cstdint>

// Sizing the messages the server writes so that none of their fields is refused. A Huffman field codes each of
// its whole bytes in up to Message::MAX_CODE_LENGTH bits (its leftover bits go plain), and a field is written
// only while at least 32 bits are free, so a capacity counted from the raw widths silently drops the tail of a
// long message.
namespace message_sizing {

// The most bits a Huffman field of the width takes; a raw field takes exactly its width.
constexpr int32_t codedBits(int32_t width)
{
    return width % 8 + width / 8 * Message::MAX_CODE_LENGTH;
}

// The capacity in bytes of a message whose fields after the channel header take at most payloadBits.
constexpr int32_t capacityFor(int64_t payloadBits)
{
    return static_cast<int32_t>((Message::HEADER_BITS + payloadBits + 32 + 7) / 8);
}

} // namespace message_sizing

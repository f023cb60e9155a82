#pragma once

#include "net/wire/Message.h"
#include "net/wire/Netchan.h"

#include <cstdint>
#include <vector>

// Everything a channel sends, kept instead of going to a socket.
struct PacketCapture : PacketSink {
    std::vector<std::vector<uint8_t>> packets;
    bool deliver(const uint8_t* data, int32_t size, int32_t) override
    {
        packets.emplace_back(data, data + size);
        return true;
    }
    // The type byte of each captured message (after the 8-byte channel header).
    std::vector<int32_t> types() const
    {
        std::vector<int32_t> out;
        for (const auto& bytes : packets) {
            Message message(bytes.data(), static_cast<int32_t>(bytes.size()));
            message.readBits(32, true);
            message.readBits(32, true);
            out.push_back(message.readBits(8));
        }
        return out;
    }
};

#pragma once

#include <SFML/Network/IpAddress.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

class Message;

// Cuts a TCP stream into its frames: a 32-bit length, high byte first, then that many bytes (the multimedia
// library's packet framing). One per connection: a new connection starts with an empty one, so nothing of an
// earlier connection's half-read message can reach it.
class StreamFramer {
public:
    enum class Result { FRAME, NEED_MORE, TOO_LONG };

    void append(const uint8_t* data, size_t size);
    // The next whole frame into `frame`; TOO_LONG when the next frame announces more than maxFrame bytes (the
    // stream can no longer be trusted and nothing more is framed).
    Result next(std::vector<uint8_t>& frame, uint32_t maxFrame);
    // Bytes waiting that are not yet part of a returned frame.
    size_t buffered() const { return buffer_.size() - start_; }
    void clear();

private:
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
};

namespace sf {
class TcpSocket;
class UdpSocket;
} // namespace sf

// Takes a channel's outgoing bytes in place of its transport: the in-memory loopback of tests and benchmarks.
// A channel with a sink hands every message to it (after counting it) and touches no socket.
class PacketSink {
public:
    virtual ~PacketSink() = default;
    // delivery 1: unreliable, 2: reliable. Returns whether the bytes were taken.
    virtual bool deliver(const uint8_t* data, int32_t size, int32_t delivery) = 0;
};

// One end of a connection between the server and one client. It stamps every outgoing message with a
// sequence number and an acknowledgement, splits large unreliable messages into fragments and puts them
// together again, drops stale and repeated datagrams, measures latency from acknowledgements, counts traffic
// and hands the bytes to UDP, TCP or Steam peer packets. It never retransmits: reliability comes only from
// the reliable transports. One thread uses a channel.
//
// Header of every datagram, raw, least significant bit first: bits 0-30 sequence, bit 31 fragment flag,
// bits 32-63 acknowledgement. A fragment goes on with a 16-bit start, a 16-bit length (at most 1160) and
// the piece; the message it belongs to carries its own header at its start.
class Netchan {
public:
    static constexpr int32_t MAX_MESSAGE_SIZE = 16384;
    static constexpr int32_t FRAGMENT_SIZE = 1160;
    static constexpr int32_t STAT_SLOTS = 120;
    static constexpr size_t MAX_SEND_TIMES = 30;
    // How far ahead of the last accepted sequence a datagram may be. A datagram beyond it (a spoofed or
    // corrupted sequence) is dropped instead of pushing every genuine datagram behind it.
    static constexpr uint32_t SEQUENCE_WINDOW = 1024;
    // A run of this many datagrams with consecutive sequences, all refused as stale or too far ahead, is taken
    // as the peer's real position and accepted: the channel recovers from a long outage or a forged sequence
    // that slipped inside the window, and a stream of fresh datagrams is never blocked for long.
    static constexpr int32_t RESYNC_RUN = 8;

    Netchan();
    ~Netchan();
    Netchan(const Netchan&) = delete;
    Netchan& operator=(const Netchan&) = delete;

    // Starts a new connection: deletes an owned TCP socket, incomingSequence 0, outgoingSequence 1, no
    // fragments in flight, no send times, the statistics rings zeroed, the stream's queues empty.
    void reset();
    // The client's set-up for a connection by address: resets, stores the address, ports and the shared UDP
    // socket (not owned); on the client side it opens its own non-blocking TCP connection to the server.
    void connect(const sf::IpAddress& address, uint16_t tcpPortValue, uint16_t udpPortValue, sf::UdpSocket* udp,
        bool serverSide);

    // Sends one message. sendMode 0: reliable (TCP, or Steam reliable), never fragmented. sendMode 1:
    // unreliable (UDP, or Steam unreliable); a message of FRAGMENT_SIZE bytes or more sends only its first
    // fragment here, the rest through transmitNextFragment (or at the start of the next transmit). An
    // unreliable message too large to reassemble (MAX_MESSAGE_SIZE bytes or more) is refused and logged.
    void transmit(Message& message, int32_t sendMode, int64_t time);
    // Sends the next fragment of the message being fragmented.
    void transmitNextFragment();
    // Checks one received message and unpacks it; true when the caller is to read it, with the cursor after
    // the 64-bit header. acceptOld: the message came over a reliable transport (or the client is still
    // connecting): no sequence check, and incomingSequence is left as it is. A short datagram, a forged
    // fragment or one out of order, and a reassembly that would reach MAX_MESSAGE_SIZE are dropped.
    bool process(Message& message, int64_t now, bool acceptOld);
    // Whether the datagram that process last accepted continued the channel's own sequence: newer than the
    // newest such datagram and inside the window above it. A datagram taken by a resynchronising run, one
    // after it that follows the run instead of the channel's own sequence, and a message taken with acceptOld
    // do not. Whatever ends a connection is honoured from a datagram only when this holds, so that a blind
    // forger cannot end it with a run of any sequence.
    bool lastInSequence() const { return lastInSequence_; }
    // Set on a passing channel for a sender nobody knows: process then writes nothing about what it refuses,
    // and its owner counts and summarises the refusals per sender instead.
    bool quiet = false;
    // Hands the bytes to the transport; delivery 1 unreliable, 2 reliable (into the stream's send queue). False
    // when sending failed.
    bool sendPacket(const Message& message, int32_t delivery);
    // Reliable messages sent before the stream was attached (a server takes a client's stream in when it
    // arrives) wait, in order, and go out first once it is: this sends them now when there is a stream.
    void flushHeldStream();
    static constexpr size_t MAX_HELD_STREAM_MESSAGES = 32;

    // The stream's send queue. A reliable message is framed and queued whole; the queue goes out as far as
    // the socket takes it, now and at every flushStream, so a message the socket takes only in part is
    // finished later and never cut. A peer that stops reading lets the queue grow to MAX_STREAM_BACKLOG at
    // most: a message beyond it is refused and the stream counts as broken (its owner drops the peer).
    static constexpr size_t MAX_STREAM_BACKLOG = 512 * 1024;
    // Queues one frame of the given bytes (held while there is no stream). False when it was refused.
    bool sendStreamFrame(const uint8_t* data, int32_t size);
    // Sends what the queue holds as far as the socket takes it (nothing while the stream is still
    // connecting). False once the stream is broken.
    bool flushStream();
    // Bytes queued and not yet taken by the socket.
    size_t streamBacklog() const { return streamOut_.size() - streamOutStart_; }
    // The stream failed (the socket reported an error or the peer closed it) or the queue overflowed.
    bool streamBroken() const { return streamBroken_; }
    // Forgets the stream: an owned socket is deleted, a shared one only dropped; the send queue, the held
    // messages and the received bytes go with it.
    void detachStream();
    // The bytes received on the stream and not yet framed; the owner that reads the socket fills it.
    StreamFramer streamIn;

    // The owner's statistics step: the next slot of the rings, its counters zeroed, the latest latency noted.
    void advanceStats();

    bool useSteam = false;
    uint64_t remoteAddress = 0;
    sf::UdpSocket* udpSocket = nullptr;
    sf::TcpSocket* tcpSocket = nullptr;
    bool tcpSocketShared = false;
    sf::IpAddress remoteIp;
    uint16_t tcpPort = 0;
    uint16_t udpPort = 0;
    std::map<int32_t, int64_t> sendTimes;
    int64_t lastReceiveTime = 0;
    int32_t incomingSequence = 0;
    int32_t outgoingSequence = 0;
    int32_t fragmentSequence = 0;
    uint16_t fragmentLength = 0;
    std::array<uint8_t, MAX_MESSAGE_SIZE> fragmentBuffer {};
    bool unsentFragments = false;
    uint16_t unsentFragmentStart = 0;
    int32_t unsentLength = 0;
    std::array<uint8_t, MAX_MESSAGE_SIZE> unsentFragmentBuffer {};
    bool isServer = false;
    int64_t sampledLatency = 0;
    int64_t lastLatency = 0;
    int64_t averageLatency = 0;
    std::array<int32_t, STAT_SLOTS> bytesReceived {};
    std::array<int32_t, STAT_SLOTS> bitsSavedReceived {};
    std::array<int32_t, STAT_SLOTS> bytesSent {};
    std::array<int32_t, STAT_SLOTS> bitsSavedSent {};
    std::array<int64_t, STAT_SLOTS> latencySamples {};
    int32_t statIndex = 0;
    // Not a socket: when set, every outgoing message goes here instead (see PacketSink).
    PacketSink* packetSink = nullptr;

private:
    // A datagram refused for its sequence; true when it completes a run that resynchronises the channel.
    bool noteRefusedSequence(uint32_t sequence);
    bool sendSteam(const Message& message, int32_t delivery);
    void deleteOwnedTcpSocket();
    // Appends one frame to the send queue without sending.
    bool queueStreamFrame(const uint8_t* data, int32_t size);

    std::vector<std::vector<uint8_t>> heldStream_;
    std::vector<uint8_t> streamOut_;
    size_t streamOutStart_ = 0;
    bool streamBroken_ = false;

    uint32_t refusedRunSequence_ = 0;
    int32_t refusedRunLength_ = 0;
    // The newest sequence that continued the channel's own sequence (see lastInSequence); a resynchronisation
    // moves incomingSequence but not this.
    uint32_t ownSequence_ = 0;
    bool lastInSequence_ = false;
};

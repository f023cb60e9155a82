/*
 * Carries messages to and from one peer over UDP datagrams, over a TCP stream cut into
 * length-prefixed frames, or through a packet sink or Steam that takes the place of both sockets.
 * transmit stamps a message with its own sequence number and the newest one received, splits a
 * large unreliable message into pieces and hands the result to sendPacket, which picks the route.
 * process works the other way: it checks the sequence, measures latency from the acknowledgement,
 * joins pieces and returns true once a whole message is ready to parse. Stream bytes wait in a
 * queue, and what one flushStream call leaves goes out with a later one.
 */
#include "net/wire/Netchan.h"

#include "base/Log.h"
#include "net/wire/Message.h"

#include <SFML/Network/Packet.hpp>
#include <SFML/Network/TcpSocket.hpp>
#include <SFML/Network/UdpSocket.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The top bit of the sequence word marks a piece of a larger message, which leaves 31 bits for the
// sequence itself.
constexpr uint32_t FRAGMENT_FLAG = 0x80000000u;
// Two 32-bit words: sequence, then acknowledgement.
constexpr int32_t HEADER_BYTES = 8;
// The plain header followed by two 16-bit fields, the piece's start and its length.
constexpr int32_t FRAGMENT_HEADER_BYTES = 12;
// The stream's frame length: 32 bits, high byte first.
constexpr size_t FRAME_LENGTH_BYTES = 4;
// Steam account types that send and receive peer packets: individual and console user accounts.
constexpr uint32_t ACCOUNT_INDIVIDUAL = 1;
constexpr uint32_t ACCOUNT_CONSOLE_USER = 9;

} // namespace

// The framed bytes at the front are erased only when they fill at least half of the buffer, so an
// erase never moves more bytes than it discards. data must not point into this framer's own
// buffer, because the insert may reallocate it.
void StreamFramer::append(const uint8_t* data, size_t size)
{
    // What was framed already goes before the buffer grows.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

// Takes at most one frame per call, so a caller repeats it until the result is no longer FRAME.
// frame is overwritten only when FRAME is returned. A length of 0 is valid and yields an empty
// frame.
StreamFramer::Result StreamFramer::next(std::vector<uint8_t>& frame, uint32_t maxFrame)
{
    if (buffered() < FRAME_LENGTH_BYTES)
        return Result::NEED_MORE;
    const uint8_t* at = buffer_.data() + start_;
    // The bytes 00 00 01 02 give 1 * 256 + 2 = 258.
    const uint32_t length
        = (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
    // Tested before waiting for the body, so an oversized length never makes the buffer collect
    // that much. Nothing is consumed here: the same prefix gives TOO_LONG again until clear is
    // called.
    if (length > maxFrame)
        return Result::TOO_LONG;
    if (buffered() < FRAME_LENGTH_BYTES + length)
        return Result::NEED_MORE;
    frame.assign(at + FRAME_LENGTH_BYTES, at + FRAME_LENGTH_BYTES + length);
    start_ += FRAME_LENGTH_BYTES + length;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return Result::FRAME;
}

void StreamFramer::clear()
{
    buffer_.clear();
    start_ = 0;
}

Netchan::Netchan() = default;

Netchan::~Netchan()
{
    deleteOwnedTcpSocket();
}

// A shared socket belongs to someone else and is only forgotten here; an owned one is deleted. The
// pointer becomes null either way, so a second call does nothing.
void Netchan::deleteOwnedTcpSocket()
{
    if (!tcpSocketShared)
        delete tcpSocket;
    tcpSocket = nullptr;
}

void Netchan::detachStream()
{
    // Must run while tcpSocketShared still tells who owns the socket; clearing the flag first
    // would delete a shared one.
    deleteOwnedTcpSocket();
    tcpSocketShared = false;
    heldStream_.clear();
    streamOut_.clear();
    streamOutStart_ = 0;
    // This is the one place that lifts the broken state, so a channel that gave up its stream
    // needs detachStream or reset before it can send on a stream again.
    streamBroken_ = false;
    streamIn.clear();
}

void Netchan::reset()
{
    detachStream();
    incomingSequence = 0;
    // Starts one above the peer's initial incomingSequence of 0, because process refuses a
    // sequence that is not greater than the last accepted one. A first message numbered 0 would be
    // refused.
    outgoingSequence = 1;
    fragmentSequence = 0;
    fragmentLength = 0;
    sendTimes.clear();
    unsentFragments = false;
    unsentFragmentStart = 0;
    unsentLength = 0;
    bytesReceived.fill(0);
    bitsSavedReceived.fill(0);
    bytesSent.fill(0);
    bitsSavedSent.fill(0);
    latencySamples.fill(0);
    statIndex = 0;
    lastReceiveTime = 0;
    refusedRunLength_ = 0;
    refusedRunSequence_ = 0;
    ownSequence_ = 0;
    lastInSequence_ = false;
}

// The UDP socket is borrowed: it is stored and never deleted here, so it must outlive its use by
// the channel. The server side gets no stream from this call, and reliable messages are held by
// sendStreamFrame until one is attached.
void Netchan::connect(
    const sf::IpAddress& address, uint16_t tcpPortValue, uint16_t udpPortValue, sf::UdpSocket* udp, bool serverSide)
{
    reset();
    remoteIp = address;
    tcpPort = tcpPortValue;
    udpPort = udpPortValue;
    udpSocket = udp;
    useSteam = false;
    isServer = serverSide;
    if (serverSide)
        return;
    tcpSocket = new sf::TcpSocket();
    tcpSocketShared = false;
    // Non-blocking, so the connect below returns at once. The socket is kept whatever status comes
    // back, and flushStream holds the queue until the socket has a remote address.
    tcpSocket->setBlocking(false);
    LOG(L_CLIENT) << "About to connect tcp socket: " << address.toString() << " : " << tcpPort;
    if (tcpSocket->connect(address, tcpPort) != sf::Socket::Done) {
        LOG(L_CLIENT) << "Failed to establish TCP connection with Server.";
    } else {
        LOG(L_CLIENT) << "Successfully established TCP connection with Server on port: " << tcpSocket->getLocalPort();
    }
}

// sendMode 1 sends unreliably and 0 sends over the reliable route. time must come from the same
// clock as the now given to process, since latency is the difference of the two.
void Netchan::transmit(Message& message, int32_t sendMode, int64_t time)
{
    // A fragmented message still on its way goes out first. Reassembly stops below 16384 bytes, so it never
    // takes more than 15 pieces; the bound is only a guard.
    for (int32_t calls = 0; unsentFragments; ++calls) {
        if (calls == 21) {
            LOG(L_ERROR) << "Netchan::transmit"
                         << "Unsent Fragments never being reset!";
            unsentFragments = false;
            break;
        }
        transmitNextFragment();
    }

    // Stamped only after the loop above, because finishing a fragmented message advances
    // outgoingSequence. Stamped earlier, this message would carry the number that the pieces have
    // just used.
    message.writeBitsAt(0, outgoingSequence);
    message.writeBitsAt(32, incomingSequence);

    if (sendMode == 1) {
        unsentFragmentStart = 0;
        const int32_t size = message.getSize();
        if (size >= FRAGMENT_SIZE) {
            // The receiver drops a reassembly that reaches MAX_MESSAGE_SIZE, so such a message is
            // refused before it takes a sequence number.
            if (size >= MAX_MESSAGE_SIZE) {
                LOG(L_ERROR) << "Netchan::transmit"
                             << ": an unreliable message of " << size << " bytes is too large to send";
                return;
            }
            unsentFragments = true;
            unsentLength = size;
            // Later pieces go out after this call has returned, when the caller's message may be
            // gone, so they are cut from a copy. The copy includes the 8 header bytes stamped
            // above.
            std::memcpy(unsentFragmentBuffer.data(), message.getData(), static_cast<size_t>(size));
            // Only the first piece goes now; the others follow with further transmitNextFragment
            // calls or at the next transmit. The last piece advances the sequence, and no send
            // time is stored for a fragmented message.
            transmitNextFragment();
            return;
        }
        sendPacket(message, 1);
    } else if (sendMode == 0) {
        sendPacket(message, 2);
    }

    // Reached even when the send failed. The number is then simply skipped, and the receiver
    // accepts a gap as long as it stays within SEQUENCE_WINDOW.
    sendTimes[outgoingSequence] = time;
    ++outgoingSequence;
    if (sendTimes.size() > MAX_SEND_TIMES)
        sendTimes.erase(sendTimes.begin());
}

void Netchan::transmitNextFragment()
{
    if (!unsentFragments)
        return;
    Message fragment(MAX_MESSAGE_SIZE);
    // Every piece carries the same sequence number, which is how the receiver knows that they
    // belong together.
    fragment.writeBitsAt(0, static_cast<int32_t>(static_cast<uint32_t>(outgoingSequence) | FRAGMENT_FLAG));
    fragment.writeBitsAt(32, incomingSequence);
    const int32_t length = std::min(FRAGMENT_SIZE, unsentLength - unsentFragmentStart);
    fragment.writeBits(unsentFragmentStart, 16, true);
    fragment.writeBits(length, 16, true);
    LOG(L_DEBUG) << "Netchan::transmitNextFragment"
                 << "Transmitting fragment-[start, size]=[" << unsentFragmentStart << ", " << length << "]";
    // The header fields end at bit 64 + 16 + 16 = 96, a byte boundary, and raw 8-bit fields keep
    // that alignment. The receiver can therefore copy the piece straight from byte 12.
    for (int32_t i = 0; i < length; ++i)
        fragment.writeBits(unsentFragmentBuffer[unsentFragmentStart + i], 8, true);
    sendPacket(fragment, 1);

    // Advances whether or not the send succeeded. A lost piece is not sent again; the receiver
    // notices the gap and drops the message.
    unsentFragmentStart = static_cast<uint16_t>(unsentFragmentStart + length);
    // A piece shorter than a full one ends the message, so a length that is a multiple of the piece size
    // ends with an empty piece.
    if (unsentFragmentStart == unsentLength && length != FRAGMENT_SIZE) {
        ++outgoingSequence;
        unsentFragments = false;
    }
}

// What the receiving side writes about the datagrams it refuses; nothing for a quiet channel.
#define CHANNEL_LOG(level)                                                                                             \
    if (quiet) {                                                                                                       \
    } else                                                                                                             \
        LOG(level)

// Counts refused messages whose numbers follow one another, and returns true when the run reaches
// RESYNC_RUN, which tells process to accept the current one after all. Refused numbers 5, 6, 7
// make a run of 3, while 5, 7 starts again at 1. This lets a channel recover when the peer's
// numbering has moved far from its own.
bool Netchan::noteRefusedSequence(uint32_t sequence)
{
    if (refusedRunLength_ > 0 && sequence == refusedRunSequence_)
        return false; // another piece of the same message
    if (refusedRunLength_ > 0 && sequence == refusedRunSequence_ + 1)
        ++refusedRunLength_;
    else
        refusedRunLength_ = 1;
    refusedRunSequence_ = sequence;
    if (refusedRunLength_ < RESYNC_RUN)
        return false;
    CHANNEL_LOG(isServer ? L_SERVER : L_CLIENT) << "Netchan::process"
                                        << ": resynchronised to the peer's sequence " << sequence << " (was "
                                        << incomingSequence << ")";
    // One below the current number, so that this message and any further pieces of it still count
    // as newer than the last accepted one.
    incomingSequence = static_cast<int32_t>(sequence - 1);
    refusedRunLength_ = 0;
    return true;
}

// On true, the cursor stands at bit 64, just past the header, for a plain and a reassembled
// message alike. False means refused, or a piece that does not complete its message; the caller
// must not parse it. acceptOld skips the sequence checks and leaves incomingSequence unchanged.
bool Netchan::process(Message& message, int64_t now, bool acceptOld)
{
    const LogLevel side = isServer ? L_SERVER : L_CLIENT;
    const int32_t size = message.getSize();
    // Counted before any check, so dropped datagrams are included.
    bytesReceived[statIndex] += size;
    lastInSequence_ = false;

    if (size < HEADER_BYTES) {
        CHANNEL_LOG(side) << "Netchan::process"
                  << ": dropped a datagram of " << size << " bytes, shorter than its header";
        return false;
    }
    uint32_t sequence = static_cast<uint32_t>(message.readBits(32, true));
    const int32_t acknowledgement = message.readBits(32, true);
    const bool isFragment = (sequence & FRAGMENT_FLAG) != 0;
    sequence &= ~FRAGMENT_FLAG;
    int32_t fragmentStart = 0;
    int32_t pieceLength = 0;
    if (isFragment) {
        if (size < FRAGMENT_HEADER_BYTES) {
            CHANNEL_LOG(side) << "Netchan::process"
                      << ": dropped a fragment of " << size << " bytes, shorter than its header";
            return false;
        }
        fragmentStart = message.readBits(16, true) & 0xFFFF;
        pieceLength = message.readBits(16, true) & 0xFFFF;
    }

    if (!acceptOld) {
        const uint32_t incoming = static_cast<uint32_t>(incomingSequence);
        if (sequence <= incoming) {
            CHANNEL_LOG(L_DEBUG) << "sequence <= incomingSequence. " << sequence << "<=" << incomingSequence;
            if (!noteRefusedSequence(sequence))
                return false;
        } else if (sequence - incoming > SEQUENCE_WINDOW) {
            CHANNEL_LOG(L_DEBUG) << "Netchan::process"
                         << ": sequence " << sequence << " is too far ahead of " << incomingSequence;
            if (!noteRefusedSequence(sequence))
                return false;
        }
    }

    // The acknowledgement names one of our own messages. One that was sent in pieces, or whose
    // entry has been discarded, is not found and leaves the latency as it was.
    const auto sent = sendTimes.find(acknowledgement);
    if (sent != sendTimes.end()) {
        lastLatency = now - sent->second;
        // Moves the average a tenth of the way to the new value: from 100, a sample of 200 gives
        // 110.
        averageLatency += (lastLatency - averageLatency) / 10;
    }

    if (isFragment) {
        // Only one message is reassembled at a time, so a piece with another number abandons
        // whatever was collected.
        if (sequence != static_cast<uint32_t>(fragmentSequence)) {
            CHANNEL_LOG(L_DEBUG) << "Sequence != fragmentSequence, setting fragmentLength to 0";
            fragmentSequence = static_cast<int32_t>(sequence);
            fragmentLength = 0;
        }
        // A piece must begin exactly where the collected bytes end. After a lost or reordered
        // piece the length stops growing, so the later pieces fail here too.
        if (fragmentStart != fragmentLength) {
            CHANNEL_LOG(side) << "Missed a fragment. Dropping message. " << fragmentLength << " != " << fragmentStart;
            return false;
        }
        const int32_t position = message.getBitCursor() / 8;
        if (pieceLength > FRAGMENT_SIZE) {
            CHANNEL_LOG(L_ERROR) << "Invalid fragment length. " << pieceLength << " > " << FRAGMENT_SIZE;
            return false;
        }
        // The sender's getSize counts one byte beyond the data, so a 100-byte piece arrives as 12
        // + 100 + 1 = 113 bytes, and 12 + 100 passes. A claimed length beyond the received bytes
        // is refused before the copy.
        if (position + pieceLength > size) {
            CHANNEL_LOG(L_ERROR) << "Invalid fragment length. " << position << " + " << pieceLength << " > " << size;
            return false;
        }
        if (fragmentLength + pieceLength >= MAX_MESSAGE_SIZE) {
            CHANNEL_LOG(side) << "Netchan::process"
                      << ": dropped a fragmented message that would reach " << fragmentLength + pieceLength << " bytes";
            return false;
        }
        std::memcpy(
            fragmentBuffer.data() + fragmentLength, message.getData() + position, static_cast<size_t>(pieceLength));
        fragmentLength = static_cast<uint16_t>(fragmentLength + pieceLength);
        // A full piece is never the last one. Returning here leaves incomingSequence untouched,
        // which the next piece needs because it carries the same number and would otherwise be
        // refused as old.
        if (pieceLength == FRAGMENT_SIZE) {
            CHANNEL_LOG(L_DEBUG) << "Netchan::process"
                         << " more fragments to process...";
            return false;
        }
        if (fragmentLength < HEADER_BYTES) {
            CHANNEL_LOG(side) << "Netchan::process"
                      << ": dropped a fragmented message of " << fragmentLength << " bytes, shorter than its header";
            return false;
        }
        // The joined bytes begin with the header that transmit stamped on the whole message.
        // setContents puts the cursor at 0, so the two reads below skip that header.
        message.setContents(fragmentBuffer.data(), fragmentLength);
        message.readBits(32, true);
        message.readBits(32, true);
        CHANNEL_LOG(L_DEBUG) << "Successfully re-assembled a Fragmented Message of size: " << fragmentLength;
    }

    if (!acceptOld) {
        incomingSequence = static_cast<int32_t>(sequence);
        refusedRunLength_ = 0;
        // The subtraction is unsigned, so one test covers both directions. With ownSequence_ at
        // 10, sequence 11 gives 0 and passes, while 10 wraps to 4294967295 and fails. A
        // resynchronisation does not move ownSequence_, so a message accepted through a distant
        // jump leaves lastInSequence_ false.
        if (sequence - ownSequence_ - 1 < SEQUENCE_WINDOW) {
            ownSequence_ = sequence;
            lastInSequence_ = true;
        }
    }
    // Refused datagrams and incomplete messages return earlier and do not refresh this time.
    lastReceiveTime = now;
    return true;
}

#undef CHANNEL_LOG

// delivery is 1 for a datagram and 2 for the stream, unlike transmit's sendMode. A packet sink
// comes before Steam, and Steam before the sockets. The statistics are updated first, so failed
// sends count as well.
bool Netchan::sendPacket(const Message& message, int32_t delivery)
{
    const LogLevel side = isServer ? L_SERVER : L_CLIENT;
    const int32_t size = message.getSize();
    bytesSent[statIndex] += size;
    bitsSavedSent[statIndex] += message.getHuffmanBitsSaved();

    if (packetSink)
        return packetSink->deliver(message.getData(), size, delivery);
    if (useSteam)
        return sendSteam(message, delivery);
    if (delivery == 1) {
        if (!udpSocket
            || udpSocket->send(message.getData(), static_cast<size_t>(size), remoteIp, udpPort) != sf::Socket::Done) {
            LOG(side) << "Failed to send UDP packet!";
            return false;
        }
        return true;
    }
    if (delivery == 2)
        return sendStreamFrame(message.getData(), size);
    return false;
}

// Without a socket the message is copied and true is returned, so true means accepted for sending,
// not sent. Once MAX_HELD_STREAM_MESSAGES are waiting, further ones are refused.
bool Netchan::sendStreamFrame(const uint8_t* data, int32_t size)
{
    const LogLevel side = isServer ? L_SERVER : L_CLIENT;
    if (!tcpSocket) {
        if (heldStream_.size() >= MAX_HELD_STREAM_MESSAGES) {
            LOG(L_ERROR) << "Netchan::sendPacket"
                         << " tcpSocket not initialized.";
            return false;
        }
        LOG(side) << "Netchan::sendPacket holding a reliable message until the stream is attached.";
        heldStream_.emplace_back(data, data + size);
        return true;
    }
    // Earlier held messages must enter the queue before this one to keep the stream in order.
    flushHeldStream();
    if (!queueStreamFrame(data, size))
        return false;
    return flushStream();
}

// Adds a whole frame to the queue or nothing at all. A frame that would push the backlog past its
// limit marks the stream broken, because leaving out one reliable message and carrying on would
// give the peer a gap it cannot see.
bool Netchan::queueStreamFrame(const uint8_t* data, int32_t size)
{
    const LogLevel side = isServer ? L_SERVER : L_CLIENT;
    if (streamBroken_) {
        LOG(side) << "Failed to send TCP packet!";
        return false;
    }
    const size_t bytes = static_cast<size_t>(std::max(size, 0));
    if (streamBacklog() + FRAME_LENGTH_BYTES + bytes > MAX_STREAM_BACKLOG) {
        LOG(side) << "Failed to send TCP packet! The peer has left " << streamBacklog()
                  << " bytes of the stream unread; the stream is given up.";
        streamBroken_ = true;
        return false;
    }
    if (streamOutStart_ > 0 && streamOutStart_ >= streamOut_.size() / 2) {
        streamOut_.erase(streamOut_.begin(), streamOut_.begin() + static_cast<std::ptrdiff_t>(streamOutStart_));
        streamOutStart_ = 0;
    }
    const uint32_t length = static_cast<uint32_t>(bytes);
    // High byte first, as StreamFramer::next reads it: 258 becomes 00 00 01 02.
    const uint8_t prefix[FRAME_LENGTH_BYTES] = { static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
        static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length) };
    streamOut_.insert(streamOut_.end(), prefix, prefix + FRAME_LENGTH_BYTES);
    streamOut_.insert(streamOut_.end(), data, data + bytes);
    return true;
}

// False means that the stream is broken. True may still leave bytes queued, when the socket is
// connecting or takes only part of them.
bool Netchan::flushStream()
{
    if (streamBroken_)
        return false;
    if (!tcpSocket)
        return true;
    flushHeldStream();
    // A stream still connecting has no peer yet: the queue waits for it.
    if (streamBacklog() == 0 || tcpSocket->getRemoteAddress() == sf::IpAddress::None)
        return !streamBroken_;
    std::size_t sent = 0;
    const sf::Socket::Status status = tcpSocket->send(streamOut_.data() + streamOutStart_, streamBacklog(), sent);
    // A partial send may stop in the middle of a frame. The next call must continue at exactly
    // this byte, or the peer would read frame data as a length.
    streamOutStart_ += std::min(sent, streamBacklog());
    if (streamBacklog() == 0) {
        streamOut_.clear();
        streamOutStart_ = 0;
    }
    if (status == sf::Socket::Disconnected || status == sf::Socket::Error) {
        LOG(isServer ? L_SERVER : L_CLIENT) << "Failed to send TCP packet!";
        streamBroken_ = true;
        return false;
    }
    return true;
}

void Netchan::flushHeldStream()
{
    if (!tcpSocket || heldStream_.empty())
        return;
    std::vector<std::vector<uint8_t>> held;
    // Emptied before anything is sent, because the flushStream call below calls this method again.
    // The nested call finds nothing held and returns, which ends the recursion and keeps messages
    // from being queued twice.
    held.swap(heldStream_);
    for (const std::vector<uint8_t>& bytes : held)
        queueStreamFrame(bytes.data(), static_cast<int32_t>(bytes.size()));
    flushStream();
}

bool Netchan::sendSteam(const Message& message, int32_t delivery)
{
    // Unreliable packets go as kind 1 on channel 0, reliable ones as kind 2 on channel 1. The Steam stand-in
    // carries no peer packets without Steam, so every send fails here the way a send to an unreachable peer does.
    const int32_t channel = delivery == 2 ? 1 : 0;
    (void)channel;
    const bool sent = false;
    if (sent)
        return true;
    if (isServer) {
        LOG(L_SERVER) << "Failed to send packet to " << remoteAddress;
        // In a Steam ID the account type is the four bits above the 32-bit account number and the
        // 20-bit instance, hence the shift by 52.
        const uint32_t accountType = static_cast<uint32_t>((remoteAddress >> 52) & 0xF);
        if (accountType != ACCOUNT_INDIVIDUAL && accountType != ACCOUNT_CONSOLE_USER) {
            LOG(L_SERVER) << "remoteAddress is not an individual account.";
        }
        return false;
    }
    const int32_t linkError = 0; // the stand-in reports no link state
    LOG(L_CLIENT) << "Failed to send packet! Error:" << linkError << " remoteAddress:" << remoteAddress;
    std::fputs("\nDumping Data.\n", stdout);
    const uint8_t* data = message.getData();
    // The client writes the message's raw bytes to standard output, with a line break after every
    // 51.
    for (int32_t i = 0; i < message.getSize(); ++i) {
        std::fputc(static_cast<char>(data[i]), stdout);
        if ((i + 1) % 51 == 0)
            std::fputc('\n', stdout);
    }
    std::fputc('\n', stdout);
    return false;
}

// Closes the current statistics slot and opens the next, wrapping from STAT_SLOTS - 1 to 0. The
// new slot still holds the oldest figures, so its counters are zeroed before process and
// sendPacket add to them. The interval between calls sets the time that one slot covers.
void Netchan::advanceStats()
{
    statIndex = (statIndex + 1) % STAT_SLOTS;
    bytesReceived[statIndex] = 0;
    bitsSavedReceived[statIndex] = 0;
    bytesSent[statIndex] = 0;
    bitsSavedSent[statIndex] = 0;
    sampledLatency = lastLatency;
    latencySamples[statIndex] = lastLatency;
}

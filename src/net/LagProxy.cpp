/*
 * Relays UDP datagrams and TCP streams between local clients and one server while imitating a poor
 * line. Datagrams can be lost, duplicated and delayed with jitter; stream bytes are only delayed,
 * in order. A single worker thread polls the sockets without blocking, stamps what it receives
 * with a due time, and passes it on once that time has come. The start method prepares the state
 * before the thread exists, and stop joins the thread before freeing it, so the sockets and queues
 * need no lock.
 */
#include "net/LagProxy.h"

#include <SFML/Network/TcpListener.hpp>
#include <SFML/Network/TcpSocket.hpp>
#include <SFML/Network/UdpSocket.hpp>
#include <SFML/System/Sleep.hpp>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <queue>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Clients the proxy keeps a socket for; a datagram from one more is dropped.
constexpr size_t MAX_PEERS = 64;

// The steady clock does not jump when the system time is changed, so due times stay comparable.
// Its starting point is arbitrary: use the value only against other values from here.
int64_t nowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

} // namespace

// Everything the worker thread works on, made anew by each start. Peers are only ever appended,
// which is why a queued datagram can refer to its peer by index even after the vector has grown.
struct LagProxy::State {
    struct Peer {
        sf::IpAddress address;
        uint16_t port = 0;
        // A socket for each client gives it a port of its own towards the server, and the socket a
        // reply arrives on tells which client it is for.
        std::unique_ptr<sf::UdpSocket> upstream;
    };
    struct Datagram {
        int64_t due = 0;
        uint64_t order = 0;
        // Index of the peer; toServer: from its upstream socket to the server, else from the listening socket
        // to the peer.
        size_t peer = 0;
        bool toServer = false;
        std::vector<uint8_t> bytes;
        // With std::greater this puts the earliest due datagram on top of the queue. Equal due
        // times fall back to the order of scheduling, so without jitter datagrams leave in the
        // order they came.
        bool operator>(const Datagram& other) const { return due != other.due ? due > other.due : order > other.order; }
    };
    struct Chunk {
        int64_t due = 0;
        std::vector<uint8_t> bytes;
    };
    struct StreamPair {
        std::unique_ptr<sf::TcpSocket> down;
        std::unique_ptr<sf::TcpSocket> up;
        std::deque<Chunk> toUp;
        std::deque<Chunk> toDown;
        // Due time of the newest chunk in each direction; the next one is never given an earlier
        // time.
        int64_t lastUpDue = 0;
        int64_t lastDownDue = 0;
        bool closed = false;
    };

    LagProxySettings settings;
    sf::IpAddress server;
    uint16_t serverPort = 0;
    sf::UdpSocket listenUdp;
    sf::TcpListener listener;
    std::vector<Peer> peers;
    std::map<std::pair<uint32_t, uint16_t>, size_t> peerIndex;
    std::priority_queue<Datagram, std::vector<Datagram>, std::greater<>> pending;
    std::vector<std::unique_ptr<StreamPair>> streams;
    std::mt19937 random;
    uint64_t order = 0;
    // Large enough for any UDP datagram. The receives share it, so what arrived has to be copied
    // out before the next one.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(65536);

    double chance() { return std::uniform_real_distribution<double>(0.0, 1.0)(random); }
    int64_t delay()
    {
        // In microseconds: a lag of 100 ms with a jitter of 20 ms gives 100000 to 120000. Since
        // each datagram draws its own jitter, one received 5 ms after another can still overtake
        // it.
        int64_t us = static_cast<int64_t>(settings.lagMilliseconds) * 1000;
        if (settings.jitterMilliseconds > 0)
            us += std::uniform_int_distribution<int64_t>(0, settings.jitterMilliseconds * 1000LL)(random);
        return us;
    }
};

LagProxy::LagProxy() = default;

LagProxy::~LagProxy()
{
    stop();
}

bool LagProxy::start(const sf::IpAddress& server, uint16_t serverPort, const LagProxySettings& settings)
{
    // Ends an earlier run first: assigning to a thread that is still joinable would terminate the
    // program.
    stop();
    state_ = std::make_unique<State>();
    state_->settings = settings;
    state_->server = server;
    state_->serverPort = serverPort;
    state_->random.seed(settings.seed);
    bool bound = false;
    // Clients reach both protocols under one port number. The system picks a free UDP port, but
    // the same number may be taken for TCP, so a failed listen starts over with another port, up
    // to 20 times.
    for (int tries = 0; tries < 20 && !bound; ++tries) {
        state_->listenUdp.unbind();
        if (state_->listenUdp.bind(sf::Socket::AnyPort, sf::IpAddress::LocalHost) != sf::Socket::Done)
            continue;
        port_ = state_->listenUdp.getLocalPort();
        bound = state_->listener.listen(port_, sf::IpAddress::LocalHost) == sf::Socket::Done;
    }
    if (!bound) {
        state_.reset();
        port_ = 0;
        return false;
    }
    state_->listenUdp.setBlocking(false);
    state_->listener.setBlocking(false);
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return true;
}

void LagProxy::stop()
{
    // The flag goes first so that the loop ends, then the join, and only then is the state freed,
    // which the thread uses until it returns. Does nothing harmful when no run was started.
    running_ = false;
    if (thread_.joinable())
        thread_.join();
    state_.reset();
}

void LagProxy::run()
{
    State& s = *state_;
    const auto schedule = [&](size_t peer, bool toServer, const uint8_t* data, size_t size) {
        // The draw is at least 0 and must be below the loss, so a loss of 0 drops nothing.
        if (s.chance() < s.settings.loss) {
            ++datagramsDropped;
            return;
        }
        const int64_t now = nowMicroseconds();
        s.pending.push({ now + s.delay(), s.order++, peer, toServer, std::vector<uint8_t>(data, data + size) });
        // The copy draws its own delay and may arrive before the first one. It is not tested for
        // loss again.
        if (s.chance() < s.settings.duplicate) {
            ++datagramsDuplicated;
            s.pending.push({ now + s.delay(), s.order++, peer, toServer, std::vector<uint8_t>(data, data + size) });
        }
    };
    // Reads until the socket has no more for now and queues the bytes with their due time. False
    // means that the connection ended or failed.
    const auto pump = [&](sf::TcpSocket& from, std::deque<State::Chunk>& queue, int64_t& lastDue) {
        for (;;) {
            std::size_t received = 0;
            const sf::Socket::Status status = from.receive(s.buffer.data(), s.buffer.size(), received);
            if (status == sf::Socket::Done) {
                lastDue = std::max<int64_t>(lastDue, nowMicroseconds() + s.settings.lagMilliseconds * int64_t { 1000 });
                queue.push_back({ lastDue, std::vector<uint8_t>(s.buffer.begin(), s.buffer.begin() + received) });
                streamBytesRelayed += static_cast<int64_t>(received);
                continue;
            }
            return status == sf::Socket::NotReady || status == sf::Socket::Partial;
        }
    };
    // Sends the chunks that are due, oldest first. True also covers a socket that takes no more at
    // present; what remains is tried again on the next pass.
    const auto flush = [&](sf::TcpSocket& to, std::deque<State::Chunk>& queue) {
        const int64_t now = nowMicroseconds();
        while (!queue.empty() && queue.front().due <= now) {
            State::Chunk& chunk = queue.front();
            std::size_t sent = 0;
            const sf::Socket::Status status = to.send(chunk.bytes.data(), chunk.bytes.size(), sent);
            if (status == sf::Socket::Partial) {
                // Only the unsent tail stays at the front: of 1000 bytes with 600 taken, the last
                // 400 go next, so no byte is repeated or skipped.
                chunk.bytes.erase(chunk.bytes.begin(), chunk.bytes.begin() + static_cast<std::ptrdiff_t>(sent));
                return true;
            }
            if (status == sf::Socket::NotReady)
                return true;
            if (status != sf::Socket::Done)
                return false;
            queue.pop_front();
        }
        return true;
    };

    while (running_) {
        // Datagrams from clients.
        for (;;) {
            std::size_t received = 0;
            sf::IpAddress from;
            unsigned short fromPort = 0;
            if (s.listenUdp.receive(s.buffer.data(), s.buffer.size(), received, from, fromPort) != sf::Socket::Done)
                break;
            // A client is known by its address and port together, so two on the same machine stay
            // apart.
            const auto key = std::make_pair(from.toInteger(), static_cast<uint16_t>(fromPort));
            auto it = s.peerIndex.find(key);
            if (it == s.peerIndex.end()) {
                if (s.peers.size() >= MAX_PEERS)
                    continue;
                State::Peer peer { from, fromPort, std::make_unique<sf::UdpSocket>() };
                if (peer.upstream->bind(sf::Socket::AnyPort, sf::IpAddress::LocalHost) != sf::Socket::Done)
                    continue;
                peer.upstream->setBlocking(false);
                s.peers.push_back(std::move(peer));
                it = s.peerIndex.emplace(key, s.peers.size() - 1).first;
            }
            schedule(it->second, true, s.buffer.data(), received);
        }
        // Datagrams from the server.
        for (size_t i = 0; i < s.peers.size(); ++i) {
            for (;;) {
                std::size_t received = 0;
                sf::IpAddress from;
                unsigned short fromPort = 0;
                if (s.peers[i].upstream->receive(s.buffer.data(), s.buffer.size(), received, from, fromPort)
                    != sf::Socket::Done)
                    break;
                // Anything that did not come from the server's own address and port is ignored.
                if (from == s.server && fromPort == s.serverPort)
                    schedule(i, false, s.buffer.data(), received);
            }
        }
        // New streams: each is paired with a stream of its own to the server.
        {
            auto down = std::make_unique<sf::TcpSocket>();
            if (s.listener.accept(*down) == sf::Socket::Done) {
                auto pair = std::make_unique<State::StreamPair>();
                pair->up = std::make_unique<sf::TcpSocket>();
                // Still a blocking socket here, so the result is known at once, after two seconds
                // at most; both ends are switched to non-blocking afterwards. If it fails, the
                // client's socket is closed as it goes out of scope.
                if (pair->up->connect(s.server, s.serverPort, sf::seconds(2.0f)) == sf::Socket::Done) {
                    down->setBlocking(false);
                    pair->up->setBlocking(false);
                    pair->down = std::move(down);
                    s.streams.push_back(std::move(pair));
                }
            }
        }
        for (auto& pair : s.streams) {
            // The first step that fails skips the rest and marks the pair; it is removed in a
            // separate loop so that the vector does not change under this one.
            if (!pump(*pair->down, pair->toUp, pair->lastUpDue) || !pump(*pair->up, pair->toDown, pair->lastDownDue)
                || !flush(*pair->up, pair->toUp) || !flush(*pair->down, pair->toDown))
                pair->closed = true;
        }
        for (size_t i = 0; i < s.streams.size();) {
            if (s.streams[i]->closed) {
                s.streams[i]->down->disconnect();
                s.streams[i]->up->disconnect();
                s.streams.erase(s.streams.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        // Datagrams whose time has come.
        const int64_t now = nowMicroseconds();
        while (!s.pending.empty() && s.pending.top().due <= now) {
            // A reference into the queue, valid only until the pop below, so the send has to come
            // before it.
            const State::Datagram& d = s.pending.top();
            const State::Peer& peer = s.peers[d.peer];
            if (d.toServer)
                peer.upstream->send(d.bytes.data(), d.bytes.size(), s.server, s.serverPort);
            else
                s.listenUdp.send(d.bytes.data(), d.bytes.size(), peer.address, peer.port);
            ++datagramsRelayed;
            s.pending.pop();
        }
        // Keeps the loop from using a whole core; due times are therefore met only to about a
        // millisecond or more.
        sf::sleep(sf::milliseconds(1));
    }
}

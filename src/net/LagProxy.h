#pragma once

#include <SFML/Network/IpAddress.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

// How the proxy spoils the line.
struct LagProxySettings {
    // Chance that a datagram is dropped, and that one is sent twice (0 to 1).
    double loss = 0.0;
    double duplicate = 0.0;
    // Delay of every datagram and stream chunk, plus up to jitter more for datagrams (which reorders them).
    int32_t lagMilliseconds = 0;
    int32_t jitterMilliseconds = 0;
    uint32_t seed = 1;
};

// A relay on 127.0.0.1 between clients and a server, for watching the game over a bad line on one machine.
// It listens on one free port for both datagrams and streams. Each client's datagrams go on to the server from
// a socket of the proxy's own for that client, so the server sees one address and port per client; the
// server's answers come back from the listening port. Datagrams are dropped, delayed, duplicated and (by the
// jitter) reordered as the settings say; streams are only delayed, in order.
//
// The proxy runs its own thread between start and stop; its counters may be read at any time.
class LagProxy {
public:
    LagProxy();
    ~LagProxy();
    LagProxy(const LagProxy&) = delete;
    LagProxy& operator=(const LagProxy&) = delete;

    // Listens on a free port of 127.0.0.1 and relays to the server at (server, serverPort). False when no port
    // could be bound.
    bool start(const sf::IpAddress& server, uint16_t serverPort, const LagProxySettings& settings);
    // Stops the thread and closes every socket.
    void stop();
    // The port the clients connect to.
    uint16_t port() const { return port_; }

    std::atomic<int64_t> datagramsRelayed { 0 };
    std::atomic<int64_t> datagramsDropped { 0 };
    std::atomic<int64_t> datagramsDuplicated { 0 };
    std::atomic<int64_t> streamBytesRelayed { 0 };

private:
    struct State;
    void run();

    std::unique_ptr<State> state_;
    std::thread thread_;
    std::atomic<bool> running_ { false };
    uint16_t port_ = 0;
};

// netcheck: a host on 127.0.0.1 and N clients that join it through a lag proxy, for T seconds of handshake,
// chat and keep-alives. The last line of the output is one JSON object:
//   {"clients":N,"connected":c,"reliableSent":s,"reliableDelivered":d,"outOfOrder":o,"timeouts":t}
// reliableSent counts every chat line once per client that should receive it; reliableDelivered the lines
// that arrived exactly once and in order; outOfOrder every line that arrived twice, early or late; timeouts
// the clients that lost a connection they had or never got one. The exit code is 0 when every client stayed
// connected and every line arrived once and in order.
//
// Options: --clients N (4) --seconds T (20) --loss P (0) --lag MS (0) --jitter MS (0) --dup P (0) --seed S (1)
//          --verbose (write the client and server lines to logs/log.log under the current folder)
//          --help (print the options and exit; no run, no JSON line)

#include "base/Log.h"
#include "game/GameEngine.h"
#include "net/ClientConnection.h"
#include "net/LagProxy.h"
#include "net/Server.h"
#include "net/wire/Message.h"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options {
    int32_t clients = 4;
    double seconds = 20.0;
    LagProxySettings proxy;
    bool verbose = false;
    bool help = false;
};

const char* const USAGE
    = "usage: netcheck [options]\n"
      "Hosts a game on 127.0.0.1 and joins it with N clients through a proxy that spoils the line, for T\n"
      "seconds of handshake, chat and keep-alives. The last line of a run is one JSON object:\n"
      "  {\"clients\":N,\"connected\":c,\"reliableSent\":s,\"reliableDelivered\":d,\"outOfOrder\":o,\"timeouts\":t}\n"
      "The exit code is 0 when every client stayed connected and every chat line arrived once and in order,\n"
      "1 when not, 2 for a bad option or a host or proxy that could not start.\n"
      "\n"
      "options:\n"
      "  --clients N    clients that join, 1 to 4 (4)\n"
      "  --seconds T    length of the run in seconds, 1 to 3600 (20)\n"
      "  --loss P       chance that a datagram is dropped, 0 to 1 (0)\n"
      "  --lag MS       delay of every datagram and stream chunk in milliseconds (0)\n"
      "  --jitter MS    up to this many milliseconds more for each datagram, which reorders them (0)\n"
      "  --dup P        chance that a datagram is sent twice, 0 to 1 (0)\n"
      "  --seed S       seed of the proxy's dice (1)\n"
      "  --verbose      write the client and server lines to logs/log.log under the current folder\n"
      "  --help         print this and exit\n";

bool parseOptions(int argc, char** argv, Options& options)
{
    static const char* const VALUE_OPTIONS[]
        = { "--clients", "--seconds", "--loss", "--lag", "--jitter", "--dup", "--seed" };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (std::find(std::begin(VALUE_OPTIONS), std::end(VALUE_OPTIONS), arg) == std::end(VALUE_OPTIONS)) {
            std::fprintf(stderr, "netcheck: unknown option %s\n", arg.c_str());
            return false;
        }
        char* end = nullptr;
        const double v = i + 1 < argc ? std::strtod(argv[i + 1], &end) : 0.0;
        if (i + 1 >= argc || end == argv[i + 1] || *end != '\0' || std::isnan(v)) {
            std::fprintf(stderr, "netcheck: bad or missing value for %s\n", arg.c_str());
            return false;
        }
        ++i;
        if (arg == "--clients") {
            options.clients = static_cast<int32_t>(std::clamp(v, 1.0, 4.0));
        } else if (arg == "--seconds") {
            options.seconds = std::clamp(v, 1.0, 3600.0);
        } else if (arg == "--loss") {
            options.proxy.loss = std::clamp(v, 0.0, 1.0);
        } else if (arg == "--lag") {
            options.proxy.lagMilliseconds = static_cast<int32_t>(std::clamp(v, 0.0, 5000.0));
        } else if (arg == "--jitter") {
            options.proxy.jitterMilliseconds = static_cast<int32_t>(std::clamp(v, 0.0, 5000.0));
        } else if (arg == "--dup") {
            options.proxy.duplicate = std::clamp(v, 0.0, 1.0);
        } else {
            options.proxy.seed = static_cast<uint32_t>(std::clamp(v, 0.0, 4294967295.0));
        }
    }
    return true;
}

constexpr int64_t STEP_MICROSECONDS = 16667;
const std::string CHAT_PREFIX = "netcheck ";

struct TestClient {
    std::unique_ptr<GameEngine> engine = std::make_unique<GameEngine>();
    std::unique_ptr<ClientConnection> connection;
    bool started = false;
    bool wasInGame = false;
    bool lost = false;
    int32_t nextLine = 0;
    // Per origin client: the number of the last line taken from it.
    std::map<int32_t, int32_t> lastFrom;
    uint64_t chatRead = 0; // lines of the chat log read, counted from the connection's start
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "netcheck: --help lists the options\n");
        return 2;
    }
    if (options.help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    Log::reportingLevel = options.verbose ? L_CLIENT : L_GAME;
    if (options.verbose)
        Log::init();
    Message::buildHuffmanTree();

    ServerAddress address;
    address.port = 0;
    address.bindAddress = sf::IpAddress::LocalHost;
    auto server = std::make_unique<Server>(false, address);
    server->start("netcheck");
    sf::Clock startClock;
    while (server->getState() == Server::STATE_IDLE || server->getState() == Server::STATE_CREATING_LOBBY) {
        if (startClock.getElapsedTime() > sf::seconds(10.0f))
            break;
        sf::sleep(sf::milliseconds(5));
    }
    if (server->getState() != Server::STATE_RUNNING) {
        std::fprintf(stderr, "netcheck: the host did not start\n");
        return 2;
    }
    LagProxy proxy;
    if (!proxy.start(sf::IpAddress::LocalHost, server->getPort(), options.proxy)) {
        std::fprintf(stderr, "netcheck: the proxy could not bind\n");
        return 2;
    }

    std::vector<TestClient> clients(static_cast<size_t>(options.clients));
    for (TestClient& client : clients) {
        ClientConnectionSettings settings;
        settings.serverPort = proxy.port();
        settings.bindAddress = sf::IpAddress::LocalHost;
        settings.libraryLookupFallback = false;
        client.connection = std::make_unique<ClientConnection>(*client.engine, settings);
    }

    // Lines go out every half second while all clients are in, until the last stretch, which lets the lines
    // in flight arrive.
    const int64_t totalSteps = static_cast<int64_t>(options.seconds * 60.0);
    const int64_t drainSteps
        = std::max<int64_t>(60, 4 * (options.proxy.lagMilliseconds + options.proxy.jitterMilliseconds) * 60 / 1000);
    int64_t reliableSent = 0;
    int64_t reliableDelivered = 0;
    int64_t outOfOrder = 0;

    sf::Clock clock;
    for (int64_t step = 0; step < totalSteps; ++step) {
        // The clients join one after the other, so that the host pairs each one's stream with its datagrams.
        for (size_t i = 0; i < clients.size(); ++i) {
            TestClient& client = clients[i];
            if (client.started)
                continue;
            if (i == 0 || clients[i - 1].wasInGame || clients[i - 1].lost) {
                client.started = true;
                client.connection->joinByAddress(sf::IpAddress::LocalHost);
                client.connection->initNetwork();
            }
            break;
        }

        bool allIn = true;
        for (TestClient& client : clients) {
            ClientConnection& c = *client.connection;
            if (c.netState == ClientConnection::CLIENT_IN_GAME)
                c.queueInputFrame(static_cast<uint16_t>(step & 0xFFFF), true);
            c.update(STEP_MICROSECONDS);
            if (c.netState == ClientConnection::CLIENT_IN_GAME)
                client.wasInGame = true;
            else if (client.started && c.netState == ClientConnection::CLIENT_DISCONNECTED && !client.lost)
                client.lost = true;
            allIn = allIn && c.netState == ClientConnection::CLIENT_IN_GAME;

            // The client keeps only its latest lines; chatLogStart counts the ones it let go.
            client.chatRead = std::max(client.chatRead, c.chatLogStart);
            for (; client.chatRead < c.chatLogStart + c.chatLog.size(); ++client.chatRead) {
                const std::string& text = c.chatLog[client.chatRead - c.chatLogStart].second;
                if (text.rfind(CHAT_PREFIX, 0) != 0)
                    continue;
                int32_t origin = -1;
                int32_t number = -1;
                if (std::sscanf(text.c_str() + CHAT_PREFIX.size(), "%d %d", &origin, &number) != 2)
                    continue;
                auto last = client.lastFrom.try_emplace(origin, -1).first;
                if (number == last->second + 1) {
                    ++reliableDelivered;
                    last->second = number;
                } else {
                    ++outOfOrder;
                    last->second = std::max(last->second, number);
                }
            }
        }

        if (allIn && step % 30 == 0 && step < totalSteps - drainSteps) {
            for (size_t i = 0; i < clients.size(); ++i) {
                TestClient& client = clients[i];
                client.connection->sendChatMessage(
                    CHAT_PREFIX + std::to_string(i) + " " + std::to_string(client.nextLine++));
                reliableSent += static_cast<int64_t>(clients.size());
            }
        }

        // Real time: one step every 1/60 second.
        const int64_t due = (step + 1) * STEP_MICROSECONDS;
        const int64_t now = clock.getElapsedTime().asMicroseconds();
        if (due > now)
            sf::sleep(sf::microseconds(due - now));
    }

    int32_t connected = 0;
    int32_t timeouts = 0;
    for (TestClient& client : clients) {
        if (client.connection->netState == ClientConnection::CLIENT_IN_GAME)
            ++connected;
        else
            ++timeouts;
    }
    for (TestClient& client : clients)
        client.connection->disconnect();
    proxy.stop();
    server->stop();
    server.reset();

    std::printf("{\"clients\":%d,\"connected\":%d,\"reliableSent\":%lld,\"reliableDelivered\":%lld,"
                "\"outOfOrder\":%lld,\"timeouts\":%d}\n",
        options.clients, connected, static_cast<long long>(reliableSent), static_cast<long long>(reliableDelivered),
        static_cast<long long>(outOfOrder), timeouts);
    std::fflush(stdout);
    const bool ok = connected == options.clients && timeouts == 0 && outOfOrder == 0
        && reliableDelivered == reliableSent && reliableSent > 0;
    return ok ? 0 : 1;
}

// A client of a server on this machine, as the online tests start one.
#pragma once

#include "net/ClientConnection.h"

#include <SFML/Network/IpAddress.hpp>

#include <cstdint>

// Settings of a client that joins the server on `port` of this machine: no library lookup, two passes between
// connection attempts.
inline ClientConnectionSettings localClientSettings(std::uint16_t port)
{
    ClientConnectionSettings settings;
    settings.serverPort = port;
    settings.bindAddress = sf::IpAddress::LocalHost;
    settings.libraryLookupFallback = false;
    settings.retryPasses = 2;
    return settings;
}

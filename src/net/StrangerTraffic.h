#pragma once

#include "base/Log.h"

#include <cstdint>
#include <map>
#include <string>

// What senders that hold no slot make us write, counted per address. The first refusal of a window is written
// out, the rest of the window only counted; of the handshake's own lines (a connection request, a challenge
// answer, a test packet, each with its outcome) the first of each kind in a window is written and the repeats
// are counted. One line sums the refusals up and one the handshake repeats when the window closes, so a flood
// of datagrams from strangers writes a handful of lines per address and window instead of one per datagram,
// while a real join that fails is still explained by its first lines.
class StrangerTraffic {
public:
    static constexpr int64_t WINDOW_MICROSECONDS = 10'000'000;
    // Addresses followed one by one; further addresses are counted together.
    static constexpr std::size_t MAX_ADDRESSES = 256;
    static constexpr const char* OTHER_ADDRESSES = "other addresses";

    // The level of the summary lines (the server's or the client's).
    explicit StrangerTraffic(LogLevel summaryLevel = L_SERVER);

    // Counts one refused datagram from the address at `now` (microseconds). True when it opens a window: the
    // caller then writes its line.
    bool note(const std::string& address, int64_t now);
    // Counts one handshake line of the kind (a fixed text, never one taken from the datagram) from the address.
    // True when it is the first of its kind in the window: the caller then writes it.
    bool noteLine(const std::string& address, const std::string& kind, int64_t now);
    // Writes the summaries of every window that has closed by `now` (of every window when `all` is set) and
    // forgets those windows.
    void summarise(int64_t now, bool all = false);

private:
    struct Window {
        int64_t start = 0;
        int64_t count = 0;
        std::map<std::string, int64_t> lines;
    };
    Window& windowOf(const std::string& address, int64_t now);

    LogLevel summaryLevel_;
    std::map<std::string, Window> windows_;
    int64_t nextClose_ = INT64_MAX;
};

#pragma once

#include <cstdint>
#include <map>
#include <string>

// What the server refuses from senders that hold no slot, counted per address. The first refusal of a window
// is written out, the rest of the window only counted, and one line sums the window up when it closes, so a
// flood of datagrams from strangers writes two lines per address and window instead of one per datagram.
class StrangerTraffic {
public:
    static constexpr int64_t WINDOW_MICROSECONDS = 10'000'000;
    // Addresses followed one by one; refusals from further addresses are counted together.
    static constexpr std::size_t MAX_ADDRESSES = 256;
    static constexpr const char* OTHER_ADDRESSES = "other addresses";

    // Counts one refused datagram from the address at `now` (microseconds). True when it opens a window: the
    // caller then writes its line.
    bool note(const std::string& address, int64_t now);
    // Writes the summary of every window that has closed by `now` (of every window when `all` is set) and
    // forgets those windows.
    void summarise(int64_t now, bool all = false);

private:
    struct Window {
        int64_t start = 0;
        int64_t count = 0;
    };
    std::map<std::string, Window> windows_;
    int64_t nextClose_ = INT64_MAX;
};

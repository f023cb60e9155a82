/*
 * Keeps one counting window per address, opened by the first note or noteLine for that address and
 * held open until summarise logs its totals and erases it. Both counters reach their window
 * through windowOf, so an address has one start time for refusals and handshake lines alike.
 * nextClose_ is the earliest closing time among the open windows and lets summarise return at once
 * when nothing is due.
 */
#include "net/StrangerTraffic.h"

#include "base/Log.h"

#include <algorithm>

StrangerTraffic::StrangerTraffic(LogLevel summaryLevel)
    : summaryLevel_(summaryLevel)
{
}

StrangerTraffic::Window& StrangerTraffic::windowOf(const std::string& address, int64_t now)
{
    auto it = windows_.find(address);
    if (it == windows_.end()) {
        // With 256 windows open, a new address falls to the shared key; that adds at most one
        // entry, so the map stays within 257.
        const std::string& key = windows_.size() < MAX_ADDRESSES ? address : std::string(OTHER_ADDRESSES);
        it = windows_.try_emplace(key, Window { now, 0, {} }).first;
        nextClose_ = std::min(nextClose_, it->second.start + WINDOW_MICROSECONDS);
    }
    return it->second;
}

bool StrangerTraffic::note(const std::string& address, int64_t now)
{
    return ++windowOf(address, now).count == 1;
}

bool StrangerTraffic::noteLine(const std::string& address, const std::string& kind, int64_t now)
{
    return ++windowOf(address, now).lines[kind] == 1;
}

void StrangerTraffic::summarise(int64_t now, bool all)
{
    if (!all && now < nextClose_)
        return;
    // Rebuilt from the windows that survive the loop, because the old minimum belonged to one that
    // is about to go.
    nextClose_ = INT64_MAX;
    for (auto it = windows_.begin(); it != windows_.end();) {
        const Window& window = it->second;
        if (!all && now - window.start < WINDOW_MICROSECONDS) {
            nextClose_ = std::min(nextClose_, window.start + WINDOW_MICROSECONDS);
            ++it;
            continue;
        }
        // Rounded up to whole seconds: 10'000'001 microseconds are reported as 11 s.
        const int64_t seconds = std::max<int64_t>(1, (now - window.start + 999'999) / 1'000'000);
        // The first datagram of the window had its own line; a window of one needs no summary.
        if (window.count > 1) {
            LOG(summaryLevel_) << window.count << " datagrams discarded from " << it->first << " in the last "
                               << seconds << " s";
        }
        // Likewise the first line of each handshake kind; the repeats are named by kind.
        int64_t repeats = 0;
        std::string kinds;
        for (const auto& [kind, count] : window.lines) {
            if (count < 2)
                continue;
            repeats += count - 1;
            kinds += (kinds.empty() ? "" : ", ") + kind + " " + std::to_string(count - 1);
        }
        if (repeats > 0) {
            LOG(summaryLevel_) << repeats << " handshake datagrams from " << it->first << " in the last " << seconds
                               << " s were handled without their lines: " << kinds;
        }
        it = windows_.erase(it);
    }
}

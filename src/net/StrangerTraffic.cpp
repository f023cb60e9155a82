#include "net/StrangerTraffic.h"

#include "base/Log.h"

#include <algorithm>

bool StrangerTraffic::note(const std::string& address, int64_t now)
{
    auto it = windows_.find(address);
    if (it == windows_.end()) {
        const std::string& key = windows_.size() < MAX_ADDRESSES ? address : std::string(OTHER_ADDRESSES);
        it = windows_.try_emplace(key, Window { now, 0 }).first;
        nextClose_ = std::min(nextClose_, it->second.start + WINDOW_MICROSECONDS);
    }
    return ++it->second.count == 1;
}

void StrangerTraffic::summarise(int64_t now, bool all)
{
    if (!all && now < nextClose_)
        return;
    nextClose_ = INT64_MAX;
    for (auto it = windows_.begin(); it != windows_.end();) {
        const Window& window = it->second;
        if (!all && now - window.start < WINDOW_MICROSECONDS) {
            nextClose_ = std::min(nextClose_, window.start + WINDOW_MICROSECONDS);
            ++it;
            continue;
        }
        // The first datagram of the window had its own line; a window of one needs no summary.
        if (window.count > 1) {
            const int64_t seconds = std::max<int64_t>(1, (now - window.start + 999'999) / 1'000'000);
            LOG(L_SERVER) << window.count << " datagrams discarded from " << it->first << " in the last " << seconds
                          << " s";
        }
        it = windows_.erase(it);
    }
}

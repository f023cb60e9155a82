/*
 * Counts refused client reports and folds repeats into one summary line per window. note opens a
 * window for a slot and kind but doesn't close an old one, so summarise has to be called
 * regularly. nextClose_, kept by both, is never later than the earliest close of an open window,
 * which lets summarise return early.
 */
#include "net/ReportRefusals.h"

#include <algorithm>

ReportRefusals::ReportRefusals(LogLevel summaryLevel)
    : summaryLevel_(summaryLevel)
{
}

bool ReportRefusals::note(int32_t slot, const std::string& kind, int64_t now)
{
    ++byKind_[kind];
    ++bySlot_[slot];
    auto [it, opened] = windows_.try_emplace({ slot, kind }, Window { now, 0 });
    if (opened)
        nextClose_ = std::min(nextClose_, now + WINDOW_MICROSECONDS);
    return ++it->second.count == 1;
}

uint64_t ReportRefusals::fromSlot(int32_t slot) const
{
    const auto found = bySlot_.find(slot);
    return found != bySlot_.end() ? found->second : 0;
}

void ReportRefusals::summarise(int64_t now, bool all)
{
    if (!all && now < nextClose_)
        return;
    // Rebuilt below from the windows that stay open.
    nextClose_ = INT64_MAX;
    for (auto it = windows_.begin(); it != windows_.end();) {
        const Window& window = it->second;
        if (!all && now - window.start < WINDOW_MICROSECONDS) {
            nextClose_ = std::min(nextClose_, window.start + WINDOW_MICROSECONDS);
            ++it;
            continue;
        }
        // The first refusal of the window had its own line; a window of one needs no summary.
        if (window.count > 1) {
            // Rounded up to whole seconds and at least 1: 10'200'000 microseconds give 11.
            const int64_t seconds = std::max<int64_t>(1, (now - window.start + 999'999) / 1'000'000);
            LOG(summaryLevel_) << window.count - 1 << " more " << it->first.second << " reports from client "
                               << it->first.first << " refused in the last " << seconds << " s";
        }
        it = windows_.erase(it);
    }
}

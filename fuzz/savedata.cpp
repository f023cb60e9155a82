// Reads a "savedata.sav" text from the fuzzer's bytes in memory: whatever it holds, reading must not fail
// unsafely; a text that is refused or of another version must take nothing over; a loaded one (whole or with
// parts left out, which must then be named) must write a text that reads back whole to the same text.
#include "base/Log.h"
#include "progression/Stats.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {
// The text of a fresh store with its unlock table.
const std::string& emptyText()
{
    static const std::string text = [] {
        Stats::reset();
        Stats::buildUnlockTable();
        return Stats::saveText();
    }();
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = -1; // the logger is not initialised: nothing to write to
    const std::string& empty = emptyText();
    Stats::reset();
    Stats::buildUnlockTable();
    std::vector<std::string> dropped;
    const Stats::TextResult result
        = Stats::loadText(std::string_view(reinterpret_cast<const char*>(data), size), &dropped);
    const std::string written = Stats::saveText();
    if ((result == Stats::TextResult::LoadedWithLosses) == dropped.empty())
        std::abort();
    if (result != Stats::TextResult::Loaded && result != Stats::TextResult::LoadedWithLosses) {
        if (written != empty)
            std::abort();
        return 0;
    }
    Stats::reset();
    Stats::buildUnlockTable();
    if (Stats::loadText(written) != Stats::TextResult::Loaded || Stats::saveText() != written)
        std::abort();
    // The table's evaluation over whatever was loaded.
    Stats::evaluateUnlocks();
    Stats::getProgressionRange(Stats::getPoints());
    return 0;
}

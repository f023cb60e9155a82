// Loads the fuzzer's bytes as the compressed content of "data.trz" through both readers, the one that inflates
// the whole file in one call (as a start reads the mapped file) and the one that inflates a stream as it reads
// it: no size, length or count read from the archive may reach beyond the inflated content, a damaged archive
// must leave nothing loaded, and the two readers must agree.
#include "base/Log.h"
#include "resources/ResourceArchive.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

void check(ResourceArchive& archive)
{
    if (archive.isLoaded()) {
        // A loaded archive always has its three texts.
        if (archive.getRoomsText() == nullptr || archive.getPalettesText() == nullptr
            || archive.getAttacksText() == nullptr)
            std::abort();
    } else if (archive.getBlockCount() != 0 || archive.getRoomsText() != nullptr) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = -1; // the logger is not initialised: nothing to write to
    ResourceArchive whole;
    whole.loadFromMemory(reinterpret_cast<const char*>(data), size);
    check(whole);
    std::istringstream compressed(std::string(reinterpret_cast<const char*>(data), size));
    ResourceArchive streamed;
    streamed.loadFrom(compressed);
    check(streamed);
    if (whole.isLoaded() != streamed.isLoaded() || whole.getBlockCount() != streamed.getBlockCount())
        std::abort();
    if (whole.isLoaded()
        && (std::strcmp(whole.getRoomsText(), streamed.getRoomsText()) != 0
            || std::strcmp(whole.getAttacksText(), streamed.getAttacksText()) != 0))
        std::abort();
    whole.freeMemoryBlocks(false);
    streamed.freeMemoryBlocks(false);
    return 0;
}

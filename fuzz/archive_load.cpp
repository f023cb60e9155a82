// Loads the fuzzer's bytes as the compressed content of "data.trz", from memory: no size, length or count read
// from the archive may allocate beyond the inflated content or read past it, and a damaged archive must leave
// nothing loaded.
#include "base/Log.h"
#include "resources/ResourceArchive.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = -1; // the logger is not initialised: nothing to write to
    std::istringstream compressed(std::string(reinterpret_cast<const char*>(data), size));
    ResourceArchive archive;
    archive.loadFrom(compressed);
    if (archive.isLoaded()) {
        // A loaded archive always has its three texts.
        if (archive.getRoomsText() == nullptr || archive.getPalettesText() == nullptr
            || archive.getAttacksText() == nullptr)
            std::abort();
        archive.freeMemoryBlocks(false);
    } else if (archive.getBlockCount() != 0 || archive.getRoomsText() != nullptr) {
        std::abort();
    }
    return 0;
}

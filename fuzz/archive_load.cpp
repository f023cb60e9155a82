// Loads the fuzzer's bytes as "data.trz" from a working folder of its own: no size, length or count read
// from the archive may allocate beyond the inflated content or read past it, and a damaged archive must
// leave nothing loaded.
#include "FuzzWorkFolder.h"
#include "base/Log.h"
#include "resources/ResourceArchive.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzWorkFolder work("archive");
    FuzzWorkFolder::writeInput("data.trz", data, size);
    {
        ResourceArchive archive;
        archive.load();
        if (archive.isLoaded()) {
            // A loaded archive always has its three texts.
            if (archive.getRoomsText() == nullptr || archive.getPalettesText() == nullptr
                || archive.getAttacksText() == nullptr)
                std::abort();
            archive.freeMemoryBlocks(false);
        } else if (archive.getBlockCount() != 0 || archive.getRoomsText() != nullptr) {
            std::abort();
        }
    }
    std::filesystem::remove("data.trz");
    return 0;
}

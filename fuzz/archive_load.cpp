// Loads the fuzzer's bytes as "data.trz" from a working folder of its own: no size, length or count read
// from the archive may allocate beyond the inflated content or read past it, and a damaged archive must
// leave nothing loaded.
#include "core/Log.h"
#include "resources/ResourceArchive.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path work = [] {
        auto path = std::filesystem::temp_directory_path() / ("tarnvel-fuzz-archive-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(work);
    {
        std::ofstream out("data.trz", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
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
    std::filesystem::current_path(previous);
    return 0;
}

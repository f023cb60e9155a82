#pragma once

// A working folder of the fuzz program's own, below the system's temporary folder and removed when the
// program ends. Entering it makes the game's relative paths ("config/", "data.trz") land there; leaving
// restores the caller's folder, since libFuzzer reads its corpus by relative paths.
#include "base/Log.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

class FuzzWorkFolder {
public:
    explicit FuzzWorkFolder(const char* name)
        : previous_(std::filesystem::current_path())
    {
        static const Folder folder(name);
        std::filesystem::current_path(folder.path);
    }
    ~FuzzWorkFolder() { std::filesystem::current_path(previous_); }

    // Writes the fuzzer's bytes to a file below the working folder.
    static void writeInput(const std::string& path, const uint8_t* data, size_t size)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

private:
    struct Folder {
        explicit Folder(const char* name)
            : path(std::filesystem::temp_directory_path()
                / ("tarnvel-fuzz-" + std::string(name) + "-" + std::to_string(getpid())))
        {
            Log::reportingLevel = -1; // the logger is not initialised: nothing to write to
            std::filesystem::create_directories(path);
        }
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        std::filesystem::path path;
    };

    std::filesystem::path previous_;
};

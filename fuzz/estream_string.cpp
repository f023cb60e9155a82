// Reads strings, ints and bytes through estream from a file holding the fuzzer's bytes, until the stream
// fails: lengths read from the file must never allocate beyond the file or read past its end.
#include "core/estream.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path
        = (std::filesystem::temp_directory_path() / ("tarnvel-fuzz-estream-" + std::to_string(getpid()))).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        estream in(path, true, true);
        std::string text;
        int32_t number = 0;
        uint8_t byte = 0;
        for (int i = 0; in && i < 64; ++i) {
            in.readString(text);
            in.readInt32(number);
            in.readByte(byte);
        }
    }
    std::remove(path.c_str());
    return 0;
}

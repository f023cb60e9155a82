// Reads strings, ints and bytes through estream's readers from the fuzzer's bytes in memory, until the stream
// fails: lengths read from the input must never allocate beyond it or read past its end.
#include "base/estream.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string text;
    int32_t number = 0;
    float real = 0.f;
    uint8_t byte = 0;
    bool flag = false;
    for (int i = 0; in && i < 64; ++i) {
        estream::readString(in, text);
        if (in && text.size() > size)
            std::abort();
        estream::readInt32(in, number);
        estream::readByte(in, byte);
        estream::readInt32(in, real);
        estream::readByte(in, flag);
    }
    return 0;
}

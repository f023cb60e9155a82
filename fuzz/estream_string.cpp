// Reads strings, ints and bytes through estream from a file holding the fuzzer's bytes, until the stream
// fails: lengths read from the file must never allocate beyond the file or read past its end.
#include "FuzzWorkFolder.h"
#include "base/estream.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzWorkFolder work("estream");
    FuzzWorkFolder::writeInput("input.bin", data, size);
    estream in("input.bin", true, true);
    std::string text;
    int32_t number = 0;
    uint8_t byte = 0;
    for (int i = 0; in && i < 64; ++i) {
        in.readString(text);
        in.readInt32(number);
        in.readByte(byte);
    }
    return 0;
}

// Reads the fuzzer's bytes as a compiled message catalogue, through the reader that gathers the characters of
// ImGui's font atlas: whatever the bytes, every text it gives lies inside them.
#include "base/Log.h"
#include "ui/ImGuiFonts.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = -1; // the logger is not initialised: nothing to write to
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> texts;
    const bool read = ImGuiFonts::readCatalogueTranslations(bytes, texts);
    if (!read && !texts.empty())
        std::abort();
    for (std::string_view text : texts)
        if (text.data() < bytes.data() || text.data() + text.size() > bytes.data() + bytes.size())
            std::abort();
    return 0;
}

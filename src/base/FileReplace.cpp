#include "base/FileReplace.h"

#include "base/Log.h"

#include <fstream>
#include <system_error>

bool replaceFileContents(const std::filesystem::path& path, std::string_view bytes, const char* origin)
{
    std::filesystem::path temporary = path;
    temporary += ".new";
    std::error_code ec;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (out)
            out.close();
        if (!out) {
            LOG(L_ERROR) << origin << ": Failed to write " << temporary.string();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        LOG(L_ERROR) << origin << ": Failed to replace " << path.string() << ": " << ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

#pragma once

#include <filesystem>
#include <string_view>

// Replaces a file's contents safely: the bytes go to "<path>.new" first, which is then renamed over the path, so
// a failed write (a full disk, a missing folder, no permission) leaves the previous file as it was. On failure
// the leftover ".new" file is removed and an ERROR line starting with origin is logged.
bool replaceFileContents(const std::filesystem::path& path, std::string_view bytes, const char* origin);

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Replaces a file's contents safely: the bytes go to "<path>.new" first, are flushed to the disk, and that
// file is then renamed over the path. A failed write (a full disk, a missing folder, no permission) or a
// process killed at any moment leaves either the previous file or the new one, whole, never a mix or an
// empty file. On failure the leftover ".new" file is removed and an ERROR line starting with origin is
// logged.
bool replaceFileContents(const std::filesystem::path& path, std::string_view bytes, const char* origin);
// The same, for callers that log in their own words: on failure error holds what failed ("cannot open
// file", "write error", "cannot replace file: " + the system's message) and nothing is logged.
bool replaceFileContents(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// Called by every replacement once the new bytes are in the temporary file and before it is renamed over
// the path; null (the default) calls nothing. Tests use it to end the process in the middle of a real
// write. Not for the game's own use.
using FileReplaceHook = void (*)(const std::filesystem::path& temporary, const std::filesystem::path& path);
void setFileReplaceHook(FileReplaceHook hook);

/*
 * Writes new contents next to the target and swaps them in with a rename. Both replaceFileContents
 * overloads go through replace, which runs writeTemporary, the hook if one is set and the rename,
 * and returns the stage that failed. The overloads differ in how they report that stage: one logs
 * it, the other fills an error string.
 */
#include "base/FileReplace.h"

#include "base/Log.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace {

FileReplaceHook replaceHook = nullptr;

enum class Failure { NONE, OPEN, WRITE, RENAME };

// Writes the bytes to the temporary file and flushes them to the disk: without the flush a power cut soon
// after the rename could leave the new name on an empty file.
Failure writeTemporary(const std::filesystem::path& temporary, std::string_view bytes)
{
    // O_TRUNC drops whatever an earlier, interrupted run left under the temporary name.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return Failure::OPEN;
    size_t done = 0;
    // write may take fewer bytes than asked, so each round goes on from done. Empty input skips
    // the loop and yields an empty file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal arrived before anything was written; the same range is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return Failure::WRITE;
        }
        done += static_cast<size_t>(n);
    }
    // The two results are judged only after both calls, so the descriptor is closed even when the
    // flush fails.
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    return synced && closed ? Failure::NONE : Failure::WRITE;
}

Failure replace(const std::filesystem::path& path, const std::filesystem::path& temporary, std::string_view bytes,
    std::error_code& ec)
{
    Failure failure = writeTemporary(temporary, bytes);
    if (failure == Failure::NONE) {
        if (replaceHook)
            replaceHook(temporary, path);
        // Up to this call the target has not been touched, so every earlier failure leaves the
        // previous file in place.
        std::filesystem::rename(temporary, path, ec);
        if (ec)
            failure = Failure::RENAME;
    }
    if (failure != Failure::NONE) {
        // The removal gets its own error code, because ec must still hold the rename's error for
        // the caller's message.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    return failure;
}

std::filesystem::path temporaryFor(const std::filesystem::path& path)
{
    std::filesystem::path temporary = path;
    // += appends to the name without a separator: "a.ini" becomes "a.ini.new" in the same folder,
    // as a rename cannot cross file systems.
    temporary += ".new";
    return temporary;
}

} // namespace

bool replaceFileContents(const std::filesystem::path& path, std::string_view bytes, const char* origin)
{
    const std::filesystem::path temporary = temporaryFor(path);
    std::error_code ec;
    switch (replace(path, temporary, bytes, ec)) {
    case Failure::NONE:
        return true;
    case Failure::OPEN:
    case Failure::WRITE:
        LOG(L_ERROR) << origin << ": Failed to write " << temporary.string();
        return false;
    case Failure::RENAME:
        LOG(L_ERROR) << origin << ": Failed to replace " << path.string() << ": " << ec.message();
        return false;
    }
    return false;
}

bool replaceFileContents(const std::filesystem::path& path, std::string_view bytes, std::string& error)
{
    std::error_code ec;
    switch (replace(path, temporaryFor(path), bytes, ec)) {
    case Failure::NONE:
        return true;
    case Failure::OPEN:
        error = "cannot open file";
        return false;
    case Failure::WRITE:
        error = "write error";
        return false;
    case Failure::RENAME:
        error = "cannot replace file: " + ec.message();
        return false;
    }
    return false;
}

void setFileReplaceHook(FileReplaceHook hook)
{
    replaceHook = hook;
}

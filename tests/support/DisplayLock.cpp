/*
 * Takes an flock on a per-display file in the temporary directory; fd_ is non-negative exactly
 * while the lock is held.
 */
#include "support/DisplayLock.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

DisplayLock::DisplayLock(const std::string& display, bool wait)
{
    std::string name = "tarnvel-keyboard-" + display + ".lock";
    // Display ":0" gives tarnvel-keyboard-_0.lock; a '/' left in would be read as a directory.
    for (char& c : name)
        if (c == ':' || c == '/')
            c = '_';
    fd_ = open((std::filesystem::temp_directory_path() / name).c_str(), O_RDWR | O_CREAT, 0644);
    if (fd_ >= 0 && flock(fd_, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0)
        release();
}

DisplayLock::~DisplayLock()
{
    release();
}

void DisplayLock::release()
{
    if (fd_ < 0)
        return;
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
}

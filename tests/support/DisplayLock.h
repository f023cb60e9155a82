#pragma once

#include <string>

// The keyboard, the focus and what a screenshot shows belong to the whole display, and CTest runs test
// processes side by side: window tests that type into or look at their window take turns through a lock
// file named after the display. The lock is held from construction until release() or destruction.
class DisplayLock {
public:
    // Waits for the lock unless `wait` is false; then the lock is held only if it was free (see held()).
    explicit DisplayLock(const std::string& display, bool wait = true);
    ~DisplayLock();
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

    bool held() const { return fd_ >= 0; }
    void release();

private:
    int fd_ = -1;
};

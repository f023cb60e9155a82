#pragma once

// The software GL driver used under the virtual display keeps a few blocks per context from its first
// textured draws and never frees them. They are not ours: while one of these objects lives, the leak checker
// ignores what the calling thread allocates. Without AddressSanitizer it does nothing.
class DriverAllocationsIgnored {
public:
    DriverAllocationsIgnored();
    ~DriverAllocationsIgnored();
    DriverAllocationsIgnored(const DriverAllocationsIgnored&) = delete;
    DriverAllocationsIgnored& operator=(const DriverAllocationsIgnored&) = delete;
};

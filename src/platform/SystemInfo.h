#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The operating system's name and release as the kernel reports it ("Linux 6.1.0-18-amd64"), for the log
// and crash reports; "Unknown OS" when the system cannot be asked.
std::string getOsName();

// The milliseconds since the kernel started this process (before the program and its libraries were loaded),
// to the kernel's clock tick (10 ms on most systems, never less than the true time); nothing when the system
// cannot tell.
std::optional<std::int64_t> millisecondsSinceProcessStart();

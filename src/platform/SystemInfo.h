#pragma once

#include <string>

// The operating system's name and release as the kernel reports it ("Linux 6.1.0-18-amd64"), for the log
// and crash reports; "Unknown OS" when the system cannot be asked.
std::string getOsName();

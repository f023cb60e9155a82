#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The crash dump: a text file of our own format that the crash handler writes beside the executable, named
// after it with the UTC date and time of the crash: "<executable>_YYYYMMDD_HHMMSS.dmp". It holds the
// heading, the signal with its code and faulting address, the crashing thread, its registers, its stack
// trace and the process's memory map (to place the trace's addresses in their modules).
//
// Everything marked "signal-safe" may run inside a signal handler: it takes no lock, allocates nothing and
// uses only system calls that are safe there.

struct UtcTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Signal-safe. The calendar date and time of a count of seconds since 1970-01-01 00:00:00 UTC.
UtcTime utcTimeFromEpoch(int64_t secondsSinceEpoch) noexcept;
// Signal-safe. The current UTC date and time; false when the clock cannot be read.
bool currentUtcTime(UtcTime& out) noexcept;

// Signal-safe. Writes basePath + "_YYYYMMDD_HHMMSS.dmp" (the year in four digits, every other field in two
// with a leading zero) and a terminator into out; false when it does not fit.
bool formatDumpPath(char* out, std::size_t capacity, const char* basePath, const UtcTime& time) noexcept;

// Loads what the stack trace needs (the first trace may load the unwinder library, which is not safe in a
// signal handler). Call once before the handler can run.
void prepareStackTrace() noexcept;

// Signal-safe. Creates (or replaces) the dump file at path and writes the dump of the signal described by
// info and the processor context (the handler's third argument; may be null). False when the file cannot
// be created or written.
bool writeMiniDump(
    const char* path, const char* heading, int signal, const siginfo_t* info, const void* context) noexcept;

// Signal-safe. "SIGSEGV", "SIGABRT", ... ("signal" for one without a name here).
const char* signalName(int signal) noexcept;
// Signal-safe. The stack pointer in a processor context (0 when unknown).
uintptr_t stackPointerOf(const void* context) noexcept;

// True when fileName is exactly a dump name of this executable: executableName + "_" + eight digits + "_"
// + six digits + ".dmp".
bool isDumpFileName(std::string_view fileName, std::string_view executableName);

// Deletes the earlier dumps of this executable: the regular files directly in folder whose names are dump
// names of executableName (see isDumpFileName), except keepFileName. Files of any other name, subfolders
// and symbolic links are left alone; failures are ignored. The number of files deleted.
int removeOldDumps(const std::string& folder, const std::string& executableName, const std::string& keepFileName);

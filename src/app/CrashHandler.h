#pragma once

#include <cstdint>
#include <string>

// The crash handler. When a thread faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) or the process aborts
// (SIGABRT), the handler runs on the thread's alternate stack (see reserveStackForOverflow) and does only
// what is safe inside a signal handler: it raises the crash-in-progress flag (the watchdogs go quiet) and
// writes the dump beside the executable ("<executable>_YYYYMMDD_HHMMSS.dmp", UTC; see CrashDump.h).
//
// Everything else - the log lines, deleting the earlier dumps, the question to the player and the upload -
// cannot be done safely in the crashed process (its heap or a lock may be what broke). That work is done by
// the crash reporter: a copy of the game process made by installCrashHandler, which waits on a private
// socket and does nothing else. The handler hands it the signal and the dump's path, waits until it is
// done, and then ends the process with the original signal.
//
// The report is offered only when a crash-report address is set; it goes out only when the player answers
// Yes. The address comes from the environment value "TARNVEL_CRASH_REPORT_URL" (a packager's launcher or
// the player sets it); only http:// and https:// addresses are used.

struct CrashHandlerSettings {
    // Where the dumps go; empty: the executable's folder.
    std::string dumpFolder;
    // The crash-report web address; empty: no report is offered.
    std::string reportEndpoint;
};

// The value of "TARNVEL_CRASH_REPORT_URL" ("" when unset).
std::string crashReportEndpointFromEnvironment();

// Installs the handler with the default settings: dumps beside the executable, the report address from
// the environment. Call once, early, before any other thread starts: the crash reporter is a copy of the
// process made here, and a copy taken while other threads run may inherit a lock one of them held.
bool installCrashHandler();
bool installCrashHandler(const CrashHandlerSettings& settings);

// The process-wide crash-in-progress flag. While it is set every watchdog stops judging heartbeats. The
// handler sets it when a crash begins; tests set and clear it through pauseWatchdogs / resumeWatchdogs.
bool crashInProgress();
void pauseWatchdogs();
void resumeWatchdogs();

// Enters the crash handler on the calling thread as for an access violation (the watchdog's way of ending
// a hung program with a dump and a report). Does not return.
[[noreturn]] void forceCrash();

// The log text for a crash: "Error: " + the name of the fault ("Error: EXCEPTION_ACCESS_VIOLATION") or
// "Error: Unrecognized Exception. ExceptionCode:" + the signal number for a signal without a counterpart
// there. A segmentation fault close to the stack pointer is reported as a stack overflow.
std::string crashDescription(int signal, int code, uintptr_t faultAddress, uintptr_t stackPointer);

enum class CrashReportResult { NOT_OFFERED, DECLINED, NO_TRANSFER, SENT, FAILED };

// Writes the dump's stack trace to the log, then (when an endpoint is set) asks the player whether to send
// a crash report and, on Yes, posts the multipart form "dumpfile" (left out when dumpPath is empty),
// "logfile", "tarnvelversion", "tarnvelos" and "submit" to the endpoint and tells the player the outcome.
// The crash reporter calls it; it is public so the report can be checked without a crash.
CrashReportResult sendCrashReport(const std::string& dumpPath, const std::string& endpoint);

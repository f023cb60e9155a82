/*
 * Catches fatal signals and turns them into a dump, log lines and, if the player agrees, an
 * upload. Installation fills two global records, forks the reporter process and only then
 * registers the handler, so the reporter owns a copy of the settings as they stood at the fork. On
 * a crash the handler writes the dump, sends one fixed-size request over a socket pair and blocks
 * until a single byte or the end of the stream comes back. The reporter logs, tidies the dump
 * folder and runs the upload with ordinary library calls, which the handler itself must not use.
 */
#include "app/CrashHandler.h"

#include "base/IniFile.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/StaticTables.h"
#include "base/Translation.h"
#include "platform/CrashDump.h"
#include "platform/SystemInfo.h"
#include "platform/SystemServices.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// This one list drives the registration, the mask of signals blocked during handling and the reset
// in the reporter, so a signal added here is covered in all three.
const int CRASH_SIGNALS[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };
const char* const ENDPOINT_VARIABLE = "TARNVEL_CRASH_REPORT_URL";
// Longest log line the stack trace writes (longer frame texts are cut).
const size_t MAX_TRACE_LINE = 1023;

// A real crash and pauseWatchdogs() share this flag, so resumeWatchdogs() clears it whoever set
// it. The reporter has its own copy after the fork.
std::atomic<bool> crashFlag { false };
// The thread (kernel id) whose crash is being handled; 0 before any crash.
std::atomic<pid_t> crashingThread { 0 };
// An atomic built on a lock could deadlock when the signal interrupts the very thread that holds
// that lock.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
    "the crash handler's flags must be usable inside a signal handler");

// What the handler hands to the crash reporter: fixed size, no pointers.
struct CrashRequest {
    int32_t signal;
    int32_t code;
    uint64_t faultAddress;
    uint64_t stackPointer;
    // The extra 32 bytes hold what is added to dumpBase: "_YYYYMMDD_HHMMSS.dmp" is 20 characters,
    // plus the terminating zero. An empty string means that there is no dump.
    char dumpPath[PATH_MAX + 32];
};

// Prepared at installation for the signal handler, which may only read it.
struct HandlerState {
    bool installed = false;
    char dumpBase[PATH_MAX] = {}; // dump folder + "/" + executable name; empty: no dump can be named
    char heading[96] = {};
    // -1 means that no reporter runs; the handler then still writes the dump but skips the request
    // and the wait.
    int reporterSocket = -1;
};
HandlerState handlerState;

// The crash reporter's own settings (it is a copy of the process, so it has them as they were at
// installation).
struct ReporterSettings {
    std::string dumpFolder;
    std::string executableName;
    std::string endpoint;
};
// Holds std::string members, so only the reporter and the installation use it; the signal handler
// keeps to the plain arrays of handlerState.
ReporterSettings reporterSettings;

bool isUsableEndpoint(const std::string& endpoint)
{
    std::string lower;
    for (char c : endpoint) {
        // Without the cast, bytes above 0x7F could be negative where char is signed and would be
        // refused as control characters.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return false;
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// Loops because a stream socket may take only part of the data: if 1500 of 4000 bytes go out, the
// next round starts at byte 1500 with 2500 left.
bool sendAll(int fd, const void* data, size_t size) noexcept
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed other end into an error result; otherwise SIGPIPE could end
        // the process in the middle of its crash handling.
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// False when the other end closes before all bytes have come, even if some were already stored.
// Both sides rely on this to notice that their partner is gone.
bool receiveAll(int fd, void* data, size_t size) noexcept
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Ends the process with the signal: the default action is restored, and the signal (blocked while its
// handler runs) is delivered as soon as the handler returns. A fault re-executes and ends it the same way.
void endWithSignal(int signal) noexcept
{
    struct sigaction fallback { };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// The signal handler. Only signal-safe calls from here on.
void topLevelExceptionFilter(int signal, siginfo_t* info, void* context)
{
    const pid_t self = gettid();
    pid_t nobody = 0;
    // Only the first crashing thread swaps 0 for its own id. For a later caller the exchange fails
    // and writes the owner's id into nobody, which the next test reads.
    if (!crashingThread.compare_exchange_strong(nobody, self)) {
        if (nobody == self) {
            // The handler itself failed: give up at once.
            endWithSignal(signal);
            return;
        }
        // Another thread is already reporting its crash; it ends the process when it is done.
        for (;;)
            pause();
    }
    // Raised before the slow work: writing the dump and waiting for the player's answer would
    // otherwise look like a hang to code that asks crashInProgress().
    crashFlag.store(true);

    // Zeroed, so dumpPath stays empty whenever one of the steps below is skipped or fails.
    CrashRequest request {};
    request.signal = signal;
    request.code = info != nullptr ? info->si_code : 0;
    request.faultAddress = info != nullptr ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    request.stackPointer = stackPointerOf(context);
    UtcTime now;
    if (handlerState.dumpBase[0] != '\0' && currentUtcTime(now)
        && formatDumpPath(request.dumpPath, sizeof(request.dumpPath), handlerState.dumpBase, now)) {
        // A failed write clears the path, so the reporter does not read or attach a dump that is
        // missing or cut short.
        if (!writeMiniDump(request.dumpPath, handlerState.heading, signal, info, context))
            request.dumpPath[0] = '\0';
    }

    // The wait happens only after a complete request was sent, and it has no time limit, because
    // the player may take long to answer.
    if (handlerState.reporterSocket >= 0 && sendAll(handlerState.reporterSocket, &request, sizeof(request))) {
        char done = 0;
        receiveAll(handlerState.reporterSocket, &done, 1); // ends with the report, or when the reporter dies
    }
    endWithSignal(signal);
}

// The crash reporter reads the settings' language, so the question comes in the player's language.
void installSavedLanguage()
{
    // The file is read at crash time, since the reporter's memory still has the language of the
    // moment it was forked. An unreadable file or an unknown code leaves that language in place.
    IniFile ini;
    std::string error;
    if (!ini.read(std::string(CONFIG_FOLDER) + "/" + CONFIG_FILE_NAME, error))
        return;
    const std::string code = ini.getString("game", "language", "en");
    if (getLanguageIndex(code) >= 0)
        installLanguage(code);
}

// The crashed process's request, as the reporter handles it.
void handleCrashRequest(CrashRequest& request)
{
    request.dumpPath[sizeof(request.dumpPath) - 1] = '\0';
    LOG(L_ERROR) << crashDescription(request.signal, request.code, static_cast<uintptr_t>(request.faultAddress),
        static_cast<uintptr_t>(request.stackPointer));

    std::string dumpPath = request.dumpPath;
    const std::filesystem::path dump(dumpPath);
    // Only a file name that fits this executable's dumps is accepted; any other path is treated as
    // no dump, so nothing is traced or attached from it.
    if (!dumpPath.empty() && !isDumpFileName(dump.filename().string(), reporterSettings.executableName))
        dumpPath.clear();
    // This runs before the new dump is read for the trace and the upload, so its name goes along
    // to tell it from the earlier ones.
    removeOldDumps(reporterSettings.dumpFolder, reporterSettings.executableName,
        dumpPath.empty() ? std::string() : dump.filename().string());
    if (!reporterSettings.endpoint.empty())
        installSavedLanguage();
    sendCrashReport(dumpPath, reporterSettings.endpoint);
}

// The crash reporter's life: wait for a crash of the game process, report it, and end. When the game ends
// normally its end of the socket closes, and the reporter ends too.
[[noreturn]] void runReporter(int socket)
{
    // With the default actions a fault in the reporter just ends it. Its socket end then closes,
    // and the waiting game process is released.
    for (int signal : CRASH_SIGNALS) {
        struct sigaction fallback { };
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
    }
    setCurrentThreadName("Crash Reporter");
    CrashRequest request {};
    if (receiveAll(socket, &request, sizeof(request))) {
        handleCrashRequest(request);
        // _exit() does not flush the stdio buffers, so log lines still held there would be lost.
        std::fflush(stdout);
        std::fflush(stderr);
        const char done = 1;
        sendAll(socket, &done, 1);
    }
    // Leaves without running exit handlers or static destructors, which here are copies of the
    // game's own.
    _exit(0);
}

bool startReporter()
{
    int ends[2] = { -1, -1 };
    // SOCK_CLOEXEC keeps programs started later from inheriting an end; a stray copy would hide
    // the close that both sides wait for.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        LOG(L_ERROR) << "installCrashHandler: cannot make the crash reporter's socket: " << std::strerror(errno);
        return false;
    }
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        LOG(L_ERROR) << "installCrashHandler: cannot start the crash reporter: " << std::strerror(errno);
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (pid == 0) {
        // The reporter must drop its copy of the game's end, or its read would not see the end of
        // the stream when the game exits.
        close(ends[0]);
        runReporter(ends[1]);
    }
    // For the same reason the game drops the reporter's end: only then does the handler's wait
    // finish when the reporter dies.
    close(ends[1]);
    handlerState.reporterSocket = ends[0];
    return true;
}

// Each thread of the process is one entry in this folder. If it cannot be read the result is what
// was counted so far, possibly 0, so callers may only test for more than 1.
int runningThreads()
{
    std::error_code ec;
    int count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

// Appends the dump's stack trace to the log, one DEBUG line per frame.
void logStackTrace(const std::string& dumpPath)
{
    if (dumpPath.empty()) {
        LOG(L_WARNING) << "sendCrashReport: no dump was written; no stack trace";
        return;
    }
    std::ifstream in(dumpPath, std::ios::binary);
    std::string line;
    // Logging starts after the "Stack trace:" line, which is itself left out, and stops at "Memory
    // map:". A dump that cannot be opened logs nothing.
    bool inTrace = false;
    while (std::getline(in, line)) {
        if (!inTrace) {
            inTrace = line == "Stack trace:";
            continue;
        }
        if (line == "Memory map:")
            break;
        if (line.size() > MAX_TRACE_LINE)
            line.resize(MAX_TRACE_LINE);
        LOG(L_DEBUG) << line;
    }
}

// Returning the full byte count tells libcurl that the data was taken; a different number would
// abort the transfer. Without this callback the server's answer would go to stdout.
size_t discardResponse(char*, size_t size, size_t count, void*)
{
    return size * count;
}

} // namespace

std::string crashReportEndpointFromEnvironment()
{
    const char* value = std::getenv(ENDPOINT_VARIABLE);
    return value != nullptr ? std::string(value) : std::string();
}

bool installCrashHandler()
{
    CrashHandlerSettings settings;
    settings.reportEndpoint = crashReportEndpointFromEnvironment();
    return installCrashHandler(settings);
}

bool installCrashHandler(const CrashHandlerSettings& settings)
{
    if (handlerState.installed) {
        LOG(L_WARNING) << "installCrashHandler: already installed";
        return false;
    }
    const int threads = runningThreads();
    if (threads > 1) {
        LOG(L_WARNING) << "installCrashHandler: " << threads
                       << " threads already run; the crash reporter should be started before any other thread";
    }

    const std::filesystem::path executable(executablePath());
    std::string executableName = executable.filename().string();
    if (executableName.empty()) {
        LOG(L_WARNING) << "installCrashHandler: cannot read the executable's path; dumps go to the current folder";
        executableName = "tarnvel";
    }
    std::string folder = settings.dumpFolder;
    if (folder.empty())
        folder = executable.has_parent_path() ? executable.parent_path().string() : std::string(".");
    const std::string base = folder + "/" + executableName;
    // The + 1 is the terminating zero. A path that does not fit leaves dumpBase empty, which the
    // handler takes as "write no dump".
    if (base.size() + 1 <= sizeof(handlerState.dumpBase)) {
        std::memcpy(handlerState.dumpBase, base.c_str(), base.size() + 1);
    } else {
        LOG(L_ERROR) << "installCrashHandler: the dump folder's path is too long; no dumps will be written";
    }
    // Formatted now because snprintf is not on the list of calls allowed in a signal handler. A
    // text that is too long is cut but still terminated.
    std::snprintf(handlerState.heading, sizeof(handlerState.heading), "Tarnvel crash dump\nVersion: %s%s",
        GAME_VERSION_MAJOR, GAME_VERSION_MINOR);

    reporterSettings.dumpFolder = folder;
    reporterSettings.executableName = executableName;
    reporterSettings.endpoint.clear();
    if (!settings.reportEndpoint.empty()) {
        if (isUsableEndpoint(settings.reportEndpoint)) {
            reporterSettings.endpoint = settings.reportEndpoint;
        } else {
            LOG(L_WARNING) << "installCrashHandler: ignoring the crash-report address \"" << settings.reportEndpoint
                           << "\" (only http:// and https:// addresses are used)";
        }
    }

    prepareStackTrace();
    // Must come after the settings above, which the reporter copies, and before the handlers are
    // registered. The result is not needed: on failure reporterSocket stays -1 and crashes still
    // produce dumps.
    startReporter();

    struct sigaction action { };
    action.sa_sigaction = topLevelExceptionFilter;
    // SA_SIGINFO supplies info and context. SA_ONSTACK uses the thread's alternate stack where one
    // is set, without which an exhausted stack leaves no room for the handler.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : CRASH_SIGNALS)
        sigaddset(&action.sa_mask, signal);
    bool all = true;
    for (int signal : CRASH_SIGNALS) {
        if (sigaction(signal, &action, nullptr) != 0) {
            LOG(L_ERROR) << "installCrashHandler: cannot handle " << signalName(signal) << ": " << std::strerror(errno);
            all = false;
        }
    }
    // Set even when a signal could not be registered, so a second call is refused either way; the
    // false result tells the caller about the gap.
    handlerState.installed = true;
    LOG(L_INFO) << "Crash handler installed; dumps go to " << folder << ", crash reports "
                << (reporterSettings.endpoint.empty() ? std::string("are off") : "go to " + reporterSettings.endpoint);
    return all;
}

bool crashInProgress()
{
    return crashFlag.load();
}

void pauseWatchdogs()
{
    crashFlag.store(true);
}

void resumeWatchdogs()
{
    crashFlag.store(false);
}

void forceCrash()
{
    // Directed at this very thread, so the dump shows its stack. On the normal path the handler
    // ends the process and the call does not come back.
    pthread_kill(pthread_self(), SIGSEGV);
    // Only reached when the signal could not be delivered here (blocked or ignored).
    std::abort();
}

std::string crashDescription(int signal, int code, uintptr_t faultAddress, uintptr_t stackPointer)
{
    const char* name = nullptr;
    switch (signal) {
    case SIGSEGV: {
        // A fault right next to the stack pointer is the guard page below an exhausted stack.
        const uintptr_t distance
            = faultAddress > stackPointer ? faultAddress - stackPointer : stackPointer - faultAddress;
        // Codes above 0 come from the kernel, so a signal sent by forceCrash() is not taken for an
        // overflow. A real fault 4096 bytes from the stack pointer counts as one, a fault 65536
        // bytes away does not.
        const bool nearStack = code > 0 && faultAddress != 0 && stackPointer != 0 && distance < 65536;
        name = nearStack ? "EXCEPTION_STACK_OVERFLOW" : "EXCEPTION_ACCESS_VIOLATION";
        break;
    }
    case SIGBUS:
        name = code == BUS_ADRALN ? "EXCEPTION_DATATYPE_MISALIGNMENT" : "EXCEPTION_IN_PAGE_ERROR";
        break;
    case SIGILL:
        name
            = code == ILL_PRVOPC || code == ILL_PRVREG ? "EXCEPTION_PRIV_INSTRUCTION" : "EXCEPTION_ILLEGAL_INSTRUCTION";
        break;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV:
            name = "EXCEPTION_INT_DIVIDE_BY_ZERO";
            break;
        case FPE_INTOVF:
            name = "EXCEPTION_INT_OVERFLOW";
            break;
        case FPE_FLTDIV:
            name = "EXCEPTION_FLT_DIVIDE_BY_ZERO";
            break;
        case FPE_FLTOVF:
            name = "EXCEPTION_FLT_OVERFLOW";
            break;
        case FPE_FLTUND:
            name = "EXCEPTION_FLT_UNDERFLOW";
            break;
        case FPE_FLTRES:
            name = "EXCEPTION_FLT_INEXACT_RESULT";
            break;
        case FPE_FLTSUB:
            name = "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
            break;
        default:
            name = "EXCEPTION_FLT_INVALID_OPERATION";
            break;
        }
        break;
    case SIGTRAP:
        name = code == TRAP_TRACE ? "EXCEPTION_SINGLE_STEP" : "EXCEPTION_BREAKPOINT";
        break;
    // SIGABRT has no case of its own and ends here, so an abort is logged with its plain number, 6
    // on Linux.
    default:
        break;
    }
    if (name == nullptr)
        return "Error: Unrecognized Exception. ExceptionCode:" + std::to_string(signal);
    return std::string("Error: ") + name;
}

CrashReportResult sendCrashReport(const std::string& dumpPath, const std::string& endpoint)
{
    // Logged first, so that the trace is already part of the log contents that the form carries.
    logStackTrace(dumpPath);
    if (endpoint.empty() || !isUsableEndpoint(endpoint)) {
        LOG(L_INFO) << "sendCrashReport: no crash-report address is set; no report is offered";
        return CrashReportResult::NOT_OFFERED;
    }
    const bool send = askYesNo(translate("Tarnvel Error"),
        translate("Something went very wrong.\nWould you like to help out the developers by sending an automatic "
                  "crash report?"),
        MessageBoxIcon::ERROR_ICON, false);
    if (!send)
        return CrashReportResult::DECLINED;

    // Stays the result when libcurl gives no handle, so the caller can tell that nothing was
    // attempted.
    CrashReportResult result = CrashReportResult::NO_TRANSFER;
    curl_global_init(CURL_GLOBAL_ALL);
    CURL* curl = curl_easy_init();
    if (curl != nullptr) {
        if (!dumpPath.empty())
            std::printf("Dump File: %s\n", dumpPath.c_str());
        std::fflush(stdout);

        curl_mime* form = curl_mime_init(curl);
        if (!dumpPath.empty()) {
            curl_mimepart* part = curl_mime_addpart(form);
            curl_mime_name(part, "dumpfile");
            curl_mime_filedata(part, dumpPath.c_str());
        }
        const std::string logContents = Log::getLogContents();
        const std::string version = std::string(GAME_VERSION_MAJOR) + GAME_VERSION_MINOR;
        const std::string os = getOsName();
        // The table points at the three strings above, which must outlive the loop;
        // curl_mime_data() then copies their bytes.
        const std::pair<const char*, const std::string*> texts[]
            = { { "logfile", &logContents }, { "tarnvelversion", &version }, { "tarnvelos", &os } };
        for (const auto& [name, value] : texts) {
            curl_mimepart* part = curl_mime_addpart(form);
            curl_mime_name(part, name);
            curl_mime_data(part, value->data(), value->size());
        }
        curl_mimepart* submit = curl_mime_addpart(form);
        curl_mime_name(submit, "submit");
        curl_mime_data(submit, "send", CURL_ZERO_TERMINATED);

        // An empty "Expect:" line keeps libcurl from waiting for a 100-continue answer.
        curl_slist* headers = curl_slist_append(nullptr, "Expect:");
        curl_easy_setopt(curl, CURLOPT_URL, endpoint.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
        // Keeps libcurl from using signals for its timeouts.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // An error page from the server is a failed report, not a sent one.
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        // The crashed game waits for the report: a server that does not answer must not hold it forever.
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
        // Limits the whole transfer to 180 seconds, of which connecting may take 20.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 180L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardResponse);

        const CURLcode code = curl_easy_perform(curl);
        if (code != CURLE_OK) {
            showNotice(":(",
                std::string("curl_easy_perform() failed: ") + curl_easy_strerror(code) + "\n"
                    + translate("Failed to send error report.\nPlease report your bug on the Tarnvel Bug Reports "
                                "forum.\n\n")
                    + std::to_string(static_cast<int>(code)),
                MessageBoxIcon::WARNING_ICON);
            result = CrashReportResult::FAILED;
        } else {
            showNotice(
                translate("Thanks!!!"), translate("Crash report successfully sent! Thank you."), MessageBoxIcon::NONE);
            result = CrashReportResult::SENT;
        }
        // The handle refers to the form and the header list, so it is released before them.
        curl_easy_cleanup(curl);
        curl_mime_free(form);
        curl_slist_free_all(headers);
    }
    curl_global_cleanup();
    return result;
}

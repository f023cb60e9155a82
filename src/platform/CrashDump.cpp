/*
 * Writes a text crash dump from inside a signal handler and clears away earlier ones.
 * currentUtcTime and formatDumpPath give the pieces for a dated path, and writeMiniDump then sends
 * each section through a DumpWriter, whose fixed buffer avoids the heap, to one file descriptor.
 * prepareStackTrace has to run beforehand, during normal operation. isDumpFileName recognises the
 * names formatDumpPath builds, and removeOldDumps relies on it; as that function uses
 * std::filesystem, strings and the log, it belongs outside the handler.
 */
#include "platform/CrashDump.h"

#include "base/Log.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <execinfo.h>
#include <fcntl.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// A small buffered writer over a file descriptor, for use inside a signal handler.
class DumpWriter {
public:
    explicit DumpWriter(int fd) noexcept
        : fd_(fd)
    {
    }

    // s must not be null; writeMiniDump replaces a null heading with an empty string for this
    // reason.
    void text(const char* s) noexcept
    {
        while (*s != '\0')
            put(*s++);
    }
    void decimal(int64_t value) noexcept
    {
        char digits[24];
        int n = 0;
        // Negating as unsigned keeps the lowest int64_t in range, where a signed negation would
        // overflow.
        uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        // Digits come out lowest first, so 305 is stored as 5, 0, 3 and printed from the end. The
        // do-while makes 0 print one digit.
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            put('-');
        while (n > 0)
            put(digits[--n]);
    }
    void hex(uint64_t value) noexcept
    {
        static const char HEX[] = "0123456789abcdef";
        text("0x");
        // Sixteen digits, leading zeros included, keep addresses aligned: 0x1f prints as
        // 0x000000000000001f.
        for (int shift = 60; shift >= 0; shift -= 4)
            put(HEX[(value >> shift) & 0xF]);
    }
    void raw(const char* data, size_t size) noexcept
    {
        for (size_t i = 0; i < size; ++i)
            put(data[i]);
    }
    // Writes out the whole buffer, resuming after short writes and interrupted calls. The result
    // covers the writer's whole life: one failed write makes this and later calls return false.
    bool flush() noexcept
    {
        size_t done = 0;
        while (done < used_) {
            ssize_t n = write(fd_, buffer_ + done, used_ - done);
            if (n < 0 && errno == EINTR)
                continue;
            // A write of zero bytes counts as failure too, since retrying it could loop forever.
            if (n <= 0) {
                failed_ = true;
                break;
            }
            done += static_cast<size_t>(n);
        }
        // Emptied even after a failure, dropping the unwritten bytes: put() stores right after
        // flushing and needs the room.
        used_ = 0;
        return !failed_;
    }
    bool failed() const noexcept { return failed_; }

private:
    void put(char c) noexcept
    {
        if (used_ == sizeof(buffer_))
            flush();
        buffer_[used_++] = c;
    }

    // Borrowed: the writer does not close it, and a destroyed writer does not flush, so the owner
    // must do both.
    int fd_;
    char buffer_[1024];
    size_t used_ = 0;
    bool failed_ = false;
};

// Advances the caller's pointer by exactly two characters, which the fixed suffix length in
// formatDumpPath depends on. 7 becomes "07".
void putTwoDigits(char*& out, int value) noexcept
{
    *out++ = static_cast<char>('0' + (value / 10) % 10);
    *out++ = static_cast<char>('0' + value % 10);
}

void writeRegisters(DumpWriter& out, const void* context) noexcept
{
    out.text("Registers:\n");
    if (context == nullptr) {
        out.text("  (no processor context)\n");
        return;
    }
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    struct Named {
        const char* name;
        int index;
    };
    static const Named REGISTERS[] = { { "rip", REG_RIP }, { "rsp", REG_RSP }, { "rbp", REG_RBP }, { "rax", REG_RAX },
        { "rbx", REG_RBX }, { "rcx", REG_RCX }, { "rdx", REG_RDX }, { "rsi", REG_RSI }, { "rdi", REG_RDI },
        { "r8", REG_R8 }, { "r9", REG_R9 }, { "r10", REG_R10 }, { "r11", REG_R11 }, { "r12", REG_R12 },
        { "r13", REG_R13 }, { "r14", REG_R14 }, { "r15", REG_R15 }, { "eflags", REG_EFL }, { "err", REG_ERR },
        { "trapno", REG_TRAPNO } };
    for (const Named& reg : REGISTERS) {
        out.text("  ");
        out.text(reg.name);
        out.text(" ");
        out.hex(static_cast<uint64_t>(uc->uc_mcontext.gregs[reg.index]));
        out.text("\n");
    }
#elif defined(__aarch64__)
    for (int i = 0; i < 31; ++i) {
        out.text("  x");
        out.decimal(i);
        out.text(" ");
        out.hex(uc->uc_mcontext.regs[i]);
        out.text("\n");
    }
    out.text("  sp ");
    out.hex(uc->uc_mcontext.sp);
    out.text("\n  pc ");
    out.hex(uc->uc_mcontext.pc);
    out.text("\n  pstate ");
    out.hex(uc->uc_mcontext.pstate);
    out.text("\n");
#else
    (void)uc;
    out.text("  (not recorded on this processor)\n");
#endif
}

// Copies the process's memory map into the dump (bounded: a map this large is not useful anyway).
void writeMemoryMap(DumpWriter& out) noexcept
{
    out.text("Memory map:\n");
    int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) {
        out.text("  (not readable)\n");
        return;
    }
    char chunk[512];
    size_t total = 0;
    for (;;) {
        ssize_t n = read(maps, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // A chunk may end in the middle of a line; the bytes are passed on unchanged, so the lines
        // join up again in the dump.
        out.raw(chunk, static_cast<size_t>(n));
        total += static_cast<size_t>(n);
        // Tested after the copy, so the map can exceed 1 MiB by at most 511 bytes.
        if (total >= (1u << 20))
            break;
    }
    close(maps);
}

} // namespace

UtcTime utcTimeFromEpoch(int64_t secondsSinceEpoch) noexcept
{
    // Days to civil date (proleptic Gregorian calendar), with floor division so times before 1970 work too.
    int64_t days = secondsSinceEpoch / 86400;
    int64_t rest = secondsSinceEpoch % 86400;
    // C++ division rounds towards zero. For -1 it gives day 0 and rest -1, corrected here to day
    // -1 and 86399, which is 23:59:59 on 1969-12-31.
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    UtcTime t;
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest % 3600 / 60);
    t.second = static_cast<int>(rest % 60);

    // Counts days from 0000-03-01 instead. With years starting in March the leap day comes last
    // and does not shift the other months.
    days += 719468;
    // An era is 400 years, or 146097 days. The subtraction for negative days makes the division
    // round down, so dayOfEra stays within 0 to 146096.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. For 1970-01-01, days is 719468, era 4,
    // dayOfEra 135080, yearOfEra 369 and dayOfYear 306.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month 0 is March and month 11 February. Day 306 gives index 10, which becomes January 1
    // below.
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    t.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    t.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February close a March-based year, so they belong to the next calendar year: 369
    // + 1600 + 1 = 1970.
    t.year = static_cast<int>(yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0));
    return t;
}

bool currentUtcTime(UtcTime& out) noexcept
{
    struct timespec now { };
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    out = utcTimeFromEpoch(static_cast<int64_t>(now.tv_sec));
    return true;
}

bool formatDumpPath(char* out, std::size_t capacity, const char* basePath, const UtcTime& time) noexcept
{
    // The year has exactly four digits in the name, so years outside 0 to 9999 are refused.
    if (out == nullptr || basePath == nullptr || time.year < 0 || time.year > 9999)
        return false;
    size_t baseLength = 0;
    while (basePath[baseLength] != '\0')
        ++baseLength;
    const size_t suffixLength = 20; // "_YYYYMMDD_HHMMSS.dmp"
    // The extra one is the terminator: a base path of 10 characters needs a capacity of 31.
    // Checked before the first store, so out is unchanged on failure.
    if (baseLength + suffixLength + 1 > capacity)
        return false;
    char* p = out;
    for (size_t i = 0; i < baseLength; ++i)
        *p++ = basePath[i];
    *p++ = '_';
    putTwoDigits(p, time.year / 100);
    putTwoDigits(p, time.year % 100);
    putTwoDigits(p, time.month);
    putTwoDigits(p, time.day);
    *p++ = '_';
    putTwoDigits(p, time.hour);
    putTwoDigits(p, time.minute);
    putTwoDigits(p, time.second);
    for (const char* s = ".dmp"; *s != '\0'; ++s)
        *p++ = *s;
    *p = '\0';
    return true;
}

void prepareStackTrace() noexcept
{
    void* frames[4];
    // The frames are thrown away; the call is made for its loading effect alone.
    backtrace(frames, 4);
}

const char* signalName(int signal) noexcept
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    default:
        return "signal";
    }
}

uintptr_t stackPointerOf(const void* context) noexcept
{
    if (context == nullptr)
        return 0;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.sp);
#else
    (void)uc;
    return 0;
#endif
}

bool writeMiniDump(
    const char* path, const char* heading, int signal, const siginfo_t* info, const void* context) noexcept
{
    // Names resolve to one second, so a second dump with the same path truncates and replaces the
    // first.
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    DumpWriter out(fd);
    out.text(heading != nullptr ? heading : "");
    out.text("\nSignal: ");
    out.decimal(signal);
    out.text(" (");
    out.text(signalName(signal));
    out.text(")\nCode: ");
    out.decimal(info != nullptr ? info->si_code : 0);
    out.text("\nAddress: ");
    out.hex(info != nullptr ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
    out.text("\nProcess: ");
    out.decimal(getpid());
    out.text("\nThread: ");
    out.decimal(gettid());
    out.text("\n");
    writeRegisters(out, context);

    out.text("Stack trace:\n");
    // backtrace_symbols_fd writes straight to the descriptor, past the buffer. Without this flush
    // the trace would land ahead of the text above it. It also hands the registers to the kernel
    // before unwinding starts.
    out.flush();
    void* frames[128];
    int count = backtrace(frames, 128);
    // Unlike backtrace_symbols, this variant returns no heap-allocated array.
    if (count > 0)
        backtrace_symbols_fd(frames, count, fd);
    writeMemoryMap(out);
    out.text("End of dump\n");
    bool written = out.flush();
    // Some file systems report a delayed write error only on close, so that counts as a failed
    // dump too.
    if (close(fd) != 0)
        written = false;
    return written;
}

bool isDumpFileName(std::string_view fileName, std::string_view executableName)
{
    const std::string_view suffix = "_YYYYMMDD_HHMMSS.dmp";
    // Equal length is tested first, which keeps the indexing below in range and rejects longer
    // names that share the prefix, such as another program's "Game_Server" dumps for "Game".
    if (executableName.empty() || fileName.size() != executableName.size() + suffix.size()
        || fileName.substr(0, executableName.size()) != executableName)
        return false;
    std::string_view rest = fileName.substr(executableName.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        const char expected = suffix[i];
        const char c = rest[i];
        // Capitals in the pattern stand for any digit, so month 99 passes. The lower-case "dmp"
        // does not collide with them and is compared literally.
        if (expected == 'Y' || expected == 'M' || expected == 'D' || expected == 'H' || expected == 'S') {
            if (c < '0' || c > '9')
                return false;
        } else if (c != expected) {
            return false;
        }
    }
    return true;
}

int removeOldDumps(const std::string& folder, const std::string& executableName, const std::string& keepFileName)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return 0;
    int removed = 0;
    fs::directory_iterator it(folder, ec);
    // The error_code overloads do not throw for file system errors; a failure to open or advance
    // ends the walk with the count so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == keepFileName || !isDumpFileName(name, executableName))
            continue;
        // Kept apart from ec, so one unreadable or undeletable file does not stop the loop.
        std::error_code statusError;
        // symlink_status does not follow links, so a link with a dump's name is seen as a link and
        // skipped.
        if (fs::symlink_status(it->path(), statusError).type() != fs::file_type::regular)
            continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) {
            ++removed;
            LOG(L_DEBUG) << "removeOldDumps: deleted " << name;
        }
    }
    return removed;
}

#include "base/Log.h"

#include <SFML/System/Err.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <streambuf>

int Log::reportingLevel = L_DEBUG4;

namespace {

const char* const LOG_FOLDER = "logs/";
const char* const LOG_FILE = "logs/log.log";
const std::streamoff MAX_LOG_CONTENTS = 1000000;
const int MAX_HEAD_LINES = 100;
const char* const CUT_MARKER = "\n\n. . LOG FILE CUT . .\n\n. . LOG FILE CUT . .\n\n. . LOG FILE CUT . .\n\n";

// Collects what the multimedia library writes to its error stream, from any thread, until the next
// written log line takes it.
class CaptureBuffer : public std::streambuf {
public:
    std::string take()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string out;
        out.swap(text_);
        return out;
    }

protected:
    int_type overflow(int_type ch) override
    {
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        std::lock_guard<std::mutex> lock(mutex_);
        text_.push_back(traits_type::to_char_type(ch));
        return ch;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        text_.append(s, static_cast<size_t>(n));
        return n;
    }

private:
    std::mutex mutex_;
    std::string text_;
};

struct LogState {
    std::mutex mutex; // guards the file and the initialised flag; one line is one write under it
    std::ofstream file;
    std::string path;
    bool initialized = false;
    CaptureBuffer capture;
    std::streambuf* previousErrBuffer = nullptr;
};

LogState& state()
{
    static LogState s;
    return s;
}

const char* const LEVEL_NAMES[] = { "GAME   ", "ERROR  ", "WARNING", "INFO   ", " SERVER", "CLIENT ", "DEBUG  ",
    "DEBUG1 ", "DEBUG2 ", "DEBUG3 ", "DEBUG4 " };

bool canOpenForReading(const std::string& path)
{
    std::ifstream in(path);
    return static_cast<bool>(in);
}

void ensureLogDirectoryExists()
{
    std::error_code ec;
    std::filesystem::create_directories(LOG_FOLDER, ec);
    if (!std::filesystem::is_directory(LOG_FOLDER, ec))
        std::fprintf(stderr, "Log::ensureLogDirectoryExists() - Unable to create directory: %s\n", LOG_FOLDER);
}

// log.log becomes log1.log, logN.log becomes log(N+1).log, and log9.log is removed.
void rotateLogs()
{
    for (int n = 9; n >= 0; --n) {
        std::string source
            = n == 0 ? std::string(LOG_FILE) : std::string(LOG_FOLDER) + "log" + std::to_string(n) + ".log";
        std::string target = std::string(LOG_FOLDER) + "log" + std::to_string(n + 1) + ".log";
        if (!canOpenForReading(source))
            continue;
        if (n == 9) {
            if (std::remove(source.c_str()) != 0)
                std::fprintf(stderr, "Log::init() - Unable to remove file %s.\n", source.c_str());
        } else if (std::rename(source.c_str(), target.c_str()) != 0) {
            std::fprintf(stderr, "Log::init() - Unable to rename file %s to %s.\n", source.c_str(), target.c_str());
        }
    }
}

// The milliseconds since the first prefixed line, modulo 1000 (not the wall clock's milliseconds).
long millisecondsSinceFirstLine()
{
    static const auto firstLine = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - firstLine);
    return static_cast<long>(elapsed.count() % 1000);
}

} // namespace

const char* Log::levelName(int level)
{
    if (level < 0 || level > L_DEBUG4)
        return "";
    return LEVEL_NAMES[level];
}

void Log::init()
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    reportingLevel = L_DEBUG4;
    if (s.initialized) {
        std::fprintf(stderr, "Log::init() - Logger already initialized. Aborting...\n");
        return;
    }
    s.initialized = true;
    s.previousErrBuffer = sf::err().rdbuf(&s.capture);
    ensureLogDirectoryExists();
    rotateLogs();
    s.path = LOG_FILE;
    s.file.open(s.path, std::ios::out | std::ios::trunc);
    if (!s.file)
        std::fprintf(stderr, "Log::init() - Unable to initialize logger, cannot create log file.\n");
}

void Log::shutdown()
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.initialized)
        return;
    if (s.file.is_open())
        s.file.close();
    sf::err().rdbuf(s.previousErrBuffer);
    s.previousErrBuffer = nullptr;
    s.capture.take();
    s.initialized = false;
}

std::ostringstream& Log::beginLine(LogLevel level)
{
    int l = static_cast<int>(level);
    if (l == L_GAME) {
        line_ << std::string(22, ' ');
        return line_;
    }
    char time[32];
    std::time_t now = std::time(nullptr);
    std::tm local {};
    if (localtime_r(&now, &local) != nullptr && std::strftime(time, sizeof(time), "%H:%M:%S", &local) > 0) {
        char stamp[48];
        std::snprintf(stamp, sizeof(stamp), "%s.%03ld", time, millisecondsSinceFirstLine());
        line_ << stamp;
    } else {
        line_ << "Error in NowTime()";
    }
    line_ << ' ' << levelName(l) << ": ";
    for (int i = L_DEBUG; i < l; ++i)
        line_ << '\t';
    return line_;
}

std::ostringstream& Log::beginSideLine(bool serverSide, bool clientSide)
{
    return beginLine(static_cast<LogLevel>(sideLevel(serverSide, clientSide)));
}

Log::~Log()
{
    LogState& s = state();
    std::string captured = s.capture.take();
    line_ << '\n';
    std::string text = line_.str();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!captured.empty()) {
        std::fwrite(captured.data(), 1, captured.size(), stdout);
        std::fflush(stdout);
        if (s.file.is_open())
            s.file.write(captured.data(), static_cast<std::streamsize>(captured.size()));
    }
    if (s.file.is_open()) {
        s.file.write(text.data(), static_cast<std::streamsize>(text.size()));
        s.file.flush();
    }
}

std::string Log::getLogContents()
{
    LogState& s = state();
    std::string path;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.file.is_open())
            s.file.close();
        path = s.path;
    }
    std::ifstream in(path, std::ios::binary);
    std::streamoff size = -1;
    if (in) {
        in.seekg(0, std::ios::end);
        size = static_cast<std::streamoff>(in.tellg());
        in.seekg(0, std::ios::beg);
    }
    if (size >= 0 && size <= MAX_LOG_CONTENTS) {
        std::string all(static_cast<size_t>(size), '\0');
        in.read(all.data(), size);
        all.resize(static_cast<size_t>(in.gcount()));
        return all;
    }
    std::string out;
    if (size < 0)
        return CUT_MARKER;
    std::string line;
    for (int i = 0; i < MAX_HEAD_LINES && std::getline(in, line); ++i)
        out += line + "\n";
    in.clear();
    std::streamoff headEnd = static_cast<std::streamoff>(in.tellg());
    if (headEnd < 0)
        headEnd = size;
    std::streamoff tailStart = std::max(headEnd, size - MAX_LOG_CONTENTS);
    out += CUT_MARKER;
    in.seekg(tailStart, std::ios::beg);
    std::string tail(static_cast<size_t>(size - tailStart), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    tail.resize(static_cast<size_t>(in.gcount()));
    out += tail;
    return out;
}

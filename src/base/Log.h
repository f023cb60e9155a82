#pragma once

#include <sstream>
#include <string>
#include <string_view>

// The process-wide logger. A statement is a line object: it collects the text of one line and writes it,
// prefixed with the time and the level, when it ends. Use it through LOG(level) so that a suppressed line
// costs one comparison:
//     LOG(L_INFO) << "Config::load" << ": something happened";
// The macro ends in an else: give it braces when it is the body of an if.
// A line that repeats the one before it (same level and message) is not written again: one line after it says
// how many more times it came, kept up to date. The file stops growing at MAX_FILE_BYTES, with one last line
// saying the log was cut there.
enum LogLevel : int {
    L_GAME = 0,
    L_ERROR = 1,
    L_WARNING = 2,
    L_INFO = 3,
    L_SERVER = 4,
    L_CLIENT = 5,
    L_DEBUG = 6,
    L_DEBUG1 = 7,
    L_DEBUG2 = 8,
    L_DEBUG3 = 9,
    L_DEBUG4 = 10,
};

class Log {
public:
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Writes the prefix of the level into this line and returns the stream for the message.
    std::ostringstream& beginLine(LogLevel level);
    // SERVER when serverSide, else CLIENT when clientSide, else DEBUG.
    std::ostringstream& beginSideLine(bool serverSide, bool clientSide);

    // Creates "logs/", rotates the previous nine logs, opens "logs/log.log" and captures the multimedia
    // library's error stream. A repeated call complains on standard error and does nothing else.
    static void init();
    // Closes the log file and hands the multimedia library's error stream back; init may run again after it.
    static void shutdown();
    // For the crash report: closes the log file and returns its text, cut to the first 100 lines and the
    // last 1,000,000 bytes when it is larger than that.
    static std::string getLogContents();
    // The 7-character name of a level as it stands in the prefix ("" for a level out of range).
    static const char* levelName(int level);
    static int sideLevel(bool serverSide, bool clientSide)
    {
        return serverSide ? L_SERVER : (clientSide ? L_CLIENT : L_DEBUG);
    }

    static int reportingLevel;

    // The log file's cap in bytes: a line that would take the file past it is dropped, with every later line of
    // the session, and one last line says so (so the file may end that line's length past the cap).
    static constexpr long long MAX_FILE_BYTES = 10'000'000;

private:
    std::ostringstream line_;
    int level_ = -1; // the level given to beginLine
    std::streamoff messageStart_ = 0; // where the message begins in line_, after the prefix
};

// Keeps the first ERROR line this thread writes while the capture lives (its message, without the time and the
// level), so that a refusal the log explains can be shown to the player in the same words. Captures nest: the
// innermost one takes the line.
class LogErrorCapture {
public:
    LogErrorCapture();
    ~LogErrorCapture();
    LogErrorCapture(const LogErrorCapture&) = delete;
    LogErrorCapture& operator=(const LogErrorCapture&) = delete;
    // The first ERROR message written since the capture began; empty when there was none.
    const std::string& firstError() const { return firstError_; }
    // Called by the logger for every ERROR line of this thread.
    static void offer(std::string_view message);

private:
    LogErrorCapture* outer_;
    std::string firstError_;
};

#define LOG(level)                                                                                                     \
    if (static_cast<int>(level) > Log::reportingLevel)                                                                 \
        ;                                                                                                              \
    else                                                                                                               \
        Log().beginLine(level)

// A line that says which side of a hosted game wrote it: SERVER, CLIENT or (neither) DEBUG.
#define LOG_SIDE(serverSide, clientSide)                                                                               \
    if (Log::sideLevel(serverSide, clientSide) > Log::reportingLevel)                                                  \
        ;                                                                                                              \
    else                                                                                                               \
        Log().beginSideLine(serverSide, clientSide)

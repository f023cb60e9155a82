#include "base/Log.h"
#include "base/LogCapture.h"

#include <SFML/System/Err.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <streambuf>
#include <string_view>
#include <vector>

int Log::reportingLevel = L_DEBUG4;

namespace {

const char* const LOG_FOLDER = "logs/";
const char* const LOG_FILE = "logs/log.log";
const std::streamoff MAX_LOG_CONTENTS = 1000000;
const int MAX_HEAD_LINES = 100;
const char* const CUT_MARKER = "\n\n. . LOG FILE CUT . .\n\n. . LOG FILE CUT . .\n\n. . LOG FILE CUT . .\n\n";

// Collects what the multimedia library writes to its error stream, from any thread, until the next
// written log line takes it. What waits is bounded: a line that comes again and again (a sound device that
// fails on every call of a streaming thread) is kept once and counted, and past CAPTURE_LIMIT bytes the lines
// are only counted, so that a library that writes faster than the game logs cannot fill the memory.
class CaptureBuffer : public std::streambuf {
public:
    static constexpr std::size_t CAPTURE_LIMIT = 64 * 1024;

    std::string take()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        noteRepeats();
        if (dropped_ > 0) {
            text_ += "(" + std::to_string(dropped_) + " more lines of the multimedia library were dropped)\n";
            dropped_ = 0;
        }
        // What follows comes after a line of the game's own: a repeat is written out again.
        hasLast_ = false;
        std::string out;
        out.swap(text_);
        return out;
    }

    // Whether the library said that the sound device failed (it could not be opened, or a call on it failed).
    bool audioFailed() const { return audioFailed_.load(); }

protected:
    int_type overflow(int_type ch) override
    {
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        std::lock_guard<std::mutex> lock(mutex_);
        append(&c, 1);
        return ch;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        append(s, static_cast<size_t>(n));
        return n;
    }

private:
    // Splits what comes into lines; an unended line longer than the limit counts as a line of its own.
    void append(const char* s, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            if (s[i] != '\n') {
                partial_.push_back(s[i]);
                if (partial_.size() < CAPTURE_LIMIT)
                    continue;
            }
            endLine();
        }
    }
    void endLine()
    {
        if (partial_.find("OpenAL") != std::string::npos || partial_.find("audio device") != std::string::npos
            || partial_.find("audio context") != std::string::npos)
            audioFailed_.store(true);
        if (hasLast_ && partial_ == last_) {
            ++repeats_;
        } else {
            noteRepeats();
            keep(partial_ + "\n");
            last_ = partial_;
            hasLast_ = true;
        }
        partial_.clear();
    }
    void noteRepeats()
    {
        if (repeats_ == 0)
            return;
        keep("(the previous line was repeated " + std::to_string(repeats_) + " more time"
            + (repeats_ == 1 ? "" : "s") + ")\n");
        repeats_ = 0;
    }
    void keep(const std::string& line)
    {
        if (text_.size() + line.size() > CAPTURE_LIMIT) {
            ++dropped_;
            return;
        }
        text_ += line;
    }

    std::mutex mutex_;
    std::string text_;
    std::string partial_;
    std::string last_;
    bool hasLast_ = false;
    long long repeats_ = 0;
    long long dropped_ = 0;
    std::atomic<bool> audioFailed_ { false };
};

struct LogState {
    std::mutex mutex; // guards everything below but the capture buffer; one line is one write under it
    std::ofstream file;
    std::string path;
    bool initialized = false;
    CaptureBuffer capture;
    std::streambuf* previousErrBuffer = nullptr;

    // The last written line's level and message, how many times it came again since, and where it ends in
    // the file: the line counting its repeats stands there, rewritten in place as the count grows, so the
    // file is complete at any moment.
    bool hasLast = false;
    int lastLevel = -1;
    std::string lastMessage;
    long long repeats = 0;
    long long lastEnd = 0;
    size_t countLength = 0;
    std::string repeatLine; // the text of that line, kept for its capacity
    // The bytes in the file this session, and whether the cap has cut the log.
    long long bytes = 0;
    bool cut = false;
    // Whether the chatter (SERVER, CLIENT and DEBUG lines) has used up its part of the cap.
    bool chatterCut = false;

    // Writes the text into the file at the offset (the file then ends after it); false and nothing written
    // when that would take the file past its cap, the first time with a last line that says the log was cut.
    bool put(const std::string& text, long long at);
    // Appends a line of the level: chatter stops short of the cap, so that the last part of the file stays
    // for the game's own lines (GAME, ERROR, WARNING, INFO) whatever a flood of traffic lines writes before.
    bool putLine(const std::string& text, int level);
    // Writes (or rewrites) the line that counts the repeats of the last line.
    void putRepeatCount();
    void resetSession()
    {
        hasLast = false;
        lastMessage.clear();
        repeats = 0;
        bytes = 0;
        cut = false;
        chatterCut = false;
    }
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

// The clock of the line prefixes: the wall clock's second when the first prefixed line was written, moved on by
// the steady time since then. The three digits after the time are the milliseconds since the first prefixed
// line, modulo 1000 (not the wall clock's milliseconds), and the second moves on exactly when they wrap.
struct PrefixClock {
    std::time_t seconds;
    long milliseconds;
};
PrefixClock prefixClockNow()
{
    static const auto firstLine = std::chrono::steady_clock::now();
    static const std::time_t firstLineSecond = std::time(nullptr);
    const auto elapsed
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - firstLine).count();
    return { firstLineSecond + static_cast<std::time_t>(elapsed / 1000), static_cast<long>(elapsed % 1000) };
}

// The time and level that begin a line of the level (22 blanks for a GAME line), written into out; returns its
// length. PREFIX_ROOM holds the longest.
constexpr size_t PREFIX_ROOM = 64;
size_t formatPrefix(char (&out)[PREFIX_ROOM], int level)
{
    if (level == L_GAME) {
        // As wide as a time stamp and a level tag; a game line comes with every hit of a fight.
        std::memset(out, ' ', 22);
        return 22;
    }
    char time[32];
    const PrefixClock now = prefixClockNow();
    std::tm local {};
    int length = 0;
    if (localtime_r(&now.seconds, &local) != nullptr && std::strftime(time, sizeof(time), "%H:%M:%S", &local) > 0)
        length = std::snprintf(out, PREFIX_ROOM, "%s.%03ld %s: ", time, now.milliseconds, Log::levelName(level));
    else
        length = std::snprintf(out, PREFIX_ROOM, "Error in NowTime() %s: ", Log::levelName(level));
    size_t used = length > 0 ? std::min(static_cast<size_t>(length), PREFIX_ROOM - 1) : 0;
    for (int i = L_DEBUG; i < level && used < PREFIX_ROOM - 1; ++i)
        out[used++] = '\t';
    return used;
}

void appendPrefix(std::string& out, int level)
{
    char prefix[PREFIX_ROOM];
    out.append(prefix, formatPrefix(prefix, level));
}

// 12345 as "12,345".
std::string withThousands(long long n)
{
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

bool LogState::put(const std::string& text, long long at)
{
    if (cut)
        return false;
    if (at + static_cast<long long>(text.size()) > Log::MAX_FILE_BYTES) {
        cut = true;
        std::string last = "(the log reached its cap of " + withThousands(Log::MAX_FILE_BYTES)
            + " bytes here; later lines of this session are dropped)\n";
        if (file.is_open()) {
            file.write(last.data(), static_cast<std::streamsize>(last.size()));
            file.flush();
        }
        return false;
    }
    if (file.is_open()) {
        if (at != bytes)
            file.seekp(at);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.flush();
    }
    bytes = at + static_cast<long long>(text.size());
    return true;
}

// The part of the cap that only the game's own lines may fill.
constexpr long long GAME_LINE_RESERVE = 1'000'000;

bool LogState::putLine(const std::string& text, int level)
{
    if (level >= L_SERVER && !cut) {
        if (chatterCut)
            return false;
        if (bytes + static_cast<long long>(text.size()) > Log::MAX_FILE_BYTES - GAME_LINE_RESERVE) {
            chatterCut = true;
            put("(the log is within " + withThousands(GAME_LINE_RESERVE) + " bytes of its cap of "
                    + withThousands(Log::MAX_FILE_BYTES)
                    + " here; later SERVER, CLIENT and DEBUG lines of this session are dropped)\n",
                bytes);
            return false;
        }
    }
    return put(text, bytes);
}

void LogState::putRepeatCount()
{
    std::string& text = repeatLine;
    text.clear();
    appendPrefix(text, lastLevel);
    text += "(the previous line was repeated ";
    text += withThousands(repeats);
    text += repeats == 1 ? " more time)" : " more times)";
    // Never shorter than the count it overwrites, which would leave a tail of it behind.
    if (text.size() + 1 < countLength)
        text.append(countLength - 1 - text.size(), ' ');
    text += '\n';
    countLength = text.size();
    put(text, lastEnd);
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
    s.resetSession();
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

namespace {

// The texts of finished lines, kept by each thread for its next lines: a line moves one into its stream and hands
// it back when it is written, so that a line (a fight logs one with every hit) costs no allocation once the texts
// have grown to fit. A line written while another is being built takes a second one.
struct SpareLineTexts {
    std::vector<std::string> texts;
    ~SpareLineTexts();
};

// Set once the thread's spares are gone (the thread is ending): later lines make and drop their own texts.
thread_local bool spareLineTextsGone = false;

SpareLineTexts::~SpareLineTexts()
{
    spareLineTextsGone = true;
}

SpareLineTexts* spareLineTexts()
{
    if (spareLineTextsGone)
        return nullptr;
    thread_local SpareLineTexts spares;
    return &spares;
}

std::string takeLineText()
{
    SpareLineTexts* spares = spareLineTexts();
    if (spares == nullptr || spares->texts.empty())
        return {};
    std::string text = std::move(spares->texts.back());
    spares->texts.pop_back();
    text.clear();
    return text;
}

void giveLineText(std::string&& text)
{
    // A line far longer than usual (a dump of a whole file) does not keep its memory.
    constexpr size_t KEPT_CAPACITY = 4096;
    if (text.capacity() > KEPT_CAPACITY)
        return;
    if (SpareLineTexts* spares = spareLineTexts())
        spares->texts.push_back(std::move(text));
}

// Writes the finished line of the level (the prefix, the message from messageStart on, and its end).
void writeLine(const std::string& text, int level, size_t messageStart)
{
    LogState& s = state();
    std::string captured = s.capture.take();
    std::string_view message = std::string_view(text).substr(std::min(messageStart, text.size()));
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!captured.empty()) {
        // The library's text breaks a run of repeats; past the cap it is dropped from standard output too.
        s.hasLast = false;
        if (s.put(captured, s.bytes)) {
            std::fwrite(captured.data(), 1, captured.size(), stdout);
            std::fflush(stdout);
        }
    }
    if (s.hasLast && s.lastLevel == level && s.lastMessage == message) {
        ++s.repeats;
        s.putRepeatCount();
        return;
    }
    s.hasLast = false;
    if (s.putLine(text, level)) {
        s.hasLast = true;
        s.lastLevel = level;
        s.lastMessage = message;
        s.repeats = 0;
        s.lastEnd = s.bytes;
        s.countLength = 0;
    }
}

} // namespace

std::ostringstream& Log::beginLine(LogLevel level)
{
    level_ = static_cast<int>(level);
    // The stream writes into the spare text's room.
    line_.str(takeLineText());
    char prefix[PREFIX_ROOM];
    const size_t length = formatPrefix(prefix, level_);
    line_.write(prefix, static_cast<std::streamsize>(length));
    messageStart_ = static_cast<std::streamoff>(length);
    return line_;
}

std::ostringstream& Log::beginSideLine(bool serverSide, bool clientSide)
{
    return beginLine(static_cast<LogLevel>(sideLevel(serverSide, clientSide)));
}

namespace {
thread_local LogErrorCapture* innermostCapture = nullptr;
}

LogErrorCapture::LogErrorCapture()
    : outer_(innermostCapture)
{
    innermostCapture = this;
}

LogErrorCapture::~LogErrorCapture()
{
    innermostCapture = outer_;
}

void LogErrorCapture::offer(std::string_view message)
{
    LogErrorCapture* capture = innermostCapture;
    if (capture != nullptr && capture->firstError_.empty())
        capture->firstError_.assign(message);
}

Log::~Log()
{
    line_ << '\n';
    std::string text = std::move(line_).str();
    if (level_ == L_ERROR && innermostCapture != nullptr) {
        std::string_view message
            = std::string_view(text).substr(std::min(static_cast<size_t>(messageStart_), text.size()));
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.remove_suffix(1);
        LogErrorCapture::offer(message);
    }
    writeLine(text, level_, static_cast<size_t>(messageStart_));
    giveLineText(std::move(text));
}

bool audioDeviceFailed()
{
    return state().capture.audioFailed();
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

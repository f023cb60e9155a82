/*
 * Crashes are made to happen in forked children and judged from what they leave behind: the wait
 * status, the dump files, the log, the list of boxes shown and the requests that reached a small
 * local HTTP server. The server opens its port on construction, so its URL is known before the
 * fork, but it answers only once started, and it is stopped before its requests are read. Only the
 * upload step on its own runs inside the test process. The remaining tests need no crash: they
 * check dump names, the texts for signals, the stack reserve and yes/no questions without a
 * display against fixed tables and the C library.
 */
#include "app/CrashHandler.h"
#include "base/Log.h"
#include "platform/CrashDump.h"
#include "platform/SystemInfo.h"
#include "platform/SystemServices.h"
#include "support/TempFolderTest.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The newline in this text matters to boxesShown, which has to join the two lines again before the
// box can be compared with it.
const char* const CRASH_QUESTION
    = "Something went very wrong.\nWould you like to help out the developers by sending an automatic crash report?";

// A one-thread HTTP server on 127.0.0.1 that records every request it gets and answers each with the given
// status. Bounded in time: a connection that does not send its whole request within 20 s is dropped.
class ReportServer {
public:
    // Port 0 in the zeroed address lets the system pick a free port, which getsockname then reads
    // back. If a step fails, port_ stays 0, so listening() is false and start() does nothing; a
    // test therefore asserts listening() first.
    explicit ReportServer(int status = 200)
        : status_(status)
    {
        // The socket listens from here on, so a client that connects before start() is not
        // refused: its connection waits in the queue of up to four until the thread accepts it.
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
            || listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    // The thread has to be joined before the listener is closed, because serve() polls and accepts
    // on that descriptor.
    ~ReportServer()
    {
        stop();
        if (listener_ >= 0)
            close(listener_);
    }

    // Starts answering. A test that forks starts the server after the fork: a child forked while another
    // thread runs may inherit a lock that thread held (the allocator's, for one) and hang.
    void start()
    {
        // A second call while the thread exists does nothing. A stopped server can't be started
        // again to any use, since stopping_ stays true and serve() would return at once.
        if (port_ != 0 && !thread_.joinable())
            thread_ = std::thread([this] { serve(); });
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/report"; }
    bool listening() const { return port_ != 0; }
    // Waits for a request being read to be finished and recorded, as serve() looks at the flag
    // only between connections. Calling it twice does no harm, so a test may stop the server and
    // leave the destructor to do it again.
    void stop()
    {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // Returns a copy taken under the lock. A request is stored only after its reply has gone out,
    // so the client may be done before it appears here; calling stop() first makes the list
    // complete.
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    // Handles one connection at a time, from accept to close, so requests are stored in the order
    // they were accepted.
    void serve()
    {
        while (!stopping_) {
            pollfd waiting { listener_, POLLIN, 0 };
            // The 50 ms limit lets the loop see stopping_ soon even when nobody connects; a poll
            // without a limit would keep stop() waiting in join.
            if (poll(&waiting, 1, 50) <= 0)
                continue;
            int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            std::string request = readRequest(connection);
            const std::string reply = "HTTP/1.1 " + std::to_string(status_) + (status_ == 200 ? " OK" : " Error")
                + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            // With MSG_NOSIGNAL a client that has already gone makes send fail instead of raising
            // SIGPIPE, which would end the test process.
            send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(connection);
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
        }
    }

    // Reads until the headers and the body length they announce have arrived, until the peer
    // closes or fails, or until 16 MiB or the deadline is reached. In the latter cases it returns
    // what it has, and serve() still answers and records it.
    static std::string readRequest(int connection)
    {
        std::string data;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // The largest value stands for "not known yet", so the size test can't end the loop before
        // the header block is complete.
        size_t wanted = std::string::npos;
        while (data.size() < wanted && data.size() < (16u << 20) && std::chrono::steady_clock::now() < deadline) {
            pollfd waiting { connection, POLLIN, 0 };
            // The short wait brings the loop back to the deadline test when the peer goes quiet.
            if (poll(&waiting, 1, 100) <= 0)
                continue;
            char chunk[4096];
            ssize_t n = recv(connection, chunk, sizeof(chunk), 0);
            if (n <= 0)
                break;
            data.append(chunk, static_cast<size_t>(n));
            size_t headerEnd = data.find("\r\n\r\n");
            if (wanted == std::string::npos && headerEnd != std::string::npos) {
                std::string headers = data.substr(0, headerEnd);
                // Header names are case-insensitive in HTTP, so the search runs on a lowered copy;
                // the data returned keeps its case.
                std::transform(headers.begin(), headers.end(), headers.begin(), ::tolower);
                size_t field = headers.find("content-length:");
                // The total is the headers, the 4 bytes of the blank line and the body: with
                // headerEnd at 200 and a length of 50, reading goes on to 254 bytes. The 15 is the
                // length of the field name with its colon; stoul skips the space after it and
                // stops at the line's end. Without the field the request ends at its headers.
                wanted = headerEnd + 4 + (field == std::string::npos ? 0 : std::stoul(headers.substr(field + 15)));
            }
        }
        return data;
    }

    int status_;
    int listener_ = -1;
    uint16_t port_ = 0;
    // Set by the test's thread and read by the server's, hence atomic.
    std::atomic<bool> stopping_ { false };
    std::thread thread_;
    // Guards requests_, which the server thread appends to while a test may be reading it.
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

// The text of one named part of a multipart form body ("" when the part is missing).
std::string formPart(const std::string& body, const std::string& name)
{
    // The closing quote makes the whole name match, and a further attribute such as a file name
    // may follow it. The content then runs from the blank line after the part's headers to the
    // line break before the next boundary.
    const std::string marker = "name=\"" + name + "\"";
    size_t at = body.find(marker);
    if (at == std::string::npos)
        return "";
    size_t start = body.find("\r\n\r\n", at);
    size_t end = body.find("\r\n--", start);
    if (start == std::string::npos || end == std::string::npos)
        return "";
    return body.substr(start + 4, end - start - 4);
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The handler names its dumps after the running program, which here is the test binary, so the
// expected names are built from this rather than from the game's name.
const std::string EXECUTABLE = fs::path(executablePath()).filename().string();

// Runs a crash in a child process (the handler ends the process it runs in). The child installs the handler
// with dumps into the test's "dumps" folder, answers the crash reporter's boxes with `answer` and writes
// each box it is shown into "boxes.txt".
class CrashHandlerTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        dumps = folder / "dumps";
        fs::create_directories(dumps);
    }
    void TearDown() override
    {
        // Takes out a handler that a test set in this process. FailedUploadsAreReportedAsFailures
        // installs one that refers to its own local vector, which is gone once the test body
        // returns.
        setMessageBoxHandler({});
        TempFolderTest::TearDown();
    }

    // The child's wait status (-1 when it did not end within a minute).
    // The server, when given, starts answering once the child exists. The child leads a process group of its
    // own, so a child that has to be killed takes its crash reporter with it.
    int crashInChild(
        const std::string& endpoint, bool answer, const std::function<void()>& crash, ReportServer* server = nullptr)
    {
        // The child has its own copy of memory after the fork, so the boxes it is shown can reach
        // the test only through a file.
        const std::string boxes = (folder / "boxes.txt").string();
        pid_t pid = fork();
        if (pid == 0) {
            // Both the child and the parent set the group, since either may run first after the
            // fork; whichever does, the group exists by the time the parent may have to kill it.
            setpgid(0, 0);
            setMessageBoxHandler([boxes, answer](const MessageBoxRequest& request) {
                // Opened afresh for each box and in append mode, so every line is on disk when the
                // box is answered and earlier boxes are kept.
                std::ofstream out(boxes, std::ios::app);
                out << (request.question ? "question|" : "notice|") << request.title << "|" << request.text << "\n";
                return answer;
            });
            CrashHandlerSettings settings;
            settings.dumpFolder = dumps.string();
            settings.reportEndpoint = endpoint;
            // The exit codes 3 and 4 tell a handler that wasn't installed from a crash that came
            // back. Neither counts as ended by a signal, so the callers' WIFSIGNALED checks fail
            // for both. _exit also keeps the child from running the test program's own exit code.
            if (!installCrashHandler(settings))
                _exit(3);
            LOG(L_INFO) << "child: about to crash";
            crash();
            _exit(4);
        }
        if (pid < 0)
            return -1;
        setpgid(pid, pid);
        if (server)
            server->start();
        int status = 0;
        // 600 tries with 100 ms between them make the minute. WNOHANG keeps waitpid from blocking,
        // so that a child that hangs can be given up on.
        for (int i = 0; i < 600; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return status;
            std::this_thread::sleep_for(100ms);
        }
        // The negative number addresses the whole process group. The waitpid after it blocks, but
        // only until the killed child has been collected, so no zombie is left.
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }

    // Goes by file name alone, so a symbolic link with a fitting name counts too. The order is
    // that of the folder listing, which is unspecified; the tests index the result only after
    // checking that it holds one name.
    std::vector<std::string> dumpsWritten() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dumps))
            if (isDumpFileName(entry.path().filename().string(), EXECUTABLE))
                names.push_back(entry.path().filename().string());
        return names;
    }

    // Gives one entry per box as "kind|title|text". A missing file reads as no lines, so the
    // result is empty when no box was shown.
    std::vector<std::string> boxesShown() const
    {
        std::vector<std::string> lines;
        std::ifstream in(folder / "boxes.txt");
        std::string line;
        std::string box;
        // A box's text may span lines: a new box starts with its kind.
        while (std::getline(in, line)) {
            if (line.rfind("question|", 0) == 0 || line.rfind("notice|", 0) == 0) {
                if (!box.empty())
                    lines.push_back(box);
                box = line;
            } else {
                box += "\n" + line;
            }
        }
        // A box is stored when the next one begins, so the last one has to be added after the
        // loop.
        if (!box.empty())
            lines.push_back(box);
        return lines;
    }

    fs::path dumps;
};

void readInvalidAddress()
{
    // An address in the lowest page, which Linux normally leaves unmapped. It isn't zero, so the
    // dump's address line can be checked for 0x10 exactly, and volatile keeps the compiler from
    // dropping the read.
    volatile int* invalid = reinterpret_cast<volatile int*>(static_cast<uintptr_t>(0x10));
    std::printf("%d\n", *invalid);
}

// Volatile, so the compiler can't take the limit as known and reason about how the recursion ends;
// the stack runs out long before INT_MAX levels.
volatile int recursionLimit = INT_MAX;

// The addition after the call keeps it from being a plain tail call that could become a loop, and
// the volatile array makes each level take at least 1 KiB. A stack of 512 KiB is therefore used up
// within about 500 levels.
int recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth >= recursionLimit)
        return frame[0];
    return recurse(depth + 1) + frame[0];
}

// Overflows the stack of a thread of its own (small, so the overflow comes quickly) after giving it the
// reserve the handler runs on.
void overflowTheStack()
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 512 * 1024);
    pthread_t thread;
    pthread_create(
        &thread, &attributes,
        [](void*) -> void* {
            // The alternate signal stack belongs to a single thread, so it must be set up inside
            // the thread that overflows; without it the handler would have no stack left to run
            // on.
            size_t previous = 0;
            if (!reserveStackForOverflow(102400, previous))
                _exit(5);
            recurse(0);
            return nullptr;
        },
        nullptr);
    // Not expected to return: the overflow ends the whole process while this thread waits. If it
    // did return, the child would leave with code 4.
    pthread_join(thread, nullptr);
}

TEST_F(CrashHandlerTest, EachCrashWritesADumpAndEndsTheProcessWithItsSignal)
{
    struct Case {
        const char* name;
        std::function<void()> crash;
        int signal;
        const char* logLine;
        const char* address; // the faulting address when the crash has a known one
    };
    // The 6 in the abort text is the number of SIGABRT. The rows without an address leave the
    // dump's address line unchecked.
    const Case cases[] = {
        { "invalid read", readInvalidAddress, SIGSEGV, "Error: EXCEPTION_ACCESS_VIOLATION",
            "Address: 0x0000000000000010\n" },
        { "abort", [] { std::abort(); }, SIGABRT, "Error: Unrecognized Exception. ExceptionCode:6", nullptr },
        { "forced by the watchdog", [] { forceCrash(); }, SIGSEGV, "Error: EXCEPTION_ACCESS_VIOLATION", nullptr },
        { "stack overflow", overflowTheStack, SIGSEGV, "Error: EXCEPTION_STACK_OVERFLOW", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty folder, so the single dump found afterwards must be its
        // own.
        for (const auto& entry : fs::directory_iterator(dumps))
            fs::remove(entry.path());
        // The dump's stamp has whole seconds, as these two times do, so the bounds below include
        // equality: a crash within one second gives the same value three times.
        const std::time_t before = std::time(nullptr);
        // The answer is yes, but the endpoint is empty; the check after the loop that boxes.txt
        // doesn't exist shows that the question was not even asked.
        const int status = crashInChild("", true, c.crash);
        const std::time_t after = std::time(nullptr);
        ASSERT_TRUE(status != -1 && WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);

        const auto written = dumpsWritten();
        ASSERT_EQ(written.size(), 1u);
        // "<executable>_YYYYMMDD_HHMMSS.dmp" in UTC, taken while the child ran.
        std::tm stamp {};
        // Skips the executable's name and the underscore and takes the 15 characters of the stamp,
        // as in "20240305_140707".
        ASSERT_TRUE(strptime(written[0].substr(EXECUTABLE.size() + 1, 15).c_str(), "%Y%m%d_%H%M%S", &stamp));
        // timegm reads the fields as UTC; mktime would shift them by the local time zone and break
        // the comparison.
        const std::time_t dumped = timegm(&stamp);
        EXPECT_GE(dumped, before);
        EXPECT_LE(dumped, after);

        std::ifstream in(dumps / written[0]);
        const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(contains(dump, "Tarnvel crash dump\nVersion: 1.09.6\n"));
        EXPECT_TRUE(contains(dump, "Signal: " + std::to_string(c.signal) + " (" + signalName(c.signal) + ")\n"));
        EXPECT_TRUE(contains(dump, "\nRegisters:\n"));
        EXPECT_TRUE(contains(dump, "\nStack trace:\n"));
        EXPECT_TRUE(contains(dump, "\nMemory map:\n"));
        EXPECT_TRUE(contains(dump, "\nEnd of dump\n"));
        EXPECT_TRUE(contains(dump, EXECUTABLE)); // the trace and the map name the executable
        if (c.address != nullptr) {
            EXPECT_TRUE(contains(dump, c.address));
        }
        EXPECT_TRUE(logContains(c.logLine));
    }
    // The reporter wrote the stack trace to the log, and offered nothing: no address is set. A frame of the
    // executable reads "<executable>(<symbol or offset>)[<address>]", or "<executable>[<address>]" when the
    // program is linked at a fixed address and the frame has no exported symbol.
    const auto lines = logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find(" DEBUG  : ") != std::string::npos
            && (line.find(EXECUTABLE + "(") != std::string::npos || line.find(EXECUTABLE + "[") != std::string::npos);
    }));
    EXPECT_TRUE(logContains("sendCrashReport: no crash-report address is set; no report is offered"));
    EXPECT_FALSE(fs::exists(folder / "boxes.txt"));
}

TEST_F(CrashHandlerTest, OnlyEarlierDumpsOfThisExecutableAreDeleted)
{
    const std::string earlier[] = { EXECUTABLE + "_20200101_000000.dmp", EXECUTABLE + "_20211231_235959.dmp",
        EXECUTABLE + "_19991231_120000.dmp" };
    // Near misses that must survive: a capital extension, another program's name, no stamp, a
    // stamp cut short, a further suffix, and a fitting name inside a subfolder.
    const std::string others[]
        = { EXECUTABLE + "_20200101_000000.DMP", "other_20200101_000000.dmp", "notes.dmp", EXECUTABLE + "_2020.dmp",
              EXECUTABLE + "_20200101_000000.dmp.txt", "sub/" + EXECUTABLE + "_20200101_000000.dmp" };
    for (const auto& name : earlier)
        writeFile("dumps/" + name, "old");
    for (const auto& name : others)
        writeFile("dumps/" + name, "keep");
    // The link's own name fits the pattern while its target is one of the files to keep, so the
    // checks below cover both the link and what it points to.
    fs::create_symlink(folder / "dumps" / "notes.dmp", dumps / (EXECUTABLE + "_20200202_020202.dmp"));

    const int status = crashInChild("", false, readInvalidAddress);
    ASSERT_TRUE(status != -1 && WIFSIGNALED(status));

    for (const auto& name : earlier)
        EXPECT_FALSE(fs::exists(dumps / name)) << name;
    for (const auto& name : others)
        EXPECT_EQ(readFile("dumps/" + name), "keep") << name;
    EXPECT_TRUE(fs::is_symlink(dumps / (EXECUTABLE + "_20200202_020202.dmp")));
    // The new dump and the symbolic link (which the deletion leaves alone).
    EXPECT_EQ(dumpsWritten().size(), 2u);
}

TEST_F(CrashHandlerTest, ReportIsPostedWhenThePlayerSaysYes)
{
    ReportServer server;
    ASSERT_TRUE(server.listening());
    const int status = crashInChild(server.url(), true, readInvalidAddress, &server);
    server.stop();
    ASSERT_TRUE(status != -1 && WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const auto requests = server.requests();
    // Exactly one request: neither a retry nor a second report for the same crash.
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    EXPECT_EQ(request.rfind("POST /report HTTP/1.1\r\n", 0), 0u);
    EXPECT_TRUE(contains(request, "Content-Type: multipart/form-data; boundary="));
    // libcurl may send "Expect: 100-continue" with a larger upload and hold the body back for a
    // while, waiting for an interim reply that this server doesn't send.
    EXPECT_FALSE(contains(request, "Expect:"));

    const auto written = dumpsWritten();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(contains(request, "name=\"dumpfile\"; filename=\"" + written[0] + "\""));
    EXPECT_EQ(formPart(request, "dumpfile").rfind("Tarnvel crash dump\n", 0), 0u);
    // The first line checked was logged before the crash and the second by the handler, so the
    // uploaded log must cover both.
    const std::string log = formPart(request, "logfile");
    EXPECT_TRUE(contains(log, "INFO   : child: about to crash"));
    EXPECT_TRUE(contains(log, "ERROR  : Error: EXCEPTION_ACCESS_VIOLATION"));
    EXPECT_EQ(formPart(request, "tarnvelversion"), "1.09.6");
    EXPECT_EQ(formPart(request, "tarnvelos"), getOsName());
    EXPECT_EQ(formPart(request, "submit"), "send");
    // The parts in their order.
    size_t last = 0;
    for (const char* name : { "dumpfile", "logfile", "tarnvelversion", "tarnvelos", "submit" }) {
        size_t at = request.find(std::string("name=\"") + name + "\"");
        ASSERT_NE(at, std::string::npos) << name;
        // Each name must come after the one before it; the first is compared with 0, which holds
        // because the request line and headers precede it.
        EXPECT_GT(at, last) << name;
        last = at;
    }

    const auto boxes = boxesShown();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], std::string("question|Tarnvel Error|") + CRASH_QUESTION);
    EXPECT_EQ(boxes[1], "notice|Thanks!!!|Crash report successfully sent! Thank you.");
}

TEST_F(CrashHandlerTest, NothingIsSentWhenThePlayerSaysNo)
{
    ReportServer server;
    ASSERT_TRUE(server.listening());
    const int status = crashInChild(server.url(), false, readInvalidAddress, &server);
    server.stop();
    ASSERT_TRUE(status != -1 && WIFSIGNALED(status));
    // This means something only because the server was started and would have recorded a request.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(dumpsWritten().size(), 1u);
    const auto boxes = boxesShown();
    ASSERT_EQ(boxes.size(), 1u); // the question only
    EXPECT_EQ(boxes[0].rfind("question|Tarnvel Error|", 0), 0u);
}

// The report step on its own, in this process: what the player is told when the upload fails, and which
// addresses are not used at all.
TEST_F(CrashHandlerTest, FailedUploadsAreReportedAsFailures)
{
    std::vector<MessageBoxRequest> boxes;
    // No child is involved here, so the handler can collect the boxes in a local vector, and the
    // yes it gives lets the upload go ahead.
    setMessageBoxHandler([&](const MessageBoxRequest& request) {
        boxes.push_back(request);
        return true;
    });
    {
        ReportServer server(500);
        ASSERT_TRUE(server.listening());
        server.start();
        EXPECT_EQ(sendCrashReport("", server.url()), CrashReportResult::FAILED);
        server.stop();
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_FALSE(contains(server.requests()[0], "name=\"dumpfile\"")); // no dump: no dump part
        EXPECT_EQ(formPart(server.requests()[0], "submit"), "send");
    }
    // The first box is the question and the second the outcome, so the checks look at index 1.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, ":(");
    EXPECT_EQ(boxes[1].icon, MessageBoxIcon::WARNING_ICON);
    EXPECT_EQ(boxes[1].text.rfind("curl_easy_perform() failed: ", 0), 0u);
    // The text ends in a number that depends on the failure: 22 here, where the server answered
    // with status 500, and 7 below, where nothing accepts the connection.
    EXPECT_TRUE(contains(boxes[1].text,
        "\nFailed to send error report.\nPlease report your bug on the Tarnvel Bug Reports forum.\n\n22"));

    // Nobody listening.
    std::string closedPort;
    {
        // This server is never started. Leaving the block closes its listener, so the kept URL
        // names a port that was free a moment ago and now refuses connections.
        ReportServer server;
        closedPort = server.url();
    }
    boxes.clear();
    EXPECT_EQ(sendCrashReport("", closedPort), CrashReportResult::FAILED);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(contains(boxes[1].text, "\n\n7"));

    // Addresses that are not web addresses are never used, and the player is not asked.
    boxes.clear();
    // The last address has the right scheme but a space in its host name, so a check of the scheme
    // alone would let it through.
    for (const char* endpoint : { "", "file:///etc/passwd", "ftp://127.0.0.1/", "http://exa mple.org/" })
        EXPECT_EQ(sendCrashReport("", endpoint), CrashReportResult::NOT_OFFERED) << endpoint;
    EXPECT_TRUE(boxes.empty());
}

TEST(CrashDumpTest, DumpNamesCarryTheUtcDateAndTime)
{
    struct Case {
        int64_t seconds;
        const char* name;
    };
    const Case cases[] = {
        { 0, "/games/tarnvel_19700101_000000.dmp" },
        { 951782400, "/games/tarnvel_20000229_000000.dmp" }, // leap day
        { 1709647627, "/games/tarnvel_20240305_140707.dmp" },
        { 4102444799, "/games/tarnvel_20991231_235959.dmp" },
    };
    for (const Case& c : cases) {
        char path[64];
        ASSERT_TRUE(formatDumpPath(path, sizeof(path), "/games/tarnvel", utcTimeFromEpoch(c.seconds)));
        EXPECT_EQ(std::string(path), c.name);
    }
    // Agrees with the C library over a spread of times.
    for (int64_t seconds = -86400 * 365; seconds < 4102444800; seconds += 86400 * 37 + 3607) {
        // Each step is 37 days and 3607 seconds, so both the date and the time of day change, over
        // nearly 1300 samples. The start lies a year before 1970, which brings in negative times,
        // where division that rounds towards zero would give a wrong day.
        const std::time_t t = static_cast<std::time_t>(seconds);
        std::tm expected {};
        gmtime_r(&t, &expected);
        const UtcTime got = utcTimeFromEpoch(seconds);
        ASSERT_EQ(got.year, expected.tm_year + 1900) << seconds;
        ASSERT_EQ(got.month, expected.tm_mon + 1) << seconds;
        ASSERT_EQ(got.day, expected.tm_mday) << seconds;
        ASSERT_EQ(got.hour * 3600 + got.minute * 60 + got.second,
            expected.tm_hour * 3600 + expected.tm_min * 60 + expected.tm_sec)
            << seconds;
    }
    // A name that does not fit is refused.
    char small[30];
    // The path needs 35 bytes: 14 for the base, 20 for the stamp with its underscores and
    // extension, and the terminator. With 30 it must be refused, while the 35 below must be just
    // enough.
    EXPECT_FALSE(formatDumpPath(small, sizeof(small), "/games/tarnvel", utcTimeFromEpoch(0)));
    char exact[35]; // 14 + 20 + terminator
    EXPECT_TRUE(formatDumpPath(exact, sizeof(exact), "/games/tarnvel", utcTimeFromEpoch(0)));
}

TEST(CrashDumpTest, DumpNamePattern)
{
    struct Case {
        const char* name;
        bool dump;
    };
    // The rows that must fail each break one rule, such as letter case, a digit too few or too
    // many, a letter among the digits, other separators, or text before or after the name.
    const Case cases[] = { { "tarnvel_20240305_140707.dmp", true }, { "tarnvel_20240305_140707.DMP", false },
        { "tarnvel_2024030_140707.dmp", false }, { "tarnvel_20240305_1407070.dmp", false },
        { "tarnvel_2024a305_140707.dmp", false }, { "tarnvel-20240305-140707.dmp", false },
        { "other_20240305_140707.dmp", false }, { "xtarnvel_20240305_140707.dmp", false },
        { "tarnvel_20240305_140707.dmp.bak", false }, { "crash.dmp", false }, { "", false } };
    for (const Case& c : cases)
        EXPECT_EQ(isDumpFileName(c.name, "tarnvel"), c.dump) << c.name;
    // An empty program name matches nothing, even where the rest of the name has the right form.
    EXPECT_FALSE(isDumpFileName("_20240305_140707.dmp", ""));
}

TEST(CrashDumpTest, CrashDescriptions)
{
    struct Case {
        int signal;
        int code;
        uintptr_t address;
        uintptr_t stackPointer;
        const char* text;
    };
    const uintptr_t sp = 0x7ffd00100000;
    // The stack pointer tells an overflow from a bad access: both the first and third rows are
    // SEGV_MAPERR, but only the third faults 8 bytes below the pointer. For SIGBUS, SIGILL and
    // SIGFPE the code picks the text, so each has two rows with different codes.
    const Case cases[] = {
        { SIGSEGV, SEGV_MAPERR, 0, sp, "Error: EXCEPTION_ACCESS_VIOLATION" },
        { SIGSEGV, SEGV_ACCERR, 0x401000, sp, "Error: EXCEPTION_ACCESS_VIOLATION" },
        { SIGSEGV, SEGV_MAPERR, sp - 8, sp, "Error: EXCEPTION_STACK_OVERFLOW" },
        { SIGSEGV, SI_TKILL, 0, sp, "Error: EXCEPTION_ACCESS_VIOLATION" },
        { SIGBUS, BUS_ADRALN, 0x1001, sp, "Error: EXCEPTION_DATATYPE_MISALIGNMENT" },
        { SIGBUS, BUS_OBJERR, 0x1000, sp, "Error: EXCEPTION_IN_PAGE_ERROR" },
        { SIGILL, ILL_ILLOPC, 0x1000, sp, "Error: EXCEPTION_ILLEGAL_INSTRUCTION" },
        { SIGILL, ILL_PRVOPC, 0x1000, sp, "Error: EXCEPTION_PRIV_INSTRUCTION" },
        { SIGFPE, FPE_INTDIV, 0x1000, sp, "Error: EXCEPTION_INT_DIVIDE_BY_ZERO" },
        { SIGFPE, FPE_FLTINV, 0x1000, sp, "Error: EXCEPTION_FLT_INVALID_OPERATION" },
        { SIGABRT, SI_TKILL, 0, sp, "Error: Unrecognized Exception. ExceptionCode:6" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(crashDescription(c.signal, c.code, c.address, c.stackPointer), c.text);
}

TEST(StackReserveTest, ReportsThePreviousReserve)
{
    // Run in its own thread because the reserve is a per-thread setting; the thread that runs the
    // other tests keeps its own.
    std::thread thread([] {
        size_t previous = 12345;
        ASSERT_TRUE(reserveStackForOverflow(102400, previous));
        // With a null first argument sigaltstack changes nothing and only reports the current
        // stack.
        stack_t current {};
        ASSERT_EQ(sigaltstack(nullptr, &current), 0);
        EXPECT_FALSE(current.ss_flags & SS_DISABLE);
        EXPECT_GE(current.ss_size, 102400u);
        // The size actually set may be larger than the one asked for, so the second call is
        // compared with this value and not with 102400.
        const size_t first = current.ss_size;
        ASSERT_TRUE(reserveStackForOverflow(200000, previous));
        EXPECT_EQ(previous, first);
    });
    thread.join();
}

TEST(MessageBoxTest, WithoutADisplayTheQuestionGoesToStandardErrorWithTheDefaultAnswer)
{
    // No display at all, so no dialog can open whatever is installed.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Copied before the variables are removed, since the pointers from getenv may no longer be
    // valid after unsetenv.
    const std::string savedDisplay = display != nullptr ? display : "";
    const std::string savedWayland = wayland != nullptr ? wayland : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");

    testing::internal::CaptureStderr();
    const bool no = askYesNo("Tarnvel Unresponsive", "Stop?", MessageBoxIcon::ERROR_ICON, false);
    const bool yes = askYesNo("Title", "Go on?", MessageBoxIcon::NONE, true);
    const std::string text = testing::internal::GetCapturedStderr();

    // Restored before the results are checked, and only if it was set before: an empty variable is
    // not the same as none. Later tests thus see the environment they would have had.
    if (display != nullptr)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    if (wayland != nullptr)
        setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
    // Each question has a different default, so a function that gave a fixed answer would fail one
    // of the two checks.
    EXPECT_FALSE(no);
    EXPECT_TRUE(yes);
    EXPECT_TRUE(contains(text, "[Tarnvel Unresponsive]\nStop?\n(No dialog can be shown; answering No.)"));
    EXPECT_TRUE(contains(text, "[Title]\nGo on?\n(No dialog can be shown; answering Yes.)"));
}

} // namespace

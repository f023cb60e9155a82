#include "app/Canary.h"
#include "app/CrashHandler.h"
#include "platform/SystemServices.h"
#include "support/TempFolderTest.h"

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = CanaryHooks::Clock;

const char* const QUESTION = "Tarnvel is taking a while to respond...\nStop the application early?\n(You'll be "
                             "given the option to send a crash report!)";

// Stands in for the message box, the clock, the waits and the crash; every question is answered with
// `answer`. The watchdog thread and the test share it under one mutex.
class CanaryTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        setMessageBoxHandler([this](const MessageBoxRequest& request) {
            std::lock_guard<std::mutex> lock(mutex);
            questions.push_back(request);
            events.push_back("ask");
            changed.notify_all();
            return answer;
        });
    }
    void TearDown() override
    {
        setMessageBoxHandler({});
        resumeWatchdogs();
        TempFolderTest::TearDown();
    }

    // A clock that only moves when the test moves it (milliseconds from an arbitrary start).
    CanaryHooks fakeTime(bool startThread)
    {
        CanaryHooks hooks;
        hooks.now = [this] { return Clock::time_point(std::chrono::milliseconds(clockMs.load())); };
        hooks.crash = [this] {
            std::lock_guard<std::mutex> lock(mutex);
            ++crashes;
            events.push_back("crash");
            changed.notify_all();
        };
        hooks.startThread = startThread;
        return hooks;
    }

    // Waits (in real time, bounded) until the condition on the recorded events holds.
    template <typename Condition> bool waitUntil(Condition condition)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return condition(); });
    }

    std::atomic<int64_t> clockMs { 1000000 };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<MessageBoxRequest> questions;
    std::vector<std::string> events;
    int crashes = 0;
    bool answer = false;
};

TEST_F(CanaryTest, QuestionComesOnceTheWholeSecondsSinceTheLastBeatReachTheTimeout)
{
    struct Case {
        int64_t silentMs;
        bool asked;
    };
    const Case cases[]
        = { { 0, false }, { 9000, false }, { 9999, false }, { 10000, true }, { 10999, true }, { 600000, true } };
    for (const Case& c : cases) {
        clockMs = 1000000;
        Canary canary("Client Canary", 10, fakeTime(false));
        clockMs += c.silentMs;
        const size_t before = questions.size();
        EXPECT_EQ(canary.check(), c.asked ? Canary::KEEP_WAITING : Canary::ALIVE) << c.silentMs;
        EXPECT_EQ(questions.size() - before, c.asked ? 1u : 0u) << c.silentMs;
    }
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions[0].title, "Tarnvel Unresponsive");
    EXPECT_EQ(questions[0].text, QUESTION);
    EXPECT_TRUE(questions[0].question);
    EXPECT_EQ(questions[0].icon, MessageBoxIcon::ERROR_ICON);
}

TEST_F(CanaryTest, HeartbeatRestartsTheTimeout)
{
    Canary canary("Server Canary", 10, fakeTime(false));
    clockMs += 9000; // a stall of 9 seconds, then the loop beats again
    EXPECT_EQ(canary.check(), Canary::ALIVE);
    canary.heartbeat();
    clockMs += 9999;
    EXPECT_EQ(canary.check(), Canary::ALIVE);
    EXPECT_TRUE(questions.empty());
    clockMs += 1;
    EXPECT_EQ(canary.check(), Canary::KEEP_WAITING);
    EXPECT_EQ(questions.size(), 1u);
}

TEST_F(CanaryTest, NothingIsAskedWhileACrashIsBeingHandled)
{
    Canary canary("Client Canary", 10, fakeTime(false));
    clockMs += 60000;
    pauseWatchdogs();
    EXPECT_EQ(canary.check(), Canary::PAUSED);
    EXPECT_TRUE(questions.empty());
    resumeWatchdogs();
    EXPECT_EQ(canary.check(), Canary::KEEP_WAITING);
}

TEST_F(CanaryTest, YesStopsTheWatchdogAndEntersTheCrashHandler)
{
    answer = true;
    Canary canary("Client Canary", 10, fakeTime(false));
    clockMs += 10000;
    EXPECT_EQ(canary.check(), Canary::STOP_APPLICATION);
    EXPECT_EQ(crashes, 1);
    EXPECT_FALSE(canary.running());
    EXPECT_EQ(canary.check(), Canary::STOPPED);
    EXPECT_EQ(questions.size(), 1u);
}

TEST_F(CanaryTest, WatchdogThreadChecksEverySecondAndWaitsTheTimeoutAfterNo)
{
    CanaryHooks hooks = fakeTime(true);
    // The thread's waits are recorded and pass at once in real time.
    hooks.wait = [this](std::chrono::milliseconds duration) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back("wait " + std::to_string(duration.count()));
        }
        changed.notify_all();
        std::this_thread::sleep_for(1ms);
    };
    Canary canary("Client Canary", 10, hooks);
    // A healthy loop: only one-second waits, no question.
    ASSERT_TRUE(waitUntil([&] { return events.size() >= 3; }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& event : events)
            EXPECT_EQ(event, "wait 1000");
        events.clear();
    }
    // The loop hangs: the player is asked, answers No, and is asked again after the timeout and one more
    // second of watching.
    clockMs += 10000;
    ASSERT_TRUE(waitUntil([&] { return questions.size() >= 2; }));
    canary.stop();
    std::lock_guard<std::mutex> lock(mutex);
    size_t first = 0;
    while (first < events.size() && events[first] != "ask")
        ++first;
    ASSERT_LT(first + 3, events.size());
    EXPECT_EQ(events[first + 1], "wait 10000");
    EXPECT_EQ(events[first + 2], "wait 1000");
    EXPECT_EQ(events[first + 3], "ask");
    EXPECT_EQ(crashes, 0);
}

TEST_F(CanaryTest, WatchdogThreadEndsAfterYes)
{
    answer = true;
    CanaryHooks hooks = fakeTime(true);
    hooks.wait = [](std::chrono::milliseconds) { std::this_thread::sleep_for(1ms); };
    Canary canary("Client Canary", 10, hooks);
    clockMs += 20000;
    ASSERT_TRUE(waitUntil([&] { return crashes == 1; }));
    EXPECT_FALSE(canary.running());
    canary.stop(); // joins the thread, which ended on its own
    EXPECT_EQ(questions.size(), 1u);
}

// The real clock and waits: the thread carries the watchdog's name and stopping does not wait out the
// one-second pause.
TEST_F(CanaryTest, NamedThreadStopsPromptly)
{
    auto threadNames = [] {
        std::vector<std::string> names;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            names.push_back(name);
        }
        return names;
    };
    auto canary = std::make_unique<Canary>("Client Canary", 10);
    canary->heartbeat();
    std::this_thread::sleep_for(50ms); // the thread is in its one-second wait now
    auto names = threadNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Client Canary"), names.end());

    const auto start = Clock::now();
    canary.reset();
    EXPECT_LT(Clock::now() - start, 500ms);
    names = threadNames();
    EXPECT_EQ(std::find(names.begin(), names.end(), "Client Canary"), names.end());
    EXPECT_TRUE(questions.empty());
}

TEST(ThreadNameTest, LongNamesAreCutToWhatTheSystemKeeps)
{
    std::string seen;
    std::thread thread([&] {
        EXPECT_TRUE(setCurrentThreadName("Tarnvel Client"));
        EXPECT_EQ(currentThreadName(), "Tarnvel Client");
        EXPECT_TRUE(setCurrentThreadName("A rather long thread name"));
        seen = currentThreadName();
    });
    thread.join();
    EXPECT_EQ(seen, "A rather long t");
}

} // namespace

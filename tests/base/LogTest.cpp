#include "base/Log.h"
#include "support/TempFolderTest.h"

#include <SFML/System/Err.hpp>

#include <regex>
#include <thread>

namespace {

class LogTest : public TempFolderTest { };

TEST_F(LogTest, PrefixOfEveryLevel)
{
    struct Case {
        LogLevel level;
        std::string name;
        int tabs;
    };
    const Case cases[] = { { L_ERROR, "ERROR  ", 0 }, { L_WARNING, "WARNING", 0 }, { L_INFO, "INFO   ", 0 },
        { L_SERVER, " SERVER", 0 }, { L_CLIENT, "CLIENT ", 0 }, { L_DEBUG, "DEBUG  ", 0 }, { L_DEBUG1, "DEBUG1 ", 1 },
        { L_DEBUG2, "DEBUG2 ", 2 }, { L_DEBUG3, "DEBUG3 ", 3 }, { L_DEBUG4, "DEBUG4 ", 4 } };
    for (const auto& c : cases)
        LOG(c.level) << "Test::prefix: " << c.name;
    LOG(L_GAME) << "game line";

    auto lines = logLines();
    ASSERT_EQ(lines.size(), std::size(cases) + 1);
    const std::regex time("^[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\\.[0-9]{3} ");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& line = lines[i];
        SCOPED_TRACE(line);
        EXPECT_TRUE(std::regex_search(line, time));
        std::string expected = " " + cases[i].name + ": " + std::string(cases[i].tabs, '\t') + "Test::prefix: ";
        EXPECT_EQ(line.substr(12, expected.size()), expected);
    }
    EXPECT_EQ(lines.back(), std::string(22, ' ') + "game line");
}

TEST_F(LogTest, SideLinesNameTheirSide)
{
    Log().beginSideLine(true, true) << "a";
    Log().beginSideLine(false, true) << "b";
    Log().beginSideLine(false, false) << "c";
    auto lines = logLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(13, 7), " SERVER");
    EXPECT_EQ(lines[1].substr(13, 7), "CLIENT ");
    EXPECT_EQ(lines[2].substr(13, 7), "DEBUG  ");
}

TEST_F(LogTest, RotationKeepsNinePreviousRuns)
{
    Log::shutdown();
    writeFile("logs/log.log", "run0");
    for (int n = 1; n <= 9; ++n)
        writeFile("logs/log" + std::to_string(n) + ".log", "run" + std::to_string(n));
    Log::init();

    EXPECT_EQ(readFile("logs/log.log"), "");
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(readFile("logs/log" + std::to_string(n) + ".log"), "run" + std::to_string(n - 1)) << n;
    EXPECT_FALSE(std::filesystem::exists(folder / "logs" / "log10.log"));
}

TEST_F(LogTest, MissingFolderIsCreated)
{
    Log::shutdown();
    std::filesystem::remove_all(folder / "logs");
    testing::internal::CaptureStderr();
    Log::init();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "logs" / "log.log"));
}

TEST_F(LogTest, RepeatedInitComplainsAndKeepsTheFile)
{
    LOG(L_INFO) << "before";
    testing::internal::CaptureStderr();
    Log::init();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Log::init() - Logger already initialized. Aborting...\n");
    LOG(L_INFO) << "after";
    EXPECT_EQ(logLines().size(), 2u);
}

TEST_F(LogTest, MultimediaErrorsPrecedeTheNextLineInFileAndOnStandardOutput)
{
    sf::err() << "Failed to load image\n";
    EXPECT_FALSE(logContains("Failed to load image"));
    testing::internal::CaptureStdout();
    LOG(L_INFO) << "next";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to load image\n");
    auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Failed to load image");
    EXPECT_NE(lines[1].find("next"), std::string::npos);
    // Written once: a further line carries nothing of it.
    LOG(L_INFO) << "again";
    EXPECT_EQ(logLines().size(), 3u);
}

TEST_F(LogTest, LinesOfManyThreadsStayWhole)
{
    const int threads = 8, perThread = 200;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                LOG(L_DEBUG) << "Test::thread: " << t << " line " << i << " end";
        });
    for (auto& th : pool)
        th.join();
    auto lines = logLines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(threads * perThread));
    const std::regex whole("^.{12} DEBUG  : Test::thread: [0-9]+ line [0-9]+ end$");
    for (const auto& line : lines)
        ASSERT_TRUE(std::regex_match(line, whole)) << line;
}

// Writes the log file directly so its size is exact, then asks for the crash report's copy.
class LogContentsTest : public TempFolderTest {
protected:
    std::string contentsOf(const std::string& text)
    {
        LOG(L_INFO) << "placeholder";
        Log::getLogContents(); // closes the file
        writeFile("logs/log.log", text);
        return Log::getLogContents();
    }
};

const std::string MARKER = "\n\n. . LOG FILE CUT . .\n\n. . LOG FILE CUT . .\n\n. . LOG FILE CUT . .\n\n";

TEST_F(LogContentsTest, ExactlyTheLimitIsReturnedWhole)
{
    std::string text(1000000, 'x');
    EXPECT_EQ(contentsOf(text), text);
}

TEST_F(LogContentsTest, OneByteOverGivesHeadMarkerAndTheRest)
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "abcdefghi\n";
    text += "z"; // 1,000,001 bytes: the tail starts right after the 100-line head
    EXPECT_EQ(contentsOf(text), text.substr(0, 1000) + MARKER + text.substr(1000));
}

TEST_F(LogContentsTest, LargeLogGivesHeadMarkerAndLastMillionBytes)
{
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "line " + std::to_string(i) + "\n";
    std::string expectedHead = text.substr(0, text.find("line 100\n"));
    text += std::string(2000000, 'y') + "end";
    EXPECT_EQ(contentsOf(text), expectedHead + MARKER + text.substr(text.size() - 1000000));
}

TEST_F(LogContentsTest, TailNeverRepeatsTheHead)
{
    // Few long lines: the first 100 lines reach past size - 1,000,000.
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += std::string(30000, 'a' + i % 26) + "\n";
    std::string contents = contentsOf(text);
    EXPECT_EQ(contents, text + MARKER);
}

TEST_F(LogContentsTest, UnreadableLogGivesTheMarkerAlone)
{
    LOG(L_INFO) << "placeholder";
    Log::getLogContents();
    std::filesystem::remove(folder / "logs" / "log.log");
    EXPECT_EQ(Log::getLogContents(), MARKER);
}

} // namespace

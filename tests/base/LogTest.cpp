/*
 * Exercises the logger through its real file: line prefixes, rotation between sessions, repeat
 * counts, the size cap and the shortened copy for crash reports. A session runs from Log::init to
 * Log::shutdown, and a test that needs a fresh one shuts down first, because a second init is
 * refused. Text sent to sf::err is held and goes out ahead of the next log line. Many checks read
 * the file while the session is still open, so lines must reach it without waiting for shutdown.
 */
#include "base/Log.h"
#include "support/TempFolderTest.h"

#include <SFML/System/Err.hpp>

#include <regex>
#include <sstream>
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
    // Names fill seven characters so that the columns line up, with SERVER padded on the left.
    // DEBUG1 to DEBUG4 indent their text by as many tabs.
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
        // The time stamp takes characters 0 to 11, followed by a space, the seven-character name
        // and ": ". That makes 12 + 1 + 7 + 2 = 22 characters, which is why the game line below
        // starts with 22 spaces.
        std::string expected = " " + cases[i].name + ": " + std::string(cases[i].tabs, '\t') + "Test::prefix: ";
        EXPECT_EQ(line.substr(12, expected.size()), expected);
    }
    EXPECT_EQ(lines.back(), std::string(22, ' ') + "game line");
}

TEST_F(LogTest, SideLinesNameTheirSide)
{
    // The first flag names the server; when it is false, the second chooses between client and
    // debug.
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
    // Rotation happens in init, so the open session is ended before the old files are planted.
    Log::shutdown();
    writeFile("logs/log.log", "run0");
    for (int n = 1; n <= 9; ++n)
        writeFile("logs/log" + std::to_string(n) + ".log", "run" + std::to_string(n));
    Log::init();

    EXPECT_EQ(readFile("logs/log.log"), "");
    // Each file moves up by one: run0 goes from log.log to log1.log, run8 ends in log9.log and
    // run9 is dropped.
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
    // Two lines show that the refused init neither rotated nor emptied the current file.
    EXPECT_EQ(logLines().size(), 2u);
}

TEST_F(LogTest, MultimediaErrorsPrecedeTheNextLineInFileAndOnStandardOutput)
{
    sf::err() << "Failed to load image\n";
    EXPECT_FALSE(logContains("Failed to load image"));
    testing::internal::CaptureStdout();
    LOG(L_INFO) << "next";
    // Standard output receives the library's text but not the log line itself.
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
    // 8 * 200 = 1600 lines: the count finds lost ones, the pattern below finds torn or mixed ones.
    ASSERT_EQ(lines.size(), static_cast<size_t>(threads * perThread));
    const std::regex whole("^.{12} DEBUG  : Test::thread: [0-9]+ line [0-9]+ end$");
    for (const auto& line : lines)
        ASSERT_TRUE(std::regex_match(line, whole)) << line;
}

// The file's own lines, with the repeat summaries as written (logLines() expands them).
class LogFloodTest : public TempFolderTest {
protected:
    std::vector<std::string> fileLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(readFile("logs/log.log"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The line without its 12-character time stamp.
    static std::string untimed(const std::string& line) { return line.size() < 12 ? line : line.substr(12); }
};

TEST_F(LogFloodTest, FloodOfOneLineLeavesItOnceAndACount)
{
    // The first line is written and the other 199,999 only raise the number in a single summary
    // line, so the file stays under 200 bytes.
    for (int i = 0; i < 200000; ++i)
        LOG_SIDE(true, false) << "Server::receive: discarding a packet from " << 7;
    // The count stands in the file while the flood lasts, and stays when it ends.
    EXPECT_EQ(fileLines().size(), 2u);
    LOG(L_INFO) << "Server::stop";
    EXPECT_LT(readFile("logs/log.log").size(), 200u);
    auto lines = fileLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(untimed(lines[0]), "  SERVER: Server::receive: discarding a packet from 7");
    EXPECT_EQ(untimed(lines[1]), "  SERVER: (the previous line was repeated 199,999 more times)");
    EXPECT_EQ(untimed(lines[2]), " INFO   : Server::stop");
}

TEST_F(LogFloodTest, OnlyARunOfTheSameLevelAndTextIsSummarised)
{
    sf::err() << "Failed to load image\n";
    LOG(L_DEBUG3) << "a";
    LOG(L_DEBUG3) << "a";
    LOG(L_GAME) << "a";
    LOG(L_WARNING) << "a";
    LOG(L_WARNING) << "b";
    LOG(L_WARNING) << "a";
    LOG(L_WARNING) << "a";
    LOG(L_WARNING) << "a";
    sf::err() << "Failed to load image\n"; // the library's text breaks the run
    LOG(L_WARNING) << "a";
    LOG(L_WARNING) << "a";
    // A run ends when the level or text changes, or when library text comes between, so the last
    // two warnings count afresh. The summary repeats the level and tabs of its line, and its
    // wording follows the number: "1 more time", "2 more times".
    const std::vector<std::string> expected = { "Failed to load image", " DEBUG3 : \t\t\ta",
        " DEBUG3 : \t\t\t(the previous line was repeated 1 more time)", std::string(10, ' ') + "a", " WARNING: a",
        " WARNING: b", " WARNING: a", " WARNING: (the previous line was repeated 2 more times)", "Failed to load image",
        " WARNING: a", " WARNING: (the previous line was repeated 1 more time)" };
    std::vector<std::string> lines;
    // Library text carries no time stamp, so cutting 12 characters would remove part of the
    // message.
    for (const auto& line : fileLines())
        lines.push_back(line.starts_with("Failed") ? line : untimed(line));
    EXPECT_EQ(lines, expected);
}

TEST_F(LogFloodTest, CrashReportCopyCarriesTheCount)
{
    LOG(L_ERROR) << "Client::receive: bad packet";
    LOG(L_ERROR) << "Client::receive: bad packet";
    LOG(L_ERROR) << "Client::receive: bad packet";
    // The run is still open here, so the copy must include the count without waiting for a
    // different line.
    std::string contents = Log::getLogContents();
    EXPECT_NE(contents.find("ERROR  : (the previous line was repeated 2 more times)\n"), std::string::npos) << contents;
}

TEST_F(LogFloodTest, OneLineFromManyThreadsIsCountedExactly)
{
    // Of 8 * 500 = 4,000 equal lines one is written and 3,999 are counted, whichever thread comes
    // first.
    const int threads = 8, perThread = 500;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([] {
            for (int i = 0; i < perThread; ++i)
                LOG(L_SERVER) << "Server::receive: unknown message";
        });
    for (auto& th : pool)
        th.join();
    LOG(L_INFO) << "done";
    auto lines = fileLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(untimed(lines[1]), "  SERVER: (the previous line was repeated 3,999 more times)");
}

TEST_F(LogFloodTest, FloodOfDifferentLinesStopsAtTheCapUntilTheNextSession)
{
    const std::string padding(1000, 'p');
    // 10,000,000 / 1000 + 100 = 10,100 lines of more than 1,000 bytes each would exceed the whole
    // cap. The number in each line keeps them from being counted as repeats.
    const long long floodLines = Log::MAX_FILE_BYTES / 1000 + 100;
    // Traffic chatter stops short of the cap: the last part of the file stays for the game's own lines.
    for (long long i = 0; i < floodLines; ++i)
        LOG(L_SERVER) << "Server::receive: packet " << i << " " << padding;
    LOG(L_CLIENT) << "Client::receive: more chatter";
    LOG(L_INFO) << "GameEngine::loadNextLevel: the game goes on";
    {
        const std::string text = readFile("logs/log.log");
        // Chatter stops around 9,000,000 bytes; the other 100,000 leave room for the notice and
        // the INFO line.
        EXPECT_LE(static_cast<long long>(text.size()), Log::MAX_FILE_BYTES - 900000);
        auto lines = fileLines();
        ASSERT_GE(lines.size(), 3u);
        // The notice stands directly before the INFO line, so the chatter logged in between left
        // nothing behind.
        EXPECT_EQ(lines[lines.size() - 2],
            "(the log is within 1,000,000 bytes of its cap of 10,000,000 here; later SERVER, CLIENT and DEBUG lines "
            "of this session are dropped)");
        EXPECT_EQ(untimed(lines.back()), " INFO   : GameEngine::loadNextLevel: the game goes on");
        EXPECT_EQ(text.find("more chatter"), std::string::npos);
    }
    // The game's own lines then fill the rest up to the cap.
    for (long long i = 0; i < 1100; ++i)
        LOG(L_WARNING) << "Game::step: note " << i << " " << padding;
    // Past the cap nothing else is written: neither a repeat count nor the library's text, in the file or on
    // standard output.
    LOG(L_INFO) << "late";
    // Below the cap this equal line would add a repeat count.
    LOG(L_INFO) << "late";
    sf::err() << "Failed to load image\n";
    testing::internal::CaptureStdout();
    // Neither a further line nor the crash report's copy may release the held library text.
    LOG(L_INFO) << "later";
    Log::getLogContents();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    const std::string text = readFile("logs/log.log");
    // The closing notice may itself pass the cap, hence the 200 bytes of room. The lower bound
    // follows from the line length: a line of about 1,050 bytes that no longer fits leaves a gap
    // smaller than 1,100.
    EXPECT_LE(static_cast<long long>(text.size()), Log::MAX_FILE_BYTES + 200);
    EXPECT_GE(static_cast<long long>(text.size()), Log::MAX_FILE_BYTES - 1100);
    auto lines = fileLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(
        lines.back(), "(the log reached its cap of 10,000,000 bytes here; later lines of this session are dropped)");
    EXPECT_NE(lines[lines.size() - 2].find("Game::step: note "), std::string::npos);

    // A new session starts a fresh file; the cut one is the previous run's.
    Log::shutdown();
    Log::init();
    LOG(L_INFO) << "next session";
    // One line, and no notice, shows that the dropping does not carry over into the new session.
    EXPECT_EQ(fileLines().size(), 1u);
    EXPECT_EQ(readFile("logs/log1.log"), text);
}

// Writes the log file directly so its size is exact, then asks for the crash report's copy.
class LogContentsTest : public TempFolderTest {
protected:
    // The order matters: the logger must have closed the file before it is overwritten, or its own
    // output could mix with the planted text. The second call then reads that text from disk.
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
    // The head is 100 lines of 10 bytes. The last million bytes would start at offset 1, inside
    // the head, so the tail begins at offset 1000 instead and nothing is lost or doubled.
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
    // 50 lines of 30,001 bytes make 1,500,050 bytes but fewer than 100 lines, so the head takes
    // the whole file. The tail, which would have started at 500,050, is empty and the marker comes
    // last.
    for (int i = 0; i < 50; ++i)
        text += std::string(30000, 'a' + i % 26) + "\n";
    std::string contents = contentsOf(text);
    EXPECT_EQ(contents, text + MARKER);
}

TEST_F(LogContentsTest, UnreadableLogGivesTheMarkerAlone)
{
    LOG(L_INFO) << "placeholder";
    Log::getLogContents();
    // The call above has closed the file, which lets the removal work on systems that lock open
    // files.
    std::filesystem::remove(folder / "logs" / "log.log");
    EXPECT_EQ(Log::getLogContents(), MARKER);
}

} // namespace

/*
 * Runs the built game as a child process and judges it from outside, by its exit code and the
 * files it leaves in the test's folder. The fixture closes the test's own log first, then each
 * test prepares input files, calls runGame and reads back logs, settings or the packed archive.
 * The child inherits the working directory, so both sides see the same relative paths. A run must
 * be over before its files are read, which runGame ensures by waiting for the child.
 */
#include "base/Log.h"
#include "resources/ResourceArchive.h"
#include "support/TempFolderTest.h"

#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the game's executable in the test's folder and returns its exit code (-1 when it did not exit).
int runGame(std::vector<std::string> args = {})
{
    const std::string exe = std::string(TARNVEL_RUN_DIR) + "/tarnvel";
    pid_t pid = fork();
    // Only the child enters here. The argument pointers refer to its own copies of the strings,
    // which last until execv replaces the process. If execv returns it has failed, and _exit ends
    // the child without running the test program's exit handlers a second time.
    if (pid == 0) {
        std::vector<char*> argv { const_cast<char*>(exe.c_str()) };
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    // The fork check comes first because waitpid with -1 would wait for any child. A game killed
    // by a signal also yields -1, so a crash fails the tests that expect 0.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class ProgramTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Log::shutdown(); // the game writes this folder's log, not the test
    }
};

std::string readFileAt(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A final newline adds no empty last line, but blank lines between others are kept: "a\n\nb\n"
// gives "a", "" and "b".
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST_F(ProgramTest, StartWritesItsLogAndCompleteSettingsAndExitsCleanly)
{
    ASSERT_EQ(runGame(), 0);
    ASSERT_EQ(runGame({ "--ignore-steam" }), 0);

    // The second run rotated the first run's log away.
    EXPECT_NE(readFile("logs/log1.log").find("Cleanup complete!"), std::string::npos);
    const char* const inOrder[] = { "INFO   : Tarnvel Version 1.09.6", "INFO   : Input initialized.",
        "INFO   : Config loaded.", "INFO   : Cleanup complete!" };
    // Counts the expected messages found so far; other lines may stand between them, but a message
    // out of order leaves the count short of 4.
    size_t next = 0;
    for (const auto& line : linesOf(readFile("logs/log.log")))
        if (next < std::size(inOrder) && line.find(inOrder[next]) != std::string::npos)
            ++next;
    EXPECT_EQ(next, std::size(inOrder)) << readFile("logs/log.log");

    const std::string ini = readFile("config/config.ini");
    for (const char* section : { "[game]", "[input]", "[audio]", "[developer]", "[graphics]", "[gamemode]", "[player0]",
             "[player1]", "[player2]", "[player3]" })
        EXPECT_NE(ini.find(section), std::string::npos) << section;
    EXPECT_NE(ini.find("windowSizeX=1280"), std::string::npos);
}

TEST_F(ProgramTest, DamagedLegacySettingsAreIgnoredAndDefaultsWritten)
{
    // The explicit length keeps the zero bytes, since the text would otherwise end after the first
    // byte, 0x22 (34).
    writeFile("tarnvel.cfg", std::string("\x22\x00\x00\x00\x00\x00", 6)); // version 34, cut short
    ASSERT_EQ(runGame(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "tarnvel.cfg"));
    EXPECT_NE(
        readFile("logs/log.log").find("Could not load legacy configuration file with version: 34"), std::string::npos);
    EXPECT_NE(readFile("config/config.ini").find("windowSizeY=720"), std::string::npos);
}

TEST_F(ProgramTest, GenerateTrzPacksTheRunFolderAndExits)
{
    // The generated content of the build's run folder, and world data files of the test's own.
    for (const char* content : { "gfx", "sfx" })
        std::filesystem::create_directory_symlink(std::filesystem::path(TARNVEL_RUN_DIR) / content, folder / content);
    writeFile("rooms.json", "{\"rooms\":[]}");
    writeFile("palettes.json", readFileAt(std::filesystem::path(TARNVEL_RUN_DIR) / "palettes.json"));
    writeFile("attacks.json", "{\"attack-scripts\":[]}");

    ASSERT_EQ(runGame({ "--generate-trz" }), 0);
    ResourceArchive archive;
    archive.load();
    ASSERT_TRUE(archive.isLoaded());
    EXPECT_NE(archive.getMemoryBlock("gfx/gui/loading.png"), nullptr);
    EXPECT_NE(archive.getMemoryBlock("sfx/title_theme.ogg"), nullptr);
    EXPECT_STREQ(archive.getRoomsText(), "{\"rooms\":[]}");
    EXPECT_FALSE(std::filesystem::exists(folder / "data.trz.uncompressed"));
}

} // namespace

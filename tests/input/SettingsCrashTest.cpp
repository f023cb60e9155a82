// The settings, the bindings and the profiles survive the game being killed in the middle of writing them.
#include "base/FileReplace.h"
#include "input/Config.h"
#include "input/Input.h"
#include "input/InputProfile.h"
#include "input/InputTestSupport.h"

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SettingsCrashTest : public InputTest {
protected:
    void TearDown() override
    {
        setFileReplaceHook(nullptr);
        Config::publish(nullptr);
        InputTest::TearDown();
    }

    // Runs save in a child process that is killed with SIGKILL once the new bytes are written beside the
    // file and before they replace it; true when the child died that way.
    static bool killedWhileSaving(const std::function<bool()>& save)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            setFileReplaceHook([](const std::filesystem::path&, const std::filesystem::path&) { raise(SIGKILL); });
            save();
            _exit(0); // the save never reached the replacement
        }
        int status = 0;
        return pid > 0 && waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
};

TEST_F(SettingsCrashTest, KilledWhileWritingLeavesThePreviousFilesWhole)
{
    Config config;
    config.windowSizeX = 800;
    Input input;
    input.load();
    input.controllers[0].keyboardBinds[ACTION_JUMP] = InputBind::keyboardKey(16); // Q
    InputProfile profile;
    profile.name = "Mine";
    profile.keyboard = true;
    profile.binds.assign(ACTION_COUNT, InputBind::keyboardKey(16));
    ASSERT_TRUE(config.saveIni());
    ASSERT_TRUE(input.save());
    ASSERT_TRUE(profile.saveProfile());
    const std::string oldConfig = readFile("config/config.ini");
    const std::string oldBindings = readFile("config/input.ini");
    const std::string oldProfile = readFile("config/profile_mine.ini");

    struct Case {
        const char* file;
        std::function<bool()> save;
        const std::string& before;
    };
    const Case cases[] = {
        { "config/config.ini",
            [&] {
                config.windowSizeX = 1024;
                return config.saveIni();
            },
            oldConfig },
        { "config/input.ini",
            [&] {
                input.controllers[0].keyboardBinds[ACTION_JUMP] = InputBind::keyboardKey(22); // W
                return input.save();
            },
            oldBindings },
        { "config/profile_mine.ini",
            [&] {
                profile.binds.assign(ACTION_COUNT, InputBind::keyboardKey(22));
                return profile.saveProfile();
            },
            oldProfile },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(killedWhileSaving(c.save)) << c.file;
        EXPECT_EQ(readFile(c.file), c.before) << c.file;
        // The killed write was real: its bytes are beside the file, and the next save replaces both.
        const std::string leftover = readFile(std::string(c.file) + ".new");
        EXPECT_FALSE(leftover.empty()) << c.file;
        EXPECT_NE(leftover, c.before) << c.file;
    }

    // The previous settings read back as they were.
    Config next;
    ASSERT_TRUE(next.loadIni());
    EXPECT_EQ(next.windowSizeX, 800);
    Input nextInput;
    ASSERT_TRUE(nextInput.load());
    EXPECT_EQ(nextInput.controllers[0].keyboardBinds[ACTION_JUMP].key, 16);
    InputProfile nextProfile;
    ASSERT_TRUE(nextProfile.loadProfile("./config/profile_mine.ini"));
    EXPECT_EQ(nextProfile.binds[ACTION_LEFT].key, 16);

    ASSERT_TRUE(next.saveIni());
    EXPECT_FALSE(std::filesystem::exists(folder / "config/config.ini.new"));
}

} // namespace

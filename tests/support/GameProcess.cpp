#include "support/GameProcess.h"

#include <cstdlib>

#include <fcntl.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

void linkRunFolderContent(const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(TARNVEL_RUN_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name == "tarnvel" || name == "config" || name == "logs" || name == "gamesaves" || name == "savedata.sav"
            || name == "data.trz")
            continue;
        std::filesystem::create_symlink(entry.path(), folder / name);
    }
}

pid_t startGameProcess(std::vector<std::string> args, const std::string& display, const std::filesystem::path& folder)
{
    const std::string exe = std::string(TARNVEL_RUN_DIR) + "/tarnvel";
    const pid_t pid = fork();
    if (pid == 0) {
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(127);
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        setenv("ASAN_OPTIONS", (asan.empty() ? "" : asan + ":").append("detect_leaks=0").c_str(), 1);
        if (!display.empty())
            setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> argv { const_cast<char*>(exe.c_str()) };
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

void stopGameProcess(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

int runToolToFile(std::vector<std::string> args, const std::string& outPath)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(out, 1);
        dup2(devNull, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

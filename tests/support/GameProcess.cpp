/*
 * Forks the built game or a tool, replaces the child's image with execv and collects it with
 * waitpid. A game runs beside the test until stopGameProcess, which relies on the process group
 * and the subreaper role set up by startGameProcess; a tool is waited for at once. The other
 * functions prepare a folder, find a port or capture a shell command's output.
 */
#include "support/GameProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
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
    // The children a killed game leaves (its crash reporter) come to this process, which reaps them with it.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        // Dies with the test; a test that ended between the fork and this line is caught by the parent check.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(127);
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        // An existing ASAN_OPTIONS of verbosity=1 becomes verbosity=1:detect_leaks=0; coming last,
        // the added setting wins over an earlier detect_leaks.
        setenv("ASAN_OPTIONS", (asan.empty() ? "" : asan + ":").append("detect_leaks=0").c_str(), 1);
        if (!display.empty())
            setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> argv { const_cast<char*>(exe.c_str()) };
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only when execv failed: _exit skips the exit handlers and the unflushed stdio
        // buffers copied from the test process.
        _exit(127);
    }
    // Also here, so that a kill of the group right after the start finds it.
    if (pid > 0)
        setpgid(pid, pid);
    return pid;
}

void stopGameProcess(pid_t& pid)
{
    if (pid <= 0)
        return;
    // The negative pid addresses the whole group; the second call still reaches the game if the
    // group was never formed.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    // The game first, then what of its group was left to this process.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    // Each pass reaps one member; the loop ends when waitpid reports that no child of the group is
    // left.
    while (waitpid(-pid, nullptr, 0) > 0 || errno == EINTR) {
    }
    pid = -1;
}

uint16_t freeGamePort()
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int tcp = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        // Port 0 lets the system choose; getsockname then writes the choice, say 40000, into
        // address, so the UDP bind tries that same number. If it is taken, port stays 0 and
        // another attempt follows.
        address.sin_port = 0;
        socklen_t size = sizeof address;
        uint16_t port = 0;
        if (tcp >= 0 && udp >= 0 && bind(tcp, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && getsockname(tcp, reinterpret_cast<sockaddr*>(&address), &size) == 0
            && bind(udp, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            port = ntohs(address.sin_port);
        if (tcp >= 0)
            close(tcp);
        if (udp >= 0)
            close(udp);
        if (port != 0)
            return port;
    }
    return 0;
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
    // A tool ended by a signal gives -1, while one that could not be executed gives 127 from the
    // child's _exit.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string commandOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        // A line longer than 255 characters comes in pieces, which the appending joins again.
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

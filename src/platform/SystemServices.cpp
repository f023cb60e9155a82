#include "platform/SystemServices.h"

#include "base/Log.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::mutex& handlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

MessageBoxHandler& handlerSlot()
{
    static MessageBoxHandler handler;
    return handler;
}

bool hasValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// The full path of a program in one of the PATH's absolute folders ("" when there is none). Relative
// entries (including the empty one, which means the current folder) are skipped: a dialog tool is never
// taken from wherever the game happens to be started.
std::string findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return "";
    std::string entries(path);
    size_t start = 0;
    while (start <= entries.size()) {
        size_t end = entries.find(':', start);
        if (end == std::string::npos)
            end = entries.size();
        std::string folder = entries.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/')
            continue;
        std::string candidate = folder + "/" + name;
        struct stat info { };
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// Runs a program with fixed arguments (no shell) and waits for it; when input is given it is fed to the
// program's standard input. The exit code, or -1 when the program could not be run or did not exit.
int runProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string* input)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int pipeEnds[2] = { -1, -1 };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input != nullptr) {
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    }
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (input != nullptr) {
        close(pipeEnds[0]);
        if (spawned == 0) {
            // The texts are short; a write refused because the program already ended is harmless. SIGPIPE
            // is blocked for this thread only while writing, and one it raised is taken back before the
            // mask is restored, so the rest of the process never sees it.
            sigset_t pipeSignal, previousMask;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
            bool broken = false;
            size_t done = 0;
            while (done < input->size()) {
                ssize_t n = write(pipeEnds[1], input->data() + done, input->size() - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    broken = n < 0 && errno == EPIPE;
                    break;
                }
                done += static_cast<size_t>(n);
            }
            if (broken) {
                const struct timespec noWait {
                    0, 0
                };
                sigtimedwait(&pipeSignal, nullptr, &noWait);
            }
            pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        }
        close(pipeEnds[1]);
    }
    if (spawned != 0)
        return -1;
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// zenity: exit code 0 for Yes/OK, 1 for No or a closed box; anything else means it could not show the box.
int askWithZenity(const std::string& program, const MessageBoxRequest& request)
{
    std::vector<std::string> arguments;
    if (request.question)
        arguments.push_back("--question");
    else if (request.icon == MessageBoxIcon::ERROR_ICON)
        arguments.push_back("--error");
    else if (request.icon == MessageBoxIcon::WARNING_ICON)
        arguments.push_back("--warning");
    else
        arguments.push_back("--info");
    arguments.push_back("--no-markup");
    arguments.push_back("--title=" + request.title);
    arguments.push_back("--text=" + request.text);
    int code = runProgram(program, arguments, nullptr);
    if (code == 0)
        return 1;
    if (code == 1)
        return 0;
    return -1;
}

// xmessage: the text comes through standard input, so that no text is ever read as an option; the
// buttons exit with 10 (Yes/OK) and 11 (No).
int askWithXmessage(const std::string& program, const MessageBoxRequest& request)
{
    const char* buttons = request.question ? "Yes:10,No:11" : "OK:10";
    const char* defaultButton = !request.question ? "OK" : (request.defaultAnswer ? "Yes" : "No");
    std::vector<std::string> arguments { "-center", "-title", request.title, "-buttons", buttons, "-default",
        defaultButton, "-file", "-" };
    std::string text = request.text + "\n";
    int code = runProgram(program, arguments, &text);
    if (code == 10)
        return 1;
    if (code == 11)
        return 0;
    return -1;
}

bool showWithoutDialog(const MessageBoxRequest& request)
{
    std::fprintf(stderr, "\n[%s]\n%s\n", request.title.c_str(), request.text.c_str());
    if (request.question)
        std::fprintf(stderr, "(No dialog can be shown; answering %s.)\n", request.defaultAnswer ? "Yes" : "No");
    std::fflush(stderr);
    return request.question ? request.defaultAnswer : true;
}

struct AlternateStack {
    void* mapping = nullptr;
    size_t mappingSize = 0;

    ~AlternateStack() { release(); }

    void release()
    {
        if (mapping == nullptr)
            return;
        stack_t current {};
        if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)
            && current.ss_sp == static_cast<char*>(mapping) + pageSize()) {
            stack_t off {};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
        munmap(mapping, mappingSize);
        mapping = nullptr;
        mappingSize = 0;
    }

    static size_t pageSize()
    {
        long page = sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<size_t>(page) : 4096;
    }
};

thread_local AlternateStack alternateStack;

} // namespace

bool showMessageBox(const MessageBoxRequest& request)
{
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        handler = handlerSlot();
    }
    if (handler)
        return handler(request);

    const bool display = hasValue("DISPLAY");
    if (display || hasValue("WAYLAND_DISPLAY")) {
        std::string zenity = findProgram("zenity");
        if (!zenity.empty()) {
            int answer = askWithZenity(zenity, request);
            if (answer >= 0)
                return answer == 1;
        }
        std::string xmessage = display ? findProgram("xmessage") : std::string();
        if (!xmessage.empty()) {
            int answer = askWithXmessage(xmessage, request);
            if (answer >= 0)
                return answer == 1;
        }
    }
    return showWithoutDialog(request);
}

bool askYesNo(const std::string& title, const std::string& text, MessageBoxIcon icon, bool defaultAnswer)
{
    MessageBoxRequest request;
    request.title = title;
    request.text = text;
    request.icon = icon;
    request.question = true;
    request.defaultAnswer = defaultAnswer;
    return showMessageBox(request);
}

void showNotice(const std::string& title, const std::string& text, MessageBoxIcon icon)
{
    MessageBoxRequest request;
    request.title = title;
    request.text = text;
    request.icon = icon;
    request.defaultAnswer = true;
    showMessageBox(request);
}

void setMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(handlerMutex());
    handlerSlot() = std::move(handler);
}

bool setThreadName(std::thread::native_handle_type thread, const std::string& name)
{
    // The kernel keeps 15 bytes and a terminator; cut without splitting a UTF-8 sequence.
    std::string cut = name.substr(0, 15);
    if (cut.size() < name.size())
        while (!cut.empty() && (static_cast<unsigned char>(name[cut.size()]) & 0xC0) == 0x80)
            cut.pop_back();
    int result = pthread_setname_np(thread, cut.c_str());
    if (result != 0) {
        LOG(L_WARNING) << "setThreadName: cannot name a thread \"" << cut << "\": " << std::strerror(result);
        return false;
    }
    return true;
}

bool setCurrentThreadName(const std::string& name)
{
    return setThreadName(pthread_self(), name);
}

std::string currentThreadName()
{
    char name[16] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof(name)) != 0)
        return "";
    return name;
}

bool reserveStackForOverflow(std::size_t bytes, std::size_t& previousBytes)
{
    stack_t current {};
    if (sigaltstack(nullptr, &current) != 0)
        return false;
    previousBytes = (current.ss_flags & SS_DISABLE) ? 0 : current.ss_size;
    if (current.ss_flags & SS_ONSTACK)
        return false; // running on it right now: it cannot be replaced

    const size_t page = AlternateStack::pageSize();
    size_t wanted = std::max({ bytes, static_cast<size_t>(SIGSTKSZ), static_cast<size_t>(MINSIGSTKSZ) });
    wanted = (wanted + page - 1) / page * page;
    const size_t mappingSize = wanted + page; // one guard page below the stack
    void* mapping = mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return false;
    mprotect(mapping, page, PROT_NONE);

    stack_t reserve {};
    reserve.ss_sp = static_cast<char*>(mapping) + page;
    reserve.ss_size = wanted;
    reserve.ss_flags = 0;
    if (sigaltstack(&reserve, nullptr) != 0) {
        munmap(mapping, mappingSize);
        return false;
    }
    // The thread's earlier stack of ours (if any) is no longer in use.
    if (alternateStack.mapping != nullptr)
        munmap(alternateStack.mapping, alternateStack.mappingSize);
    alternateStack.mapping = mapping;
    alternateStack.mappingSize = mappingSize;
    return true;
}

std::string executablePath()
{
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return "";
        if (static_cast<size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(n));
        if (buffer.size() >= 65536)
            return "";
        buffer.resize(buffer.size() * 2);
    }
}

bool keepDisplayAwake()
{
    return true;
}

void placeConsoleWindow(bool, bool) { }

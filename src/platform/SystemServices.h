#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <thread>

// Small services of the operating system that the entry point, the watchdogs and the crash reporter use:
// message boxes, thread names, the stack reserve for stack-overflow handling, the executable's path, and
// the display and console requests that mean nothing on this system.

enum class MessageBoxIcon { NONE, ERROR_ICON, WARNING_ICON };

struct MessageBoxRequest {
    std::string title;
    std::string text;
    MessageBoxIcon icon = MessageBoxIcon::NONE;
    // A question with the buttons Yes and No; otherwise a notice with one button.
    bool question = false;
    // The answer taken when nobody can be asked (no dialog tool, no display).
    bool defaultAnswer = false;
};

// Shows a message box and blocks the calling thread until it is answered; true for Yes (and for a notice
// that was acknowledged). The box is shown by a dialog tool found on the PATH ("zenity", else "xmessage"),
// started without a shell with fixed arguments, when a display is available. Otherwise the title and text
// go to standard error and the request's default answer is returned.
bool showMessageBox(const MessageBoxRequest& request);
bool askYesNo(const std::string& title, const std::string& text, MessageBoxIcon icon, bool defaultAnswer);
void showNotice(const std::string& title, const std::string& text, MessageBoxIcon icon);

// Replaces every message box of the process by a function that answers it (tests: no dialog ever opens).
// An empty function restores the real boxes.
using MessageBoxHandler = std::function<bool(const MessageBoxRequest&)>;
void setMessageBoxHandler(MessageBoxHandler handler);

// Names a thread for debuggers and system tools. The system keeps at most 15 bytes; longer names are cut.
// False (logged) when the system refuses.
bool setThreadName(std::thread::native_handle_type thread, const std::string& name);
bool setCurrentThreadName(const std::string& name);
// The name the system holds for the calling thread ("" when it cannot be read).
std::string currentThreadName();

// Gives the calling thread an alternate signal stack of at least `bytes` bytes (with a guard page below
// it), so that the crash handler can still run when the thread's own stack has overflowed. previousBytes
// receives the size of the alternate stack the thread had before (0 for none). The stack lives until the
// thread ends. False when the system refuses.
bool reserveStackForOverflow(std::size_t bytes, std::size_t& previousBytes);

// The executable's full path as the system reports it ("" when it cannot be read).
std::string executablePath();

// Asks the system to keep the display awake while the game runs. There is no such request to make on this
// system, so this does nothing and reports success.
bool keepDisplayAwake();
// Places the console window (maximised, or at the bottom left of the work area). The game has no console
// window of its own on this system, so this does nothing.
void placeConsoleWindow(bool maximise, bool bottomLeft);

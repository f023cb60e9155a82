/*
 * Reads the join and hosting options from the program's arguments and checks the numbers in them.
 * Both parse functions search one joined line for a marker and return the text after it.
 * parseLobbyId and splitConnectAddress turn such text into an id or a host and port, and parsePort
 * is shared by the address and hosting paths.
 */
#include "app/LaunchArguments.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

// argv[1] to argv[argc - 1] joined with single blanks.
std::string commandLine(int argc, const char* const* argv)
{
    // Joining lets an option and its value arrive as two arguments or as one quoted argument.
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

// A port number written in decimal: 1 to 65535; 0 for anything else.
uint16_t parsePort(const std::string& digits)
{
    // Five digits at most keep strtoul far from overflow; 99999 still gets through here and fails
    // the range test below.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const unsigned long value = std::strtoul(digits.c_str(), nullptr, 10);
    return value > 65535 ? 0 : static_cast<uint16_t>(value);
}

} // namespace

CommandLineJoin CommandLineJoin::parse(int argc, const char* const* argv)
{
    CommandLineJoin join;
    const std::string line = commandLine(argc, argv);
    // The trailing blank keeps this marker from matching inside "+connect_lobby ".
    static const std::string CONNECT = "+connect ";
    static const std::string CONNECT_LOBBY = "+connect_lobby ";
    if (const auto at = line.find(CONNECT); at != std::string::npos) {
        join.connect = true;
        // Takes the rest of the line, later arguments included.
        join.address = line.substr(at + CONNECT.size());
    }
    if (const auto at = line.find(CONNECT_LOBBY); at != std::string::npos) {
        join.connectLobby = true;
        join.lobby = line.substr(at + CONNECT_LOBBY.size());
    }
    return join;
}

uint64_t CommandLineJoin::parseLobbyId(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return 0;
    uint64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        // Tests before multiplying, since unsigned overflow would wrap silently. After
        // 1844674407370955161 a digit 5 still fits, a 6 does not.
        if (value > (UINT64_MAX - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    // Only blanks may follow the number: "12 " gives 12, "12 3" gives 0.
    for (; i < text.size(); ++i)
        if (text[i] != ' ')
            return 0;
    return value;
}

bool isTenfootValue(const char* value)
{
    if (!value)
        return false;
    // strtol sets errno on overflow but does not clear it, so an older error would spoil the test.
    // Text after the number is accepted, as in "1x".
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(value, &end, 10);
    return end != value && errno == 0 && parsed == 1;
}

// ---- Online game (the client connection) ----

bool splitConnectAddress(const std::string& text, std::string& host, uint16_t& port)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos)
        return false;
    const std::string trimmed = text.substr(first, last - first + 1);
    const size_t colon = trimmed.find(':');
    host = trimmed.substr(0, colon);
    // Port 0 with a true result means that none was given; a colon followed by nothing or by 0 is
    // refused. Host and port may already be overwritten when the result is false.
    port = 0;
    if (colon != std::string::npos) {
        port = parsePort(trimmed.substr(colon + 1));
        if (port == 0)
            return false;
    }
    // Four numbers of at most three digits, each at most 255, separated by dots.
    int parts = 0;
    size_t at = 0;
    // The <= lets a trailing dot produce one more, empty part, so "1.2.3." is refused.
    while (at <= host.size()) {
        const size_t dot = host.find('.', at);
        const std::string part = host.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos
            || std::strtoul(part.c_str(), nullptr, 10) > 255)
            return false;
        ++parts;
        if (dot == std::string::npos)
            break;
        at = dot + 1;
    }
    return parts == 4;
}

CommandLineHostPort CommandLineHostPort::parse(int argc, const char* const* argv)
{
    CommandLineHostPort hostPort;
    const std::string line = commandLine(argc, argv);
    static const std::string HOST_PORT = "+host_port ";
    const auto at = line.find(HOST_PORT);
    if (at == std::string::npos)
        return hostPort;
    // Set before the port is checked, so an unusable value shows as given with port 0 and its text
    // kept.
    hostPort.given = true;
    const size_t from = at + HOST_PORT.size();
    hostPort.text = line.substr(from, line.find(' ', from) - from);
    hostPort.port = parsePort(hostPort.text);
    return hostPort;
}

// ---- end of the online game block ----

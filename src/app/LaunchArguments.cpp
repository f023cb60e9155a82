#include "app/LaunchArguments.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

CommandLineJoin CommandLineJoin::parse(int argc, const char* const* argv)
{
    CommandLineJoin join;
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    static const std::string CONNECT = "+connect ";
    static const std::string CONNECT_LOBBY = "+connect_lobby ";
    if (const auto at = line.find(CONNECT); at != std::string::npos) {
        join.connect = true;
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
        if (value > (UINT64_MAX - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    for (; i < text.size(); ++i)
        if (text[i] != ' ')
            return 0;
    return value;
}

bool isTenfootValue(const char* value)
{
    if (!value)
        return false;
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(value, &end, 10);
    return end != value && errno == 0 && parsed == 1;
}

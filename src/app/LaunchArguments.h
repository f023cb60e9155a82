#pragma once

#include <cstdint>
#include <string>

// A game to join that the command line names: "+connect " followed by an address, "+connect_lobby "
// followed by a Steam lobby id. The arguments after the program name are joined with single blanks and
// each keyword (with its trailing blank) is searched for on its own; what follows it, to the end of the
// line, is its text.
struct CommandLineJoin {
    bool connect = false;
    std::string address;
    bool connectLobby = false;
    std::string lobby;

    static CommandLineJoin parse(int argc, const char* const* argv);
    // The lobby text as an unsigned 64-bit decimal number; 0 when it does not parse as one (also on
    // overflow or trailing characters other than blanks).
    static uint64_t parseLobbyId(const std::string& text);
};

// Whether the environment value "SteamTenfoot" asks for the big-screen mode: it parses as the decimal
// integer 1 (leading blanks and zeros and trailing text after the number are allowed: "01", "1 ").
bool isTenfootValue(const char* value);

// ---- Online game (the client connection) ----
// Splits the "+connect" text "address[:port]" (blanks around it ignored) into the IPv4 address text and the
// port (0 when none is given). False when the address is not a dotted IPv4 address or the port is not a number
// from 1 to 65535.
bool splitConnectAddress(const std::string& text, std::string& host, uint16_t& port);

// The port a game hosted from the online menu listens on, when the command line names one: "+host_port "
// followed by a number from 1 to 65535 (the text up to the next blank). Without the keyword the menu hosts on
// its default port.
struct CommandLineHostPort {
    bool given = false; // the keyword is on the line
    std::string text; // what follows it
    uint16_t port = 0; // 0 when text is not a port

    static CommandLineHostPort parse(int argc, const char* const* argv);
};
// ---- end of the online game block ----

// Chat: relaying lines, the server's own announcements and the chat commands.
#include "base/Log.h"
#include "net/Packets.h"
#include "net/ReportRefusals.h"
#include "net/Server.h"
#include "net/wire/Message.h"

#include <sstream>
#include <vector>

namespace {

// Both senders of chat go through here, so an announcement and a player's line have the same
// layout: packet type, sender, text. The sender is a slot number, or -1 for a line that belongs to
// no player.
void writeChatLine(Message& message, int32_t sender, const std::string& text)
{
    message.writeBits(SV_CHAT_MESSAGE, 8);
    message.writeBits(sender, 32);
    message.writeString(text);
}

} // namespace

void Server::sendServerMessage(const std::string& text)
{
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        if (!clientData[i] || !clientData[i]->active)
            continue;
        Message message(16384);
        writeChatLine(message, -1, text);
        sendToSlot(i, message);
    }
}

// A line passes three stages: it is read whole or ignored, charged against the sender's allowance,
// then relayed. Commands are recognised only after the charge, so they use up the allowance like
// ordinary chat.
void Server::onReceiveChatMessage(int32_t slot, Message& message)
{
    const std::string text = message.readString();
    if (message.overflowed()) {
        LOG(L_SERVER) << "Server::onReceiveChatMessage"
                      << ": a chat message cut short from client " << slot << ". Ignoring packet.";
        return;
    }
    // Each client has an allowance of lines: a short burst, then two a second. What goes beyond it is dropped
    // before anything is sent, so one client cannot flood everybody's stream.
    if (slot >= 0 && slot < MAX_CLIENTS && clientData[slot]) {
        ClientData& from = *clientData[slot];
        // chatAllowedFrom is the clock value from which the next line may pass. Raising it to
        // burstStart caps what a quiet client can save up. With a burst of 4, lines sent at one
        // clock value find it 3, 2, 1 and 0 intervals behind the clock and pass; the fifth finds
        // it one interval ahead and is dropped.
        const int64_t burstStart = clock - (CHAT_BURST - 1) * CHAT_INTERVAL;
        if (from.chatAllowedFrom < burstStart)
            from.chatAllowedFrom = burstStart;
        if (from.chatAllowedFrom > clock) {
            // Called for every dropped line, whether or not it gets logged. The log line itself
            // can only come from the first drop since a line last passed.
            const bool lineDue = refusing(slot, report_kind::CHAT);
            if (from.chatDropped++ == 0 && lineDue) {
                LOG(L_SERVER) << "Server::onReceiveChatMessage"
                              << ": client " << slot << " is chatting too fast; its lines are dropped for now.";
            }
            return;
        }
        // Only a line that passes is charged. Dropped ones don't push the time further off, so a
        // client that keeps flooding still gets a line through as each interval runs out.
        from.chatAllowedFrom += CHAT_INTERVAL;
        from.chatDropped = 0;
    }
    int32_t sender = slot;
    std::string line = text;
    bool everyone = true;
    if (!text.empty() && text[0] == '/') {
        // The command's answer replaces the typed text, which is never relayed, and the result
        // says whether everyone sees that answer or only the one who asked.
        everyone = handleChatCommand(text, slot, line);
        sender = -1;
    }
    for (int32_t i = 0; i < MAX_CLIENTS; ++i) {
        if (!clientData[i] || !clientData[i]->active)
            continue;
        if (!everyone && i != slot)
            continue;
        Message reply(16384);
        writeChatLine(reply, sender, line);
        sendToSlot(i, reply);
    }
}

std::string Server::usageListing() const
{
    std::string text = "usage: /kick <playerslot 0-3>";
    for (int32_t i = 0; i < MAX_CLIENTS; ++i)
        if (clientData[i] && clientData[i]->active)
            text += "\n" + std::to_string(i) + ": " + clientData[i]->name;
    return text;
}

// Returns true when the reply is for everyone, false when it is for the asker alone. Each path
// fills in the reply before returning.
bool Server::handleChatCommand(std::string text, int32_t slot, std::string& reply)
{
    // Without a blank this is npos, and substr then takes the whole text as the command.
    const size_t firstBlank = text.find(' ');
    const std::string command = text.substr(0, firstBlank);
    const bool host = slot >= 0 && slot < MAX_CLIENTS && clientData[slot] && clientData[slot]->isHost;

    if (command == "/?" || command == "/help") {
        std::vector<std::string> names { "help" };
        if (host)
            names.push_back("kick");
        if (host && steamLoggedOn.load()) {
            names.push_back("publiclobby");
            names.push_back("privatelobby");
        }
        reply = "List of commands: \n";
        for (size_t i = 0; i < names.size(); ++i) {
            if (i > 0) {
                reply += ", ";
                if (i % 7 == 0)
                    reply += "\n";
            }
            reply += names[i];
        }
        return false;
    }
    if (command == "/publiclobby" || command == "/privatelobby") {
        if (!host) {
            reply = "Only the host can set lobby settings.";
            return true;
        }
        publicLobby = command == "/publiclobby";
        updateLobbyData();
        reply = publicLobby ? "Lobby set to PUBLIC. It will now appear in the public lobby browser."
                            : "Lobby set to PRIVATE. Only Steam friends can join.";
        return true;
    }
    if (command == "/kick") {
        if (!host) {
            reply = "Only the host can kick players.";
            return true;
        }
        // Catches both "/kick" and "/kick " with nothing after the blank.
        if (firstBlank == std::string::npos || firstBlank + 1 >= text.size()) {
            reply = usageListing();
            return true;
        }
        // For "/kick 2 spam" firstBlank is 5 and wordEnd 7, so the word is "2" and the reason
        // starts at 8. A second blank after "/kick" gives an empty word, which names no player.
        const size_t wordEnd = text.find(' ', firstBlank + 1);
        const std::string word
            = text.substr(firstBlank + 1, wordEnd == std::string::npos ? std::string::npos : wordEnd - firstBlank - 1);
        // Only a plain decimal slot number is taken; anything else names no player.
        int32_t target = -1;
        // std::stoi throws on text without digits and on numbers too large for an int; the digit
        // check and the two-character limit rule out both.
        if (!word.empty() && word.size() <= 2 && word.find_first_not_of("0123456789") == std::string::npos)
            target = std::stoi(word);
        if (target == slot) {
            reply = "You cannot kick yourself!\n" + usageListing();
            return true;
        }
        if (target < 0 || target >= MAX_CLIENTS || !clientData[target] || !clientData[target]->active) {
            reply = "Invalid player index.\n" + usageListing();
            return true;
        }
        // With a trailing blank, as in "/kick 2 ", substr starts exactly at the end and yields an
        // empty string, so the default reason applies.
        std::string reason = wordEnd == std::string::npos ? "" : text.substr(wordEnd + 1);
        if (reason.empty())
            reason = "no reason given.";
        if (reason.size() > MAX_KICK_REASON)
            reason.resize(MAX_KICK_REASON);
        Message kicked(512);
        kicked.writeBits(SV_KICKED, 8);
        kicked.writeString(reason);
        // The notice has to go out before the disconnect, while the target still has its
        // connection.
        sendToSlot(target, kicked);
        disconnect(static_cast<uint8_t>(target), false, true);
        reply = "Kicked player " + std::to_string(target);
        return true;
    }
    reply = "invalid command!";
    return false;
}

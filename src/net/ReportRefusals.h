#pragma once

#include "base/Log.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

// The kinds of client reports the server refuses, by short stable names: the read-out of refusals and the log
// lines use them, and tools and tests look them up by them.
namespace report_kind {
inline constexpr const char* CAST_TARGET = "cast target";
inline constexpr const char* GRAB = "grab";
inline constexpr const char* SHRINE = "shrine";
inline constexpr const char* EMOTE = "emote";
inline constexpr const char* EXIT = "exit";
inline constexpr const char* POSITION = "position";
inline constexpr const char* HURT = "hurt";
inline constexpr const char* HURT_SOURCE = "hurt source";
inline constexpr const char* BLOCK = "block";
inline constexpr const char* TELEPORT = "teleport";
inline constexpr const char* STATUS_EFFECT = "status effect";
inline constexpr const char* BOSS_HEAL = "boss heal";
inline constexpr const char* THEFT = "theft";
inline constexpr const char* PLAYER_GRAB = "player grab";
inline constexpr const char* REMOTE_CALL = "remote call";
inline constexpr const char* PICK_UP = "pick-up";
inline constexpr const char* PURCHASE = "purchase";
inline constexpr const char* DROP = "drop";
inline constexpr const char* USE = "use";
inline constexpr const char* TREE_LEVEL = "tree level";
inline constexpr const char* DETAILS = "details";
inline constexpr const char* NEW_GAME = "new game";
inline constexpr const char* CHAT = "chat";
inline constexpr const char* CUT_SHORT = "cut short";
} // namespace report_kind

// The reports of admitted clients that the server refuses, counted by kind and by client. Of each kind from each
// client the first refusal of a window is written out by the caller and the rest of the window only counted; one
// line sums the repeats up when the window closes. A client that sends a lie a hundred times a second writes a
// couple of lines per kind and window, while the first refusal still says what was wrong.
class ReportRefusals {
public:
    static constexpr int64_t WINDOW_MICROSECONDS = 10'000'000;

    explicit ReportRefusals(LogLevel summaryLevel = L_SERVER);

    // Counts one refused report of the kind (a fixed name, never a text taken from the message) from the client
    // of the slot at `now` (microseconds). True when it opens a window: the caller then writes its line.
    bool note(int32_t slot, const std::string& kind, int64_t now);
    // Writes the summaries of every window that has closed by `now` (of every window when `all` is set) and
    // forgets those windows.
    void summarise(int64_t now, bool all = false);

    // Every refusal so far, by kind.
    const std::map<std::string, uint64_t>& byKind() const { return byKind_; }
    // Every refusal so far of the slot's clients.
    uint64_t fromSlot(int32_t slot) const;

private:
    struct Window {
        int64_t start = 0;
        int64_t count = 0;
    };

    LogLevel summaryLevel_;
    std::map<std::pair<int32_t, std::string>, Window> windows_;
    std::map<std::string, uint64_t> byKind_;
    std::map<int32_t, uint64_t> bySlot_;
    int64_t nextClose_ = INT64_MAX;
};

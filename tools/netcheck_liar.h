#pragma once

// The lying client of netcheck (--liar): besides playing, the last client sends reports of every kind that the
// server has to refuse.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace netcheck {

struct TestClient;

// What the lying client has seen: the ids of the entities it was sent, so that it can name those gone since.
struct Liar {
    size_t client = SIZE_MAX;
    std::set<int32_t> seen;
    std::set<std::string> told;
    int64_t volleys = 0;
};

// The liar's part of a step: besides playing, a volley of lies now and then once it is in the game.
void stepLiar(TestClient& client, Liar& liar, int64_t step);

// The lie kinds told that the server refused none of.
std::vector<std::string> liesNotRefused(const Liar& liar, const std::map<std::string, uint64_t>& refused);

} // namespace netcheck

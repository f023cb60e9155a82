#pragma once

#include "base/Log.h"
#include "entity/EntityState.h"

#include <cmath>
#include <cstdint>

namespace creature {

// Whether a state received from the server can be taken: its position, speed and hit points are finite numbers.
// A refused state leaves the copy as it was; the refusal is logged once per copy (`logged` remembers it), so that a
// stream of bad states does not fill the log.
inline bool acceptsState(const EntityState& state, const char* logName, bool& logged)
{
    if (std::isfinite(state.x) && std::isfinite(state.y) && std::isfinite(state.dx) && std::isfinite(state.dy)
        && std::isfinite(state.hp))
        return true;
    if (!logged) {
        logged = true;
        LOG(L_ERROR) << logName << ": refused a state with a number that is not finite";
    }
    return false;
}

// Whether an enumerated value received from the server (a state, a move, a kind) is one of the `count` values
// 0 .. count - 1 the copy knows. An unknown value is logged once per copy (`logged` remembers it); the caller then
// keeps what it had.
inline bool acceptsEnum(std::int64_t value, std::int64_t count, const char* logName, const char* what, bool& logged)
{
    if (value >= 0 && value < count)
        return true;
    if (!logged) {
        logged = true;
        LOG(L_ERROR) << logName << ": refused an unknown " << what << " " << value;
    }
    return false;
}

} // namespace creature

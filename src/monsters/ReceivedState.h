#pragma once

#include "base/Log.h"
#include "entity/EntityState.h"

#include <cmath>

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

} // namespace creature

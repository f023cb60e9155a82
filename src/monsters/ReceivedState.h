#pragma once

#include "base/Log.h"
#include "entity/EntityHandler.h"
#include "entity/EntityState.h"
#include "entity/Unit.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace creature {

// Whether a state received from the server can be taken by `copy`: its position, speed and hit points are finite
// numbers, the position lies within EntityHandler::RECEIVED_MARGIN of the copy's level and the speed (a unit's
// velocity) is within Unit::MAX_RECEIVED_SPEED. A refused state leaves the copy as it was, so that a reader that
// takes the place or the speed itself takes nothing Unit::setEntityState refuses; the refusal is logged once per copy
// (`logged` remembers it), so that a stream of bad states does not fill the log.
inline bool acceptsState(const Entity& copy, const EntityState& state, const char* logName, bool& logged)
{
    const bool finite = std::isfinite(state.x) && std::isfinite(state.y) && std::isfinite(state.dx)
        && std::isfinite(state.dy) && std::isfinite(state.hp);
    const bool steady = !copy.isUnit
        || (std::fabs(state.dx) <= Unit::MAX_RECEIVED_SPEED && std::fabs(state.dy) <= Unit::MAX_RECEIVED_SPEED);
    if (finite && steady && EntityHandler::isReceivedPlace(copy.level, state.x, state.y))
        return true;
    if (!logged) {
        logged = true;
        if (!finite)
            LOG(L_ERROR) << logName << ": refused a state with a number that is not finite";
        else if (!steady)
            LOG(L_ERROR) << logName << ": refused a state with a speed (" << state.dx << ", " << state.dy
                         << ") far beyond any body's";
        else
            LOG(L_ERROR) << logName << ": refused a state at (" << state.x << ", " << state.y
                         << "), far outside the level";
    }
    return false;
}

// Whether an enumeration received from the server (a state, a move) names one of its `count` values 0 to
// count - 1. A value outside is refused; like acceptsState, the refusal is logged once per copy.
inline bool acceptsEnum(std::int64_t value, std::int64_t count, const char* logName, const char* what, bool& logged)
{
    if (value >= 0 && value < count)
        return true;
    if (!logged) {
        logged = true;
        LOG(L_ERROR) << logName << ": refused a state with " << what << " " << value << " outside 0 to " << count - 1;
    }
    return false;
}

// Whether a float received from the server outside the position, speed and hit points (an angle, a point carried in
// a flag word) is a finite number. A value that is not is refused; like acceptsState, the refusal is logged once per
// copy.
inline bool acceptsFinite(float value, const char* logName, const char* what, bool& logged)
{
    if (std::isfinite(value))
        return true;
    if (!logged) {
        logged = true;
        LOG(L_ERROR) << logName << ": refused a state with " << what << " that is not a finite number";
    }
    return false;
}

// Whether a float received from the server (a value carried as float bits in a flag word) is a finite number from
// `low` to `high`. Not a number, an infinity or a value outside is refused; like acceptsState, the refusal is logged
// once per copy.
inline bool acceptsFloatIn(float value, float low, float high, const char* logName, const char* what, bool& logged)
{
    if (std::isfinite(value) && value >= low && value <= high)
        return true;
    if (!logged) {
        logged = true;
        LOG(L_ERROR) << logName << ": refused a state with " << what << " " << value << " outside " << low << " to "
                     << high;
    }
    return false;
}

// Whether floats a state carries in its flag words (a point, a direction, a fade, sent as their bits) are finite
// numbers: a value that is not is refused like acceptsState refuses one, logged once per copy.
inline bool acceptsFinite(std::initializer_list<float> values, const char* logName, const char* what, bool& logged)
{
    for (const float value : values) {
        if (std::isfinite(value))
            continue;
        if (!logged) {
            logged = true;
            LOG(L_ERROR) << logName << ": refused a state with " << what << " that is not a finite number";
        }
        return false;
    }
    return true;
}

// Whether a point a state carries besides its position (an anchor, a target, a place to fly to) is one a server of
// ours sends: a finite point within EntityHandler::RECEIVED_MARGIN of the copy's level. A point that is not is
// refused; like acceptsState, the refusal is logged once per copy.
inline bool acceptsPlace(const Entity& copy, float px, float py, const char* logName, const char* what, bool& logged)
{
    if (EntityHandler::isReceivedPlace(copy.level, px, py))
        return true;
    if (!logged) {
        logged = true;
        LOG(L_ERROR) << logName << ": refused a state with " << what << " at (" << px << ", " << py
                     << "), not a number or far outside the level";
    }
    return false;
}

} // namespace creature

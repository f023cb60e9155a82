#include "entity/StatusEffect.h"

#include "entity/Unit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// (int)(1 / level), with level 0 taken as 1. A level too small (or not a number) for the quotient to fit gives
// no ticks rather than an out-of-range conversion.
std::int32_t tickIntervalOf(float level)
{
    const double q = 1.0 / (level == 0.f ? 1.0 : static_cast<double>(level));
    if (!std::isfinite(q) || std::fabs(q) >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return 0;
    return static_cast<std::int32_t>(q);
}

} // namespace

StatusEffect::StatusEffect(const std::shared_ptr<Unit>& owner, int kind, int length, float strength)
    : type(kind)
    , unit(owner)
    , duration(length)
    , level(strength)
    , remaining(length)
    , tickInterval(tickIntervalOf(strength))
{
}

StatusEffect::~StatusEffect() = default;

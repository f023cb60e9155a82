#include "app/FixedStep.h"

#include <chrono>

int64_t FixedStep::steadyMicroseconds()
{
    const auto ns
        = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<int64_t>(ns.count() / 1000);
}

FixedStep::FixedStep(Clock clock)
    : clock_(std::move(clock))
{
}

int64_t FixedStep::now() const
{
    return clock_ ? clock_() : steadyMicroseconds();
}

void FixedStep::start(int64_t step)
{
    stepMicroseconds = step;
    loopStart_ = now();
    previousPass_ = loopStart_;
    accumulator_ = stepMicroseconds;
    elapsed_ = 0;
    sinceStart_ = 0;
}

int64_t FixedStep::advance()
{
    const int64_t t = now();
    elapsed_ = t - previousPass_;
    accumulator_ += elapsed_;
    previousPass_ = t;
    sinceStart_ = t - loopStart_;
    // Capped at two steps: time beyond that is dropped. A step length the debug keys made longer than the
    // cap leaves the accumulator alone, or no step could ever be taken.
    if (accumulator_ >= MAX_ACCUMULATED && stepMicroseconds < MAX_ACCUMULATED)
        accumulator_ = MAX_ACCUMULATED;
    return elapsed_;
}

bool FixedStep::takeStep()
{
    if (accumulator_ < stepMicroseconds)
        return false;
    accumulator_ -= stepMicroseconds;
    return true;
}

#pragma once

#include <cstdint>
#include <functional>

// The main loop's timing: a fixed step of 16,666 microseconds (60 steps a second), driven by a 64-bit
// accumulator of elapsed time. The accumulator is capped at 33,333 (two steps), and at most one step is taken
// per pass, so after a stall the game runs at most one step behind and drops the rest instead of catching up.
// Times are whole microseconds read from a monotonic clock (nanoseconds divided by 1,000, truncating); the
// clock can be replaced for tests.
class FixedStep {
public:
    using Clock = std::function<int64_t()>;

    static constexpr int64_t STEP_MICROSECONDS = 16666;
    static constexpr int64_t MAX_ACCUMULATED = 33333;

    // The monotonic clock in microseconds.
    static int64_t steadyMicroseconds();

    explicit FixedStep(Clock clock = {});

    // The loop starts now: the start and previous-pass times are set and the accumulator holds one step,
    // so the first pass takes a step.
    void start(int64_t stepMicroseconds = STEP_MICROSECONDS);
    // Adds the time since the previous pass to the accumulator (then caps it) and returns that time.
    int64_t advance();
    // Takes one step when the accumulator holds at least the step length: subtracts it and returns true.
    bool takeStep();

    int64_t accumulator() const { return accumulator_; }
    int64_t elapsed() const { return elapsed_; }
    int64_t microsecondsSinceStart() const { return sinceStart_; }
    // The step length; the debug keys may change it between passes.
    int64_t stepMicroseconds = STEP_MICROSECONDS;

private:
    int64_t now() const;

    Clock clock_;
    int64_t loopStart_ = 0;
    int64_t previousPass_ = 0;
    int64_t accumulator_ = 0;
    int64_t elapsed_ = 0;
    int64_t sinceStart_ = 0;
};

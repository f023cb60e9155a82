#include "base/Random.h"

#include "base/Log.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <random>

namespace {

// Constructed on a thread's first draw with the generator's default seed, 5489.
thread_local std::mt19937 generator;

// The largest single-precision value below 1.
constexpr float BELOW_ONE = 0x1.fffffep-1f;

} // namespace

void seedRandom(uint32_t seed)
{
    generator.seed(seed);
}

void seedRandomFromDevice()
{
    uint32_t seed = 0;
    try {
        std::random_device device;
        seed = device();
    } catch (const std::exception& e) {
        seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        LOG(L_WARNING) << "seedRandomFromDevice: the random device failed (" << e.what() << "), seeding from the clock";
    }
    seedRandom(seed);
}

int randomInt()
{
    return static_cast<int>(generator() & 0x7FFFFFFFu);
}

int randomIntInRange(int lo, int hi)
{
    // Computed in 64 bits so that no bound pair overflows; for every pair whose span fits in an int this
    // is the plain 32-bit formula.
    const int64_t span = static_cast<int64_t>(hi) - lo + 1;
    if (span == 1 || span == 0)
        return lo;
    // The remainder truncates, so with the non-negative dividend it is never negative, even when a
    // reversed range makes the divisor negative.
    const int64_t offset = static_cast<int64_t>(randomInt()) % span;
    // A reversed range near the top of int can go past it; the conversion wraps as 32-bit arithmetic would.
    return static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(lo) + offset));
}

float canonicalFromDraw(uint32_t draw)
{
    const float value = static_cast<float>(draw) * 0x1p-32f;
    return value < 1.0f ? value : BELOW_ONE;
}

float randomCanonical()
{
    return canonicalFromDraw(generator());
}

float randomFloat()
{
    return randomCanonical() * (1.0f - 0.0f) + 0.0f;
}

float randomFloatInRange(float lo, float hi)
{
    const float value = (hi - lo) * randomFloat() + lo;
    // Rounding the sum can land exactly on hi when lo is not 0 (for lo = 1, hi = 2 the largest canonical
    // value gives 2); step back to the nearest value inside the range so hi stays impossible.
    if (value == hi && lo != hi)
        return std::nextafter(hi, lo);
    return value;
}

int randomUniformIndex(int bound)
{
    if (bound <= 0)
        return 0;
    constexpr std::uint32_t range = std::uint32_t(1) << 31; // randomInt gives 31 bits
    const std::uint32_t n = static_cast<std::uint32_t>(bound);
    const std::uint32_t limit = range - range % n;
    std::uint32_t draw = 0;
    do {
        draw = static_cast<std::uint32_t>(randomInt());
    } while (draw >= limit);
    return static_cast<int>(draw % n);
}

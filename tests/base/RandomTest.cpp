#include "base/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

// Every test starts from a known point of this thread's sequence.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { seedRandom(5489); }
};

TEST_F(RandomTest, IntegersAreTheStandardTwisterOutputsModulo2To31)
{
    std::mt19937 oracle(5489);
    EXPECT_EQ(randomInt(), static_cast<int>(3499211612u % 2147483648u)); // the first output for 5489
    oracle();
    for (int i = 1; i < 2000; ++i) // crosses the regeneration of the 624 state words
        ASSERT_EQ(randomInt(), static_cast<int>(oracle() % 2147483648u)) << "draw " << i;

    seedRandom(123456789);
    std::mt19937 reseeded(123456789);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(randomInt(), static_cast<int>(reseeded() & 0x7FFFFFFFu));
}

TEST_F(RandomTest, NewThreadStartsFromTheDefaultSeed)
{
    seedRandom(99); // the main thread's seed does not leak into a new thread
    int first = -1;
    std::thread([&first] { first = randomInt(); }).join();
    EXPECT_EQ(first, static_cast<int>(3499211612u & 0x7FFFFFFFu));
}

TEST_F(RandomTest, RangeWithoutDrawLeavesSequenceUntouched)
{
    struct Case {
        int lo, hi;
    };
    for (const Case c : { Case { 5, 5 }, Case { 5, 4 }, Case { -3, -4 }, Case { INT_MIN, INT_MIN } }) {
        seedRandom(77);
        EXPECT_EQ(randomIntInRange(c.lo, c.hi), c.lo) << c.lo << ".." << c.hi;
        std::mt19937 oracle(77);
        EXPECT_EQ(randomInt(), static_cast<int>(oracle() & 0x7FFFFFFFu)) << c.lo << ".." << c.hi;
    }
}

TEST_F(RandomTest, RangesFollowTheRemainderOfOneDraw)
{
    struct Case {
        int lo, hi, minSeen, maxSeen;
    };
    // Inclusive bounds; a reversed range (hi < lo - 1) lands in [lo, lo + (lo - hi - 2)].
    const Case cases[] = {
        { 0, 1, 0, 1 },
        { -3, 3, -3, 3 },
        { 10, 12, 10, 12 },
        { 5, 2, 5, 6 },
        { 0, -10, 0, 8 },
    };
    for (const Case& c : cases) {
        seedRandom(2024);
        std::mt19937 oracle(2024);
        int low = INT_MAX, high = INT_MIN;
        for (int i = 0; i < 2000; ++i) {
            const int value = randomIntInRange(c.lo, c.hi);
            const int expected = c.lo + static_cast<int>(oracle() & 0x7FFFFFFFu) % (c.hi - c.lo + 1);
            ASSERT_EQ(value, expected) << c.lo << ".." << c.hi << " draw " << i;
            low = std::min(low, value);
            high = std::max(high, value);
        }
        EXPECT_EQ(low, c.minSeen) << c.lo << ".." << c.hi;
        EXPECT_EQ(high, c.maxSeen) << c.lo << ".." << c.hi;
    }
}

TEST_F(RandomTest, ExtremeBoundsStayInRange)
{
    // The span of these does not fit in an int; the result must still lie between the bounds.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_LT(randomIntInRange(INT_MIN, INT_MAX), 0); // lo + randomInt: the lower half
        const int high = randomIntInRange(INT_MAX - 10, INT_MAX);
        const int halfs = randomIntInRange(-2000000000, 2000000000);
        ASSERT_GE(high, INT_MAX - 10);
        ASSERT_GE(halfs, -2000000000);
        ASSERT_LE(halfs, 2000000000);
    }
}

TEST_F(RandomTest, CanonicalConversionStaysBelowOne)
{
    const float belowOne = std::nextafter(1.0f, 0.0f);
    struct Case {
        uint32_t draw;
        float expected;
    };
    const Case cases[] = {
        { 0u, 0.0f },
        { 1u, 0x1p-32f },
        { 2147483648u, 0.5f },
        { 4294967295u - 128u, belowOne }, // the largest draw that rounds below 1 by itself
        { 4294967295u - 127u, belowOne }, // rounds to 1: held below
        { 4294967295u, belowOne },
    };
    for (const Case& c : cases)
        EXPECT_EQ(canonicalFromDraw(c.draw), c.expected) << c.draw;
}

TEST_F(RandomTest, FloatsUseOneDrawEach)
{
    std::mt19937 oracle(5489);
    EXPECT_EQ(randomCanonical(), canonicalFromDraw(oracle()));
    EXPECT_EQ(randomFloat(), canonicalFromDraw(oracle()));
    EXPECT_EQ(randomFloatInRange(2.0f, 2.0f), 2.0f); // consumes a draw all the same
    oracle();
    EXPECT_EQ(randomFloatInRange(10.0f, 20.0f), 10.0f * canonicalFromDraw(oracle()) + 10.0f);
    EXPECT_EQ(randomInt(), static_cast<int>(oracle() & 0x7FFFFFFFu));
}

TEST_F(RandomTest, FloatRangesIncludeLoButNeverHi)
{
    struct Case {
        float lo, hi;
    };
    // (1, 2) and (100, 101): the largest canonical value rounds the sum up to hi unless it is held back.
    for (const Case c : { Case { 0.0f, 1.0f }, Case { 1.0f, 2.0f }, Case { 100.0f, 101.0f }, Case { 0.0f, -16.0f } }) {
        seedRandom(1);
        for (int i = 0; i < 20000; ++i) {
            const float value = randomFloatInRange(c.lo, c.hi);
            ASSERT_NE(value, c.hi) << c.lo << ".." << c.hi;
            ASSERT_GE(value, std::min(c.lo, c.hi));
            ASSERT_LE(value, std::max(c.lo, c.hi));
        }
    }
    // A seed whose first draw is one of the 128 that round to 1: the sum 1 + canonical would round to 2.
    const uint32_t topSeed = 14784396u;
    ASSERT_GE(std::mt19937(topSeed)(), 4294967295u - 127u);
    seedRandom(topSeed);
    EXPECT_EQ(randomFloatInRange(1.0f, 2.0f), std::nextafter(2.0f, 1.0f));
}

TEST_F(RandomTest, ReseedReproducesWhileAnotherThreadDraws)
{
    std::atomic<bool> stop { false };
    std::atomic<int> otherDraws { 0 };
    std::thread other([&] {
        while (!stop.load()) {
            randomInt();
            randomFloat();
            seedRandom(static_cast<uint32_t>(otherDraws.fetch_add(1))); // even reseeds stay on that thread
        }
    });
    while (otherDraws.load() < 100)
        std::this_thread::yield();

    std::vector<int> first, second;
    seedRandom(42);
    for (int i = 0; i < 5000; ++i)
        first.push_back(randomIntInRange(0, 1000));
    seedRandom(42);
    for (int i = 0; i < 5000; ++i)
        second.push_back(randomIntInRange(0, 1000));
    stop = true;
    other.join();

    EXPECT_EQ(first, second);
    std::mt19937 oracle(42);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(first[i], static_cast<int>(oracle() & 0x7FFFFFFFu) % 1001) << "draw " << i;
}

TEST_F(RandomTest, DrawingBetweenReseedAndUseChangesTheResult)
{
    seedRandom(7);
    const int direct = randomInt();
    seedRandom(7);
    randomInt();
    EXPECT_NE(randomInt(), direct);
}

} // namespace

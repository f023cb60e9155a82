#include "support/PinnedInputs.h"

#include "base/Random.h"

#include <gtest/gtest.h>

namespace pinned_inputs {

namespace {

class PinningListener : public testing::EmptyTestEventListener {
public:
    explicit PinningListener(bool reseed)
        : reseed_(reseed)
    {
    }
    void OnTestStart(const testing::TestInfo&) override
    {
        Calendar::pin(TEST_DATE);
        // The seed a thread's generator starts from before its first draw.
        if (reseed_)
            seedRandom(5489u);
    }

private:
    bool reseed_;
};

} // namespace

void pinBeforeEveryTest(bool reseed)
{
    Calendar::pin(TEST_DATE);
    testing::UnitTest::GetInstance()->listeners().Append(new PinningListener(reseed));
}

} // namespace pinned_inputs

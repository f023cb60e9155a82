#include "support/PinnedInputs.h"

#include "base/Random.h"

#include <gtest/gtest.h>

namespace pinned_inputs {

namespace {

class PinningListener : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        Calendar::pin(TEST_DATE);
        // The seed a thread's generator starts from before its first draw.
        seedRandom(5489u);
    }
};

} // namespace

void pinBeforeEveryTest()
{
    Calendar::pin(TEST_DATE);
    testing::UnitTest::GetInstance()->listeners().Append(new PinningListener);
}

} // namespace pinned_inputs

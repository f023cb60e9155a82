// The entry function of the headless test program.
#include "support/PinnedInputs.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    pinned_inputs::pinBeforeEveryTest(true);
    return RUN_ALL_TESTS();
}

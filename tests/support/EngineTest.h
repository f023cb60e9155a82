#pragma once

#include "game/GameEngine.h"
#include "support/TempFolderTest.h"

#include <cstdint>
#include <memory>

// A real engine in its own temporary folder: the kind table registered, fresh statistics and unlock table, the
// thread's generator seeded, and the tutorial already declined, so that a floor-type level change builds a floor
// (the tutorial has tests of its own).
class EngineTest : public TempFolderTest {
protected:
    explicit EngineTest(std::uint32_t seed = 7)
        : seed_(seed)
    {
    }
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<GameEngine> engine;

private:
    std::uint32_t seed_;
};

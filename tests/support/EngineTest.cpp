/*
 * Registers the process-wide tables once per suite and gives each test a fresh engine.
 */
#include "support/EngineTest.h"

#include "base/Random.h"
#include "entity/Entity.h"
#include "game/Kinds.h"
#include "progression/Stats.h"

void EngineTest::SetUpTestSuite()
{
    Entity::initEntityStringIdentifiers();
    registerGameKinds();
}

void EngineTest::SetUp()
{
    TempFolderTest::SetUp();
    Stats::reset();
    Stats::buildUnlockTable();
    // Seeded before the engine is built, so that numbers drawn during construction repeat too.
    seedRandom(seed_);
    engine = std::make_unique<GameEngine>();
    engine->tutorialDeclined = true;
}

void EngineTest::TearDown()
{
    engine.reset();
    Stats::reset();
    TempFolderTest::TearDown();
}

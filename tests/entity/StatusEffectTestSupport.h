#pragma once

#include "support/LeaveWorld.h"
#include "EntityTestSupport.h"
#include "base/Random.h"
#include "entity/StatusEffect.h"
#include "entity/Unit.h"
#include "level/Level.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A floor of 10 x 8 tiles with its entity list; the units of a test enter it through Level::addEntity. A test
// starts without the combat makers, and the ones the game installed are put back after it.
class StatusEffectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        seedRandom(7);
        gameIceEncaser = Unit::setIceEncaser(nullptr);
        gameArcMaker = Unit::setArcMaker(nullptr);
        level = std::make_unique<Level>(1, 1, 10, 8, 0);
        level->setEntities(&entities);
    }

    void TearDown() override
    {
        Unit::setIceEncaser(std::move(gameIceEncaser));
        Unit::setArcMaker(std::move(gameArcMaker));
        leaveWorld(entities);
    }

    template <class T, class... Args> std::shared_ptr<T> add(Args&&... args)
    {
        auto unit = std::make_shared<T>(std::forward<Args>(args)...);
        std::shared_ptr<Entity> base = unit;
        level->addEntity(base);
        return unit;
    }

    // The kinds in the unit's list, in order.
    static std::vector<int> kindsOf(const Unit& unit)
    {
        std::vector<int> kinds;
        for (const auto& effect : unit.statusEffects)
            kinds.push_back(effect->type);
        return kinds;
    }

    // Ends every effect and runs passes until the list is empty (end actions may add follow-on effects).
    static void clearEffects(Unit& unit)
    {
        for (int pass = 0; pass < 10 && !unit.statusEffects.empty(); ++pass) {
            for (std::size_t i = 0; i < unit.statusEffects.size(); ++i)
                unit.statusEffects[i]->startOrEndEffect(false);
            unit.updateStatusEffects();
        }
    }

    EntityList entities;
    std::unique_ptr<Level> level;
    Unit::IceEncaser gameIceEncaser;
    Unit::ArcMaker gameArcMaker;
};

#pragma once

#include "base/Log.h"
#include "combat/AttackScriptDatabase.h"
#include "entity/Monster.h"
#include "items/ItemWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Creatures in a level of the test's own with real players, the run's item generator and the game's attack
// scripts, stepped the way the engine steps a floor: the entity pass, then the level's own step (paths and
// targets).
class CaveFloorTest : public ItemWorldTest {
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        AttackScriptDatabase::clear();
        std::filesystem::copy_file(std::filesystem::path(TARNVEL_RUN_DIR) / "attacks.json", folder / "attacks.json");
        AttackScriptDatabase::loadScripts();
        keptLevel = Log::reportingLevel;
        Log::reportingLevel = L_DEBUG;
    }
    void TearDown() override
    {
        Log::reportingLevel = keptLevel;
        ItemWorldTest::TearDown();
        AttackScriptDatabase::clear();
    }
    // Makes the kind through the kind table (as a room or the generator would) at (px, py) and adds it.
    template <class T>
    std::shared_ptr<T> spawn(EntityType type, float px, float py, std::vector<std::int32_t> args = {})
    {
        std::shared_ptr<Entity> made = Entity::spawnEntity(type, args);
        EXPECT_TRUE(made) << "the kind table makes the creature";
        if (!made)
            return nullptr;
        made->x = px;
        made->y = py;
        level->addEntity(made);
        return std::dynamic_pointer_cast<T>(made);
    }
    // One game step: the entity pass, then the level.
    void gameStep()
    {
        pass();
        level->step(nullptr);
    }
    void gameSteps(int n)
    {
        for (int i = 0; i < n; ++i)
            gameStep();
    }
    int countOfType(EntityType type, std::int32_t itemType = -1) const
    {
        int n = 0;
        for (const auto& e : entities) {
            if (e && !e->dead && e->type == type && (itemType < 0 || e->getItemType() == itemType))
                ++n;
        }
        return n;
    }
    // A client's copy of the creature, made the way the network factory makes one, fed the state.
    template <class T> std::shared_ptr<T> clientCopy(EntityType type, const EntityState& state)
    {
        auto copy = std::dynamic_pointer_cast<T>(Entity::spawnEntity(type, {}));
        EXPECT_TRUE(copy);
        std::shared_ptr<Entity> added = copy;
        level->addEntity(added);
        copy->isClientSide = true;
        copy->networked = true;
        copy->setEntityState(state);
        return copy;
    }

    // The sounds the level plays from now on, recorded by name.
    void recordSounds()
    {
        level->makeSoundEvent = [this](const std::string& name, sf::Vector2f, std::uint8_t) {
            sounds.push_back(name);
            return std::shared_ptr<Entity>();
        };
    }
    // How often the sound of the name was recorded.
    int soundsPlayed(const std::string& name) const
    {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), name));
    }
    // Whether the entity is in the level's list.
    bool inLevel(const std::shared_ptr<Entity>& entity) const
    {
        return std::find(entities.begin(), entities.end(), entity) != entities.end();
    }

    std::vector<std::string> sounds;
    int keptLevel = L_DEBUG4;
};

#pragma once

#include "character/Affinity.h"
#include "character/PetDog.h"
#include "combat/AttackScriptDatabase.h"
#include "game/Kinds.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "player/PlayerSetup.h"
#include "player/PlayerTestSupport.h"
#include "support/TempFolderTest.h"

#include <filesystem>
#include <memory>
#include <vector>

// A ranger made as a new character is, in an open room whose player slots hold it, with the game's attack file
// loaded (the dog's bite and lunge are real weapons) and the run's item generator. Its dog comes with its level
// entry; nextFloor() takes the party to a new room the way the engine changes floors.
class DogOwnerWorld : public TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        AttackScriptDatabase::clear();
        std::filesystem::copy_file(std::filesystem::path(TARNVEL_RUN_DIR) / "attacks.json", folder / "attacks.json");
        AttackScriptDatabase::loadScripts();
        world = makeWorld();
    }
    void TearDown() override
    {
        owner.reset();
        world.reset();
        AttackScriptDatabase::clear();
        TempFolderTest::TearDown();
    }

    // A room whose player slots are `slots`.
    std::unique_ptr<PlayerWorld> makeWorld()
    {
        slots.clear();
        auto made = std::make_unique<PlayerWorld>(OPEN_ROOM);
        bindSlots(*made->level);
        return made;
    }
    void bindSlots(Level& into)
    {
        into.itemGenerator = &generator;
        into.players = { [this] { return slots.size(); },
            [this](std::size_t i) { return std::static_pointer_cast<Unit>(slots.at(i)); } };
    }

    // A ranger of the background and colour variant in the next slot; its dog stands on its centre.
    std::shared_ptr<Player> addRanger(std::uint8_t background = 0, std::int32_t palette = 0)
    {
        owner = std::make_shared<Player>(world->level.get(), 48.f, 64.f, CLASS_RANGER, palette);
        owner->playerIndex = static_cast<std::uint8_t>(slots.size());
        slots.push_back(owner);
        placeNewPlayer(world->level.get(), owner, background);
        return owner;
    }
    PetDog& dog() const { return *owner->petDog; }

    // The engine's change of floor: everything leaves the old room, what goes with the party enters a new one.
    void nextFloor()
    {
        EntityList& list = world->entities;
        for (std::size_t i = 0; i < list.size();) {
            const std::shared_ptr<Entity> entity = list[i];
            const bool persists = entity && entity->persistsAcrossLevels();
            if (entity)
                entity->setLevel(nullptr);
            if (persists) {
                ++i;
                continue;
            }
            if (entity)
                entity->clearEntityListMark();
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
        std::unique_ptr<Level> next = makeTileLevel(OPEN_ROOM);
        bindSlots(*next);
        next->setEntities(&list);
        world->level = std::move(next);
    }

    // A new item of the kind in the room, picked up quietly by the owner.
    std::shared_ptr<Item> give(std::int32_t itemType)
    {
        auto item = std::make_shared<Item>(world->level.get(), 40.f, 40.f, itemType, 1);
        std::shared_ptr<Entity> entity = item;
        world->level->addEntity(entity);
        EXPECT_TRUE(owner->inventory.pickUp(item, true, false, -1, -1)) << itemType;
        return item;
    }
    // Raises one of the owner's pet trees by `levels`, as spending points on it does.
    void raiseTree(std::int32_t type, int levels)
    {
        Affinity* tree = owner->findAffinity(type, 0);
        ASSERT_NE(tree, nullptr) << type;
        for (int i = 0; i < levels; ++i)
            owner->levelUpAffinity(*tree);
    }

    ItemGenerator generator { 7 };
    std::vector<std::shared_ptr<Player>> slots;
    std::unique_ptr<PlayerWorld> world;
    std::shared_ptr<Player> owner;
};

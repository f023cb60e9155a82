#pragma once

#include "entity/EntityFactory.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "items/ItemKinds.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "support/TempFolderTest.h"

#include <memory>

// Items made through the game's own item kind line, in a small level with a floor and the run's item generator.
// The kind line the test found is put back afterwards.
class ItemLevelTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        saved = EntityFactory::getKind(EntityType::ITEM);
        registerItemKinds();
        level = makeTileLevel({ "..........", "..........", "##########" });
        level->setEntities(&list);
        level->itemGenerator = &generator;
    }
    void TearDown() override
    {
        for (const auto& e : list)
            e->setLevel(nullptr);
        list.clear();
        EntityFactory::registerKind(EntityType::ITEM, saved);
        TempFolderTest::TearDown();
    }

    // An item of the kind made and placed the way the game drops one.
    std::shared_ptr<Item> spawn(std::int32_t itemType)
    {
        return std::dynamic_pointer_cast<Item>(level->spawnItem(itemType, 16.f, 8.f));
    }

    EntityFactory::KindLine saved;
    ItemGenerator generator { 7 };
    EntityList list;
    std::unique_ptr<Level> level;
};

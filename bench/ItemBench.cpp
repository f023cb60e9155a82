#include "base/Random.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "items/Item.h"
#include "level/Level.h"
#include "resources/AssetCatalogue.h"
#include "resources/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/Window/Context.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// 500 free items of several kinds lying on the floors of a 4 x 2-room level: one entity pass (every item's step
// with its tile step, then the collision pass), and, when a display is there, their pictures and their icons
// drawn into an off-screen target with the generated item sheets. Items are items stepped or drawn.

namespace {

constexpr int ITEM_COUNT = 500;
constexpr std::int32_t KINDS[] = { 6, 34, 45, 93, 123, 206, 217 };

struct ItemFloor {
    std::unique_ptr<Level> level = std::make_unique<Level>(4, 2, 40, 30, 0);
    EntityList entities;
    bvhTree tree;
    std::vector<std::shared_ptr<Item>> items;

    ItemFloor()
    {
        // A floor at the bottom of every room row.
        for (int tx = 0; tx < level->width; ++tx) {
            level->getTile(tx, 29)->type = Tile::SOLID;
            level->getTile(tx, 59)->type = Tile::SOLID;
        }
        level->generateAllCollisionFlags();
        level->setEntities(&entities);
        seedRandom(2024);
        const float w = static_cast<float>(level->width) * 16.f;
        for (int i = 0; i < ITEM_COUNT; ++i) {
            const float px = randomFloatInRange(16.f, w - 32.f);
            const float py = i % 2 == 0 ? 29.f * 16.f - 7.f : 59.f * 16.f - 7.f;
            auto item = std::make_shared<Item>(level.get(), px, py, KINDS[i % std::size(KINDS)], 1);
            std::shared_ptr<Entity> entity = item;
            level->addEntity(entity);
            item->drawScale = 1.f;
            items.push_back(item);
        }
        pass();
    }
    ~ItemFloor()
    {
        for (const std::shared_ptr<Entity>& entity : entities) {
            entity->setLevel(nullptr);
            entity->clearEntityListMark();
        }
    }
    void pass()
    {
        EntityHandler::step(entities, tree, false);
        EntityHandler::collide(entities, tree, {}, false);
    }
};

void BM_ItemPass(benchmark::State& state)
{
    ItemFloor floor;
    for (auto _ : state)
        floor.pass();
    state.SetItemsProcessed(state.iterations() * ITEM_COUNT);
}
BENCHMARK(BM_ItemPass)->Unit(benchmark::kMicrosecond);

// Rebuilding the tooltip of an identified weapon with three attributes, of a wand and of a potion, as an
// identification, a curse change or a charge used rebuilds it.
void BM_TooltipRebuild(benchmark::State& state)
{
    ItemFloor floor;
    auto sword = std::make_shared<Item>(floor.level.get(), 32.f, 32.f, 51, 1);
    for (std::int32_t type : { 1, 5, 90 })
        sword->addAttribute(ItemAttribute::make(2.f, type));
    const std::shared_ptr<Item> rebuilt[] = { sword, std::make_shared<Item>(floor.level.get(), 32.f, 32.f, 68, 1),
        std::make_shared<Item>(floor.level.get(), 32.f, 32.f, 6, 1) };
    for (auto _ : state)
        for (const auto& item : rebuilt)
            item->refreshDescription();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(rebuilt)));
}
BENCHMARK(BM_TooltipRebuild)->Unit(benchmark::kMicrosecond);

// The generated item sheets from the build's run folder, loaded as the game loads them, and an off-screen target.
struct DrawScene {
    std::filesystem::path folder;
    std::filesystem::path previous;
    std::unique_ptr<ItemFloor> floor;
    sf::RenderTexture target;
    void (*finish)() = nullptr;
    bool ready = false;

    DrawScene()
    {
        previous = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path() / ("tarnvel-itembench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::error_code failed;
        std::filesystem::create_directory_symlink(
            std::filesystem::path(TARNVEL_RUN_DIR) / "gfx", folder / "gfx", failed);
        if (failed)
            return;
        std::filesystem::current_path(folder);
        std::vector<AssetTask> tasks;
        for (const char* sheet : { "items/items.png", "items/items-weapons.png", "items/items-armor.png" })
            tasks.push_back(AssetTask { ResourceTask::IMAGE_WITH_OUTLINE, sheet, "", 0.f, 1.f });
        ResourceManager::initializeWithTasks(tasks, false, false, false);
        if (!target.create(640, 360))
            return;
        finish = reinterpret_cast<void (*)()>(sf::Context::getFunction("glFinish"));
        // Made after the sheets are there, so that the items' pictures find them.
        floor = std::make_unique<ItemFloor>();
        ready = true;
    }
    ~DrawScene()
    {
        floor.reset();
        ResourceManager::cleanUp();
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

DrawScene& drawScene()
{
    static DrawScene scene;
    return scene;
}

void BM_ItemDraw(benchmark::State& state)
{
    DrawScene& scene = drawScene();
    if (!scene.ready) {
        state.SkipWithError("the item sheets or the off-screen target could not be made");
        return;
    }
    const bool icons = state.range(0) != 0;
    // Pictures in level coordinates, the whole level in view; icons in screen pixels.
    scene.target.setView(icons ? scene.target.getDefaultView() : sf::View(sf::FloatRect(0.f, 0.f, 2560.f, 960.f)));
    for (auto _ : state) {
        scene.target.clear();
        int i = 0;
        for (const std::shared_ptr<Item>& item : scene.floor->items) {
            if (icons) {
                const float x = static_cast<float>((i % 35) * 18);
                const float y = static_cast<float>((i / 35) * 18 % 360);
                item->drawIcon(scene.target, x, y, 255, true);
            } else {
                item->draw(scene.target);
            }
            ++i;
        }
        if (scene.finish != nullptr)
            scene.finish();
    }
    state.SetItemsProcessed(state.iterations() * ITEM_COUNT);
}

const bool registered = [] {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return false;
    benchmark::RegisterBenchmark("BM_ItemDraw/Pictures", BM_ItemDraw)
        ->Arg(0)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_ItemDraw/Icons", BM_ItemDraw)
        ->Arg(1)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    return true;
}();

} // namespace

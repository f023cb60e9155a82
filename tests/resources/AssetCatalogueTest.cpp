/*
 * Pins down the task lists the game loads its assets from: how many tasks of each type they hold,
 * the order of tasks that rely on a neighbour, and the parameters they carry. The tests build
 * their lists afresh from the catalogue's functions, so they share no state and can run in any
 * order. The last test fills a ResourceArchive from the catalogue and compares its totals with the
 * same figures. Adding or removing an asset therefore means changing totals in several tests
 * together.
 */
#include "resources/AssetCatalogue.h"
#include "resources/ResourceArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using namespace AssetCatalogue;

// A type without tasks gets no key, so comparing the whole map also proves that no other type is
// present, and at() throws for a missing type instead of reading it as zero.
std::map<int, int> countByType(const std::vector<AssetTask>& tasks)
{
    std::map<int, int> counts;
    for (const AssetTask& task : tasks)
        ++counts[task.type];
    return counts;
}

// Bitmap-font, post-processing and repeated-texture tasks give false, because they refer to an
// image by name and rely on another task to queue it.
bool isImageTask(const AssetTask& task)
{
    return task.type == TASK_IMAGE_WITH_MASK || task.type == TASK_IMAGE_WITH_OUTLINE
        || task.type == TASK_IMAGE_WITH_MASK_AND_OUTLINE;
}

size_t indexOf(const std::vector<AssetTask>& tasks, const std::string& name, int type)
{
    for (size_t i = 0; i < tasks.size(); ++i)
        if (tasks[i].name == name && tasks[i].type == type)
            return i;
    return tasks.size();
}

TEST(AssetCatalogueTest, ListsHoldTheirCounts)
{
    const auto audio = audioTasks();
    EXPECT_EQ(audio.size(), 307u);
    EXPECT_EQ(countByType(audio),
        (std::map<int, int> {
            { TASK_SOUND, 272 }, { TASK_MUSIC, 32 }, { TASK_MUSIC_CHAIN, 1 }, { TASK_SOUND_ATTENUATION, 2 } }));

    const auto textures = textureTasks();
    EXPECT_EQ(textures.size(), 2417u);
    const auto byType = countByType(textures);
    // 724 listed images, 40 damsel sheets, 1384 class and pet sheets and 247 flag icons.
    EXPECT_EQ(byType.at(TASK_IMAGE_WITH_MASK) + byType.at(TASK_IMAGE_WITH_OUTLINE)
            + byType.at(TASK_IMAGE_WITH_MASK_AND_OUTLINE),
        724 + 40 + 1384 + 247);
    EXPECT_EQ(byType.at(TASK_BITMAP_FONT) + byType.at(TASK_BITMAP_FONT_OUTLINED), 3);
    EXPECT_EQ(byType.at(TASK_POST_PROCESSING), 8);
    // 2395 images, 3 fonts, 8 post-processing and 11 repeated textures make up all 2417 tasks, so
    // a task of another type cannot go unnoticed.
    EXPECT_EQ(byType.at(TASK_REPEATED_TEXTURE), 11);

    EXPECT_EQ(classSpriteTasks("classes/knight/1/").size(), 55u);
    EXPECT_EQ(flagIconTasks().size(), 247u);
    EXPECT_EQ(vectorFontTasks().size(), 2u);

    size_t classAndPet = 0, damsel = 0;
    for (const AssetTask& task : textures) {
        // Each comparison adds 0 or 1. The locked portrait shares the prefix but is not one of the
        // class or pet sheets, so it is left out.
        classAndPet += task.name.starts_with("classes/") && task.name != "classes/portrait_locked.png";
        damsel += task.name.starts_with("damsel/");
    }
    // 4 * (330 + 2 + 14) = 1384, the figure used in the image sum above; 55 is the size of one
    // classSpriteTasks list.
    EXPECT_EQ(classAndPet, 4u * (6 * 55 + 2 + 14));
    EXPECT_EQ(damsel, 40u);
}

TEST(AssetCatalogueTest, StartUpQueuesHoldTheirCounts)
{
    // How the resource manager sorts the tasks into its three queues, with the two fonts and the four
    // database tasks that start-up adds.
    int graphics = 4 + static_cast<int>(vectorFontTasks().size()), sound = 0, post = 0;
    auto sort = [&](const std::vector<AssetTask>& tasks) {
        for (const AssetTask& task : tasks) {
            switch (task.type) {
            case TASK_POST_PROCESSING:
            case TASK_REPEATED_TEXTURE:
            case TASK_MUSIC_CHAIN:
            case TASK_BITMAP_FONT:
            case TASK_BITMAP_FONT_OUTLINED:
                ++post;
                break;
            case TASK_SOUND:
            case TASK_MUSIC:
                ++sound;
                break;
            // Images and the two sound attenuations both end up here, which gives 4 + 2 + 2395 + 2
            // = 2403.
            default:
                ++graphics;
            }
        }
    };
    sort(audioTasks());
    sort(textureTasks());
    EXPECT_EQ(graphics, 2403);
    EXPECT_EQ(sound, 304);
    EXPECT_EQ(post, 23);
    EXPECT_EQ(graphics + sound + post, 2730);
}

TEST(AssetCatalogueTest, OrderAndParametersAsLoadingExpectsThem)
{
    const auto audio = audioTasks();
    EXPECT_EQ(audio.front().name, "title_theme.ogg");
    EXPECT_FLOAT_EQ(audio.front().param1, 46.085f);
    const size_t drums = indexOf(audio, "tower_theme_drums.ogg", TASK_MUSIC);
    // Guards the read of the next element, and also fails when the drums are not found, since
    // indexOf then returns the size.
    ASSERT_LT(drums + 1, audio.size());
    EXPECT_EQ(audio[drums + 1].type, TASK_MUSIC_CHAIN);
    EXPECT_EQ(audio[drums + 1].name, "tower_theme.ogg");
    EXPECT_EQ(audio[drums + 1].name2, "tower_theme_drums.ogg");
    const size_t transform = indexOf(audio, "enemy/actFinal/transform2.wav", TASK_SOUND);
    ASSERT_LT(transform + 2, audio.size());
    EXPECT_EQ(audio[transform + 1].name, "enemy/act4/thundergod_storm_loop.wav");
    EXPECT_EQ(audio[transform + 2].name, "enemy/act4/brood_demon_dive.wav");
    EXPECT_FLOAT_EQ(audio[transform + 1].param1, 0.5f);
    // Both attenuated sounds are queued as sounds themselves.
    EXPECT_LT(indexOf(audio, "enemy/act4/thundergod_storm_loop.wav", TASK_SOUND), audio.size());
    EXPECT_LT(indexOf(audio, "enemy/act4/brood_demon_dive.wav", TASK_SOUND), audio.size());

    const AssetTask& bok = audio[indexOf(audio, "enemy/misc/chicken_bok.wav", TASK_SOUND)];
    EXPECT_FLOAT_EQ(bok.param1, 0.1f);
    EXPECT_FLOAT_EQ(bok.param2, 0.65f);
    const AssetTask& plain = audio[indexOf(audio, "menu/cancel1.wav", TASK_SOUND)];
    EXPECT_FLOAT_EQ(plain.param1, 0.0f);
    EXPECT_FLOAT_EQ(plain.param2, 1.0f);

    const auto textures = textureTasks();
    EXPECT_EQ(textures.front().name, "gui/loading.png");
    EXPECT_EQ(textures.front().type, TASK_IMAGE_WITH_MASK);
    // Two seams of the list are fixed here: damsel sheets follow the hay padding directly, and
    // class sheets follow the slash effect. An image inserted at either seam breaks these checks.
    const size_t hay = indexOf(textures, "traps/hay_padding.png", TASK_IMAGE_WITH_MASK);
    EXPECT_EQ(textures[hay + 1].name, "damsel/fairy/caged.png");
    const size_t slash = indexOf(textures, "fx/slash.png", TASK_IMAGE_WITH_MASK);
    EXPECT_EQ(textures[slash + 1].name, "classes/knight/1/portrait_small.png");
    EXPECT_EQ(textures[slash + 1].type, TASK_IMAGE_WITH_OUTLINE);
    EXPECT_EQ(textures[indexOf(textures, "classes/rogue/3/walk.png", TASK_IMAGE_WITH_MASK_AND_OUTLINE)].name,
        "classes/rogue/3/walk.png");
    EXPECT_EQ(textures[indexOf(textures, "items/items-weapons.png", TASK_IMAGE_WITH_MASK_AND_OUTLINE)].name,
        "items/items-weapons.png");
    EXPECT_EQ(textures[indexOf(textures, "monster/shadow-knight/die.png", TASK_IMAGE_WITH_MASK_AND_OUTLINE)].name,
        "monster/shadow-knight/die.png");

    // The listed images end with the three bitmap-font images, followed by their font tasks.
    const size_t font1 = indexOf(textures, "font/font1.png", TASK_BITMAP_FONT);
    // The index is unsigned, so taking 3 from a smaller one would wrap round to a huge value. The
    // expected layout is images at font1 - 3 to font1 - 1, font tasks at font1 to font1 + 2, and
    // the first flag icon at font1 + 3.
    ASSERT_GE(font1, 3u);
    EXPECT_EQ(textures[font1 - 3].name, "font/font1.png");
    EXPECT_EQ(textures[font1 - 1].name, "font/font_small_outlined.png");
    EXPECT_EQ(textures[font1 + 2].type, TASK_BITMAP_FONT_OUTLINED);
    EXPECT_EQ(textures[font1 + 3].name, "gui/flag_icons/png/ad.png");
    EXPECT_EQ(textures.back().name, "monster/last_boss/environment/rift-edge.png");
    EXPECT_EQ(textures.back().type, TASK_REPEATED_TEXTURE);

    const auto slider = textures[indexOf(textures, "gui/gui_slider.png", TASK_POST_PROCESSING)];
    EXPECT_FLOAT_EQ(slider.param1, 8.0f);
    EXPECT_FLOAT_EQ(slider.param2, 16.0f);
}

TEST(AssetCatalogueTest, EveryImageUsedByALaterTaskIsQueuedAsAnImage)
{
    const auto textures = textureTasks();
    for (size_t i = 0; i < textures.size(); ++i) {
        const AssetTask& task = textures[i];
        if (isImageTask(task))
            continue;
        // The search stops before position i, so an image queued after the task that uses it does
        // not count. Any of the three image types will do.
        bool earlier = std::any_of(textures.begin(), textures.begin() + static_cast<std::ptrdiff_t>(i),
            [&](const AssetTask& image) { return isImageTask(image) && image.name == task.name; });
        EXPECT_TRUE(earlier) << task.name << " (type " << task.type << ")";
    }
}

TEST(AssetCatalogueTest, OnlyTwoImagesAreQueuedTwice)
{
    std::map<std::string, int> seen;
    for (const AssetTask& task : textureTasks())
        if (isImageTask(task))
            ++seen[task.name];
    std::set<std::string> twice;
    for (const auto& [name, count] : seen) {
        // An image queued three times never enters the set below, so for a new name this is the
        // check that reports it.
        EXPECT_LE(count, 2) << name;
        if (count == 2)
            twice.insert(name);
    }
    EXPECT_EQ(twice,
        (std::set<std::string> {
            "monster/last_boss/environment/environment_death_angels.png", "doodads/healing_station.png" }));
}

TEST(AssetCatalogueTest, ClassSheetsCarryTheirRenditions)
{
    for (const AssetTask& task : classSpriteTasks("classes/mage/2/")) {
        EXPECT_TRUE(task.name.starts_with("classes/mage/2/")) << task.name;
        // The slash is part of the match, so a file whose longer name merely ends in "walk.png" is
        // not taken for the walk sheet.
        const bool both = task.name.ends_with("/stand.png") || task.name.ends_with("/bonfire_sit.png")
            || task.name.ends_with("/walk.png");
        EXPECT_EQ(task.type, both ? TASK_IMAGE_WITH_MASK_AND_OUTLINE : TASK_IMAGE_WITH_OUTLINE) << task.name;
    }
}

TEST(AssetCatalogueTest, ArchiveListNamesEveryFileOnceWithItsCategory)
{
    ResourceArchive archive;
    const int added = addCatalogueAssets(archive);
    // Unique images (two are queued twice), sounds, music tracks, the two vector fonts and the shader.
    EXPECT_EQ(added, (724 + 40 + 1384 + 247 - 2) + 272 + 32 + 2 + 1);
    ASSERT_EQ(archive.getAssets().size(), static_cast<size_t>(added));

    std::map<int32_t, int> byCategory;
    std::set<std::string> names;
    for (const auto& asset : archive.getAssets()) {
        ++byCategory[asset.category];
        // Uniqueness is judged on prefix plus name. Sounds and music tracks share "sfx/", so a
        // track named like a sound would collide, and insert then reports false.
        EXPECT_TRUE(names.insert(ResourceArchive::categoryPrefix(asset.category) + asset.name).second) << asset.name;
    }
    // The 2395 queued images less the two repeats. The [] operator yields 0 for an absent
    // category, so a missing one shows up as a failed comparison.
    EXPECT_EQ(byCategory[CATEGORY_IMAGE], 2393);
    EXPECT_EQ(byCategory[CATEGORY_SOUND], 272);
    EXPECT_EQ(byCategory[CATEGORY_MUSIC], 32);
    EXPECT_EQ(byCategory[CATEGORY_FONT], 2);
    EXPECT_EQ(byCategory[CATEGORY_SHADER], 1);
    EXPECT_TRUE(names.count("gfx/gui/loading.png"));
    EXPECT_TRUE(names.count("sfx/title_theme.ogg"));
    EXPECT_TRUE(names.count("sfx/menu/move1.wav"));
    EXPECT_TRUE(names.count("gfx/font/NotoSansCJKkr-Regular.otf"));
    EXPECT_TRUE(names.count("gfx/shaders/postprocessing.frag"));
}

} // namespace

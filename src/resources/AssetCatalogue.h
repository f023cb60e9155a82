#pragma once

#include <string>
#include <vector>

class ResourceArchive;

// One start-up loading task: what the resource manager queues for an asset. Names are paths below the
// category folder ("monster/bat/bat.png" below "gfx/", "menu/move1.wav" below "sfx/").
struct AssetTask {
    int type = 0;
    std::string name;
    std::string name2; // the music chain's second track, a palette swap's sheet
    float param1 = 0.0f;
    float param2 = 1.0f;
};

// The fixed set of assets the game loads at start-up, in queue order. The lists are built into the program.
namespace AssetCatalogue {

// The task types the catalogue uses.
enum TaskType : int {
    TASK_FONT = 1, // param1 != 0: smooth
    TASK_IMAGE_WITH_MASK = 2,
    TASK_IMAGE_WITH_OUTLINE = 3,
    TASK_IMAGE_WITH_MASK_AND_OUTLINE = 4,
    TASK_POST_PROCESSING = 5, // param1, param2: two integers for the processing of the image
    TASK_REPEATED_TEXTURE = 7,
    TASK_SOUND = 8, // param1: pitch variation, param2: volume factor
    TASK_MUSIC = 9, // param1: loop start in seconds (0: none)
    TASK_MUSIC_CHAIN = 10, // name2 becomes the chained child of name
    TASK_SOUND_ATTENUATION = 11, // param1: attenuation override
    TASK_BITMAP_FONT = 12,
    TASK_BITMAP_FONT_OUTLINED = 13,
};

// The audio list: 32 music tracks, the one chain right after "tower_theme_drums.ogg", 272 sounds and,
// after "enemy/actFinal/transform2.wav", two attenuation overrides (307 tasks).
std::vector<AssetTask> audioTasks();
// The two vector fonts queued between the audio list and the texture list.
std::vector<AssetTask> vectorFontTasks();
// The texture list: 724 listed images with 40 damsel sheets and 1384 class and pet sheets inside them,
// 3 bitmap fonts, 247 flag icons, 8 post-processing entries and 11 repeated textures (2417 tasks).
std::vector<AssetTask> textureTasks();
// The 55 player sheets below one class folder (the folder ends with "/").
std::vector<AssetTask> classSpriteTasks(const std::string& folder);
// The 247 flag icons.
std::vector<AssetTask> flagIconTasks();
// The shaders the game loads on first use.
std::vector<std::string> shaderNames();

// Notes every image, sound, music track, font and shader of the catalogue in the archive's asset list, each
// name once with its category, so that the archive can be written from the loose files before anything was
// loaded. Returns the number of assets noted.
int addCatalogueAssets(ResourceArchive& archive);

} // namespace AssetCatalogue

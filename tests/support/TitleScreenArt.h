#pragma once

// What the title screen draws with, from the generated art of the run folder: the menu fonts, the button and
// selection sheets, the title and the layers of the intro scene behind it.
#include "resources/AssetCatalogue.h"
#include "resources/ResourceManager.h"

#include <string>
#include <vector>

inline std::vector<AssetTask> titleScreenArtTasks()
{
    const auto task = [](int type, std::string name) { return AssetTask { type, std::move(name), "", 0.0f, 1.0f }; };
    using Task = ResourceTask;
    std::vector<AssetTask> tasks { task(Task::FONT, "Tiny_04b.ttf"), task(Task::FONT, "NotoSansCJKkr-Regular.otf"),
        task(Task::IMAGE_WITH_MASK, "gui/gui_button_nine_slice.png"), task(Task::IMAGE_WITH_MASK, "generic_select.png"),
        task(Task::IMAGE_WITH_MASK, "grab_confirm.png"), task(Task::IMAGE_WITH_MASK, "gui/title.png") };
    for (const char* layer : { "sky", "sky_stars", "moon", "ground", "clouds", "mountains", "midground_treeline_1",
             "foreground_treeline", "caravan", "signpost", "entities/little_firefly", "entities/big_firefly" })
        tasks.push_back(task(Task::IMAGE_WITH_MASK, std::string("scenes/intro/") + layer + ".png"));
    return tasks;
}

#pragma once

// Sheets for the menus' widgets made by the test (buttons, selects, a slider, a check box, the selection and grab
// marks) and a system font under the game's font names, loaded as the game loads its own: the base of the window
// tests that draw menus without the built-in art. The test is skipped without a display.
#include "resources/ResourceManagerFixture.h"

#include "resources/ResourceManager.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

// A row of w x h cells, each filled with its look's colour inside a lighter rim; the rim is opaque, or as
// transparent as its look where rimKeepsAlpha.
inline sf::Image framedCells(unsigned w, unsigned h, const std::vector<sf::Color>& looks, bool rimKeepsAlpha = false)
{
    sf::Image image;
    image.create(w * static_cast<unsigned>(looks.size()), h, sf::Color::Transparent);
    for (unsigned i = 0; i < looks.size(); ++i)
        for (unsigned x = 0; x < w; ++x)
            for (unsigned y = 0; y < h; ++y) {
                const bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                const sf::Color c = looks[i];
                const sf::Color lighter(std::min(255, c.r + 80), std::min(255, c.g + 80), std::min(255, c.b + 80),
                    rimKeepsAlpha ? c.a : 255);
                image.setPixel(i * w + x, y, rim ? lighter : c);
            }
    return image;
}

// Nine size x size slices per look in one row, look after look: the corners and edges have a pale rim on their
// outer sides.
inline sf::Image nineSliceSheet(unsigned size, const std::vector<sf::Color>& looks)
{
    sf::Image image;
    image.create(size * 9 * static_cast<unsigned>(looks.size()), size, sf::Color::Transparent);
    for (unsigned look = 0; look < looks.size(); ++look)
        for (unsigned slice = 0; slice < 9; ++slice) {
            const unsigned col = slice % 3;
            const unsigned row = slice / 3;
            for (unsigned x = 0; x < size; ++x)
                for (unsigned y = 0; y < size; ++y) {
                    const bool rim = (col == 0 && x < 2) || (col == 2 && x >= size - 2) || (row == 0 && y < 2)
                        || (row == 2 && y >= size - 2);
                    image.setPixel((look * 9 + slice) * size + x, y, rim ? sf::Color(230, 210, 170) : looks[look]);
                }
        }
    return image;
}

class MenuSheetsFixture : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
    }

    // The fonts and the widgets' sheets written and loaded, the nine-slice sheets and the slider cut. The check
    // box's empty third cell has a transparent rim where checkboxRimKeepsAlpha; panelSlices adds the 16-pixel
    // slices of the panels.
    void loadMenuSheets(bool checkboxRimKeepsAlpha, bool panelSlices)
    {
        using Task = ResourceTask;
        ASSERT_NO_FATAL_FAILURE(writeMenuFonts());
        // Nine-slice sheets: nine 8 x 8 cells per look, looks one after the other.
        writeImage(
            "gfx/gui/gui_button_nine_slice.png", nineSliceSheet(8, { sf::Color(90, 60, 40), sf::Color(50, 35, 25) }));
        writeImage(
            "gfx/gui/gui_select_nine_slice.png", nineSliceSheet(8, { sf::Color(60, 90, 120), sf::Color(30, 40, 50) }));
        if (panelSlices)
            writeImage("gfx/gui/nine_slice.png", nineSliceSheet(16, { sf::Color(20, 20, 40) }));
        writeImage("gfx/gui/gui_slider.png",
            framedCells(8, 16,
                { sf::Color(80, 80, 80), sf::Color(80, 80, 80), sf::Color(80, 80, 80), sf::Color(200, 60, 60),
                    sf::Color(250, 120, 60) }));
        // Box, pressed box, and a tick that covers only the middle.
        sf::Image box = framedCells(
            16, 16, { sf::Color(40, 40, 40), sf::Color(20, 20, 20), sf::Color(0, 0, 0, 0) }, checkboxRimKeepsAlpha);
        for (unsigned x = 36; x < 44; ++x)
            for (unsigned y = 4; y < 12; ++y)
                box.setPixel(x, y, sf::Color(120, 230, 90));
        writeImage("gfx/gui/gui_checkbox.png", box);
        writeImage("gfx/generic_select.png", framedCells(18, 18, { sf::Color(250, 220, 40), sf::Color(250, 200, 40) }));
        writeImage("gfx/grab_confirm.png", framedCells(18, 18, { sf::Color(40, 220, 250) }));
        std::vector<AssetTask> tasks = { task(Task::FONT, "Tiny_04b.ttf"),
            task(Task::FONT, "NotoSansCJKkr-Regular.otf"), task(Task::IMAGE_WITH_MASK, "gui/gui_button_nine_slice.png"),
            task(Task::IMAGE_WITH_MASK, "gui/gui_select_nine_slice.png") };
        if (panelSlices)
            tasks.push_back(task(Task::IMAGE_WITH_MASK, "gui/nine_slice.png"));
        for (const char* sheet :
            { "gui/gui_slider.png", "gui/gui_checkbox.png", "generic_select.png", "grab_confirm.png" })
            tasks.push_back(task(Task::IMAGE_WITH_MASK, sheet));
        ResourceManager::initializeWithTasks(tasks, false, false, false);
        for (const auto& [name, w, h] :
            std::vector<std::tuple<std::string, int, int>> { { "gui/gui_button_nine_slice.png", 8, 8 },
                { "gui/gui_select_nine_slice.png", 8, 8 }, { "gui/gui_slider.png", 8, 16 } }) {
            ResourceManager::PostProcessingEntry entry { w, h };
            ASSERT_EQ(ResourceManager::processImage(name, entry, false), 0) << name;
        }
        ASSERT_NE(ResourceManager::getDefaultFont(), nullptr);
    }
};

// The window-test program keeps the GL driver that its windows use loaded until it ends (see GlDriver.h).
#include "support/GlDriver.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Context.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

bool contains(const std::vector<std::string>& modules, const std::string& module)
{
    return std::find(modules.begin(), modules.end(), module) != modules.end();
}

TEST(GlDriverWindowTest, EveryModuleThatDrawingLoadsWasFoundAtStartAndStaysMapped)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "needs a display";
    const std::vector<std::string>& kept = keptGlDriverModules();
    ASSERT_FALSE(kept.empty()) << "no GL driver was found at start";

    // While a render texture draws in a context of its own, every module mapped since the program started
    // is one that was kept: the driver it draws with is the one found at start. (A window would also load
    // the cursor and input libraries of the display, which hold no GL state.)
    {
        sf::Context context;
        sf::RenderTexture texture;
        ASSERT_TRUE(texture.create(16, 16));
        texture.clear(sf::Color::Red);
        texture.display();
        ASSERT_EQ(texture.getTexture().copyToImage().getPixel(3, 3), sf::Color::Red);
        const std::vector<std::string>& atStart = modulesMappedBeforeGl();
        for (const std::string& module : loadedModules()) {
            if (!std::binary_search(atStart.begin(), atStart.end(), module)) {
                EXPECT_TRUE(contains(kept, module)) << module << " was loaded for drawing but not kept";
            }
        }
    }

    // With no window left, every kept module is still mapped.
    const std::vector<std::string> now = loadedModules();
    for (const std::string& module : kept)
        EXPECT_TRUE(contains(now, module)) << module;
}

} // namespace

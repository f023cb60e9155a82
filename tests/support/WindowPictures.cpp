/*
 * Takes pictures of what a test drew and measures them. Both capture functions pass their picture
 * through saveScreenshot, which writes it only when an environment variable names a folder; golden
 * pictures do not depend on that. The measuring functions work on plain images and need no window.
 */
#include "support/WindowPictures.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

sf::Image windowPicture(sf::RenderWindow& window, const std::string& name)
{
    sf::Texture texture;
    // The texture has a fixed size, so the window must be no larger than 1280 by 720.
    EXPECT_TRUE(texture.create(1280, 720));
    // Reads the frame before display swaps the buffers, after which the back buffer's contents are
    // not defined.
    texture.update(window);
    window.display();
    const sf::Image image = texture.copyToImage();
    saveScreenshot(image, name);
    return image;
}

sf::Image texturePicture(sf::RenderTexture& target, const std::string& name)
{
    // The target's texture holds the finished drawing only after display.
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    saveScreenshot(image, name);
    return image;
}

void saveScreenshot(const sf::Image& image, const std::string& name)
{
    if (const char* dir = std::getenv("TARNVEL_SCREENSHOTS"); dir && *dir)
        image.saveToFile(std::string(dir) + "/" + name + ".png");
}

bool saveGoldenPicture(const sf::Image& image, const std::string& fileName)
{
    const std::filesystem::path out = std::filesystem::path(TARNVEL_RUN_DIR).parent_path() / "golden-out";
    std::filesystem::create_directories(out);
    return image.saveToFile((out / fileName).string());
}

// x1 and y1 are exclusive: 0 to 1280 covers 1280 columns. The area must lie inside the image, as
// getPixel does no bounds check.
int countPixels(const sf::Image& image, unsigned x0, unsigned y0, unsigned x1, unsigned y1,
    const std::function<bool(sf::Color)>& test)
{
    int n = 0;
    for (unsigned y = y0; y < y1; ++y)
        for (unsigned x = x0; x < x1; ++x)
            n += test(image.getPixel(x, y)) ? 1 : 0;
    return n;
}

int countPixels(const sf::Image& image, sf::IntRect area, const std::function<bool(sf::Color)>& test)
{
    int n = 0;
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x)
            n += test(image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y))) ? 1 : 0;
    return n;
}

float meanBrightness(const sf::Image& image, const sf::IntRect& box)
{
    const int width = static_cast<int>(image.getSize().x);
    const int height = static_cast<int>(image.getSize().y);
    double sum = 0.0;
    int n = 0;
    for (int x = std::max(box.left, 0); x < std::min(box.left + box.width, width); ++x)
        for (int y = std::max(box.top, 0); y < std::min(box.top + box.height, height); ++y) {
            const sf::Color c = image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
            // The channels are added, not averaged, so white counts as 765; a box wholly outside
            // the image adds nothing and gives 0.
            sum += c.r + c.g + c.b;
            ++n;
        }
    return n > 0 ? static_cast<float>(sum / n) : 0.f;
}

#pragma once

// The pictures the window tests take: a window's frame read back (and saved for a look), a picture saved beside
// the run folder, and pixels counted in a part of a picture.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>

#include <functional>
#include <string>

namespace sf {
class RenderTexture;
class RenderWindow;
} // namespace sf

// The 1280 x 720 frame drawn into the window, read back before it is shown; with TARNVEL_SCREENSHOTS naming a
// folder it is saved there as name.png.
sf::Image windowPicture(sf::RenderWindow& window, const std::string& name);
// The texture's frame shown and read back; with TARNVEL_SCREENSHOTS naming a folder it is saved there as name.png.
sf::Image texturePicture(sf::RenderTexture& target, const std::string& name);
// With TARNVEL_SCREENSHOTS naming a folder, saves the picture there as name.png for the developer to look at.
void saveScreenshot(const sf::Image& image, const std::string& name);
// Saves the picture into "golden-out" beside the run folder under the file name; whether it was written.
bool saveGoldenPicture(const sf::Image& image, const std::string& fileName);

// The pixels of the box from (x0, y0) up to (x1, y1), the ends left out, that pass the test.
int countPixels(const sf::Image& image, unsigned x0, unsigned y0, unsigned x1, unsigned y1,
    const std::function<bool(sf::Color)>& test);
// The pixels of the area that pass the test.
int countPixels(const sf::Image& image, sf::IntRect area, const std::function<bool(sf::Color)>& test);
// The mean brightness (red + green + blue, 0 to 765) of the part of the box inside the picture; 0 for none.
float meanBrightness(const sf::Image& image, const sf::IntRect& box);

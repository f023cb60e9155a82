#pragma once

#include <cstddef>

namespace sf {
class Image;
} // namespace sf

// Decodes an image file held in memory into the image's RGBA pixels. PNG files (every image the game ships)
// go through libspng, several times faster than the media library's own decoder; any other format goes to the
// media library. On failure the image is left as it was, and the caller logs the asset it was loading.
bool decodeImage(const void* data, std::size_t size, sf::Image& image);

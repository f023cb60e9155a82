#pragma once

#include <cstdint>
#include <string>

namespace sf {
class RenderTarget;
}

// The custom world browser as the online menu sees it: shown in place of the menu while the host picks the
// world to host. The editors' browser implements it.
class CustomWorldPicker {
public:
    virtual ~CustomWorldPicker() = default;
    // One step in hosting mode: 1 a world was chosen, 3 the pick was cancelled, anything else nothing yet.
    virtual int32_t stepHosting() = 0;
    virtual void draw(sf::RenderTarget& target) = 0;
    // The chosen world's "rooms.json", for the server to build its custom world from ("" when none).
    virtual std::string selectedWorldPath() const = 0;
};

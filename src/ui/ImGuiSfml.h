#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

class Sprite;
namespace sf {
class Event;
class RenderTexture;
class RenderWindow;
class Sprite;
class Texture;
class Time;
} // namespace sf

// Our binding of Dear ImGui to an SFML window: ImGui's own OpenGL2 renderer draws, and this feeds it the
// window's events, size, pointer and frame time. One window per process. Keyboard input uses ImGui's
// io.KeyMap / io.KeysDown arrays, indexed by SFML key codes.
namespace ImGuiSfml {

// Creates the ImGui context for the window and the OpenGL2 renderer (the window's context is made active).
// False when the renderer cannot start; every other call is then a no-op.
bool init(sf::RenderWindow& window);
// Feeds one window event: pointer, wheel, key and text events only while the window has focus; the focus
// events switch that.
void processEvent(const sf::Event& event);
// Starts a new ImGui frame: display size, frame time, pointer position and buttons.
void update(sf::RenderWindow& window, sf::Time dt);
// Draws the current frame's windows into the window, between the SFML drawing saved and restored around it.
// Nothing is drawn before the first update.
void render(sf::RenderWindow& window);
// Destroys the renderer and the context.
void shutdown();

// Whether ImGui has a window or a widget under the pointer (the game then leaves the wheel alone).
bool wantsMouse();

// Images in ImGui windows. ImGui draws them from the texture's GL handle when the frame is rendered, so the texture
// must live until then. A rectangle is in texture pixels; an empty one means the whole texture. The tint multiplies
// the image; a border is drawn when its colour is not fully transparent. A texture that has not been created yet
// keeps the place of the image and shows nothing.
void image(const sf::Texture& texture, sf::Vector2f size, sf::IntRect textureRect = sf::IntRect(),
    sf::Color tint = sf::Color::White, sf::Color border = sf::Color::Transparent);
// The sprite's texture rectangle.
void image(const sf::Sprite& sprite, sf::Vector2f size, sf::Color tint = sf::Color::White,
    sf::Color border = sf::Color::Transparent);
// The current frame of one of the game's sprites (its sheet is fetched when it has none yet).
void image(
    Sprite& sprite, sf::Vector2f size, sf::Color tint = sf::Color::White, sf::Color border = sf::Color::Transparent);
// What was drawn into the render texture (after its display()), the right way up.
void image(const sf::RenderTexture& texture, sf::Vector2f size, sf::Color tint = sf::Color::White,
    sf::Color border = sf::Color::Transparent);

// An image that is a button; true when it was pressed. framePadding -1 is the style's frame padding, 0 puts the
// image's top-left corner at the item's corner (ImGui::GetItemRectMin). The button's identity is the texture:
// push an id around buttons that show the same texture in one window.
bool imageButton(const sf::Texture& texture, sf::Vector2f size, sf::IntRect textureRect = sf::IntRect(),
    int framePadding = -1, sf::Color background = sf::Color::Transparent, sf::Color tint = sf::Color::White);
bool imageButton(const sf::Sprite& sprite, sf::Vector2f size, int framePadding = -1,
    sf::Color background = sf::Color::Transparent, sf::Color tint = sf::Color::White);
bool imageButton(Sprite& sprite, sf::Vector2f size, int framePadding = -1,
    sf::Color background = sf::Color::Transparent, sf::Color tint = sf::Color::White);

} // namespace ImGuiSfml

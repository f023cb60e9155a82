/*
 * Feeds an SFML window's input into ImGui and draws ImGui's output back into that window through
 * the OpenGL2 backend. After init, a step passes its events to processEvent, opens a frame with
 * update, submits widgets (the image functions among them) and ends with render. Events leave
 * their mark in ImGui's io structure or in mousePressed, which update combines with the polled
 * pointer before the new frame reads them. The state is file-wide, so there is one context and one
 * window. Most calls check initialised first; some queries check for a current ImGui context
 * instead.
 */
#include "ui/ImGuiSfml.h"

#include "base/Language.h"
#include "base/Log.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"
#include "ui/ImGuiFonts.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Mouse.hpp>

#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <iterator>
#include <string>

namespace {

bool initialised = false;
// Set by the first update and reset by init and shutdown, not by render: it keeps ImGui::Render
// from running before any NewFrame.
bool frameStarted = false;
// NewFrame ran and Render has not yet.
bool frameOpen = false;
// Follows the focus events after init has asked the window once. While it is false, processEvent
// drops input and update takes the pointer away from ImGui.
bool windowHasFocus = true;
// Presses seen as events since the last update, so a click shorter than a step still reaches ImGui.
std::array<bool, 3> mousePressed {};
// The language the font atlas was built for.
std::string atlasLanguage;

// The language of the game's settings (English before there are any).
std::string currentLanguage()
{
    // Without settings, or with a language that has no code, the result is "en", so it is never
    // empty and can be compared with atlasLanguage directly.
    const std::optional<ResourceManager::Settings> settings = ResourceManager::getSettings();
    const std::string code = settings ? getLanguageCode(settings->language) : std::string();
    return code.empty() ? "en" : code;
}

// SFML reports a key it does not know as -1, which must not become an array index.
void setKey(int code, bool down)
{
    ImGuiIO& io = ImGui::GetIO();
    if (code >= 0 && code < static_cast<int>(IM_ARRAYSIZE(io.KeysDown)))
        io.KeysDown[code] = down;
}

// SFML's channels run from 0 to 255 and ImGui's from 0 to 1: 128 becomes about 0.502. The float
// divisor avoids an integer division, which would leave only 0 or 1.
ImVec4 toImGui(sf::Color colour)
{
    return ImVec4(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
}

// ImGui's OpenGL2 renderer takes the GL texture name as the texture id.
ImTextureID textureId(const sf::Texture& texture)
{
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture.getNativeHandle()));
}

// The corners of a rectangle of the texture in ImGui's 0-to-1 coordinates; the whole texture for an empty one.
// A rendered texture is stored upside down.
void textureCorners(const sf::Texture& texture, sf::IntRect rect, bool flipped, ImVec2& uv0, ImVec2& uv1)
{
    const sf::Vector2u size = texture.getSize();
    if (rect.width == 0 || rect.height == 0)
        rect = sf::IntRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y));
    // A texture without an extent divides by 1 instead of 0. Otherwise a rectangle with top 50 and
    // height 100 in a texture 200 high gives v from 0.25 to 0.75.
    const float w = size.x > 0 ? static_cast<float>(size.x) : 1.0f;
    const float h = size.y > 0 ? static_cast<float>(size.y) : 1.0f;
    uv0 = ImVec2(static_cast<float>(rect.left) / w, static_cast<float>(rect.top) / h);
    uv1 = ImVec2(static_cast<float>(rect.left + rect.width) / w, static_cast<float>(rect.top + rect.height) / h);
    // Mirroring v swaps the order of the two corners: a whole texture goes from 0..1 to 1..0, so
    // ImGui samples it bottom to top and the picture comes out upright.
    if (flipped) {
        uv0.y = 1.0f - uv0.y;
        uv1.y = 1.0f - uv1.y;
    }
}

void drawImage(
    const sf::Texture& texture, sf::Vector2f size, sf::IntRect rect, bool flipped, sf::Color tint, sf::Color border)
{
    if (!initialised)
        return;
    // Handle 0 means no GL texture exists yet. The dummy item takes the same space, so the layout
    // does not jump when the texture appears.
    if (texture.getNativeHandle() == 0) {
        ImGui::Dummy(ImVec2(size.x, size.y));
        return;
    }
    ImVec2 uv0;
    ImVec2 uv1;
    textureCorners(texture, rect, flipped, uv0, uv1);
    ImGui::Image(textureId(texture), ImVec2(size.x, size.y), uv0, uv1, toImGui(tint), toImGui(border));
}

// An image button, or an empty button of the same size (identified by owner) while there is no texture.
bool drawButton(const sf::Texture* texture, const void* owner, sf::Vector2f size, sf::IntRect rect, int framePadding,
    sf::Color background, sf::Color tint)
{
    if (!initialised)
        return false;
    if (texture == nullptr || texture->getNativeHandle() == 0) {
        // All these buttons share the label "##noimage"; the owner's address on the id stack is
        // what tells them apart within a window.
        ImGui::PushID(owner);
        // ImGui refuses an invisible button without an extent.
        const ImVec2 extent(size.x > 1.0f ? size.x : 1.0f, size.y > 1.0f ? size.y : 1.0f);
        const bool pressed = ImGui::InvisibleButton("##noimage", extent);
        ImGui::PopID();
        return pressed;
    }
    ImVec2 uv0;
    ImVec2 uv1;
    textureCorners(*texture, rect, false, uv0, uv1);
    return ImGui::ImageButton(
        textureId(*texture), ImVec2(size.x, size.y), uv0, uv1, framePadding, toImGui(background), toImGui(tint));
}

} // namespace

namespace ImGuiSfml {

bool init(sf::RenderWindow& window)
{
    // A second call keeps the existing context and renderer and ignores the window it is given.
    if (initialised)
        return true;
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformName = "tarnvel_sfml";
    io.IniFilename = nullptr; // window layouts are not kept between runs
    // KeyMap holds the index in KeysDown at which ImGui looks up each of its keys. setKey writes
    // under the same SFML codes, so the two must stay in step.
    io.KeyMap[ImGuiKey_Tab] = sf::Keyboard::Tab;
    io.KeyMap[ImGuiKey_LeftArrow] = sf::Keyboard::Left;
    io.KeyMap[ImGuiKey_RightArrow] = sf::Keyboard::Right;
    io.KeyMap[ImGuiKey_UpArrow] = sf::Keyboard::Up;
    io.KeyMap[ImGuiKey_DownArrow] = sf::Keyboard::Down;
    io.KeyMap[ImGuiKey_PageUp] = sf::Keyboard::PageUp;
    io.KeyMap[ImGuiKey_PageDown] = sf::Keyboard::PageDown;
    io.KeyMap[ImGuiKey_Home] = sf::Keyboard::Home;
    io.KeyMap[ImGuiKey_End] = sf::Keyboard::End;
    io.KeyMap[ImGuiKey_Insert] = sf::Keyboard::Insert;
    io.KeyMap[ImGuiKey_Delete] = sf::Keyboard::Delete;
    io.KeyMap[ImGuiKey_Backspace] = sf::Keyboard::BackSpace;
    io.KeyMap[ImGuiKey_Space] = sf::Keyboard::Space;
    io.KeyMap[ImGuiKey_Enter] = sf::Keyboard::Enter;
    io.KeyMap[ImGuiKey_Escape] = sf::Keyboard::Escape;
    io.KeyMap[ImGuiKey_KeyPadEnter] = sf::Keyboard::Return;
    io.KeyMap[ImGuiKey_A] = sf::Keyboard::A;
    io.KeyMap[ImGuiKey_C] = sf::Keyboard::C;
    io.KeyMap[ImGuiKey_V] = sf::Keyboard::V;
    io.KeyMap[ImGuiKey_X] = sf::Keyboard::X;
    io.KeyMap[ImGuiKey_Y] = sf::Keyboard::Y;
    io.KeyMap[ImGuiKey_Z] = sf::Keyboard::Z;
    const sf::Vector2u size = window.getSize();
    io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));

    // The atlas needs the context created above. Remembering its language here keeps the first
    // update from building it again.
    atlasLanguage = currentLanguage();
    ImGuiFonts::buildAtlas(atlasLanguage);
    if (!window.setActive(true) || !ImGui_ImplOpenGL2_Init()) {
        LOG(L_ERROR) << "ImGuiSfml::init: the OpenGL2 renderer could not start";
        // With the context gone, the queries that test for a current context answer false too,
        // just as those that test initialised do.
        ImGui::DestroyContext();
        return false;
    }
    initialised = true;
    frameStarted = false;
    // The window may have had focus before init, in which case no GainedFocus event would follow
    // to say so.
    windowHasFocus = window.hasFocus();
    mousePressed = {};
    return true;
}

void processEvent(const sf::Event& event)
{
    if (!initialised)
        return;
    ImGuiIO& io = ImGui::GetIO();
    if (event.type == sf::Event::LostFocus) {
        windowHasFocus = false;
        // Keys released elsewhere send no event here: none stays held.
        std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
        // The modifier flags are separate from KeysDown, so clearing the array alone would leave
        // Control or Shift held.
        io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
        return;
    }
    if (event.type == sf::Event::GainedFocus) {
        windowHasFocus = true;
        return;
    }
    // The focus events are handled above this test; otherwise GainedFocus itself would be dropped
    // and input would never resume.
    if (!windowHasFocus)
        return;
    switch (event.type) {
    case sf::Event::MouseButtonPressed:
        // SFML and ImGui both number left, right and middle as 0, 1 and 2. Releases need no case,
        // since update polls the buttons' real state.
        if (event.mouseButton.button >= 0 && event.mouseButton.button < 3)
            mousePressed[static_cast<std::size_t>(event.mouseButton.button)] = true;
        break;
    case sf::Event::MouseWheelScrolled:
        if (event.mouseWheelScroll.wheel == sf::Mouse::VerticalWheel)
            io.MouseWheel += event.mouseWheelScroll.delta;
        else
            io.MouseWheelH += event.mouseWheelScroll.delta;
        break;
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased: {
        // This must come before the modifiers are worked out, because held reads KeysDown and has
        // to see the current event.
        setKey(event.key.code, event.type == sf::Event::KeyPressed);
        // The modifier flags of a key event are those from before it: pressing Control alone reports Control up,
        // so a Control + click (typing a value into a drag field) would never be seen. The modifier keys' own
        // events count by the keys held.
        const auto held = [&io](sf::Keyboard::Key left, sf::Keyboard::Key right) {
            const auto down = [&io](sf::Keyboard::Key key) {
                return key >= 0 && key < static_cast<int>(IM_ARRAYSIZE(io.KeysDown)) && io.KeysDown[key];
            };
            return down(left) || down(right);
        };
        const sf::Keyboard::Key code = event.key.code;
        const auto modifier = [&](bool flag, sf::Keyboard::Key left, sf::Keyboard::Key right) {
            // For a modifier's own event the flag is ignored: releasing left Control gives false
            // even if the flag still says true, unless right Control is held. For other keys,
            // either source is enough.
            return code == left || code == right ? held(left, right) : flag || held(left, right);
        };
        io.KeyCtrl = modifier(event.key.control, sf::Keyboard::LControl, sf::Keyboard::RControl);
        io.KeyShift = modifier(event.key.shift, sf::Keyboard::LShift, sf::Keyboard::RShift);
        io.KeyAlt = modifier(event.key.alt, sf::Keyboard::LAlt, sf::Keyboard::RAlt);
        io.KeySuper = modifier(event.key.system, sf::Keyboard::LSystem, sf::Keyboard::RSystem);
        break;
    }
    case sf::Event::TextEntered:
        // Control characters and DEL are keys, not text.
        if (event.text.unicode >= ' ' && event.text.unicode != 127)
            io.AddInputCharacter(event.text.unicode);
        break;
    default:
        break;
    }
}

void update(sf::RenderWindow& window, sf::Time dt)
{
    if (!initialised)
        return;
    ImGuiIO& io = ImGui::GetIO();
    const sf::Vector2u size = window.getSize();
    io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));
    // ImGui rejects a zero frame time.
    io.DeltaTime = dt.asSeconds() > 0.0f ? dt.asSeconds() : 1.0f / 60.0f;
    if (windowHasFocus) {
        const sf::Vector2i mouse = sf::Mouse::getPosition(window);
        io.MousePos = ImVec2(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
        // A press and release between two updates is no longer seen by polling, but the recorded
        // press holds the button down for this frame. The next update lifts it, which completes
        // the click.
        for (std::size_t i = 0; i < mousePressed.size(); ++i)
            io.MouseDown[i] = mousePressed[i] || sf::Mouse::isButtonPressed(static_cast<sf::Mouse::Button>(i));
    } else {
        // ImGui takes this position as no mouse at all, so nothing stays hovered while another
        // window has focus.
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        for (std::size_t i = 0; i < mousePressed.size(); ++i)
            io.MouseDown[i] = false;
    }
    mousePressed = {};
    // A new language gets its glyphs between two frames: the atlas is rebuilt and its texture made again.
    const std::string language = currentLanguage();
    if (language != atlasLanguage) {
        // The GL calls below need the window's context. All of this must happen before NewFrame,
        // because ImGui locks the atlas while a frame is open.
        window.setActive(true);
        ImGui_ImplOpenGL2_DestroyFontsTexture();
        atlasLanguage = language;
        ImGuiFonts::buildAtlas(atlasLanguage);
        ImGui_ImplOpenGL2_CreateFontsTexture();
    }
    ImGui_ImplOpenGL2_NewFrame();
    ImGui::NewFrame();
    frameStarted = true;
    frameOpen = true;
}

void render(sf::RenderWindow& window)
{
    if (!initialised || !frameStarted)
        return;
    // Closes the frame and builds the draw data, so GetDrawData must come after it.
    ImGui::Render();
    frameOpen = false;
    window.setActive(true);
    // The backend changes GL state that SFML relies on; the push and pop keep later SFML drawing
    // intact.
    window.pushGLStates();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    window.popGLStates();
}

void shutdown()
{
    if (!initialised)
        return;
    // The renderer goes first: freeing its font texture still reads the context's io.
    ImGui_ImplOpenGL2_Shutdown();
    ImGui::DestroyContext();
    initialised = false;
    frameStarted = false;
    frameOpen = false;
}

bool available()
{
    return initialised;
}

bool wantsMouse()
{
    if (!initialised)
        return false;
    return ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow) || ImGui::IsAnyItemHovered();
}

bool inFrame()
{
    // ImGui holds this flag true from NewFrame until the frame ends, which render brings about.
    const ImGuiContext* context = ImGui::GetCurrentContext();
    return context != nullptr && context->WithinFrameScope;
}

bool itemActive()
{
    return ImGui::GetCurrentContext() != nullptr && ImGui::IsAnyItemActive();
}

bool itemHovered()
{
    // NewFrame moves HoveredId to the previous frame's field and clears it. Reading both keeps the
    // answer steady before the widgets are submitted again.
    const ImGuiContext* context = ImGui::GetCurrentContext();
    return context != nullptr && (context->HoveredId != 0 || context->HoveredIdPreviousFrame != 0);
}

bool wantsMouseButtons()
{
    if (!initialised)
        return false;
    // An active item counts even when the pointer has left it, so a slider dragged beyond its
    // window keeps the buttons.
    return wantsMouse() || ImGui::IsAnyItemActive();
}

bool wantsKeyboard()
{
    // WantTextInput concerns text entry only, so a focused window without an active text field
    // does not claim the keyboard.
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput;
}

bool hasPointer()
{
    if (ImGui::GetCurrentContext() == nullptr)
        return false;
    return ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow) || itemHovered();
}

void image(const sf::Texture& texture, sf::Vector2f size, sf::IntRect textureRect, sf::Color tint, sf::Color border)
{
    drawImage(texture, size, textureRect, false, tint, border);
}

void image(const sf::Sprite& sprite, sf::Vector2f size, sf::Color tint, sf::Color border)
{
    if (const sf::Texture* texture = sprite.getTexture())
        drawImage(*texture, size, sprite.getTextureRect(), false, tint, border);
    else if (initialised)
        ImGui::Dummy(ImVec2(size.x, size.y));
}

void image(Sprite& sprite, sf::Vector2f size, sf::Color tint, sf::Color border)
{
    // The sheet must be requested before getTexture, which may otherwise return null.
    sprite.lazyLoadTexture();
    if (const sf::Texture* texture = sprite.getTexture())
        drawImage(*texture, size, sprite.getTextureRect(), false, tint, border);
    else if (initialised)
        ImGui::Dummy(ImVec2(size.x, size.y));
}

void image(const sf::RenderTexture& texture, sf::Vector2f size, sf::Color tint, sf::Color border)
{
    drawImage(texture.getTexture(), size, sf::IntRect(), true, tint, border);
}

bool imageButton(const sf::Texture& texture, sf::Vector2f size, sf::IntRect textureRect, int framePadding,
    sf::Color background, sf::Color tint)
{
    return drawButton(&texture, &texture, size, textureRect, framePadding, background, tint);
}

bool imageButton(const sf::Sprite& sprite, sf::Vector2f size, int framePadding, sf::Color background, sf::Color tint)
{
    // The sprite is the owner, not its texture, since the texture may be null.
    return drawButton(sprite.getTexture(), &sprite, size, sprite.getTextureRect(), framePadding, background, tint);
}

bool imageButton(Sprite& sprite, sf::Vector2f size, int framePadding, sf::Color background, sf::Color tint)
{
    sprite.lazyLoadTexture();
    return drawButton(sprite.getTexture(), &sprite, size, sprite.getTextureRect(), framePadding, background, tint);
}

} // namespace ImGuiSfml

/*
 * Drives the running game one pass at a time. After start has set the clocks, runPass takes in
 * window and joystick input, lets the timing decide whether the client is updated, and then draws
 * a frame whether or not a step was taken. The step length is shared with the client, which may
 * change it, so it is copied back before time is advanced. Window events go through dispatchEvent,
 * which passes them to the client or the input, or records them for the next step.
 */
#include "app/MainLoop.h"

#include "app/Canary.h"
#include "app/Client.h"
#include "base/Log.h"
#include "input/Config.h"
#include "input/EJoystick.h"
#include "input/Input.h"
#include "platform/Steam.h"
#include "resources/ResourceManager.h"
#include "ui/ImGuiSfml.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>

#include <chrono>
#include <thread>

MainLoop::MainLoop(sf::RenderWindow& window, Client& client, Input& input, Config& config, Canary* canary,
    bool threadsOn, bool ignoreLoadScreen, FixedStep::Clock clock)
    : timing(std::move(clock))
    , window_(window)
    , client_(client)
    , input_(input)
    , config_(config)
    , canary_(canary)
    , threadsOn_(threadsOn)
    , ignoreLoadScreen_(ignoreLoadScreen)
{
}

void MainLoop::start()
{
    timing.start(FixedStep::STEP_MICROSECONDS);
    client_.stepMicroseconds = timing.stepMicroseconds;
    client_.microsecondsSinceStart = 0;
    windowFocus = true;
    guiClock_.restart();
    window_.requestFocus();
}

bool MainLoop::runPass()
{
    if (canary_)
        canary_->heartbeat();

    sf::Event event;
    while (window_.pollEvent(event)) {
        ImGuiSfml::processEvent(event);
        dispatchEvent(event);
    }

    if (threadsOn_ && ignoreLoadScreen_)
        finishLoadingPiecewise();

    // Events queued so far are handed over before the poll, so anything this poll queues waits for
    // the next pass.
    EJoystick::handOverEvents(input_);
    EJoystick::poll();

    // The debug keys may have changed the step length since the previous pass.
    timing.stepMicroseconds = client_.stepMicroseconds;
    const int64_t elapsed = timing.advance();
    client_.microsecondsSinceStart = timing.microsecondsSinceStart();
    if (timing.takeStep()) {
        ++stepsTaken;
        client_.hasFocus = windowFocus;
        // The change flags are handled inside the step, ahead of client_.update, so the update
        // already sees the new size and texts; each flag is cleared once served, so that one
        // change is handled once.
        if (config_.windowChanged) {
            client_.resized();
            config_.windowChanged = false;
        }
        if (config_.languageChanged) {
            client_.refreshTexts();
            config_.languageChanged = false;
        }
        // The clock is restarted with each step, not each pass, so the GUI receives the time since
        // the previous step even when several frames were drawn in between.
        ImGuiSfml::update(window_, guiClock_.restart());
        client_.update();
    }

    window_.clear(sf::Color(0, 0, 0, 255));
    const float step = static_cast<float>(timing.stepMicroseconds);
    // The second argument is the elapsed time as a fraction of a step: 8,333 of 16,666
    // microseconds gives 0.5.
    client_.draw(step, static_cast<float>(elapsed) / step);
    // The GUI is rendered after the client's drawing, so SFML's OpenGL states are put back first.
    window_.resetGLStates();
    ImGuiSfml::render(window_);
    window_.display();

    // Without vertical sync nothing here paces the loop, so an unfocused window gives up a
    // millisecond per pass instead of spinning.
    if (!config_.verticalSync && !window_.hasFocus())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // Steam's callbacks (the achievements' answers, the Workshop's answers to the world browser and the editor).
    SteamStats::runCallbacks();
    SteamWorkshop::runCallbacks();
    // A close event does not cut the pass short: the step, the frame and the callbacks still run,
    // and the closed window shows in this result.
    return window_.isOpen();
}

void MainLoop::finishLoadingPiecewise()
{
    // loadingCompleted latches the end of loading, so the sound plays once. If the manager was
    // already finished by other means, this returns without the sound and the flag stays false.
    if (loadingCompleted || ResourceManager::isInitializationFinished())
        return;
    if (!ResourceManager::areLoaderThreadsDone())
        return;
    // Called again in each pass until the manager reports the end, which spreads the remaining
    // work over several frames.
    ResourceManager::finishInitialization(true);
    if (ResourceManager::isInitializationFinished()) {
        loadingCompleted = true;
        // Tells the player that the rest of the assets has arrived.
        ResourceManager::playSound("menu/gain_affinity_point.wav");
        LOG(L_DEBUG) << "MainLoop: loading finished while the game ran";
    }
}

void MainLoop::dispatchEvent(const sf::Event& event)
{
    switch (event.type) {
    case sf::Event::Closed:
        window_.close();
        break;
    case sf::Event::Resized:
        LOG(L_DEBUG) << "sf::Event::Resized";
        client_.resized();
        break;
    case sf::Event::LostFocus:
        windowFocus = false;
        break;
    case sf::Event::GainedFocus:
        windowFocus = true;
        break;
    case sf::Event::TextEntered:
        if (input_.textEntryActive) {
            const sf::Uint32 c = event.text.unicode;
            // Drops control characters, codes 0 to 31 and 128 to 159: Enter (13) is not inserted
            // as text, while 233 (é) is. Keys such as Enter reach the input through handleTextKey
            // instead.
            if (!(c < 32 || (c >= 128 && c < 160)))
                input_.insertText(c);
        }
        break;
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased:
        if (input_.textEntryActive) {
            const TextKeyModifiers modifiers { event.key.alt, event.key.control, event.key.shift, event.key.system };
            input_.handleTextKey(event.key.code, modifiers, event.type == sf::Event::KeyPressed);
        }
        break;
    case sf::Event::MouseWheelMoved:
        // The active editor zooms (or picks) with the wheel.
        client_.handleMouseWheel(static_cast<float>(event.mouseWheel.delta));
        break;
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
        client_.handleMouseButton(event.mouseButton.button, event.mouseButton.x, event.mouseButton.y,
            event.type == sf::Event::MouseButtonPressed);
        break;
    case sf::Event::MouseMoved:
        client_.mousePosition = sf::Vector2i(event.mouseMove.x, event.mouseMove.y);
        client_.stepsSinceMouseMoved = 0;
        break;
    case sf::Event::JoystickConnected:
    case sf::Event::JoystickDisconnected:
        // Pads reach Input through the joystick layer's own event queue (handed over every pass), whose
        // ids are the layer's device slots; the window's joystick ids are the multimedia library's own and
        // would name other pads.
        break;
    default:
        break;
    }
}

/*
 * Runs the title screen from the caravan's intro through the four-button menu to the countdown
 * that leaves it. step drives it all: it reads the keys, moves the title and the scene, fades the
 * menu in, settles whether the pointer or the keys choose the button, and collects clicks. A click
 * goes through buttonClicked, which starts a countdown with leave, opens the options or ends the
 * game. When the countdown reaches zero, step raises a request flag or opens the online menu.
 * reset prepares the screen for another showing, and fitView supplies the view and window size
 * that mapPixel needs.
 */
#include "ui/MainMenu.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/Translation.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"
#include "ui/WidgetButton.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr float BUTTON_X = 526.0f;
constexpr int BUTTON_WIDTH = 80;
constexpr int BUTTON_HEIGHT = 16;
constexpr int32_t BUTTON_Y[4] = { 225, 245, 265, 285 };
// A selection made by the pointer lasts while the mouse has moved within this many steps.
constexpr int32_t CONTROLLER_MODE_STEPS = 10;
// Before this tick action skips the intro instead of pressing a button, and a skip sets introTicks
// to this value.
constexpr int32_t INTRO_SKIPPABLE_TICKS = 400;
constexpr int32_t TITLE_SHOWS_TICKS = 460;
constexpr int32_t FADE_IN_STEPS = 30;
constexpr float CARAVAN_Y = 232.0f;

Sprite layerSprite(const std::string& name)
{
    return Sprite(name, 0, 0, 1, 0, 0.0f, 0.0f, false, false);
}

} // namespace

// Without a window the view falls back to the plain 640 x 360 scene.
MainMenu::MainMenu(sf::RenderWindow* window, Input& input, ConfigGui* configGui, NetMenu* netMenu)
    : window(window)
    , input(&input)
    , view(window ? window->getDefaultView() : sf::View(sf::FloatRect(0.0f, 0.0f, 640.0f, 360.0f)))
    , configGui(configGui)
    , netMenu(netMenu)
    , caravanSprite("scenes/intro/caravan.png", 128, 80, -1, 7, 0.0f, 0.0f, true, false)
    , signpostSprite("scenes/intro/signpost.png", 32, 32, -1, 3, 16.0f, 16.0f, false, false)
    , titleSprite(layerSprite("gui/title.png"))
{
    for (int i = 0; i < 4; ++i)
        buttons.push_back(std::make_unique<GuiButton>(static_cast<int32_t>(BUTTON_X), BUTTON_Y[i], BUTTON_WIDTH,
            BUTTON_HEIGHT, true, std::string(), std::string()));
    // The caravan stands at its position by its top-left corner (the creation stage continues it from there).
    caravanSprite.setOrigin(0.0f, 0.0f);
    // These plain pointers stay valid because the vector owns each button through its own
    // allocation. The order is fixed: the index is what selected holds and what buttonClicked
    // switches on.
    newGameButton = buttons[0].get();
    playOnlineButton = buttons[1].get();
    optionsButton = buttons[2].get();
    exitGameButton = buttons[3].get();

    for (int i = 0; i < 9; ++i) {
        const float fi = static_cast<float>(i);
        TitleFirefly firefly;
        // Nine fireflies 93.33 apart span 840 units, the distance by which stepScene sends one
        // back, so the spacing survives the wrap. The sine shifts each by up to 13.
        firefly.x = std::sin(13.0f * fi) * 13.0f + 93.333336f * fi - 100.0f;
        firefly.y = std::sin(8.16814f * fi) * 60.0f + 202.0f;
        firefly.kind = i % 2;
        firefly.sprite = std::make_unique<Sprite>(
            firefly.kind == 0 ? "scenes/intro/entities/little_firefly.png" : "scenes/intro/entities/big_firefly.png",
            16, 16, -1, 8, 0.0f, 0.0f, true, false);
        // Each starts on a different frame so that they do not flicker in unison. The lower bound
        // of 1 avoids a remainder by zero for a sprite with no frames.
        firefly.sprite->setFrame(i % std::max(1, firefly.sprite->getFrameCount()));
        fireflies.push_back(std::move(firefly));
    }
    // This comes last, because reset writes the labels through the button pointers and reads the
    // caravan's frame width.
    reset(true, false);
}

MainMenu::~MainMenu() = default;

void MainMenu::buildButtons()
{
    newGameButton->label = translate("New Game");
    playOnlineButton->label = translate("Play Online");
    optionsButton->label = translate("Options");
    exitGameButton->label = translate("Exit Game");
}

void MainMenu::reset(bool playIntro, bool keepMusic)
{
    // The labels are translated again at each reset, so a change of language shows when the menu
    // returns.
    buildButtons();
    visible = true;
    selected = 0;
    newGameRequested = false;
    creditsRequested = false;
    skippedEarly = false;
    leaving = false;
    leaveCountdown = leaveCountdownStart;
    // When the music is kept, the opening delay of 30 steps is not started again either.
    if (!keepMusic) {
        ResourceManager::stopAllMusic();
        ResourceManager::playMusic("title_theme.ogg", false, false);
        fadeInSteps = FADE_IN_STEPS;
    }
    ResourceManager::setSpecificMusicVolume("title_theme.ogg", 1.0f);

    // The sprite's origin is its top-left corner, so half the width is taken off to centre it on
    // 307: a frame 128 wide rests at 243.
    caravanTarget = 307.0f - static_cast<float>(caravanSprite.getFrameWidth()) / 2.0f;
    // The tween starts from wherever the caravan stands now and ends at its rest after 520 ticks.
    // Only an intro that has not been skipped follows it.
    caravanTween = Tween { CUBIC_IN_OUT, 0.0f, caravanX, caravanTarget - caravanX, 520.0f };
    tweenDelay = 0.0f;
    if (!playIntro) {
        menuAlpha = 1.0f;
        caravanX = caravanTarget;
        introSkipped = true;
        titleY = 172.0f;
    }
}

void MainMenu::step()
{
    ResourceManager::updateAudio();
    // From here until the next step, up and down can each move the selection once, however many
    // sources call them.
    directionLatch = 0;

    // The keyboard's own Return, Up and Down, for keys that no bind uses.
    const auto unbound = [this](sf::Keyboard::Key key) {
        // A key without an entry in the table counts as unused, just like one whose count is 0.
        const auto it = input->keyUseCounts.find(static_cast<int32_t>(key));
        return it == input->keyUseCounts.end() || it->second == 0;
    };
    if (unbound(sf::Keyboard::Return)) {
        if (input->isKeyPressed(sf::Keyboard::Return))
            action(true);
        else if (input->isKeyReleased(sf::Keyboard::Return))
            action(false);
    }
    if (unbound(sf::Keyboard::Up) && input->isKeyPressed(sf::Keyboard::Up))
        up();
    if (unbound(sf::Keyboard::Down) && input->isKeyPressed(sf::Keyboard::Down))
        down();

    // The title hangs on a damped spring: it rises while leaving, otherwise bobs around its rest.
    if (fadeInSteps > 0) {
        --fadeInSteps;
    } else {
        const float goal = leaving ? 150.0f : 172.0f + std::sin(static_cast<float>(titleTicks) * 0.025f);
        // The pull is a hundredth of the gap. At rest on 172 with a goal of 150, the velocity
        // becomes -0.22, the title moves to 171.78, and damping leaves -0.176 for the next step.
        titleVelocity += (goal - titleY) * 0.01f;
        titleY += titleVelocity;
        titleVelocity *= 0.8f;
    }

    if (tweenDelay > 0.0f) {
        tweenDelay -= 1.0f;
        if (tweenDelay < 0.0f) {
            // The part of the step left after the delay ran out goes to the tween: a delay of 0.4
            // falls to -0.6, and the time gains 0.6.
            caravanTween.time -= tweenDelay;
            tweenDelay = 0.0f;
        }
    } else {
        caravanTween.time += 1.0f;
    }

    // During the intro the world scrolls by the distance between the tween's goal and the caravan, so the
    // caravan trails its goal; after a skip it hurries to its rest.
    if (introSkipped)
        sceneSpeed = std::clamp((caravanTarget - caravanX) * 0.1f, 1.0f, 25.0f);
    else
        sceneSpeed = caravanTween.getValue() - caravanX;

    // Tested before the count goes up, so the step that begins at tick 400 is the first to count.
    // A skip sets introTicks to 400 and gets there at once.
    if (introTicks >= INTRO_SKIPPABLE_TICKS)
        ++postIntroTicks;
    ++introTicks;
    if (introTicks >= TITLE_SHOWS_TICKS || introSkipped)
        ++titleTicks;

    stepScene(sceneSpeed);

    const float previousX = mouseX;
    const float previousY = mouseY;
    // The pointer is mapped anew each step, so a changed view moves it in the scene even when the
    // mouse lies still.
    const sf::Vector2f mapped = mapPixel(pointerPixel);
    mouseX = mapped.x;
    mouseY = mapped.y;

    if (leaving && pendingAction == PLAY_ONLINE) {
        // From full strength the menu is gone in six steps, as 0.6 to the sixth power is 0.047 and
        // falls under the cut-off.
        menuAlpha *= 0.6f;
        if (menuAlpha < 0.05f)
            menuAlpha = 0.0f;
    } else if (titleTicks > 0) {
        // Each step closes a twentieth of the gap to 1. From 0 the sixth step gives about 0.26,
        // the first value at which mouseButton lets clicks through to the buttons.
        menuAlpha += (1.0f - menuAlpha) * 0.05f;
    }

    const int px = static_cast<int>(mouseX);
    const int py = static_cast<int>(mouseY);
    bool pointerHovers = false;
    bool overButton = false;
    for (size_t i = 0; i < buttons.size(); ++i) {
        GuiButton& button = *buttons[i];
        button.alpha = menuAlpha;
        const bool under = !button.hidden && button.contains(px, py);
        overButton = overButton || under;
        if (!inputEnabled) {
            button.hovered = false;
            continue;
        }
        // The idle count is still the one from the step before. Once the pointer has rested for
        // ten steps it stops hovering, and selected is left to the keys.
        button.hovered = under && mouseIdleSteps < CONTROLLER_MODE_STEPS;
        if (button.hovered) {
            selected = static_cast<int32_t>(i);
            pointerHovers = true;
        }
        button.mouseMove(px, py);
        // Clicks are collected here rather than when the mouse event arrives, so a button's action
        // runs inside step.
        if (button.wasClicked())
            buttonClicked(static_cast<int32_t>(i));
    }

    // Only a move that ends over a button gives the pointer control again; moving across the empty
    // scene counts as idle.
    const bool pointerMoved = mouseX != previousX || mouseY != previousY;
    if (pointerMoved && overButton)
        mouseIdleSteps = 0;
    else
        ++mouseIdleSteps;

    // One button has to look chosen: if the pointer hovers none, the highlight goes to the
    // selected one.
    if (inputEnabled && !pointerHovers)
        buttons[static_cast<size_t>(selected)]->hovered = true;

    cursor.alpha = menuAlpha;
    const uint8_t cursorAlpha = static_cast<uint8_t>(std::clamp(static_cast<int>(menuAlpha * 255.0f), 0, 255));
    cursor.selectSprite.setAlpha(cursorAlpha);
    cursor.confirmSprite.setAlpha(cursorAlpha);
    cursor.target = buttons[static_cast<size_t>(selected)].get();
    cursor.step();

    // While the keys are in charge both mouse buttons are passed on as held, whatever their real
    // state, since presses then come through action.
    const bool controllerMode = mouseIdleSteps >= CONTROLLER_MODE_STEPS;
    for (auto& button : buttons)
        button->releaseCheck(leftHeld || controllerMode, rightHeld || controllerMode);

    if (leaving) {
        // A click collected above already counts down in this same step, so a countdown of 3 ends
        // in the second step after the click.
        if (leaveCountdown > 0)
            --leaveCountdown;
        if (leaveCountdown <= 0) {
            leaveCountdown = 0;
            switch (pendingAction) {
            case NEW_GAME:
                // leaving stays set here, so the request is raised again each step until reset
                // clears it. The other two cases clear leaving and run once.
                newGameRequested = true;
                break;
            case PLAY_ONLINE:
                openOnlineMenu();
                leaving = false;
                visible = false;
                break;
            case CREDITS:
                leaving = false;
                creditsRequested = true;
                visible = false;
                break;
            default:
                break;
            }
        } else if (pendingAction == NEW_GAME) {
            // The volume falls in a straight line with the countdown, to one half at its midpoint.
            // reset brings it back to full.
            ResourceManager::setSpecificMusicVolume(
                "title_theme.ogg", static_cast<float>(leaveCountdown) / static_cast<float>(NEW_GAME_COUNTDOWN));
        }
    }
}

void MainMenu::buttonClicked(int32_t index)
{
    LOG(L_DEBUG) << "MainMenu::buttonClicked: " << index;
    switch (index) {
    case 0:
        leave(NEW_GAME, NEW_GAME_COUNTDOWN);
        break;
    case 1:
        leave(PLAY_ONLINE, ONLINE_COUNTDOWN);
        break;
    case 2:
        openOptionsMenu();
        break;
    case 3:
        // The flag is set whether or not there is a window to close.
        exitRequested = true;
        if (window)
            window->close();
        break;
    default:
        break;
    }
}

// While leaving is set, action passes no more presses to the buttons.
void MainMenu::leave(int32_t pending, int32_t countdown)
{
    leaving = true;
    pendingAction = pending;
    leaveCountdown = countdown;
    leaveCountdownStart = countdown;
}

void MainMenu::stepScene(float speed)
{
    ++tick;
    // The caravan moves on screen by 0.3 for each unit of speed above 1. At speed 10 it gains 2.7
    // while the world passes by 10; at speed 1 it stands still and only the world moves.
    caravanStep = 0.3f * speed - 0.3f;
    scroll += speed;
    caravanX += caravanStep;
    cloudTime += 0.005f;

    // The caravan's wheels turn only while it moves against the ground.
    if (std::fabs(caravanStep - speed) > 0.001f) {
        // At rest on screen the step is 0 and the speed 1, so the wheels still turn as the ground
        // goes by.
        caravanSprite.animate();
        caravanHop = randomInt() % 20 == 0;
    } else {
        caravanHop = false;
    }

    const float t = static_cast<float>(tick);
    for (size_t n = 0; n < fireflies.size(); ++n) {
        TitleFirefly& firefly = fireflies[n];
        const float i = static_cast<float>(n);
        // The two waves add at most 0.4 either way and the scene's speed adds a steady drift to
        // the right. At speed 1 a firefly moves between -0.1 and 0.7 a step.
        const float dx = std::cos(0.2714286f * i + 0.0142857f * t) * 0.2f
            - std::sin(0.8666667f * i + 0.0666667f * t) * 0.2f + sceneSpeed * 0.3f;
        float dy = (std::cos(0.85f * i + 0.05f * t) + std::sin(4.369863f * i + 0.0136986f * t)) * 0.2f;
        if (n % 2 == 0)
            dy = -dy;
        firefly.x += dx;
        firefly.y += dy;
        firefly.sprite->setPosition(firefly.x, firefly.y);
        firefly.sprite->animate();
        firefly.sprite->setAlpha(fireflyAlpha(firefly.x));
        if (firefly.x > 740.0f)
            firefly.x -= 840.0f;
    }
}

// Full between 0 and 640, fading out over 100 units beyond either edge: both -50 and 690 give 127.
// The clamp holds positions further out at 0.
uint8_t MainMenu::fireflyAlpha(float x)
{
    float f = 1.0f;
    if (x < 0.0f)
        f = 1.0f + 0.01f * x;
    else if (x > 640.0f)
        f = 1.0f - 0.01f * (x - 640.0f);
    return static_cast<uint8_t>(std::clamp(static_cast<int>(255.0f * f), 0, 255));
}

// The selection stops at the first button instead of wrapping. The latch is set even when nothing
// moves.
void MainMenu::up()
{
    if (directionLatch & 1)
        return;
    directionLatch |= 1;
    if (inputEnabled && selected > 0)
        --selected;
}

void MainMenu::down()
{
    if (directionLatch & 2)
        return;
    directionLatch |= 2;
    if (inputEnabled && selected < 3)
        ++selected;
}

void MainMenu::action(bool pressed)
{
    if (!inputEnabled)
        return;
    if (introTicks < INTRO_SKIPPABLE_TICKS && !introSkipped) {
        // Pressing or letting go both skip the intro.
        introSkipped = true;
        introTicks = INTRO_SKIPPABLE_TICKS;
        // A caravan still outside the left edge is brought to it, so that a skip does not wait for
        // the whole approach.
        if (caravanX < 0.0f) {
            skippedEarly = true;
            caravanX = 0.0f;
        }
        return;
    }
    if (leaving)
        return;
    if (selected < 0 || selected > 3) {
        LOG(L_DEBUG) << "Unhandled MainMenu::action() case: " << selected;
        return;
    }
    buttons[static_cast<size_t>(selected)]->activate(pressed);
}

void MainMenu::mouseButton(int pixelX, int pixelY, bool pressed, bool leftButton)
{
    if (!visible || !inputEnabled)
        return;
    // During the opening a click anywhere counts as action, so it can skip the intro without
    // hitting a button.
    if (fadeInSteps != 0 || (introTicks < TITLE_SHOWS_TICKS && !introSkipped))
        action(pressed);
    // Buttons that are still faint, or nearly faded out, take no clicks.
    if (menuAlpha <= 0.25f)
        return;
    const sf::Vector2f mapped = mapPixel(sf::Vector2i(pixelX, pixelY));
    const int x = static_cast<int>(mapped.x);
    const int y = static_cast<int>(mapped.y);
    for (auto& button : buttons) {
        if (!button->hidden && button->contains(x, y))
            button->mouseButton(x, y, pressed, leftButton);
    }
}

// Asks for a new game at once, with no countdown or music fade, and puts the caravan and its
// sprite at 50.
void MainMenu::skipIntro()
{
    newGameRequested = true;
    caravanX = 50.0f;
    caravanSprite.setPosition(50.0f, CARAVAN_Y);
}

// The larger the scale, the less of the world shows. A 1366 x 768 window gives a scale of about
// 2.13 and a view of about 640 x 360; with whole scales it drops to 2 and shows 683 x 384, the
// extra lying evenly around the scene's centre.
void MainMenu::fitView(unsigned w, unsigned h, bool perfectPixelScaling)
{
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    float s = std::min(fw / 640.0f, fh / 360.0f);
    if (perfectPixelScaling)
        s = std::max(1.0f, std::trunc(s));
    // A window reported as 0 x 0 keeps a usable view.
    if (!(s > 0.0f))
        s = 1.0f;
    view.setSize(static_cast<float>(static_cast<int>(fw / s)), static_cast<float>(static_cast<int>(fh / s)));
    view.setCenter(320.0f, 180.0f);
    windowSize = sf::Vector2u(w, h);
}

// Relies on the size last given to fitView. In a 1280 x 720 window with a 640 x 360 view, pixel
// (640, 360) becomes (0, 0) in the normalized range and then (320, 180) in the scene.
sf::Vector2f MainMenu::mapPixel(sf::Vector2i pixel) const
{
    // As a render target maps a pixel through a view that covers the whole window.
    const float w = std::max(1.0f, static_cast<float>(windowSize.x));
    // The lower bound of 1 avoids a division by zero before a size is known. The second term below
    // is turned round because pixels count downwards and normalized heights upwards.
    const float h = std::max(1.0f, static_cast<float>(windowSize.y));
    const sf::Vector2f normalized(
        -1.0f + 2.0f * static_cast<float>(pixel.x) / w, 1.0f - 2.0f * static_cast<float>(pixel.y) / h);
    return view.getInverseTransform().transformPoint(normalized);
}

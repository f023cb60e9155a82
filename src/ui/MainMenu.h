#pragma once

#include "resources/gfx/Sprite.h"
#include "resources/gfx/Tween.h"
#include "ui/IntroScenery.h"
#include "ui/Widget.h"

#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class ConfigGui;
class GuiButton;
class Input;
class NetMenu;
namespace sf {
class RenderTarget;
class RenderWindow;
} // namespace sf

// One firefly drifting over the title scene: kind 0 little, 1 big.
struct TitleFirefly {
    float x = 0.0f;
    float y = 0.0f;
    int32_t kind = 0;
    std::unique_ptr<Sprite> sprite;
};

// The title screen: a night scene scrolling sideways while a caravan walks in from the left, the title logo
// fading in and bobbing, and four buttons ("New Game", "Play Online", "Options", "Exit Game") with the
// selection cursor. Everything is placed in `view`, a logical space of 640 x 360 units centred on (320, 180)
// and widened on the longer axis.
//
// The application object owns it for its whole life, steps it while `visible`, feeds it the confirm and
// direction actions of the four controller slots and the mouse buttons, draws it and reads its request flags.
// The menu never reads devices itself: before each step its owner writes the pointer's window pixel, the
// window size and the mouse buttons held (pointerPixel, windowSize, leftHeld, rightHeld). Main thread only.
class MainMenu {
public:
    // What the countdown of a leaving title screen ends in.
    enum PendingAction : int32_t { NEW_GAME = 0, PLAY_ONLINE = 1, CREDITS = 3 };
    // Steps a leaving title screen counts down for a new game (and the credits) and for the online menu.
    static constexpr int32_t NEW_GAME_COUNTDOWN = 90;
    static constexpr int32_t ONLINE_COUNTDOWN = 40;

    // None of the four is owned; window, configGui and netMenu may be null (tests). Ends with reset (true,
    // false): the intro plays.
    MainMenu(sf::RenderWindow* window, Input& input, ConfigGui* configGui, NetMenu* netMenu);
    ~MainMenu();
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    // The four captions in the current language; also after a language change.
    void buildButtons();
    // Reopens the title screen: selection on "New Game", requests cleared; the title music restarts unless
    // keepMusic; without playIntro the screen opens settled (menu shown, caravan at rest, title in place).
    void reset(bool playIntro, bool keepMusic);
    // One step while visible, after the owner set inputEnabled (false while the options menu is open or
    // closing): keys, title spring, intro, scene, hover and clicks, cursor, the leaving countdown.
    void step();
    // One step of the scene alone at this scroll speed (the backdrop of the online menu passes 1).
    void stepScene(float speed);
    // The whole title screen into the target, which is left on `view`.
    void draw(sf::RenderTarget& target);
    // The scene alone; daylight 1 is full light, 0 deep night.
    void drawScene(sf::RenderTarget& target, float daylight);

    // Move the selection; each direction once per step however many controllers press it, and only while
    // input is enabled. The selection stops at the ends.
    void up();
    void down();
    // The confirm action pressed or released: skips a running intro, otherwise goes to the selected button
    // (not while leaving). Nothing while input is disabled.
    void action(bool pressed);
    // A mouse button at window pixel (x, y), as the owner hands it on: while the menu is fading in or the
    // intro runs it counts as a confirm; once the menu shows (menuAlpha > 0.25) it goes to every shown button
    // under the pointer. Nothing unless visible and input is enabled.
    void mouseButton(int pixelX, int pixelY, bool pressed, bool leftButton);
    // Debug shortcut: a new game at once, the caravan already in place.
    void skipIntro();

    // The view for a window of w x h pixels: (int)(w / s) x (int)(h / s) with s = min(w / 640, h / 360)
    // (truncated to a whole number, at least 1, with perfect pixel scaling), centred on (320, 180).
    void fitView(unsigned w, unsigned h, bool perfectPixelScaling);
    // A window pixel mapped into `view` for a window of windowSize.
    sf::Vector2f mapPixel(sf::Vector2i pixel) const;
    // The vertex alpha of a firefly at x: fading out over the 100 units beyond either edge of the scene.
    static uint8_t fireflyAlpha(float x);

    sf::RenderWindow* window;
    Input* input;
    sf::View view;
    ConfigGui* configGui;
    NetMenu* netMenu;

    uint8_t directionLatch = 0; // up 1, down 2; cleared at the start of every step
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    int32_t mouseIdleSteps = 0;

    int32_t tick = 0;
    float sceneSpeed = 1.0f;
    float scroll = 0.0f;
    float cloudTime = 300.0f;

    bool visible = true;
    bool inputEnabled = true;
    bool leaving = false;
    int32_t pendingAction = NEW_GAME;
    bool newGameRequested = false;
    bool creditsRequested = false;
    int32_t leaveCountdown = NEW_GAME_COUNTDOWN;
    int32_t leaveCountdownStart = NEW_GAME_COUNTDOWN;

    GuiButton* newGameButton = nullptr;
    GuiButton* playOnlineButton = nullptr;
    GuiButton* optionsButton = nullptr;
    GuiButton* exitGameButton = nullptr;
    std::vector<std::unique_ptr<GuiButton>> buttons; // the same four, in this order

    std::vector<TitleFirefly> fireflies;
    int32_t selected = 0;
    GuiCursor cursor { 9999.0f, 0.0f };

    IntroScenery scenery;
    Sprite caravanSprite;
    Sprite signpostSprite;
    Sprite titleSprite;

    float titleY = 90.0f;
    float titleVelocity = 2.0f;
    float menuAlpha = 0.0f;
    int32_t fadeInSteps = 30;
    int32_t introTicks = 0;
    int32_t postIntroTicks = 0;
    bool introSkipped = false;
    bool skippedEarly = false;
    bool caravanHop = false;
    int32_t titleTicks = 0;

    Tween caravanTween;
    float tweenDelay = 0.0f;
    float caravanX = -814.0f;
    float caravanTarget = 0.0f;
    float caravanStep = 0.0f;

    // ---- Written by the owner before each step ----
    sf::Vector2i pointerPixel { 0, 0 };
    sf::Vector2u windowSize { 640, 360 };
    bool leftHeld = false;
    bool rightHeld = false;
    // Set when "Exit Game" was clicked (the window, when there is one, is closed at once).
    bool exitRequested = false;

private:
    // What a click on button i does.
    void buttonClicked(int32_t index);
    // Starts the leaving countdown toward a pending action.
    void leave(int32_t action, int32_t countdown);
    // The two menus the title screen hands over to (see MainMenuLinks.cpp).
    void openOptionsMenu();
    void openOnlineMenu();
    void drawCaravan(sf::RenderTarget& target);
};

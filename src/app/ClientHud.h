#pragma once

#include "app/ClientComponent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <string>

class Config;
namespace sf {
class RenderTarget;
}

// The sample rings the network side keeps, one sample per step, all of one length; position is the ring's
// write position (the oldest sample).
struct NetworkSampleRings {
    std::span<const int32_t> incoming;
    std::span<const int32_t> incomingSecond;
    std::span<const int32_t> outgoing;
    std::span<const int32_t> outgoingSecond;
    std::span<const uint64_t> pingMicroseconds;
};

// The Client's HUD state and the HUD pieces the GUI pass draws: the gold read-out, the experience bar, the
// iris wipe of level fades, the frame-rate read-out, the version stamp, the controller notices, the network
// statistics and the run timer. A component of the Client: its step advances the counters (the input pass
// sets menuFlag); the GUI pass and the title screen draw the pieces, each at its place in their order, into the
// GUI view (top left at (0, 0)) on the main thread.
//
// The state logic and the layout of each piece are separate functions so that they run without a window.
class ClientHud : public ClientComponent {
public:
    ClientHud();

    // The HUD counters of one Client step: stepCounter + 1.
    void update() override;

    int32_t stepCounter = 0; // +1 every Client step
    Sprite digitSprite; // glyphs of the number read-outs: frames 0-12 plain, 13-25 highlighted
    Sprite goldBannerSprite;
    Sprite goldCoinSprite;
    Sprite gamepadIconSprite;
    Sprite keyboardIconSprite;
    int32_t goldBannerHold = 0; // steps the gold gain stays before it counts down
    int32_t shownGoldGain = 0; // gold gain shown in the previous step
    float shownExperience = 0.0f; // experience the bar shows (0 to 100)
    float experienceFlash = 0.0f; // width, in experience points, of the flash behind the growing bar
    float levelUpPulse = 0.0f; // extra bar height after the bar reached 100
    float sidePanelOffset = -10.0f; // y of the run timer
    int32_t sidePanelHold = 0; // steps the timer stays before it slides out
    bool menuFlag = false; // a player menu is open, the game is paused or the party is in an intermission

    void drawGold(sf::RenderTarget& target, int32_t gold, int32_t goldGain);
    // Draws the text in digit glyphs so that it ends at x, 10 pixels per character.
    void drawDigits(sf::RenderTarget& target, float x, float y, bool highlighted, const std::string& text);
    void drawExperienceBar(sf::RenderTarget& target, int32_t experience, float r);
    void drawIrisWipe(sf::RenderTarget& target, float fade);
    void drawFrameRate(sf::RenderTarget& target, int32_t stepsPerSecond, int32_t framesPerSecond);
    void drawVersionStamp(sf::RenderTarget& target, bool networked, const Config& config);
    void drawControllerNotices(
        sf::RenderTarget& target, const std::array<float, 4>& padNotices, const std::array<float, 4>& keyboardNotices);
    void drawNetworkStatistics(sf::RenderTarget& target, const NetworkSampleRings& rings, std::size_t position);
    void drawRunTimer(sf::RenderTarget& target, uint32_t steps);

    // ---- Layout and state logic of the pieces ----

    // The digit sheet's frame of a character: its code minus that of "-", "+" as 0, "c" as 2; +13 highlighted.
    static int digitFrame(char c, bool highlighted);

    struct ExperienceBarLayout {
        float backWidth = 0.0f; // the experience itself
        float barWidth = 0.0f; // the shown experience
        float height = 1.0f;
        sf::Color barColor;
        float flashWidth = 0.0f; // 0: no flash this frame
        float flashRight = 0.0f; // x of the flash's right edge
    };
    // Moves the shown experience, the flash and the level-up pulse on by the frame fraction r and lays the bar
    // out over a view of this width.
    ExperienceBarLayout advanceExperienceBar(int32_t experience, float r, float viewWidth);

    // The black triangle strip around the centre that leaves a circle uncovered: fade 0 covers all, 256 none.
    static sf::VertexArray irisWipeVertices(sf::Vector2f center, sf::Vector2f viewSize, float fade);

    // Green above 50 steps per second, yellow from 41 to 50, red up to 40; alpha 50.
    static sf::Color frameRateColor(int32_t stepsPerSecond);
    // "1.09.6", with " Online" when networked.
    static std::string versionText(bool networked);

    struct ControllerNotice {
        bool visible = false; // an icon is drawn (it may still be fully transparent)
        bool gamepad = false;
        uint8_t alpha = 0;
        sf::Vector2f position;
    };
    static ControllerNotice controllerNotice(int slot, float padNotice, float keyboardNotice, sf::Vector2f viewSize);

    struct NetworkSummary {
        std::string pingLine;
        std::string outLine;
        std::string inLine;
        std::string maxLine;
    };
    // The texts of the network statistics: the sums cover the 60 newest-first columns, the maxima all of them.
    static NetworkSummary networkSummary(const NetworkSampleRings& rings, std::size_t position);

    // "mm:ss" of a run's steps at 60 steps per second; minutes may take more than two digits.
    static std::string runTimerText(uint32_t steps);
};

/*
 * Lays out and draws the fixed read-outs of the GUI in the coordinates of whatever view the target
 * holds, so the caller sets the screen view first, as ClientGui::drawPass does. Layout, colours
 * and wording come from helpers that never touch a render target, and the draw methods turn their
 * results into rectangles, text and sprites. The sprites are shared members that are moved and
 * reframed just before they are drawn, so no position carries over from one piece to the next. The
 * experience bar keeps its animation between calls and moves on with each draw, so it has to be
 * drawn exactly once per frame.
 */
#include "app/ClientHud.h"

#include "base/Language.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/StaticTables.h"
#include "input/Config.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float PI = 3.14159265358979f;
constexpr unsigned TEXT_SIZE = 16;

// Reads the view that is set at the moment of the call. With the world view still on the target,
// the pieces anchored to the right or bottom edge would be placed by the wrong size.
sf::Vector2f viewSizeOf(const sf::RenderTarget& target)
{
    return target.getView().getSize();
}

void drawRect(sf::RenderTarget& target, float x, float y, float w, float h, sf::Color color,
    const sf::RenderStates& states = sf::RenderStates::Default)
{
    sf::RectangleShape rect(sf::Vector2f(w, h));
    rect.setPosition(x, y);
    rect.setFillColor(color);
    target.draw(rect, states);
}

// A text in the default font at the HUD's size; false when the font is missing (the piece then draws nothing).
bool makeText(sf::Text& text, const std::string& string, float scale, sf::Color color)
{
    sf::Font* font = ResourceManager::getDefaultFont();
    if (!font)
        return false;
    // sf::Text keeps only a pointer to the font, so the font has to outlive the text.
    text.setFont(*font);
    text.setCharacterSize(TEXT_SIZE);
    // A std::string goes into sf::Text through the locale's single-byte conversion, not as UTF-8.
    // That suits the plain ASCII labels built here; text with other characters needs
    // sf::String::fromUtf8, as ClientGui does for names.
    text.setString(string);
    text.setScale(scale, scale);
    text.setFillColor(color);
    return true;
}

std::string oneDecimal(double value)
{
    char buffer[64];
    // The size limit matters because %.1f writes out every digit of a huge double; longer text is
    // cut to 63 characters and still terminated.
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

// The number of columns the rings share; rings of unequal length are cut to the shortest.
std::size_t ringLength(const NetworkSampleRings& rings)
{
    const std::size_t n = std::min({ rings.incoming.size(), rings.incomingSecond.size(), rings.outgoing.size(),
        rings.outgoingSecond.size(), rings.pingMicroseconds.size() });
    const std::size_t most = std::max({ rings.incoming.size(), rings.incomingSecond.size(), rings.outgoing.size(),
        rings.outgoingSecond.size(), rings.pingMicroseconds.size() });
    // A drawn frame of network statistics comes through here twice, once for the bars and once for
    // the summary, so a mismatch logs two warnings per frame.
    if (n != most) {
        LOG(L_WARNING) << "ClientHud::drawNetworkStatistics: sample rings of unequal length, using " << n;
    }
    return n;
}

} // namespace

ClientHud::ClientHud()
    : digitSprite("font/mono$paced.png", 16, 16, -1, 0, 0.0f, 0.0f, false, false)
    , goldBannerSprite("gui/gold_banner.png", 64, 16, -1, 0, 0.0f, 0.0f, false, false)
    , goldCoinSprite("gui/gold_coin.png", 16, 16, -1, 0, 0.0f, 0.0f, false, false)
    , gamepadIconSprite("gui/icon_gamepad.png", 0, 0, 1, 0, 0.0f, 0.0f, false, false)
    , keyboardIconSprite("gui/icon_keyboard.png", 0, 0, 1, 0, 0.0f, 0.0f, false, false)
{
    digitSprite.setPosition(0.0f, 0.0f);
    goldBannerSprite.setPosition(0.0f, 0.0f);
    goldCoinSprite.setPosition(0.0f, 0.0f);
}

void ClientHud::update()
{
    ++stepCounter;
}

// Maps a character to its frame by its ASCII distance from '-': '-' is 0, '.' is 1 and '0' to '9'
// are 3 to 12. '+' shares frame 0 and 'c' takes frame 2, the place of '/'. The highlighted set
// follows 13 frames later, so '7' is frame 10, or 23 when highlighted. Other characters are not
// checked and give frames outside this scheme, a space for example -13.
int ClientHud::digitFrame(char c, bool highlighted)
{
    int frame = static_cast<unsigned char>(c) - '-';
    if (c == '+')
        frame = 0;
    else if (c == 'c')
        frame = 2;
    return frame + (highlighted ? 13 : 0);
}

// x is the right end of the text: characters stand 10 units apart and the whole row is shifted
// left by its length. Three digits start at x - 30, x - 20 and x - 10, so a growing number extends
// to the left.
void ClientHud::drawDigits(sf::RenderTarget& target, float x, float y, bool highlighted, const std::string& text)
{
    const float length = static_cast<float>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        digitSprite.setFrame(digitFrame(text[i], highlighted));
        digitSprite.setPosition(x + 10.0f * static_cast<float>(i) - 10.0f * length, y);
        digitSprite.draw(target);
    }
}

// With 150 gold of which 30 are gain, the total reads 120 and a highlighted +30 stands below it.
// The subtraction is done in 64 bits so that it cannot overflow, and a gain larger than the gold
// shows 0.
void ClientHud::drawGold(sf::RenderTarget& target, int32_t gold, int32_t goldGain)
{
    const float w = viewSizeOf(target).x;
    // The gain is counted in separately: the total shows without it until the banner counts it down.
    const int64_t before = std::max<int64_t>(static_cast<int64_t>(gold) - goldGain, 0);
    const std::string total = std::to_string(before);
    // The coin stands left of the digits, however many there are, and the banner reaches under both.
    const float digitsLeft = w - 14.0f - 10.0f * static_cast<float>(total.size());
    // The coin keeps its usual place at w - 61 for up to two digits. Three digits move it to w -
    // 62 and five to w - 82, where a second banner is drawn first, beneath the usual one.
    const float coinX = std::min(w - 61.0f, digitsLeft - 18.0f);
    if (coinX < w - 61.0f) {
        goldBannerSprite.setPosition(coinX - 5.0f, 10.0f);
        goldBannerSprite.draw(target);
    }
    goldBannerSprite.setPosition(w - 66.0f, 10.0f);
    goldBannerSprite.draw(target);
    drawDigits(target, w - 14.0f, 6.0f, false, total);
    goldCoinSprite.setPosition(coinX, 7.0f);
    goldCoinSprite.draw(target);
    if (goldGain > 0)
        drawDigits(target, w - 14.0f, 22.0f, true, "+" + std::to_string(goldGain));
}

// Moves the bar's state on by r and returns what to draw. shownExperience chases the real value by
// half a point per unit of r, and experienceFlash grows by the same amount, so the flash marks
// what was just gained. Experience counts as a percentage of the bar: 50 in a view 402 wide gives
// a back width of 200.
ClientHud::ExperienceBarLayout ClientHud::advanceExperienceBar(int32_t experience, float r, float viewWidth)
{
    const float e = static_cast<float>(experience);
    if (shownExperience > e) {
        // A level-up resets the experience: the bar snaps back without a flash.
        experienceFlash = 0.0f;
        shownExperience = e;
    } else if (shownExperience < e) {
        const float s = r * 0.5f;
        experienceFlash += s;
        shownExperience += s;
        // Stepping past the target ends the chase. With a target of 100 and 99.8 shown, r = 1
        // gives 100.3, which starts the level-up pulse before the bar settles on 100.
        if (shownExperience > e) {
            if (shownExperience >= 100.0f)
                levelUpPulse = 3.0f;
            shownExperience = e;
        }
    }

    ExperienceBarLayout layout;
    const float barSpan = viewWidth - 2.0f;
    if (levelUpPulse > 0.0f) {
        // The pulse shrinks by a tenth of itself per unit of r and would never reach 0 by that
        // alone, hence the cut-off at 0.1. The first frame at r = 1 takes it from 3 to 2.7, a bar
        // 3.7 high that sinks back to 1.
        levelUpPulse -= levelUpPulse * 0.1f * r;
        if (levelUpPulse < 0.1f)
            levelUpPulse = 0.0f;
        layout.height = levelUpPulse + 1.0f;
    }
    layout.backWidth = e * 0.01f * barSpan;
    layout.barWidth = shownExperience * 0.01f * barSpan;
    layout.barColor = shownExperience >= 100.0f ? sf::Color(255, 157, 50, 150) : sf::Color(255, 255, 0, 150);
    if (experienceFlash > 0.0f) {
        // While the bar fills at r = 1, gain and decay balance at a flash of about 3.8 percent of
        // the span; once filling stops it dies away.
        experienceFlash = (experienceFlash - r * 0.03f) * 0.89f;
        // A flash that decays past 0 is over; a negative width would draw it to the right of the bar.
        if (experienceFlash < 0.0f)
            experienceFlash = 0.0f;
        layout.flashWidth = experienceFlash * 0.01f * barSpan;
        // The bar starts at x = 1, so this is its right end, from which the flash reaches back to
        // the left.
        layout.flashRight = layout.barWidth + 1.0f;
    }
    return layout;
}

void ClientHud::drawExperienceBar(sf::RenderTarget& target, int32_t experience, float r)
{
    const sf::Vector2f size = viewSizeOf(target);
    const ExperienceBarLayout layout = advanceExperienceBar(experience, r, size.x);
    drawRect(target, 1.0f, size.y - layout.height, layout.backWidth, layout.height, sf::Color(50, 50, 50, 100));
    drawRect(target, 1.0f, size.y - layout.height, layout.barWidth, layout.height, layout.barColor);
    if (layout.flashWidth > 0.0f) {
        // A new random height on every call makes the flash flicker.
        const float h = 1.0f + randomCanonical();
        drawRect(target, layout.flashRight - layout.flashWidth, size.y - h, layout.flashWidth, h,
            sf::Color(255, 255, 255, 50), sf::RenderStates(sf::BlendAdd));
    }
}

// Builds a black ring around the centre as a triangle strip of outer and inner points. The outer
// radius is half the view's diagonal, and fade scales the inner one: 0 closes the hole and 256
// leaves a ring without area. A 320 by 240 view has an outer radius of 200, so fade 128 leaves a
// hole of radius 100.
sf::VertexArray ClientHud::irisWipeVertices(sf::Vector2f center, sf::Vector2f viewSize, float fade)
{
    const float outer = std::sqrt(viewSize.x * viewSize.x / 4.0f + viewSize.y * viewSize.y / 4.0f);
    const float inner = fade / 256.0f * outer;
    sf::VertexArray strip(sf::TriangleStrip, 62);
    // 31 pairs for 30 segments: the last pair repeats the first angle and closes the ring, which
    // is why the strip holds 62 vertices.
    for (int k = 0; k <= 30; ++k) {
        const float angle = static_cast<float>(k) * 2.0f * PI / 30.0f;
        const sf::Vector2f direction(std::cos(angle), std::sin(angle));
        strip[2 * k] = sf::Vertex(center + direction * outer, sf::Color::Black);
        strip[2 * k + 1] = sf::Vertex(center + direction * inner, sf::Color::Black);
    }
    return strip;
}

void ClientHud::drawIrisWipe(sf::RenderTarget& target, float fade)
{
    const sf::View& view = target.getView();
    target.draw(irisWipeVertices(view.getCenter(), view.getSize(), fade));
}

sf::Color ClientHud::frameRateColor(int32_t stepsPerSecond)
{
    // Red up to 40 steps, yellow (both channels) from 41 to 50, green above.
    return sf::Color(stepsPerSecond <= 50 ? 255 : 0, stepsPerSecond > 40 ? 255 : 0, 0, 50);
}

void ClientHud::drawFrameRate(sf::RenderTarget& target, int32_t stepsPerSecond, int32_t framesPerSecond)
{
    const float w = viewSizeOf(target).x;
    sf::Text steps;
    if (!makeText(steps, std::to_string(stepsPerSecond), 0.5f, frameRateColor(stepsPerSecond)))
        return;
    const float stepsX = w - steps.getGlobalBounds().width - 1.0f;
    steps.setPosition(stepsX, -2.0f);
    target.draw(steps);

    sf::Text frames;
    makeText(frames, std::to_string(framesPerSecond), 0.5f, sf::Color(255, 255, 255, 40));
    // Placed from the left edge of the step count, so both numbers stay apart however wide they
    // get.
    frames.setPosition(stepsX - 2.0f - frames.getGlobalBounds().width, -2.0f);
    target.draw(frames);
}

std::string ClientHud::versionText(bool networked)
{
    std::string text = std::string(GAME_VERSION_MAJOR) + GAME_VERSION_MINOR;
    if (networked)
        text += " Online";
    return text;
}

void ClientHud::drawVersionStamp(sf::RenderTarget& target, bool networked, const Config& config)
{
    sf::Text text;
    if (!makeText(text, versionText(networked), 0.5f, sf::Color(255, 255, 255, 20)))
        return;
    text.setPosition(3.0f, 0.0f);
    target.draw(text);
    // The language code follows the version in a faint blue.
    text.move(text.getLocalBounds().width * 0.5f + 3.0f, 0.0f);
    text.setFillColor(sf::Color(150, 150, 255, 22));
    // The string is replaced only after the move, which had to measure the version text.
    text.setString(getLanguageCode(config.languageIndex));
    target.draw(text);
}

ClientHud::ControllerNotice ClientHud::controllerNotice(
    int slot, float padNotice, float keyboardNotice, sf::Vector2f viewSize)
{
    ControllerNotice notice;
    float v = 0.0f;
    if (padNotice > 0.0f && padNotice >= keyboardNotice) {
        notice.visible = true;
        notice.gamepad = true;
        v = padNotice;
    } else if (keyboardNotice > 0.0f) {
        notice.visible = true;
        v = keyboardNotice;
    } else {
        return notice;
    }
    // Fades in and out over the notice's life, rising as it fades in.
    const float a = std::max(std::sin(v * PI), 0.0f);
    notice.alpha = static_cast<uint8_t>(std::trunc(std::min(a, 1.0f) * 255.0f));
    // The square root needs the clamp of a at 0: the sine can come out slightly negative at v = 1,
    // and the root would then not be a number.
    notice.position = sf::Vector2f(
        viewSize.x * 0.25f * static_cast<float>(slot) + viewSize.x * 0.125f, viewSize.y - 42.0f - std::sqrt(a) * 25.0f);
    return notice;
}

void ClientHud::drawControllerNotices(
    sf::RenderTarget& target, const std::array<float, 4>& padNotices, const std::array<float, 4>& keyboardNotices)
{
    const sf::Vector2f size = viewSizeOf(target);
    for (int i = 0; i < 4; ++i) {
        const ControllerNotice notice = controllerNotice(i, padNotices[i], keyboardNotices[i], size);
        if (!notice.visible)
            continue;
        Sprite& icon = notice.gamepad ? gamepadIconSprite : keyboardIconSprite;
        icon.setColor(205, 205, 205);
        icon.setAlpha(notice.alpha);
        icon.setPosition(notice.position);
        icon.draw(target);
    }
}

// Reads the rings forwards from position with wrap-around. Averages and rates use the first 60
// slots read, the maxima use all: with 120 slots and position 100, the sums cover 100 to 119 and
// then 0 to 39. Empty rings are harmless to the modulo, because the loop then never runs.
ClientHud::NetworkSummary ClientHud::networkSummary(const NetworkSampleRings& rings, std::size_t position)
{
    const std::size_t n = ringLength(rings);
    uint64_t pingSum = 0;
    uint64_t pingCount = 0;
    int64_t outSum = 0;
    int64_t inSum = 0;
    int32_t outMax = 0;
    int32_t inMax = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t c = (position + i) % n;
        // A ping of 0 means no sample and must not pull the average down.
        if (rings.pingMicroseconds[c] != 0 && i < 60) {
            pingSum += rings.pingMicroseconds[c];
            ++pingCount;
        }
        const int32_t out = rings.outgoing[c];
        if (out > 0) {
            outMax = std::max(outMax, out);
            if (i < 60)
                outSum += out;
        }
        const int32_t in = rings.incoming[c];
        if (in > 0) {
            inMax = std::max(inMax, in);
            if (i < 60)
                inSum += in;
        }
    }
    NetworkSummary summary;
    const double averageMs
        = static_cast<double>(pingSum) / (static_cast<double>(std::max<uint64_t>(pingCount, 1)) * 1000.0);
    summary.pingLine = "Ping: " + (pingCount > 0 && averageMs < 1000.0 ? oneDecimal(averageMs) : "???") + " ms";
    summary.outLine = "out: " + oneDecimal(static_cast<double>(outSum) / 1024.0) + " KB/s";
    summary.inLine = "in: " + oneDecimal(static_cast<double>(inSum) / 1024.0) + " KB/s";
    summary.maxLine = "MAX\nin:  " + std::to_string(inMax) + "\nout: " + std::to_string(outMax);
    return summary;
}

void ClientHud::drawNetworkStatistics(sf::RenderTarget& target, const NetworkSampleRings& rings, std::size_t position)
{
    const float w = viewSizeOf(target).x;
    const std::size_t n = ringLength(rings);
    // Bars from the ring position on, one half-pixel column each, leftwards from the right edge.
    const auto drawPair = [&](float x, float y, int32_t value, int32_t second, sf::Color color) {
        if (value <= 0)
            return;
        // Bars grow downwards from y. The second ring counts bits, so it is divided by 8 and
        // stacked below in red: a value of 200 with 800 bits gives 10 units and then 5 more.
        const float h = static_cast<float>(value) * 0.05f;
        drawRect(target, x, y, 0.5f, h, color);
        const int32_t extra = second / 8;
        if (extra > 0)
            drawRect(target, x, y + h, 0.5f, static_cast<float>(extra) * 0.05f, sf::Color(255, 70, 70, 120));
    };
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t c = (position + i) % n;
        const float x = w - 0.5f * static_cast<float>(i);
        if (rings.pingMicroseconds[c] != 0) {
            // 50 ms gives 2.5 units. The cap of 20, reached at 400 ms, keeps the bar out of the
            // outgoing row that starts at 53.
            const float h = std::min(static_cast<float>(rings.pingMicroseconds[c]) * 0.00005f, 20.0f);
            drawRect(target, x, 33.0f, 0.5f, h, sf::Color(0, 255, 0, 120));
        }
        drawPair(x, 53.0f, rings.outgoing[c], rings.outgoingSecond[c], sf::Color(0, 255, 255, 120));
        drawPair(x, 73.0f, rings.incoming[c], rings.incomingSecond[c], sf::Color(255, 150, 255, 120));
    }

    const NetworkSummary summary = networkSummary(rings, position);
    const auto drawLine = [&](const std::string& string, sf::Color color, float y) {
        sf::Text text;
        if (!makeText(text, string, 0.25f, color))
            return;
        // Local bounds ignore the text's scale, so the width is multiplied by it to end the line
        // at the right edge.
        text.setPosition(w - text.getLocalBounds().width * 0.25f, y);
        target.draw(text);
    };
    drawLine(summary.pingLine, sf::Color(0, 255, 0, 120), 28.0f);
    drawLine(summary.outLine, sf::Color(0, 255, 255, 120), 48.0f);
    drawLine(summary.inLine, sf::Color(255, 150, 255, 120), 68.0f);
    sf::Text maxima;
    if (makeText(maxima, summary.maxLine, 0.25f, sf::Color::White)) {
        maxima.setPosition(w - maxima.getGlobalBounds().width - 1.0f, 83.0f);
        target.draw(maxima);
    }
}

// Counts 60 steps as a second. Minutes do not roll over into hours: 223500 steps are 3725 seconds
// and read 62:05.
std::string ClientHud::runTimerText(uint32_t steps)
{
    const uint32_t seconds = steps / 60;
    const uint32_t m = seconds / 60;
    const uint32_t s = seconds % 60;
    return (m < 10 ? "0" : "") + std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

void ClientHud::drawRunTimer(sf::RenderTarget& target, uint32_t steps)
{
    sf::Text text;
    if (!makeText(text, runTimerText(steps), 0.5f, sf::Color(170, 170, 170, 255)))
        return;
    // A quarter of the unscaled width is half of the width drawn at scale 0.5, which centres the
    // timer.
    text.setPosition(viewSizeOf(target).x * 0.5f - text.getLocalBounds().width * 0.25f, sidePanelOffset);
    target.draw(text);
}

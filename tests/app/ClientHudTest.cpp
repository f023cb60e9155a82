// The HUD's state logic and the layout of its pieces, without a window.
#include "app/ClientHud.h"

#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks the HUD's stepping and layout by value, with nothing drawn. Tests of the stateful part
// build a ClientHud, set its fields and call the advance method, which both changes the fields and
// returns the layout for that step, so the order of calls within such a test matters. The other
// layout functions are static and depend on their arguments alone, which is why tables of cases
// suit them. The suite names ClientHudTest and ClientHud have to stay different, because
// googletest does not allow TEST_F and TEST in one suite.
class ClientHudTest : public TempFolderTest { };

TEST_F(ClientHudTest, StartsWithTheRecordsStartValues)
{
    ClientHud hud;
    EXPECT_EQ(hud.stepCounter, 0);
    EXPECT_EQ(hud.goldBannerHold, 0);
    EXPECT_EQ(hud.shownGoldGain, 0);
    // The first step of the experience bar test below counts on this zero.
    EXPECT_EQ(hud.shownExperience, 0.0f);
    EXPECT_EQ(hud.experienceFlash, 0.0f);
    EXPECT_EQ(hud.levelUpPulse, 0.0f);
    EXPECT_EQ(hud.sidePanelOffset, -10.0f);
    EXPECT_EQ(hud.sidePanelHold, 0);
    EXPECT_FALSE(hud.menuFlag);
    EXPECT_EQ(hud.digitSprite.getFileName(), "font/mono$paced.png");
    EXPECT_EQ(hud.goldBannerSprite.getFrameWidth(), 64);
    EXPECT_EQ(hud.goldBannerSprite.getFrameHeight(), 16);
    EXPECT_EQ(hud.goldCoinSprite.getFileName(), "gui/gold_coin.png");
}

// Plain digits begin at frame 3, so '9' is 3 + 9 = 12. Highlighting adds 13 to any of these
// frames: '0' goes from 3 to 16 and 'c' from 2 to 15. Both signs share frame 0.
TEST(ClientHud, DigitFrames)
{
    struct Case {
        char c;
        bool highlighted;
        int frame;
    } cases[] = {
        { '0', false, 3 },
        { '9', false, 12 },
        { '0', true, 16 },
        { '9', true, 25 },
        { '+', false, 0 },
        { '+', true, 13 },
        { '-', false, 0 },
        { 'c', false, 2 },
        { 'c', true, 15 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c << (c.highlighted ? " highlighted" : ""));
        EXPECT_EQ(ClientHud::digitFrame(c.c, c.highlighted), c.frame);
    }
}

TEST_F(ClientHudTest, ExperienceBarGrowsWithAFlashAndSnapsBackOnReset)
{
    ClientHud hud;
    // Growing by half a point per step toward 10, with a flash behind it.
    ClientHud::ExperienceBarLayout layout = hud.advanceExperienceBar(10, 1.0f, 642.0f);
    EXPECT_FLOAT_EQ(hud.shownExperience, 0.5f);
    // Widths are percentages of the view width less one pixel at either end: 10% of 640 is 64 for
    // the target, and 0.5% is 3.2 for the part shown so far.
    EXPECT_FLOAT_EQ(layout.backWidth, 64.0f);
    EXPECT_FLOAT_EQ(layout.barWidth, 3.2f);
    EXPECT_FLOAT_EQ(layout.height, 1.0f);
    EXPECT_EQ(layout.barColor, sf::Color(255, 255, 0, 150));
    // The flash gains the half point the bar grew by, then loses 0.03 and keeps 89% of the rest,
    // about 0.418.
    EXPECT_FLOAT_EQ(hud.experienceFlash, (0.5f - 0.03f) * 0.89f);
    EXPECT_GT(layout.flashWidth, 0.0f);
    // The extra pixel is the bar's left margin.
    EXPECT_FLOAT_EQ(layout.flashRight, layout.barWidth + 1.0f);

    // Dropping experience snaps back without a flash.
    hud.shownExperience = 80.0f;
    // Left to decay, 5 would still be about 4.42 after this step, so the zero below shows that the
    // reset clears the flash.
    hud.experienceFlash = 5.0f;
    layout = hud.advanceExperienceBar(0, 1.0f, 642.0f);
    EXPECT_EQ(hud.shownExperience, 0.0f);
    EXPECT_EQ(hud.experienceFlash, 0.0f);
    EXPECT_EQ(layout.flashWidth, 0.0f);
    EXPECT_EQ(layout.barWidth, 0.0f);

    // A small flash decays to nothing instead of turning negative.
    hud.experienceFlash = 0.01f;
    // Shown and target are both 0, so nothing feeds the flash, and 0.01 - 0.03 would fall below
    // zero without a clamp.
    layout = hud.advanceExperienceBar(0, 1.0f, 642.0f);
    EXPECT_EQ(hud.experienceFlash, 0.0f);
    EXPECT_EQ(layout.flashWidth, 0.0f);
}

TEST_F(ClientHudTest, ExperienceBarReachingFullTurnsOrangeAndPulses)
{
    ClientHud hud;
    // Half a point more would make 100.3; the value is clamped to exactly 100, and arriving there
    // starts the pulse.
    hud.shownExperience = 99.8f;
    ClientHud::ExperienceBarLayout layout = hud.advanceExperienceBar(100, 1.0f, 642.0f);
    EXPECT_EQ(hud.shownExperience, 100.0f);
    EXPECT_EQ(layout.barColor, sf::Color(255, 157, 50, 150));
    // 3 pixels taller, less a tenth of that this step.
    EXPECT_FLOAT_EQ(hud.levelUpPulse, 2.7f);
    EXPECT_FLOAT_EQ(layout.height, 3.7f);
    // Already full, the bar must not start a new pulse: 2.7 only shrinks to 2.43.
    layout = hud.advanceExperienceBar(100, 1.0f, 642.0f);
    EXPECT_FLOAT_EQ(hud.levelUpPulse, 2.43f);
    // Decays to nothing: below 0.1 it stops.
    for (int i = 0; i < 60; ++i)
        layout = hud.advanceExperienceBar(100, 1.0f, 642.0f);
    // From 2.43, losing a tenth per step, the pulse drops under 0.1 after 31 steps, well within
    // the 60 run above.
    EXPECT_EQ(hud.levelUpPulse, 0.0f);
    EXPECT_FLOAT_EQ(layout.height, 1.0f);

    // Overshooting a target below 100 gives no pulse.
    ClientHud other;
    other.shownExperience = 49.8f;
    other.advanceExperienceBar(50, 1.0f, 642.0f);
    EXPECT_EQ(other.shownExperience, 50.0f);
    EXPECT_EQ(other.levelUpPulse, 0.0f);
}

TEST(ClientHud, IrisWipe)
{
    const sf::Vector2f center(320.0f, 180.0f);
    const sf::Vector2f size(640.0f, 360.0f);
    // Distance from the centre to a corner, about 367. The inner radius is this times fade / 256,
    // so 0 closes the wipe completely and 256 leaves a ring of no width.
    const float d = std::sqrt(320.0f * 320.0f + 180.0f * 180.0f);
    struct Case {
        float fade, inner;
    } cases[] = { { 0.0f, 0.0f }, { 128.0f, d / 2.0f }, { 256.0f, d } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fade);
        const sf::VertexArray strip = ClientHud::irisWipeVertices(center, size, c.fade);
        // Thirty segments need 31 pairs of vertices, the last repeating the first. This has to be
        // an ASSERT, since the loop below indexes all 62.
        ASSERT_EQ(strip.getVertexCount(), 62u);
        EXPECT_EQ(strip.getPrimitiveType(), sf::TriangleStrip);
        // Even vertices lie on the outer circle, odd ones on the inner.
        for (std::size_t k = 0; k < 62; ++k) {
            const sf::Vector2f p = strip[k].position - center;
            EXPECT_NEAR(std::hypot(p.x, p.y), k % 2 == 0 ? d : c.inner, 0.01f);
            EXPECT_EQ(strip[k].color, sf::Color::Black);
        }
        // The strip closes: the last pair lies on the first.
        EXPECT_NEAR(strip[60].position.x, strip[0].position.x, 0.01f);
        EXPECT_NEAR(strip[60].position.y, strip[0].position.y, 0.01f);
    }
}

// The cases sit on both sides of the limits: 51 is green but 50 yellow, 41 yellow but 40 red.
TEST(ClientHud, FrameRateColours)
{
    struct Case {
        int32_t steps;
        sf::Color color;
    } cases[] = {
        { 60, sf::Color(0, 255, 0, 50) },
        { 51, sf::Color(0, 255, 0, 50) },
        { 50, sf::Color(255, 255, 0, 50) },
        { 45, sf::Color(255, 255, 0, 50) },
        { 41, sf::Color(255, 255, 0, 50) },
        { 40, sf::Color(255, 0, 0, 50) },
        { 30, sf::Color(255, 0, 0, 50) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        EXPECT_EQ(ClientHud::frameRateColor(c.steps), c.color);
    }
}

TEST(ClientHud, VersionText)
{
    EXPECT_EQ(ClientHud::versionText(false), "1.09.6");
    EXPECT_EQ(ClientHud::versionText(true), "1.09.6 Online");
}

// The view is split into four columns of 160 pixels with the icon centred in its own, so slot 2 is
// at 2 x 160 + 80 = 400. Alpha and height follow the larger of the two values.
TEST(ClientHud, ControllerNotices)
{
    const sf::Vector2f view(640.0f, 360.0f);
    struct Case {
        int slot;
        float pad, key;
        bool visible, gamepad;
        int alpha;
        float x, y;
    } cases[] = {
        // Halfway through its life the icon is opaque and 25 pixels above its resting height.
        { 0, 0.5f, 0.0f, true, true, 255, 80.0f, 293.0f },
        { 2, 0.5f, 0.0f, true, true, 255, 400.0f, 293.0f },
        // At the ends of its life it is invisible and at rest.
        { 1, 1.0f, 0.0f, true, true, 0, 240.0f, 318.0f },
        { 3, 0.0f, 0.0f, false, false, 0, 0.0f, 0.0f },
        // The keyboard shows when its notice is the larger one; a tie goes to the pad.
        { 1, 0.2f, 0.5f, true, false, 255, 240.0f, 293.0f },
        { 1, 0.5f, 0.5f, true, true, 255, 240.0f, 293.0f },
        { 0, 0.0f, 0.5f, true, false, 255, 80.0f, 293.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " pad " << c.pad << " key " << c.key);
        const ClientHud::ControllerNotice n = ClientHud::controllerNotice(c.slot, c.pad, c.key, view);
        EXPECT_EQ(n.visible, c.visible);
        // With both values at 0 there is no notice, and its other fields are not compared. A value
        // of 1.0 still counts as visible although its alpha is 0.
        if (!c.visible)
            continue;
        EXPECT_EQ(n.gamepad, c.gamepad);
        EXPECT_EQ(n.alpha, c.alpha);
        EXPECT_NEAR(n.position.x, c.x, 0.01f);
        EXPECT_NEAR(n.position.y, c.y, 0.05f);
    }
}

TEST_F(ClientHudTest, NetworkSummary)
{
    // 80 columns; the ring position is 70, so the 60 columns summed are 70..79 and 0..49.
    const std::size_t n = 80;
    std::vector<int32_t> in(n, 0), inSecond(n, 0), out(n, 0), outSecond(n, 0);
    std::vector<uint64_t> ping(n, 0);
    for (std::size_t c = 0; c < n; ++c) {
        out[c] = 100;
        in[c] = 200;
    }
    out[60] = 5000; // outside the summed columns: counts only for the maximum
    in[75] = 1000;
    ping[71] = 20000; // 20 ms
    ping[72] = 30000; // 30 ms
    ping[55] = 9000000; // outside the summed columns
    const NetworkSampleRings rings { in, inSecond, out, outSecond, ping };
    const ClientHud::NetworkSummary s = ClientHud::networkSummary(rings, 70);
    // Zero entries are not samples: the average is (20000 + 30000) / 2 microseconds, not a sum
    // spread over 60 columns.
    EXPECT_EQ(s.pingLine, "Ping: 25.0 ms");
    EXPECT_EQ(s.outLine, "out: 5.9 KB/s"); // 60 x 100 / 1024
    EXPECT_EQ(s.inLine, "in: 12.5 KB/s"); // (59 x 200 + 1000) / 1024
    EXPECT_EQ(s.maxLine, "MAX\nin:  1000\nout: 5000");
}

TEST_F(ClientHudTest, NetworkSummaryWithoutAUsablePing)
{
    std::vector<int32_t> zeros(60, 0);
    std::vector<uint64_t> ping(60, 0);
    // The rings refer to the vectors instead of copying them, so the later writes to ping show up
    // in the next summary.
    NetworkSampleRings rings { zeros, zeros, zeros, zeros, ping };
    // All pings are zero, which leaves no sample to average.
    EXPECT_EQ(ClientHud::networkSummary(rings, 0).pingLine, "Ping: ??? ms");
    // An average of a second or more is not believed either.
    ping[3] = 1000000;
    EXPECT_EQ(ClientHud::networkSummary(rings, 0).pingLine, "Ping: ??? ms");
    // As the only nonzero entry this is the average itself, just under the limit of 1000 ms.
    ping[3] = 999000;
    EXPECT_EQ(ClientHud::networkSummary(rings, 0).pingLine, "Ping: 999.0 ms");
    EXPECT_EQ(ClientHud::networkSummary(rings, 0).maxLine, "MAX\nin:  0\nout: 0");
}

TEST_F(ClientHudTest, NetworkSummaryOfUnevenOrEmptyRings)
{
    std::vector<int32_t> some(10, 1024), fewer(4, 1024);
    std::vector<uint64_t> ping(10, 0);
    const NetworkSampleRings uneven { some, some, fewer, some, ping };
    // The position 7 lies beyond the shortest ring, yet its four columns are summed once: 4 x 1024
    // / 1024 = 4.0. The full second outgoing ring adds nothing to the rate. The mismatch is also
    // logged.
    EXPECT_EQ(ClientHud::networkSummary(uneven, 7).outLine, "out: 4.0 KB/s");
    EXPECT_TRUE(logContains("ClientHud::drawNetworkStatistics"));
    const NetworkSampleRings empty {};
    // Empty rings have no column to read at any position, and the rate comes out as zero.
    EXPECT_EQ(ClientHud::networkSummary(empty, 3).inLine, "in: 0.0 KB/s");
}

// Sixty steps make a second and fractions are dropped: 3725 steps are 62 whole seconds, 01:02.
// There is no hours field, so the minutes grow to three digits at 100.
TEST(ClientHud, RunTimerText)
{
    struct Case {
        uint32_t steps;
        const char* text;
    } cases[] = {
        { 0, "00:00" },
        { 59, "00:00" },
        { 3725, "01:02" },
        { 60 * 60 * 10, "10:00" },
        { 60 * 60 * 100, "100:00" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientHud::runTimerText(c.steps), c.text);
}

} // namespace

// The pixel scale and view sizes that Client::resized gives a window, without a window.
#include "app/Client.h"

#include <gtest/gtest.h>

namespace {

TEST(ClientViewSizes, ScaleIsTheSmallerRatioToTheWorldScreen)
{
    struct Case {
        unsigned w, h;
        bool perfect;
        float scale, worldW, worldH;
    } cases[] = {
        { 1280, 720, false, 2.0f, 640.0f, 360.0f },
        { 1920, 1080, false, 3.0f, 640.0f, 360.0f },
        { 1366, 768, false, 2.1333334f, 640.3125f, 360.0f },
        { 1366, 768, true, 2.0f, 683.0f, 384.0f },
        // Square window: the narrow direction shows 640 world pixels, the other more.
        { 1000, 1000, false, 1.5625f, 640.0f, 640.0f },
        { 1000, 1000, true, 1.0f, 1000.0f, 1000.0f },
        { 640, 360, true, 1.0f, 640.0f, 360.0f },
        // Narrower than 640 with perfect scaling would truncate to 0: the scale stays at 1.
        { 600, 300, true, 1.0f, 600.0f, 300.0f },
        { 600, 300, false, 0.8333333f, 720.0f, 360.0f },
        // A minimised window may report 0 x 0: the scale stays at its floor, views stay finite.
        { 0, 0, false, ClientViewSizes::MIN_PIXEL_SCALE, 0.0f, 0.0f },
        { 0, 0, true, 1.0f, 0.0f, 0.0f },
        { 32, 18, false, ClientViewSizes::MIN_PIXEL_SCALE, 320.0f, 180.0f },
    };
    for (const Case& c : cases) {
        const ClientViewSizes s = ClientViewSizes::compute(c.w, c.h, c.perfect);
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << (c.perfect ? " perfect" : ""));
        EXPECT_GT(s.pixelScale, 0.0f);
        EXPECT_NEAR(s.pixelScale, c.scale, 1e-5f);
        EXPECT_NEAR(s.worldView.x, c.worldW, 0.01f);
        EXPECT_NEAR(s.worldView.y, c.worldH, 0.01f);
        // The GUI view covers the same area with its top left at (0, 0).
        EXPECT_NEAR(s.guiView.x, c.worldW, 0.01f);
        EXPECT_NEAR(s.guiView.y, c.worldH, 0.01f);
    }
}

TEST(ClientViewSizes, EqualRatiosTakeTheWidthRatio)
{
    // 640 x 360 multiples: both ratios agree, and the width's ratio is used.
    const ClientViewSizes s = ClientViewSizes::compute(2560, 1440, false);
    EXPECT_FLOAT_EQ(s.pixelScale, 2560 * 0.0015625f);
}

} // namespace

/*
 * Evaluates tweens built in place from type, time, start value, change and duration, and compares
 * the result with start plus change times the curve. The cases cover the middle, both ends, times
 * outside the duration, a zero duration and unknown types, using the log to tell a valid type from
 * an unknown one.
 */
#include "resources/gfx/Tween.h"
#include "support/TempFolderTest.h"

namespace {

class TweenTest : public TempFolderTest { };

TEST_F(TweenTest, CurvesAtHalfwayAndAtTheEnd)
{
    struct Case {
        TweenType type;
        float half; // curve(0.5)
    };
    const Case cases[] = {
        { LINEAR, 0.5f },
        { QUAD_IN, 0.25f },
        { QUAD_IN_OUT, 0.5f },
        { CUBIC_IN, 0.125f },
        { CUBIC_OUT, 0.875f },
        { CUBIC_IN_OUT, 0.5f },
        { QUART_IN, 0.0625f },
        { CIRC_IN, 0.1339746f },
        { CIRC_OUT, 0.8660254f },
        { SINE_IN_OUT, 0.5f },
        { BOUNCE_OUT, 0.765625f },
        { EXPO_IN_OUT, 0.5f },
    };
    for (const Case& c : cases) {
        // From 10 by 20 over 30 steps.
        Tween tween { c.type, 15.0f, 10.0f, 20.0f, 30.0f };
        // Time 15 of 30 is the halfway point, so QUAD_IN gives 10 + 20 * 0.25 = 15.
        EXPECT_NEAR(tween.getValue(), 10.0f + 20.0f * c.half, 1e-4f) << c.type;
        tween.time = 30.0f;
        EXPECT_NEAR(tween.getValue(), 30.0f, 1e-4f) << c.type;
        tween.time = 1000.0f; // clamped to the duration
        EXPECT_NEAR(tween.getValue(), 30.0f, 1e-4f) << c.type;
        tween.time = 0.0f;
        EXPECT_NEAR(tween.getValue(), 10.0f, 1e-4f) << c.type;
    }
    EXPECT_TRUE(logLines().empty());
}

TEST_F(TweenTest, TimeBeforeTheStart)
{
    // A delayed tween is read with a negative time: the curve is evaluated there as it is.
    EXPECT_FLOAT_EQ((Tween { LINEAR, -10.0f, 0.0f, 1.0f, 20.0f }).getValue(), -0.5f);
    EXPECT_FLOAT_EQ((Tween { EXPO_IN_OUT, -10.0f, 3.0f, 1.0f, 20.0f }).getValue(), 3.0f);
}

TEST_F(TweenTest, ZeroDurationIsAtItsEnd)
{
    // Start and change cancel out, 256 - 256 = 0, so the exact comparison holds whatever the sign
    // of the time.
    for (int type = LINEAR; type <= EXPO_IN_OUT; ++type) {
        for (float time : { 0.0f, 5.0f, -5.0f })
            EXPECT_EQ((Tween { type, time, 256.0f, -256.0f, 0.0f }).getValue(), 0.0f) << type << " at " << time;
    }
}

TEST_F(TweenTest, UndefinedTypeLogsAndGivesZero)
{
    for (int type : { 12, -1 }) {
        EXPECT_EQ((Tween { type, 5.0f, 100.0f, 1.0f, 10.0f }).getValue(), 0.0f);
        EXPECT_TRUE(logContains("ERROR  : Undefined tween type: " + std::to_string(type))) << type;
    }
    // The end value would be 7 + 1 = 8, so 0 shows that the unknown type takes precedence over the
    // zero duration.
    EXPECT_EQ((Tween { 12, 0.0f, 7.0f, 1.0f, 0.0f }).getValue(), 0.0f); // also with no duration
}

} // namespace

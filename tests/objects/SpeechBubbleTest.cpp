// The speech bubble in a level, stepped by the entity pass: fading in, staying up while it is asked for, fading
// out, and the fade-in of the same icon asked for again while it fades.

#include "objects/SpeechBubble.h"

#include "../player/PlayerLevelTest.h"
#include "level/TileGridSupport.h"

#include <gtest/gtest.h>

namespace {

class SpeechBubbleTest : public PlayerLevelTest {
protected:
    void SetUp() override
    {
        PlayerLevelTest::SetUp();
        level = makeTileLevel({ "....", "....", "####" });
        level->setEntities(&entities);
        bubble = std::make_shared<SpeechBubble>(8.f, 8.f);
        std::shared_ptr<Entity> added = bubble;
        level->addEntity(added);
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            pass();
    }
    std::shared_ptr<SpeechBubble> bubble;
};

TEST_F(SpeechBubbleTest, ANewBubbleIsHiddenAndOutOfBothCollisionPasses)
{
    EXPECT_EQ(bubble->getAlpha(), 0);
    EXPECT_FALSE(bubble->collidesWithEntities);
    EXPECT_FALSE(bubble->collidesWithTiles);
    EXPECT_EQ(bubble->depth, 99);
    steps(5);
    EXPECT_EQ(bubble->y, 8.f); // no gravity, no tiles
}

// The same icon asked for every step stays fully visible once its first fade-in is over; asked for no more, it
// fades out over the last 20 of its steps.
TEST_F(SpeechBubbleTest, AnIconKeptUpByRepeatedCallsStaysFullyVisible)
{
    for (int i = 0; i < 100; ++i) {
        bubble->showIcon(0);
        steps(1);
        if (i >= 19) {
            ASSERT_EQ(bubble->getAlpha(), 255) << "step " << i;
        }
    }
    steps(169);
    EXPECT_EQ(bubble->getAlpha(), 127); // 10 steps left: half
    steps(10);
    EXPECT_EQ(bubble->getAlpha(), 0);
}

// Another icon vanishes at once and fades in over 20 steps; the same icon asked for again 10 steps before it
// would vanish fades back in from where it was (appearTicks 10).
TEST_F(SpeechBubbleTest, ANewIconFadesInAndAFadingOneFadesBackFromWhereItWas)
{
    bubble->showIcon(2, 120);
    steps(30);
    ASSERT_EQ(bubble->getAlpha(), 255);
    bubble->showIcon(3, 120);
    EXPECT_EQ(bubble->getAlpha(), 0);
    EXPECT_EQ(bubble->icon, 3);
    EXPECT_EQ(bubble->bubbleSprite.getFrame(), 3);
    steps(10);
    EXPECT_EQ(bubble->getAlpha(), 127);
    steps(10);
    EXPECT_EQ(bubble->getAlpha(), 255);

    steps(90); // 10 steps left
    bubble->showIcon(3, 120);
    EXPECT_EQ(bubble->appearTicks, 10);
    EXPECT_EQ(bubble->showTicks, 120);
    EXPECT_EQ(bubble->getAlpha(), 127);
}

} // namespace

// The emote wheel's layout and the emote bubble's timing: the wheel shows, for each group and direction, the
// emote a real player makes with those two directions, and the bubble fades and rises by its countdown.
#include "ui/PlayerMenu.h"

#include "entity/EntityTestSupport.h"
#include "input/Input.h"
#include "input/InputBind.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int DIRECTION_ACTIONS[4] = { ACTION_RIGHT, ACTION_UP, ACTION_LEFT, ACTION_DOWN };

// One tap of a wheel direction on controller slot 0: the action goes down, then up.
void tap(Player& player, Input& input, int direction)
{
    InputController& c = input.controllers[0];
    c.enabled = true;
    c.previousActions.reset();
    c.currentActions.reset();
    c.currentActions.set(static_cast<std::size_t>(DIRECTION_ACTIONS[direction]));
    player.updateEmoteMenu(input, 0);
    c.previousActions = c.currentActions;
    c.currentActions.reset();
    player.updateEmoteMenu(input, 0);
}

TEST(PlayerMenuEmotesTest, TheWheelShowsInEachPlaceTheEmoteThosePressesMake)
{
    // frame[group][direction]; -1 where the group has no emote (the direction opposite to it).
    const int expected[4][4] = {
        { 0, 1, -1, 2 },
        { 3, 4, 5, -1 },
        { -1, 7, 8, 6 },
        { 9, -1, 11, 10 },
    };
    Input input;
    for (int group = 0; group < 4; ++group) {
        for (int direction = 0; direction < 4; ++direction) {
            SCOPED_TRACE(testing::Message() << "group " << group << ", direction " << direction);
            const int frame = PlayerMenu::emoteWheelFrame(group, direction);
            EXPECT_EQ(frame, expected[group][direction]);
            if (frame < 0)
                continue;
            // The player picks the group, then the direction: the emote made is the one the wheel shows there
            // (the die of frame 8 lands on a face, 17 to 22).
            auto player = std::make_shared<TestPlayer>(0);
            player->toggleEmoteMenu();
            tap(*player, input, group);
            tap(*player, input, direction);
            ASSERT_FALSE(player->emoteWheelOpen);
            if (frame == Player::EMOTE_RANDOM) {
                EXPECT_GE(player->emoteId, Player::EMOTE_RANDOM_FIRST);
                EXPECT_LT(player->emoteId, Player::EMOTE_RANDOM_FIRST + 6);
            } else {
                EXPECT_EQ(player->emoteId, frame);
            }
        }
    }
    EXPECT_EQ(PlayerMenu::emoteWheelFrame(-1, 0), -1);
    EXPECT_EQ(PlayerMenu::emoteWheelFrame(0, 4), -1);
}

TEST(PlayerMenuEmotesTest, TheBubbleRisesAndFadesInThenTheIconThenBothFadeOut)
{
    struct Case {
        bool die;
        int timer;
        float bubble;
        float icon;
        float rise;
        bool rolling;
    };
    const Case cases[] = {
        // An emote: 200 steps.
        { false, 200, 0.0f, 0.0f, 10.0f, false },
        { false, 194, 0.5f, 0.0f, 5.0f, false },
        { false, 189, 11.0f / 12.0f, 0.0f, 10.0f / 12.0f, false },
        { false, 185, 1.0f, 0.0f, 0.0f, false },
        { false, 179, 1.0f, 0.5f, 0.0f, false },
        { false, 173, 1.0f, 1.0f, 0.0f, false },
        { false, 100, 1.0f, 1.0f, 0.0f, false },
        { false, 11, 11.0f / 12.0f, 11.0f / 12.0f, 0.0f, false },
        { false, 1, 1.0f / 12.0f, 1.0f / 12.0f, 0.0f, false },
        // A die: 300 steps, rolling down to 181.
        { true, 300, 0.0f, 0.0f, 10.0f, true },
        { true, 285, 1.0f, 0.0f, 0.0f, true },
        { true, 273, 1.0f, 1.0f, 0.0f, true },
        { true, 181, 1.0f, 1.0f, 0.0f, true },
        { true, 180, 1.0f, 1.0f, 0.0f, false },
        { true, 6, 0.5f, 0.5f, 0.0f, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.die ? "die " : "emote ") << c.timer);
        const PlayerMenu::EmoteBubbleLook look = PlayerMenu::emoteBubbleLook(c.timer, c.die);
        EXPECT_NEAR(look.bubbleAlpha, c.bubble, 1e-5f);
        EXPECT_NEAR(look.iconAlpha, c.icon, 1e-5f);
        EXPECT_NEAR(look.rise, c.rise, 1e-5f);
        EXPECT_EQ(look.dieRolling, c.rolling);
    }
}

} // namespace

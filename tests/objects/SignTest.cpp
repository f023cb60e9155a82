// Signs and the tutorial's labels, with the real player over the built-in world: the room's links resolve, a
// trigger shows its label while the player stands in it, and a sign shows its label once the player reads it,
// for as long as a living player stays at it.

#include "objects/Sign.h"

#include "level/EntityLocation.h"
#include "level/Trigger.h"
#include "levelgen/BuiltInWorld.h"
#include "levelgen/LevelGenerator.h"
#include "objects/HoverText.h"
#include "player/PlayerLevelTest.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

class SignTest : public PlayerLevelTest {
protected:
    void pass(int steps)
    {
        for (int i = 0; i < steps; ++i)
            PlayerLevelTest::pass();
    }
    template <class T> std::shared_ptr<T> first(EntityType type) const
    {
        for (const std::shared_ptr<Entity>& entity : entities) {
            if (entity->type == type)
                return std::dynamic_pointer_cast<T>(entity);
        }
        return nullptr;
    }
    void buildTutorial()
    {
        LevelGenerator generator;
        generator.roomDatabase = &builtInWorld();
        level = generator.generateTutorialLevel(entities);
        ASSERT_NE(level, nullptr);
    }
};

TEST_F(SignTest, EveryLinkOfTheTutorialFindsItsLabel)
{
    buildTutorial();
    EXPECT_FALSE(logContains("Invalid link"));
    int labels = 0;
    for (const std::shared_ptr<Entity>& entity : entities) {
        if (auto trigger = std::dynamic_pointer_cast<Trigger>(entity)) {
            ASSERT_EQ(trigger->linked.size(), trigger->links.size());
            for (const std::weak_ptr<Entity>& linked : trigger->linked) {
                auto label = std::dynamic_pointer_cast<HoverText>(linked.lock());
                ASSERT_NE(label, nullptr);
                EXPECT_FALSE(label->text.empty());
                ++labels;
            }
        }
    }
    EXPECT_GT(labels, 10);
    const auto sign = first<Sign>(EntityType::SIGN);
    ASSERT_NE(sign, nullptr);
    ASSERT_EQ(sign->linkedEntities.size(), 1u);
    EXPECT_EQ(sign->linkedEntities[0].lock()->type, EntityType::HOVER_TEXT);
}

// The first lesson shows while the knight stands in its trigger and fades once it has left.
TEST_F(SignTest, ATriggerShowsItsLabelWhileThePlayerStandsInIt)
{
    buildTutorial();
    std::shared_ptr<Trigger> walk;
    std::shared_ptr<HoverText> label;
    for (const std::shared_ptr<Entity>& entity : entities) {
        auto trigger = std::dynamic_pointer_cast<Trigger>(entity);
        if (!trigger || trigger->linked.empty())
            continue;
        auto text = std::dynamic_pointer_cast<HoverText>(trigger->linked.front().lock());
        if (text && text->text.rfind("Walk with", 0) == 0) {
            walk = trigger;
            label = text;
        }
    }
    ASSERT_TRUE(walk && label);
    const std::shared_ptr<Sign> sign = first<Sign>(EntityType::SIGN);
    ASSERT_NE(sign, nullptr);
    std::shared_ptr<Player> player = newPlayer(walk->x + 8.f, sign->y - 8.f);
    pass(40);
    ASSERT_TRUE(walk->fired);
    EXPECT_FLOAT_EQ(label->alpha, 1.f);
    EXPECT_EQ(label->playerIndex, 0);
}

// Standing at the sign shows nothing; reading it shows the label; walking away (or dying there) ends the showing
// and the label fades out by its own rule.
TEST_F(SignTest, AReadSignShowsItsLabelWhileALivingPlayerStaysAtIt)
{
    buildTutorial();
    const std::shared_ptr<Sign> sign = first<Sign>(EntityType::SIGN);
    ASSERT_NE(sign, nullptr);
    auto label = std::dynamic_pointer_cast<HoverText>(sign->linkedEntities.at(0).lock());
    ASSERT_NE(label, nullptr);
    std::shared_ptr<Player> player = newPlayer(sign->x, sign->y - 8.f);
    pass(40);
    EXPECT_FALSE(sign->isShowing());
    EXPECT_EQ(label->alpha, 0.f);

    // 'interact' between two passes, as the controls call it: the player knows the sign from the last contacts.
    ASSERT_EQ(player->touchingSign, sign);
    player->interact();
    pass(30);
    EXPECT_TRUE(sign->isShowing());
    EXPECT_FLOAT_EQ(label->alpha, 1.f);

    player->x += 160.f;
    pass(2);
    EXPECT_FALSE(sign->isShowing());
    pass(30);
    EXPECT_EQ(label->alpha, 0.f);

    // A dead player lying at the sign does not hold it up.
    player->x = sign->x;
    player->y = sign->y - 8.f;
    pass(20);
    ASSERT_EQ(player->touchingSign, sign);
    player->interact();
    pass(3);
    EXPECT_TRUE(sign->isShowing());
    player->dead = true;
    pass(2);
    EXPECT_FALSE(sign->isShowing());
}

TEST_F(SignTest, TheEditorSwitchesPicturesAndLogsLinksTheRoomLacks)
{
    auto sign = std::make_shared<Sign>(16.f, 32.f);
    EXPECT_EQ(sign->team, 3);
    EXPECT_EQ(sign->depth, -20);
    EXPECT_TRUE(sign->alwaysLit && !sign->collidesWithTiles);
    EXPECT_TRUE(sign->hasEditorMod());
    EXPECT_EQ(sign->editorMod(), "Sign::editorMod: set spriteIndex=1");
    EXPECT_EQ(sign->editorMod(), "Sign::editorMod: set spriteIndex=0");

    auto text = std::make_shared<HoverText>(0.f, 0.f, 16.f, 16.f, "hi");
    sign->uid = "sign1";
    sign->links = { "missing", "text1" };
    sign->processEditorLinks({ { "text1", text } });
    ASSERT_EQ(sign->linkedEntities.size(), 1u);
    EXPECT_EQ(sign->linkedEntities[0].lock(), text);
    EXPECT_TRUE(logContains("Sign::processEditorLinks sign1: Invalid link to: missing"));

    EntityLocation saved;
    sign->save(saved);
    ASSERT_EQ(saved.variables.size(), 1u);
    EXPECT_EQ(saved.variables[0].name, "spriteIndex");
    EXPECT_EQ(saved.variables[0].getInt(), 0);
}

} // namespace

// A first game by keys through the real Client: "New Game", a knight made by the caravan, and the camp's exit
// leads into the tutorial. There the course's labels come one at a time, lie inside the screen, and the key each
// names is the one the game takes: the sword is picked up with the key its label names (down), and the chest opens
// with the key its label names (up, as on every floor), not with interact. The course's way down ends the tutorial
// and, back in the camp, its exit leads to the first floor, whose chest opens by the same key. With
// TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "items/Item.h"
#include "objects/Chest.h"
#include "objects/HoverText.h"

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class TutorialHintsKeysWindowTest : public KnightKeysFixture {
protected:
    // The course's labels now showing (the player's own prompt over his head left out).
    std::vector<std::shared_ptr<HoverText>> shownLabels() const
    {
        std::vector<std::shared_ptr<HoverText>> shown;
        for (const std::shared_ptr<Entity>& entity : client->gameEngine->entities)
            if (const auto label = std::dynamic_pointer_cast<HoverText>(entity);
                label && label->level == &level() && label->alpha > 0.5f && !label->getAttachedEntity())
                shown.push_back(label);
        return shown;
    }
    template <typename Kind> std::shared_ptr<Kind> first() const
    {
        for (const std::shared_ptr<Entity>& entity : client->gameEngine->entities)
            if (const auto found = std::dynamic_pointer_cast<Kind>(entity); found && found->level == &level())
                return found;
        return nullptr;
    }
    // Walks the knight by the arrow keys until his middle is over x, jumping over what stops him; then lets him
    // come to a stand.
    bool walkJumpingTo(float x, const std::string& name)
    {
        const auto jump = static_cast<std::size_t>(keyOf(ACTION_JUMP));
        for (int i = 0; i < 1200 && std::fabs(knight()->getCenterX() - x) > 3.f; ++i) {
            const auto key = static_cast<std::size_t>(keyOf(knight()->getCenterX() < x ? ACTION_RIGHT : ACTION_LEFT));
            keys.set(key);
            if (knight()->onGround && std::fabs(knight()->vx) < 0.2f && i % 20 == 10)
                keys.set(jump);
            else if (i % 20 == 0)
                keys.reset(jump);
            advance(1);
            keys.reset(key);
        }
        keys.reset(jump);
        step(30, name);
        return std::fabs(knight()->getCenterX() - x) < 8.f;
    }
    // Exactly one course label is up and it starts with the text; it lies inside the screen.
    void expectOnlyLabel(const std::string& start, const std::string& name)
    {
        step(1, name);
        const auto shown = shownLabels();
        ASSERT_EQ(shown.size(), 1u) << name << ": " << (shown.empty() ? "none" : shown.back()->text);
        EXPECT_EQ(shown[0]->text.rfind(start, 0), 0u) << shown[0]->text;
        const sf::Vector2i at = window.mapCoordsToPixel({ shown[0]->x, shown[0]->y }, client->worldView);
        EXPECT_GE(at.y, 0);
        EXPECT_LT(at.y, 600);
    }
};

TEST_F(TutorialHintsKeysWindowTest, TheTutorialsLabelsComeOneAtATimeAndNameTheKeysTheGameTakes)
{
    for (int i = 0; i < 20 && client->titleScreenOpen; ++i) {
        hold(keyOf(ACTION_MELEE), 2, "tutorial-title");
        advanceUntil([&] { return !client->titleScreenOpen; }, 60);
    }
    ASSERT_FALSE(client->titleScreenOpen);
    ASSERT_TRUE(advanceUntil(
        [&] { return client->gameEngine && client->gameEngine->runStarting && client->gameEngine->currLevel; }, 600));
    ASSERT_TRUE(makeCharacter("tutorial"));
    GameEngine& engine = *client->gameEngine;
    ASSERT_TRUE(walkOntoExit("tutorial-camp-exit"));
    ASSERT_TRUE(advanceUntil([&] { return engine.inTutorial && engine.currLevel; }, 900)) << "no tutorial";
    ASSERT_TRUE(arrived(900));
    settleFog();
    expectOnlyLabel("Walk with", "tutorial-0-walk");

    // The sword: its label names down, and down picks it up.
    std::shared_ptr<Item> sword;
    for (const std::shared_ptr<Entity>& entity : engine.entities)
        if (const auto item = std::dynamic_pointer_cast<Item>(entity);
            item && item->level == &level() && item->isFree() && item->getItemType() == 51)
            sword = item;
    ASSERT_NE(sword, nullptr) << "no sword on the floor";
    ASSERT_TRUE(walkJumpingTo(sword->getCenterX(), "tutorial-1-sword"));
    expectOnlyLabel("Pick up the sword", "tutorial-1-sword-label");
    hold(keyOf(ACTION_DOWN), 20, "tutorial-2-down");
    ASSERT_FALSE(sword->isFree()) << "down picked up no sword";
    // Once it is taken its label goes (a character who now wields it is told to swing it; the knight keeps his own).
    step(20, "tutorial-3-taken");
    const auto shown = shownLabels();
    EXPECT_LE(shown.size(), 1u);
    for (const auto& label : shown)
        EXPECT_EQ(label->text.rfind("Pick up", 0), std::string::npos) << label->text;

    // The chest on the shelf: its label names up; interact leaves it shut, up opens it.
    const std::shared_ptr<Chest> chest = first<Chest>();
    ASSERT_NE(chest, nullptr);
    standAt(chest->getCenterX() - 10.f, chest->y + chest->height);
    settled(30, "tutorial-4-chest");
    expectOnlyLabel("Open the chest", "tutorial-4-chest-label");
    hold(keyOf(ACTION_INTERACT), 10, "tutorial-5-interact");
    step(30, "tutorial-5-interact-after");
    EXPECT_FALSE(chest->isOpened()) << "interact opened the chest";
    hold(keyOf(ACTION_UP), 10, "tutorial-6-up");
    step(30, "tutorial-6-up-after");
    EXPECT_TRUE(chest->isOpened()) << "up left the chest shut";

    // The way down at the end of the course ends the tutorial: the party is back by the caravan, whose exit now
    // leads to the first floor.
    standAt(static_cast<float>(level().exitX * 16) + 8.f, static_cast<float>(level().exitY * 16 + 16));
    ASSERT_TRUE(advanceUntil([&] { return !engine.inTutorial && engine.runStarting && engine.currLevel; }, 900))
        << "the tutorial's way down led nowhere";
    ASSERT_TRUE(advanceUntil([&] { return knight() != nullptr; }, 300) && arrived(900)) << "no knight in the camp";
    ASSERT_TRUE(walkOntoExit("tutorial-7-camp-exit"));
    ASSERT_TRUE(advanceUntil([&] { return !engine.runStarting && engine.currLevel; }, 900)) << "no first floor";
    ASSERT_TRUE(arrived(900));
    ASSERT_FALSE(engine.inTutorial);
    EXPECT_EQ(engine.currLevel->floor, 0);

    // The first floor's chest opens as the tutorial taught: the prompt over the knight's head names up, interact
    // leaves it shut and up opens it.
    std::shared_ptr<Chest> floorChest;
    for (const std::shared_ptr<Entity>& entity : engine.entities)
        if (const auto found = std::dynamic_pointer_cast<Chest>(entity);
            found && found->level == &level() && !found->locked && !found->opened && !floorChest)
            floorChest = found;
    ASSERT_NE(floorChest, nullptr) << "no unlocked chest on the first floor";
    standAt(floorChest->getCenterX() - 10.f, floorChest->y + floorChest->height);
    settled(30, "tutorial-8-floor-chest");
    EXPECT_EQ(knight()->hoverPromptCode(), "@UP");
    hold(keyOf(ACTION_INTERACT), 10, "tutorial-9-interact");
    step(30, "tutorial-9-interact-after");
    EXPECT_FALSE(floorChest->isOpened()) << "interact opened the floor's chest";
    hold(keyOf(ACTION_UP), 10, "tutorial-10-up");
    step(30, "tutorial-10-up-after");
    EXPECT_TRUE(floorChest->isOpened()) << "up left the floor's chest shut";
}

} // namespace

// The level's scenes through the game's own step: the ride up the final elevator (the party boarded, the camera
// on the lift, the end with the lift) and the two endings (the party locked, the fade and the sound, the level's
// end-of-run marks), and the refusals of the trigger.

#include "level/Cutscene.h"

#include "entity/EntityFactory.h"
#include "level/TileGridSupport.h"
#include "objects/Platform.h"
#include "player/PlayerLevelTest.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/View.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class CutsceneTest : public PlayerLevelTest {
protected:
    void SetUp() override
    {
        PlayerLevelTest::SetUp();
        makeLevel();
    }
    // A tall shaft with a platform row near its top, where the lift ends its ride.
    void makeLevel()
    {
        std::vector<std::string> rows(40, std::string(16, '.'));
        rows[4] = std::string(16, '-');
        level = makeTileLevel(rows);
        level->setEntities(&entities);
        view.setSize(640.f, 360.f);
        view.setCenter(111.f, 222.f);
    }
    void TearDown() override
    {
        ResourceManager::setSoundVolumeScale(1.f);
        PlayerLevelTest::TearDown();
    }
    // One step of a local game: the entity pass, then the level's own step with the camera's view.
    void stepGame(int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            pass();
            level->step(&view);
        }
    }
    std::shared_ptr<Platform> addLift(float px, float py)
    {
        EntityFactory::Making making;
        making.x = px;
        making.y = py;
        making.level = level.get();
        making.argument = Platform::FINAL_ELEVATOR;
        std::shared_ptr<Entity> made = EntityFactory::getKind(EntityType::PLATFORM).make(making);
        level->addEntity(made);
        return std::dynamic_pointer_cast<Platform>(made);
    }
    void seat(const std::vector<std::shared_ptr<Player>>& seated)
    {
        slots = seated;
        level->players.count = [this] { return slots.size(); };
        level->players.at = [this](std::size_t i) { return std::static_pointer_cast<Unit>(slots[i]); };
    }
    Cutscene& scene() { return level->cutscene; }

    sf::View view;
    std::vector<std::shared_ptr<Player>> slots;
};

// The scene table: each scene's phase length and colour, and what the end of its first phase leaves behind.
TEST_F(CutsceneTest, EachSceneFadesForItsLengthAndTheEndingsCompleteTheRun)
{
    struct Case {
        Cutscene::Scene scene;
        std::int32_t length;
        sf::Color colour;
        bool goodEnding;
    };
    const Case cases[] = {
        { Cutscene::Scene::ENDING, 300, sf::Color::Black, false },
        { Cutscene::Scene::VICTORY_ENDING, 300, sf::Color::White, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.scene));
        release();
        makeLevel();
        auto knight = newPlayer(40.f, 100.f);
        seat({ knight });
        stepGame();
        scene().trigger(c.scene);
        ASSERT_EQ(scene().scene, c.scene);
        EXPECT_EQ(scene().length, c.length);
        EXPECT_EQ(scene().fadeColor, c.colour);
        EXPECT_EQ(scene().cameraX, 111.f) << "the camera holds where the last step's view was";
        EXPECT_TRUE(knight->invulnerable);
        EXPECT_TRUE(knight->controlsLocked);

        stepGame(c.length - 1);
        EXPECT_EQ(scene().overlayAlpha(), 254) << "almost fully coloured on the last step of the fade";
        EXPECT_FLOAT_EQ(ResourceManager::getSoundVolumeScale(), 1.f / static_cast<float>(c.length));
        EXPECT_FALSE(level->endingReached);
        stepGame();
        EXPECT_EQ(scene().scene, Cutscene::Scene::NONE);
        EXPECT_EQ(ResourceManager::getSoundVolumeScale(), 0.f);
        EXPECT_TRUE(level->endingReached);
        EXPECT_TRUE(level->endingPlayed);
        EXPECT_TRUE(level->victory) << "either ending completes the run";
        EXPECT_EQ(level->goodEnding, c.goodEnding);

        // A level's ending plays once.
        level->endingReached = false;
        scene().trigger(Cutscene::Scene::ENDING);
        EXPECT_EQ(scene().scene, Cutscene::Scene::NONE);
    }
}

// NONE, the running scene again, a level without players and a number outside the table change nothing; the
// running scene carries on.
TEST_F(CutsceneTest, TheTriggerRefusesWhatItCannotPlay)
{
    scene().trigger(Cutscene::Scene::ENDING);
    EXPECT_EQ(scene().scene, Cutscene::Scene::NONE) << "a level without a player list";

    seat({ newPlayer(40.f, 100.f) });
    addLift(64.f, 16.f * 36.f);
    scene().trigger(Cutscene::Scene::FINAL_ELEVATOR);
    stepGame(10);
    ASSERT_EQ(scene().timer, 50);
    for (int value : { 0, 1, 4, 255 }) {
        SCOPED_TRACE(value);
        scene().trigger(static_cast<Cutscene::Scene>(value));
        EXPECT_EQ(scene().scene, Cutscene::Scene::FINAL_ELEVATOR);
        EXPECT_EQ(scene().timer, 50) << "the fade is not restarted";
    }
}

// The ride: a player beside the lift is moved across onto it and one below its top is lifted onto it; the camera
// stays put while the screen goes black, then follows the lift up; the scene ends when the lift is gone and,
// without a final boss, leaves the party where it stands.
TEST_F(CutsceneTest, TheRideBoardsThePartyFollowsTheLiftAndEndsWithIt)
{
    auto lift = addLift(64.f, 16.f * 36.f);
    auto beside = newPlayer(150.f, lift->y - 30.f);
    auto below = newPlayer(70.f, lift->y + 4.f);
    seat({ beside, below });
    stepGame();
    scene().trigger(Cutscene::Scene::FINAL_ELEVATOR);
    EXPECT_EQ(beside->x, lift->x + lift->width - beside->width);
    EXPECT_EQ(below->x, 70.f);
    EXPECT_EQ(below->y, lift->y - below->height);
    EXPECT_FALSE(beside->canTeleport) << "no teleporting off the ride";

    stepGame(59);
    EXPECT_TRUE(scene().fading);
    EXPECT_EQ(scene().cameraX, 111.f);
    stepGame();
    EXPECT_FALSE(scene().fading);
    EXPECT_EQ(scene().cameraX, lift->x + lift->width * 0.5f);
    EXPECT_EQ(scene().cameraY, lift->y + lift->height * 0.5f - 16.f);

    float lastY = 0.f;
    for (int i = 0; i < 3000 && scene().running(); ++i) {
        lastY = scene().cameraY;
        stepGame();
    }
    EXPECT_FALSE(scene().running()) << "the scene ends with the lift";
    EXPECT_TRUE(lift->dead);
    EXPECT_LT(lastY, 16.f * 36.f);
    EXPECT_LT(below->y, 64.f) << "the party rode up and stays where it stands";
    EXPECT_TRUE(beside->canTeleport && below->canTeleport) << "free again at the top";
}

// On a host the ride tells each player's client: on the way up where its player stands and that it may not
// teleport, at the end that it may again.
TEST_F(CutsceneTest, OnAHostTheRideTellsEachClientWhenItsPlayerMayTeleport)
{
    level->isServerSide = true;
    auto lift = addLift(64.f, 16.f * 36.f);
    auto rider = newPlayer(150.f, lift->y - 30.f);
    rider->isServerSide = true;
    seat({ rider });
    scene().trigger(Cutscene::Scene::FINAL_ELEVATOR);
    ASSERT_EQ(rider->pendingSpacetime.size(), 1u);
    EXPECT_FALSE(rider->pendingSpacetime[0].canTeleport);
    EXPECT_EQ(rider->pendingSpacetime[0].x, rider->x) << "its place on the lift";
    EXPECT_EQ(rider->pendingSpacetime[0].y, rider->y);
    scene().stop();
    ASSERT_EQ(rider->pendingSpacetime.size(), 2u);
    EXPECT_TRUE(rider->pendingSpacetime[1].canTeleport);
    EXPECT_TRUE(rider->canTeleport);
}

} // namespace

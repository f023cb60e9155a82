// The attack-script editor with a window that is never opened (the multimedia library's window object needs the
// display all the same): its keys through the input's keyboard, its tools at the cursor's preview point, and its
// saves of "attacks.json".
#include "editors/AttackScriptEditor.h"

#include "combat/AttackScriptDatabase.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "support/TempFolderTest.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <bitset>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

using AttackShape = AttackScriptDatabase::AttackShape;

// A square of half size 2 about (0, 0), corners in the order given.
AttackShape square(bool clockwise)
{
    AttackShape shape;
    shape.vertices = { { -2.f, -2.f }, { 2.f, -2.f }, { 2.f, 2.f }, { -2.f, 2.f } };
    if (!clockwise)
        std::reverse(shape.vertices.begin(), shape.vertices.end());
    return shape;
}

class AttackScriptEditorToolsWindowTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        window = std::make_unique<sf::RenderWindow>();
        AttackScriptDatabase::clear();
        input.setKeyboardSource([this](int key) { return key >= 0 && keys.test(static_cast<std::size_t>(key)); });
        // The window is never opened: the editor's preview is not drawn here.
        editor = std::make_unique<AttackScriptEditor>(*window, input);
        editor->open = true;
    }
    void TearDown() override
    {
        editor.reset();
        window.reset();
        AttackScriptDatabase::clear();
        TempFolderTest::TearDown();
    }

    // A script "swing" of one keyframe with its origin at (10, 0) and one square shape, opened in the editor.
    void openSwing(bool clockwise = true)
    {
        if (editor->script)
            editor->eraseAttackScript();
        AttackScriptDatabase::AttackScript swing("swing");
        Keyframe frame;
        frame.origin = { 10.f, 0.f };
        frame.shapes.push_back(square(clockwise));
        swing.keyframes.push_back(frame);
        AttackScriptDatabase::attackScripts().insert_or_assign("swing", swing);
        editor->openAttackScript("swing");
    }
    Keyframe& frame(int k = 0) { return editor->script->keyframes[static_cast<std::size_t>(k)]; }

    // One focused step of the controls with the keys held (pressed where they were up before), the cursor at the
    // preview point.
    void press(std::initializer_list<sf::Keyboard::Key> held, sf::Vector2f cursor)
    {
        editor->mouseWorld = cursor;
        for (sf::Keyboard::Key key : held)
            keys.set(static_cast<std::size_t>(key));
        editor->runControls();
        keys.reset();
        editor->mouseWorld = cursor;
        editor->runControls();
    }
    // The cursor moves and the running transform follows in the next step.
    void moveTo(sf::Vector2f cursor)
    {
        editor->mouseWorld = cursor;
        editor->runControls();
    }

    std::unique_ptr<sf::RenderWindow> window;
    Input input;
    std::bitset<KEY_CODE_COUNT> keys;
    std::unique_ptr<AttackScriptEditor> editor;
};

TEST_F(AttackScriptEditorToolsWindowTest, AClickPicksTheShapeUnderItFlippedOrNotWhateverItsWinding)
{
    // The keyframe's square lies about (10, 0), or about (-10, 0) with the preview flipped; a weapon's square
    // about the origin, mirrored with it.
    struct Case {
        bool weapon;
        bool flipped;
        bool clockwise;
        sf::Vector2f click;
        bool picked;
    };
    const Case cases[] = {
        { false, false, true, { 10.f, 0.f }, true },
        { false, false, false, { 10.f, 0.f }, true },
        { false, true, true, { -10.f, 0.f }, true },
        { false, true, false, { -10.f, 0.f }, true },
        { false, true, true, { -11.9f, 1.9f }, true },
        { false, true, true, { 10.f, 0.f }, false },
        { false, false, false, { -10.f, 0.f }, false },
        { false, false, true, { 12.5f, 0.f }, false },
        { true, false, true, { 11.f, 1.f }, true },
        { true, true, true, { -11.f, 1.f }, true },
        { true, true, false, { -11.f, 1.f }, true },
        { true, true, false, { 11.f, 1.f }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "weapon " << c.weapon << " flipped " << c.flipped << " clockwise "
                                          << c.clockwise << " at " << c.click.x << "," << c.click.y);
        openSwing(c.clockwise);
        if (editor->weapon)
            editor->eraseWeapon();
        if (c.weapon) {
            // The weapon's own square sits at the keyframe's origin in its sprite space.
            WeaponProperties sword("sword");
            sword.shapes.push_back(square(c.clockwise));
            AttackScriptDatabase::weaponPropertiesMap().insert_or_assign("sword", sword);
            editor->openWeapon("sword");
        }
        editor->horizontalFlip = c.flipped;
        editor->selection.clear();
        editor->pickAt(c.click, false);
        EXPECT_EQ(editor->selection, c.picked ? std::vector<int> { 0 } : std::vector<int> {});
    }
}

TEST_F(AttackScriptEditorToolsWindowTest, GrabRotateAndScaleMoveByTheCursorAndEscapePutsBack)
{
    openSwing();
    // G with nothing selected: the keyframe's origin follows the cursor; Escape puts it back exactly.
    press({ sf::Keyboard::G }, { 3.f, 4.f });
    ASSERT_NE(editor->transformOp, nullptr);
    moveTo({ 5.5f, 1.f });
    EXPECT_FLOAT_EQ(frame().origin.x, 12.5f);
    EXPECT_FLOAT_EQ(frame().origin.y, -3.f);
    press({ sf::Keyboard::Escape }, { 5.5f, 1.f });
    EXPECT_EQ(editor->transformOp, nullptr);
    EXPECT_EQ(frame().origin, sf::Vector2f(10.f, 0.f));
    EXPECT_TRUE(editor->open) << "the first Escape only cancels";

    // R with nothing selected turns the keyframe about its origin; circling three times keeps it in -180..180.
    press({ sf::Keyboard::R }, { 20.f, 0.f });
    for (int i = 1; i <= 3 * 36 + 9; ++i) {
        const float a = static_cast<float>(i) * 10.f * 0.0174533f;
        moveTo({ 10.f + 10.f * std::cos(a), 10.f * std::sin(a) });
        ASSERT_LE(std::fabs(frame().originDegrees), 180.001f) << i;
    }
    EXPECT_NEAR(frame().originDegrees, 90.f, 0.01f);
    editor->confirmTransform();
    frame().originDegrees = 0.f;

    // S with the shape selected: its corners go twice as far from its centre as the cursor goes from it.
    editor->pickAt({ 10.f, 0.f }, false);
    ASSERT_EQ(editor->selection, std::vector<int> { 0 });
    press({ sf::Keyboard::S }, { 15.f, 0.f });
    moveTo({ 20.f, 0.f });
    editor->confirmTransform();
    EXPECT_EQ(frame().shapes[0].vertices[0], sf::Vector2f(-4.f, -4.f));
    EXPECT_EQ(frame().shapes[0].vertices[2], sf::Vector2f(4.f, 4.f));
}

TEST_F(AttackScriptEditorToolsWindowTest, AScaleBegunOnItsPivotChangesNothingAndSavesNumbers)
{
    openSwing();
    // Nothing selected: the shapes scale about the keyframe's origin, where the cursor starts.
    press({ sf::Keyboard::S }, { 10.f, 0.f });
    ASSERT_NE(editor->transformOp, nullptr);
    moveTo({ 17.f, 3.f });
    editor->confirmTransform();
    EXPECT_EQ(frame().shapes[0].vertices, square(true).vertices);

    ASSERT_TRUE(editor->saveScripts());
    EXPECT_EQ(readFile("attacks.json").find("nan"), std::string::npos);
    AttackScriptDatabase::attackScripts().clear();
    AttackScriptDatabase::loadScripts();
    EXPECT_EQ(AttackScriptDatabase::attackScripts().at("swing").keyframes[0].shapes[0].vertices, square(true).vertices);
}

TEST_F(AttackScriptEditorToolsWindowTest, AGrabKeepsItsTargetsWhileTheKeyframeListGrows)
{
    openSwing();
    editor->pickAt({ 10.f, 0.f }, false);
    press({ sf::Keyboard::G }, { 10.f, 0.f });
    ASSERT_NE(editor->transformOp, nullptr);
    // The timeline's "+" during the grab: the keyframes move to new storage many times over.
    for (int i = 0; i < 40; ++i)
        editor->appendKeyframe();
    editor->keyframeIndex = 0;
    moveTo({ 11.f, 2.f });
    editor->confirmTransform();
    EXPECT_EQ(frame(0).shapes[0].vertices[0], sf::Vector2f(-1.f, 0.f));
    EXPECT_EQ(frame(0).shapes[0].vertices[2], sf::Vector2f(3.f, 4.f));
    EXPECT_EQ(frame(40).shapes[0].vertices[0], sf::Vector2f(-2.f, -2.f)) << "copied before the cursor moved";
}

TEST_F(AttackScriptEditorToolsWindowTest, PlaybackRestsOnTheLastFrameAndSpaceStartsItAgain)
{
    openSwing();
    frame().frames = 2;
    editor->appendKeyframe();
    frame(1).frames = 3;
    editor->keyframeIndex = 0;
    press({ sf::Keyboard::Space }, {});
    EXPECT_FALSE(editor->paused);
    for (int i = 0; i < 10; ++i)
        editor->advancePlayback();
    EXPECT_TRUE(editor->paused);
    EXPECT_EQ(editor->keyframeIndex, 1);
    EXPECT_EQ(editor->frameCounter, 2);
    press({ sf::Keyboard::Space }, {});
    EXPECT_FALSE(editor->paused);
    EXPECT_EQ(editor->keyframeIndex, 0);
    EXPECT_EQ(editor->frameCounter, 0);
}

TEST_F(AttackScriptEditorToolsWindowTest, SavingTheBuiltInFileWritesItBackAsItWas)
{
    // The run folder's attack file, as the attack author wrote it.
    const std::filesystem::path builtIn = std::filesystem::path(TARNVEL_RUN_DIR) / "attacks.json";
    ASSERT_TRUE(std::filesystem::exists(builtIn));
    std::filesystem::copy_file(builtIn, folder / "attacks.json");
    const std::string authored = readFile("attacks.json");
    AttackScriptDatabase::loadScripts();
    const AttackScriptDatabase::AttackScriptMap scripts = AttackScriptDatabase::attackScripts();
    const AttackScriptDatabase::WeaponPropertiesMap weapons = AttackScriptDatabase::weaponPropertiesMap();
    ASSERT_FALSE(scripts.empty());

    // Opened, played through and saved: the same bytes, and the same maps read back.
    editor->openAttackScript("player-stab");
    editor->openWeapon("sword");
    editor->togglePlayback();
    for (int i = 0; i < 200; ++i)
        editor->advancePlayback();
    ASSERT_TRUE(editor->saveScripts());
    EXPECT_TRUE(readFile("attacks.json") == authored) << "the editor's save of the built-in file changed it";
    AttackScriptDatabase::clear();
    AttackScriptDatabase::loadScripts();
    EXPECT_TRUE(AttackScriptDatabase::attackScripts() == scripts);
    EXPECT_TRUE(AttackScriptDatabase::weaponPropertiesMap() == weapons);
}

TEST_F(AttackScriptEditorToolsWindowTest, TheWheelZoomsWithinItsLimits)
{
    editor->handleWheel(1.f);
    EXPECT_FLOAT_EQ(editor->zoom, 0.2f);
    editor->handleWheel(100.f);
    EXPECT_FLOAT_EQ(editor->zoom, 0.025f);
    editor->handleWheel(-1000.f);
    EXPECT_FLOAT_EQ(editor->zoom, 1.f);
}

} // namespace

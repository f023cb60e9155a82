/*
 * Checks how a bound action becomes a picture: the slot's controller type picks the sprite sheet
 * and the action's bind picks the frame on it. The cases write types and binds straight into the
 * first slot and ask again, so a lookup has to reflect the slot as it stands at that moment. Steam
 * pads take another path, where a fake Steam reports an origin number that decides both sheet and
 * frame. The last case covers the step from a frame number to a pixel rectangle.
 */
#include "input/Input.h"
#include "input/InputTestSupport.h"

namespace {

class GlyphTest : public InputTest { };

TEST_F(GlyphTest, GlyphFramesBySheet)
{
    Input input;
    firstStart(input);
    InputController& c = input.controllers[0];
    c.keyboardBinds[ACTION_JUMP] = InputBind::keyboardKey(57);

    // The keyboard sheet has one frame per key code.
    InputGlyph* glyph = input.getControllerButtonSprite(0, ACTION_JUMP, false);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->getSheet(), "gui/controllers/keyboard_32.png");
    EXPECT_EQ(glyph->getFrame(), 57);
    EXPECT_EQ(glyph->getScale(), sf::Vector2f(0.5f, 0.5f));
    // Key code -1 has no frame. The answer is then a null pointer rather than an empty glyph, so
    // callers have to test it before drawing.
    c.keyboardBinds[ACTION_JUMP] = InputBind::keyboardKey(-1);
    EXPECT_EQ(input.getControllerButtonSprite(0, ACTION_JUMP, false), nullptr);

    // XInput-style pads: the xbox sheet (D-pad left is 15, the left stick up 22).
    c.type = CONTROLLER_XINPUT;
    glyph = input.getControllerButtonSprite(0, ACTION_LEFT, false);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->getSheet(), "gui/controllers/xbox_32.png");
    EXPECT_EQ(glyph->getFrame(), 15);
    // The last argument asks for the second bind. Up is button 0 first and the positive side of
    // axis 1 second, so 22 is the stick's frame and not the D-pad's.
    EXPECT_EQ(input.getXboxGlyphFrame(0, ACTION_UP, true), 22);
    c.gamepadBinds[ACTION_JUMP] = InputBind::padAxis(5, true);
    EXPECT_EQ(input.getControllerButtonSprite(0, ACTION_JUMP, false), nullptr);

    // Other pads: the generic sheet, the negative side of axis 1 at 15 and button 5 at 5.
    c.type = CONTROLLER_OTHER;
    c.gamepadBinds[ACTION_JUMP] = InputBind::padAxis(1, false);
    EXPECT_EQ(input.getControllerButtonSprite(0, ACTION_JUMP, false)->getFrame(), 15);
    c.gamepadBinds[ACTION_JUMP] = InputBind::padButton(5);
    glyph = input.getControllerButtonSprite(0, ACTION_JUMP, false);
    EXPECT_EQ(glyph->getSheet(), "gui/controllers/generic.png");
    EXPECT_EQ(glyph->getFrame(), 5);

    // A DualShock 4: the ps4 sheet, with the PlayStation numbering; inputs without a frame give none.
    c.type = CONTROLLER_PS4;
    // The button number is not the frame here: button 1 sits at frame 0, while on the generic
    // sheet button 5 is frame 5.
    c.gamepadBinds[ACTION_JUMP] = InputBind::padButton(1);
    glyph = input.getControllerButtonSprite(0, ACTION_JUMP, false);
    EXPECT_EQ(glyph->getSheet(), "gui/controllers/ps4_32.png");
    EXPECT_EQ(glyph->getFrame(), 0);
    c.gamepadBinds[ACTION_JUMP] = InputBind::padAxis(7, true);
    EXPECT_EQ(input.getControllerButtonSprite(0, ACTION_JUMP, false)->getFrame(), 17);
    c.gamepadBinds[ACTION_JUMP] = InputBind::padAxis(4, true);
    EXPECT_EQ(input.getControllerButtonSprite(0, ACTION_JUMP, false), nullptr);

    // Slots run from 0 to 3, so 4 is the first id past the end; it is logged and gives null.
    EXPECT_EQ(input.getControllerButtonSprite(4, ACTION_JUMP, false), nullptr);
    EXPECT_TRUE(logContains("Input::getControllerButtonSprite invalid playerId: 4"));
}

TEST_F(GlyphTest, SteamOriginsPickSheetAndFrame)
{
    Input input;
    firstStart(input);
    InputController& c = input.controllers[0];
    c.type = CONTROLLER_STEAM;
    c.steamControllerHandle = 3;
    EXPECT_EQ(input.getControllerButtonSprite(0, ACTION_JUMP, false), nullptr); // no Steam

    SteamFake& steam = Steam::enableFake();
    input.initSteamController();
    // The frame is not always the distance from the first origin of a sheet: 38 gives 37 on the
    // steam sheet, but 61 lies 22 past 39 and still lands on frame 4.
    const std::vector<std::tuple<int, std::string, int>> cases = { { 1, "gui/controllers/steam_32.png", 0 },
        { 38, "gui/controllers/steam_32.png", 37 }, { 39, "gui/controllers/ps4_32.png", 0 },
        { 61, "gui/controllers/ps4_32.png", 4 }, { 80, "gui/controllers/ps4_32.png", 27 },
        { 92, "gui/controllers/xboxone_32.png", 0 }, { 119, "gui/controllers/xboxone_32.png", 18 },
        { 120, "gui/controllers/xbox_32.png", 0 }, { 147, "gui/controllers/xbox_32.png", 23 } };
    for (const auto& [origin, sheet, frame] : cases) {
        // The fake is keyed by controller handle and action name, so the 3 has to match the
        // steamControllerHandle set above.
        steam.origins[{ 3, "jump" }] = { origin };
        InputGlyph* glyph = input.getControllerButtonSprite(0, ACTION_JUMP, false);
        ASSERT_NE(glyph, nullptr) << origin;
        EXPECT_EQ(glyph->getSheet(), sheet) << origin;
        EXPECT_EQ(glyph->getFrame(), frame) << origin;
    }
    // 0, 148 and -5 lie outside the origins listed above, while 47 and 88 lie between origins that
    // do have frames, so a plain range check would not be enough.
    for (int origin : { 0, 47, 88, 148, -5 }) {
        steam.origins[{ 3, "jump" }] = { origin };
        EXPECT_EQ(input.getControllerButtonSprite(0, ACTION_JUMP, false), nullptr) << origin;
    }
}

TEST_F(GlyphTest, FrameCellsOnTheSheet)
{
    InputGlyph glyph("gui/controllers/xbox_32.png", 32, sf::Vector2f(0.5f, 0.5f));
    glyph.setFrame(5);
    // A sheet 128 wide holds 128 / 32 = 4 cells per row, so frame 5 is row 1, column 1, at pixel
    // (32, 32).
    EXPECT_EQ(glyph.frameRect(sf::Vector2u(128, 256)), sf::IntRect(32, 32, 32, 32));
    glyph.setFrame(40); // beyond the sheet
    // The sheet has 4 x 8 = 32 cells, frames 0 to 31. Frame 40 falls back to the first cell
    // instead of a rectangle outside the texture.
    EXPECT_EQ(glyph.frameRect(sf::Vector2u(128, 256)), sf::IntRect(0, 0, 32, 32));
}

} // namespace

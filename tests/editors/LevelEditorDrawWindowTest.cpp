// The room editor's picture over the built-in art and world: opened in place on a room with four exits in the middle
// of a floor of rooms, each frame stepped (the panels) and drawn (the room, the level around it, the brush under the
// pointer, the shade outside the room with a marker at each exit) with the GUI rendered over it, as the main loop
// does. With TARNVEL_SCREENSHOTS set the pictures are saved there to be looked at.
#include "support/LevelEditorWindowFixture.h"
#include "support/WindowPictures.h"

#include "editors/LevelEditor.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <memory>
#include <string>

namespace {

class LevelEditorDrawWindowTest : public LevelEditorWindowFixture {
protected:
    // A floor of 3 x 3 rooms of the first act: the middle one has all four exits, the others are plain rooms.
    void buildFloor()
    {
        const auto& act = world->getAct(0);
        ASSERT_TRUE(act.count(0) && !act.at(0).empty());
        ASSERT_TRUE(act.count(15) && !act.at(15).empty());
        const Room& plain = *act.at(0).front();
        const Room& crossing = *act.at(15).front();
        cellW = plain.widthOfSingleRoom;
        cellH = plain.heightOfSingleRoom;
        buildLevel(0, 3, 3, [&](int gx, int gy) -> const Room& { return gx == 1 && gy == 1 ? crossing : plain; });
    }

    static bool shaded(sf::Color c) { return c.r <= 80 && c.g <= 80 && c.b <= 80; }

    // The window pixel of a world point in the picture's view.
    sf::Vector2i pixelOf(sf::Vector2f world) const { return window.mapCoordsToPixel(world); }

    int cellW = 1;
    int cellH = 1;
};

TEST_F(LevelEditorDrawWindowTest, ShowsTheRoomInItsLevelWithTheBrushTheShadeAndTheExits)
{
    buildFloor();
    if (HasFatalFailure())
        return;
    // The camera of the game's world view looks at the middle room, where the player stands.
    const sf::Vector2f roomCorner(static_cast<float>(cellW * 16), static_cast<float>(cellH * 16));
    const sf::Vector2f roomSize(static_cast<float>(cellW * 16), static_cast<float>(cellH * 16));
    openEditor(sf::View(roomCorner + roomSize / 2.f, sf::Vector2f(640.f, 360.f)), cellW + cellW / 2, cellH + cellH / 2);
    if (HasFatalFailure())
        return;
    // The wheel zooms out to the camera's own scale, so the shade and the exits show around the room.
    editor->zoom = 1.f;
    editor->tileLayer = 2;
    editor->brushes[2] = sf::IntRect(1, 1, 2, 2);

    // The pointer over the room's middle; two passes, so the GUI knows what the pointer is over.
    sf::Image image;
    for (int pass = 0; pass < 3; ++pass) {
        image = frame("level-editor-room", window.mapCoordsToPixel(roomCorner + roomSize / 2.f));
    }
    const sf::Vector2i topLeft = pixelOf(roomCorner);
    const sf::Vector2i bottomRight = pixelOf(roomCorner + roomSize);
    // Everything outside the room is shaded: a band above the room to its right, clear of the panels.
    const sf::IntRect above(bottomRight.x + 20, std::max(topLeft.y - 90, 60), 240, 80);
    EXPECT_EQ(countPixels(image, above, shaded), above.width * above.height);
    // Inside the room the tiles show in their own colours.
    const sf::IntRect inside(topLeft.x + 120, topLeft.y + 10, 250, 180);
    EXPECT_GT(countPixels(image, inside, [](sf::Color c) { return !shaded(c); }), inside.width * inside.height / 10);
    // Each of the four exits has its marker over the shade, 18 pixels outside the room's edge.
    const float cw = roomSize.x;
    const float ch = roomSize.y;
    const sf::Vector2f markers[] = { { roomCorner.x - 18.f, roomCorner.y + ch / 2.f },
        { roomCorner.x + cw / 2.f, roomCorner.y - 18.f }, { roomCorner.x + cw + 18.f, roomCorner.y + ch / 2.f },
        { roomCorner.x + cw / 2.f, roomCorner.y + ch + 18.f } };
    for (const sf::Vector2f& marker : markers) {
        const sf::Vector2i at = pixelOf(marker);
        EXPECT_GT(
            countPixels(image, sf::IntRect(at.x - 8, at.y - 8, 16, 16), [](sf::Color c) { return !shaded(c); }), 0)
            << "marker at " << marker.x << "," << marker.y;
    }

    // "Blank Room" opens the New Room dialog over the room; "Create" with the type of a room two cells wide with
    // every exit makes it the current room, and its second cell's exits are marked too.
    editor->setMenu(LevelEditor::MENU_NEW_ROOM);
    editor->browseType = 255 + Room::BIT_WIDE;
    // A window that sizes itself shows from its second frame on.
    for (int pass = 0; pass < 2; ++pass)
        frame("level-editor-new-room", window.mapCoordsToPixel(roomCorner + roomSize / 2.f));
    editor->newRoomOfType(0, editor->browseType, 2, 1);
    editor->setMenu(LevelEditor::MENU_NONE);
    ASSERT_TRUE(editor->currRoom);
    ASSERT_EQ(editor->currRoom->getCellsWide(), 2);
    for (int pass = 0; pass < 2; ++pass)
        image = frame("level-editor-wide-room", window.mapCoordsToPixel(roomCorner + roomSize / 2.f));
    const sf::Vector2f secondCell[]
        = { { roomCorner.x + cw * 1.5f, roomCorner.y - 18.f }, { roomCorner.x + cw * 1.5f, roomCorner.y + ch + 18.f } };
    for (const sf::Vector2f& marker : secondCell) {
        const sf::Vector2i at = pixelOf(marker);
        EXPECT_GT(
            countPixels(image, sf::IntRect(at.x - 8, at.y - 8, 16, 16), [](sf::Color c) { return !shaded(c); }), 0)
            << "marker at " << marker.x << "," << marker.y;
    }
}

TEST_F(LevelEditorDrawWindowTest, ShowsTheEntitiesUnderThePointerAndTheirLinks)
{
    // The tutorial's room, whose signs and triggers are linked to the texts they show.
    const auto& act = world->getAct(8);
    ASSERT_TRUE(act.count(0) && !act.at(0).empty());
    const Room& tutorial = *act.at(0).front();
    ASSERT_NO_FATAL_FAILURE(buildLevel(8, 1, 1, [&](int, int) -> const Room& { return tutorial; }));
    ASSERT_NO_FATAL_FAILURE(openEditor(sf::View(sf::Vector2f(200.f, 220.f), sf::Vector2f(640.f, 360.f)), 6, 18));
    ASSERT_TRUE(editor->uidMap.count("tut-sign-2"));
    const std::shared_ptr<Entity> sign = editor->uidMap.at("tut-sign-2");
    ASSERT_EQ(sign->links, std::vector<std::string> { "tut-text-1" });
    ASSERT_TRUE(editor->uidMap.count("tut-text-1"));
    // The (2) Entities tool, zoomed out to the camera's scale; the pointer over the sign, which stands inside a
    // trigger's box.
    editor->editMode = LevelEditor::EDIT_ENTITIES;
    editor->zoom = 1.f;
    for (int pass = 0; pass < 3; ++pass)
        frame("level-editor-links", window.mapCoordsToPixel(sign->getCenter()));
    ASSERT_EQ(editor->hoveredEntities.size(), 2u);
    EXPECT_EQ(editor->hoveredEntities[static_cast<std::size_t>(editor->hoverIndex)], sign);
    // The wheel's choice among the stacked entities falls back to the first when the pointer leaves them.
    editor->hoverIndex = 1;
    frame("level-editor-links-trigger", window.mapCoordsToPixel(sign->getCenter()));
    EXPECT_EQ(editor->hoverIndex, 1);
    frame("level-editor-links-away", window.mapCoordsToPixel(sf::Vector2f(400.f, 380.f)));
    EXPECT_EQ(editor->hoverIndex, 0);
    // With the entities hidden nothing is under the pointer.
    editor->entitiesVisible = false;
    frame("level-editor-links-hidden", window.mapCoordsToPixel(sign->getCenter()));
    EXPECT_TRUE(editor->hoveredEntities.empty());
}

} // namespace
